/*
 * Adapts the generic face inputs to the digital clock, count-up timer and kitchen timer views, and
 * registers them with sample inputs for the gallery. Each face builds its view afresh from in_
 * when it paints, so nothing is carried over in the face itself. Pictures that stand still go
 * through the layer cache, while a running timer is drawn directly with the animators in the
 * cell's state. The registration adds an entry under each view's own name, then further entries
 * for single looks.
 */
#include "widgets/clocks/DigitalClockFaces.h"

#include "paint/LayerCache.h"
#include "paint/Ticker.h"
#include "widgets/PreviewViews.h"

#include <QTimeZone>

namespace kestrune {

using namespace paint;

DigitalClockView DigitalClockFace::view() const
{
    return {in_.date, in_.themeColor, in_.format, in_.label, in_.timezoneId};
}

void DigitalClockFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    view().paintCached(p, rect, ctx.cache);
}

VexorTimerView VexorTimerFace::view() const
{
    return {in_.startTime, in_.storedTime, in_.themeColor, in_.format, in_.label};
}

// A running timer is drawn anew from the wall time of the timeline's tick. A stopped one shows its
// fixed elapsed time and comes from the cache, unless it has the brand look or its digits are
// still rolling.
void VexorTimerFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    const VexorTimerView timer = view();
    const TimerLook look = timer.look();
    // Fetched before the branch because both paths need it: a running timer ticks it, and a
    // stopped one has to pause it after an earlier run.
    Timeline& timeline = ctx.state.timeline(QStringLiteral("timeline"), kTimerFrameInterval);
    if (timer.isRunning()) {
        const double elapsed = timer.elapsed(wallSecondsAt(timeline.tick()));
        timer.paint(p, rect, elapsed, {&ctx.state, false, &ctx.cache}, &ctx);
        return;
    }
    timeline.pause();
    // A stopped timer has no start to count from, so no wall time is looked up for it.
    const double elapsed = timer.elapsed(0);
    const TimerFrame frame {&ctx.state, true, &ctx.cache};
    // The look is tested first, so followRolls is not called at all for the brand and dot-matrix
    // looks.
    const bool rolling = look != TimerLook::Brand && look != TimerLook::DotMatrix
        && TimeStack::followRolls(TimerComponents::of(elapsed), frame);
    // The cache key below knows nothing of how far a roll has come, so a rolling picture stored
    // under it would freeze halfway. These cases are therefore drawn straight, with the cell's
    // state at hand.
    if (look == TimerLook::Brand || rolling) {
        timer.paint(p, rect, elapsed, frame, &ctx);
        return;
    }
    // The key has to name each input the stopped picture depends on. If the view starts to draw
    // from another one, add it here, or a change in that input would bring back the old picture.
    const LayerKey key = LayerKey::of(QStringLiteral("clocks.timer"), timer.format, timer.themeColor, timer.label, elapsed);
    // The layer is painted from its own origin, so the rectangle's position is left out of the
    // drawing and only its size goes in.
    drawAlignedCachedLayer(p, key, rect, [&](QPainter& lp) {
        timer.paint(lp, QRectF(QPointF(0, 0), rect.size()), elapsed);
    }, ctx.cache);
}

KitchenTimerPadView KitchenTimerPadFace::view() const { return {in_.format, in_.label, in_.themeColor}; }

void KitchenTimerPadFace::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    const KitchenTimerPadView kitchen = view();
    // The label is never drawn: it is no part of the picture's key.
    const LayerKey key = LayerKey::of(QStringLiteral("clocks.kitchen"), kitchen.format, kitchen.themeColor);
    drawAlignedCachedLayer(p, key, rect,
                           [&](QPainter& lp) { kitchen.paint(lp, QRectF(QPointF(0, 0), rect.size())); }, ctx.cache);
}

namespace {

// A face with its format fixed, for a gallery entry per look.
template <class Face>
FaceFactory withFormat(QString format)
{
    // Works on a copy of the inputs and overwrites the format there, so such an entry keeps its
    // look whatever format the caller passes; label, colour and times pass through unchanged.
    return [format = std::move(format)](const FaceInputs& in) {
        FaceInputs forced = in;
        forced.format = format;
        return std::make_unique<Face>(std::move(forced));
    };
}

// Fixed moments in fixed zones, so the sheets do not change from run to run.
FaceInputs clockSample(QString format, QString label, std::optional<QString> zone, QColor colour = Qt::white)
{
    // The moment is 08:41:07 UTC, so the Asia/Tokyo sample reads 17:41:07 and the Buenos Aires
    // ones 05:41:07.
    FaceInputs in;
    in.kind = QStringLiteral("clock");
    in.format = std::move(format);
    in.label = std::move(label);
    in.timezoneId = std::move(zone);
    in.themeColor = colour;
    in.date = QDateTime(QDate(2024, 1, 5), QTime(8, 41, 7), QTimeZone::utc());
    return in;
}

// startTime stays unset, so these samples are stopped timers and show storedTime: 3725.25 is 1 h 2
// min 5.25 s, and 360000 + 59.999 is 100 h and just under a minute.
FaceInputs timerSample(QString format, double storedTime, QString label, QColor colour = Qt::white)
{
    FaceInputs in;
    in.kind = QStringLiteral("vexortimer");
    in.format = std::move(format);
    in.storedTime = storedTime;
    in.label = std::move(label);
    in.themeColor = colour;
    return in;
}

FaceInputs kitchenSample(QString format, QColor colour = Qt::white)
{
    FaceInputs in;
    in.kind = QStringLiteral("kitchentimer");
    in.format = std::move(format);
    in.label = QStringLiteral("TEA");
    in.themeColor = colour;
    return in;
}

// Asked each time a timer face is made, not while registering, so the brand view may be registered
// after these entries. It looks in the shared registry.
bool brandViewRegistered() { return FaceRegistry::shared().find(views::UnifiedDigitalTimer) != nullptr; }

} // namespace

void registerDigitalClockFaces(FaceRegistry& registry)
{
    // One sample a look, so the clocks' sheet stays small enough to open.
    const QColor orange(255, 159, 10);
    const std::vector<QSizeF> cell {QSizeF(143.5, 143.5)};
    const std::vector<QSizeF> perLook {QSizeF(143.5, 143.5), QSizeF(200, 100), QSizeF(60, 60)};

    registry.add({views::DigitalClock, QStringLiteral("clocks"), faceFactory<DigitalClockFace>(),
                  {QSizeF(143.5, 143.5), QSizeF(120, 80)},
                  {clockSample(QStringLiteral("digital1"), QStringLiteral("Desk"), QStringLiteral("Asia/Tokyo")),
                   clockSample(QStringLiteral("digital3"), QString(), QStringLiteral("UTC"), orange),
                   clockSample(QStringLiteral("Digital2"), QStringLiteral("Mars"), QStringLiteral("Mars/Olympus"))}});
    // Adds "clocks.digital1" to "clocks.digital10", each tied to its look by withFormat and shown
    // at a square, a wide and a small size.
    for (int k = 1; k <= 10; ++k) {
        const QString format = QStringLiteral("digital%1").arg(k);
        registry.add({QStringLiteral("clocks.") + format, QStringLiteral("clocks"), withFormat<DigitalClockFace>(format),
                      perLook,
                      {clockSample(format, QStringLiteral("Bank one"), QStringLiteral("America/Argentina/Buenos_Aires"))}});
    }

    // Until the brand timer view is there, a brand timer has no face and
    // its cell shows the stand-in.
    registry.add({views::VexorTimer, QStringLiteral("clocks"),
                  [](const FaceInputs& in) -> std::unique_ptr<WidgetFace> {
                      if (VexorTimerView::lookFor(in.format) == TimerLook::Brand && !brandViewRegistered())
                          return nullptr;
                      return std::make_unique<VexorTimerFace>(in);
                  },
                  cell,
                  {timerSample(QStringLiteral("digital1"), 0, QStringLiteral("Timer")),
                   timerSample(QStringLiteral("digital3"), 3725.25, QStringLiteral("Laps"), orange),
                   timerSample(QStringLiteral("nixie"), 360000 + 59.999, QString())}});
    for (int k = 1; k <= 10; ++k) {
        const QString format = QStringLiteral("digital%1").arg(k);
        registry.add({QStringLiteral("clocks.timer.") + format, QStringLiteral("clocks"), withFormat<VexorTimerFace>(format),
                      perLook, {timerSample(format, 3725.5, QStringLiteral("Bank one"), orange)}});
    }
    // The samples bring their own formats, so withFormat is not used here. The factory returns no
    // face until the brand view is registered, whatever the format.
    registry.add({QStringLiteral("clocks.timer.brand"), QStringLiteral("clocks"),
                  [](const FaceInputs& in) -> std::unique_ptr<WidgetFace> {
                      if (!brandViewRegistered())
                          return nullptr;
                      return std::make_unique<VexorTimerFace>(in);
                  },
                  cell,
                  {timerSample(QStringLiteral("digital_vl_black"), 3725.25, QStringLiteral("Oven")),
                   timerSample(QStringLiteral("digital_vl_blue"), 0, QString()),
                   timerSample(QStringLiteral("bh_silver"), 3725.25, QStringLiteral("Oven")),
                   timerSample(QStringLiteral("bh_black"), 59.5, QString())}});

    registry.add({views::KitchenTimerPad, QStringLiteral("clocks"), faceFactory<KitchenTimerPadFace>(),
                  {QSizeF(143.5, 143.5), QSizeF(200, 100), QSizeF(80, 160)},
                  {kitchenSample(QStringLiteral("text")), kitchenSample(QStringLiteral("digital6"), orange)}});
    // Listed by hand because the names do not form one run: digital3 and digital5 are absent, and
    // four brand names come first. A name added here gets its own gallery entry from the loop
    // below.
    const char* const kitchenFormats[] = {"digital_vl_black", "digital_vl_blue", "digital_bh_silver", "digital_bh_black",
                                          "digital1", "digital2", "digital4", "digital6",
                                          "digital7", "digital8", "digital9", "digital10"};
    for (const char* f : kitchenFormats) {
        const QString format = QString::fromLatin1(f);
        registry.add({QStringLiteral("clocks.kitchen.") + format, QStringLiteral("clocks"),
                      withFormat<KitchenTimerPadFace>(format), {QSizeF(143.5, 143.5), QSizeF(200, 100)},
                      {kitchenSample(format)}});
    }
}

} // namespace kestrune
