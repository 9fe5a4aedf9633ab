/*
 * Turns a count of seconds into a painted count-up reading. elapsed() gives the seconds for a
 * wall-clock moment; paint() takes them, picks a look from the format name, hands brand names to a
 * view from the registry and puts the label on top. Digits pass through TimerComponents, which
 * splits the seconds, into a TimeStack of two TimeRows that measure their texts on construction
 * and place them by those measures. The view holds no animation state: rolls and cached pictures
 * live in what TimerFrame points to, and TimeStack's draw() and followRolls() must spell the roll
 * names alike to share them.
 */
#include "widgets/clocks/timer/VexorTimerView.h"

#include "core/CFormat.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/FaceRegistry.h"
#include "widgets/PreviewViews.h"
#include "widgets/clocks/segments/SevenSegmentDigitView.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace kestrune {

using namespace paint;

namespace {

// 2^63: the first double past the 64-bit range.
constexpr double kCountLimit = 9223372036854775808.0;

// 0 for what no reading can show; see TimerComponents.
QString twoDigits(int64_t v) { return cFormat("%02lld", static_cast<long long>(v)); }

// The comparison also turns -0.0 into plain 0.0.
double readable(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0; }

} // namespace

// 3725.5 gives totalSeconds 3725, hours 1, minutes 125 / 60 = 2, seconds 5 and centiseconds 50.
TimerComponents TimerComponents::of(double elapsed)
{
    elapsed = readable(elapsed);
    TimerComponents c;
    // Converting a double of 2^63 or more to int64_t is undefined, so the limit is tested before
    // the cast. The hundredths stay 0 here: doubles that large have no fraction.
    if (elapsed >= kCountLimit) {
        c.totalSeconds = std::numeric_limits<int64_t>::max();
    } else {
        c.totalSeconds = int64_t(elapsed);
        // Truncation keeps this at 99 or less: 0.999 reads 99, where rounding would give 100 and a
        // third digit.
        c.centiseconds = int64_t((elapsed - std::trunc(elapsed)) * 100);
    }
    c.hours = c.totalSeconds / 3600;
    c.minutes = (c.totalSeconds % 3600) / 60;
    c.seconds = c.totalSeconds % 60;
    return c;
}

// Members are initialized in the order the struct declares them, so the texts and font must stay
// declared ahead of the widths measured from them. The parameter is named f so that font below
// means the member; f has been moved from by then.
TimeRow::TimeRow(int64_t first, int64_t second, QFont f, double rise)
    : firstText(twoDigits(first))
    , secondText(twoDigits(second))
    , font(std::move(f))
    , colonRise(rise)
    , firstWidth(textWidth(font, firstText))
    , colonWidth(textWidth(font, QStringLiteral(":")))
    , secondWidth(textWidth(font, secondText))
    , height(lineHeight(font))
{
}

// With a width of 100, a room of 80 scales the row by 0.8. A room of 40 stops at 0.5, and as 50 is
// still too wide the first pair gives way to "--" at that half size.
void TimeRow::fitTo(double room)
{
    constexpr double kSmallest = 0.5;
    // The 0.01 absorbs rounding in the measured widths, so a row that just fits is left alone.
    // Written as a negation, the test also leaves a row with a NaN width untouched.
    if (!(width() > room + 0.01))
        return;
    // Without room the quotient would be zero or negative, so the smallest scale is taken
    // directly.
    const double scale = room > 0 ? std::max(kSmallest, room / width()) : kSmallest;
    font = withSize(font, fontSize(font) * scale);
    colonRise *= scale;
    auto measure = [this] {
        firstWidth = textWidth(font, firstText);
        colonWidth = textWidth(font, QStringLiteral(":"));
        secondWidth = textWidth(font, secondText);
        height = lineHeight(font);
    };
    // The widths and height still belong to the old font until they are measured again, and
    // pieceCenters() relies on them.
    measure();
    if (width() > room + 0.01) {
        firstText = QStringLiteral("--");
        measure();
    }
}

// Widths of 20, 6 and 20 around x = 100 start at 77 and give centres at 87, 100 and 113. Since y
// grows downwards, subtracting colonRise lifts the colon.
std::array<QPointF, 3> TimeRow::pieceCenters(QPointF center) const
{
    const double left = center.x() - width() / 2;
    return {QPointF(left + firstWidth / 2, center.y()),
            QPointF(left + firstWidth + colonWidth / 2, center.y() - colonRise),
            QPointF(left + firstWidth + colonWidth + secondWidth / 2, center.y())};
}

void TimeRow::draw(QPainter& p, QPointF center, const QColor& color, int64_t rollValue, const TimerFrame& frame,
                   const QString& elementPrefix) const
{
    const auto at = pieceCenters(center);
    if (frame.cache && !frame.animate) {
        // A running timer's frames repeat the same few pictures of digits.
        const QString texts[3] = {firstText, QStringLiteral(":"), secondText};
        // This path draws the digits without the rolls, so they are set to the reading here;
        // otherwise they would still hold an older one when a later frame animates.
        if (frame.state) {
            frame.state->roll(elementPrefix + QStringLiteral(".first")).jumpTo(rollValue, firstText);
            frame.state->roll(elementPrefix + QStringLiteral(".second")).jumpTo(rollValue, secondText);
        }
        // The colour belongs in the key because it is painted into the picture; drawCachedPiece()
        // adds the text and font.
        const LayerKey look = LayerKey::of(QStringLiteral("clocks.timer.text"), color);
        for (int i = 0; i < 3; ++i)
            drawCachedPiece(p, *frame.cache, look, texts[i], font, at[i], 0.2 * fontSize(font) + 1,
                            [&](QPainter& lp, const QString& text, const QFont& f, QPointF local) {
                                fillPath(lp, textPath(text, f, local), color);
                            });
        return;
    }
    // Both pairs roll on the same value, whichever part of the time they show.
    const NumericTransitionModifier roll {rollValue};
    roll.draw(p, frame.state, elementPrefix + QStringLiteral(".first"), firstText, font, at[0], color, frame.animate);
    fillPath(p, textPath(QStringLiteral(":"), font, at[1]), color);
    roll.draw(p, frame.state, elementPrefix + QStringLiteral(".second"), secondText, font, at[2], color, frame.animate);
}

// The key holds look, text and font but not draw itself. Whatever else changes the picture, such
// as a colour captured by draw, must therefore be part of look, or a picture made for another
// colour could be reused.
void drawCachedPiece(QPainter& p, LayerCache& cache, const LayerKey& look, const QString& text, const QFont& font,
                     QPointF at, double pad, const PieceDraw& draw)
{
    const QRectF area = textBox(font, text, at).adjusted(-pad, -pad, pad, pad);
    // The key is copied before text and font are added, so the caller can use one look for several
    // pieces. Subtracting the area's corner turns at into the layer's own coordinates.
    drawAlignedCachedLayer(p, LayerKey(look).add(text).add(font.key()), area,
                           [&](QPainter& lp) { draw(lp, text, font, at - area.topLeft()); }, cache);
}

// A size of 200 gives a font size of 36 and a colon rise of 2.4 here, and 60 and 4 in the lower
// row.
TimeRow upperRowText(int64_t first, int64_t second, double size, FontWeight weight)
{
    return {first, second, font(FontDesign::Monospaced, 0.18 * size, weight), 0.012 * size};
}

TimeRow lowerRowText(int64_t first, int64_t second, double size, FontWeight weight)
{
    return {first, second, font(FontDesign::Monospaced, 0.30 * size, weight), 0.02 * size};
}

// Both rows start at full size, and only the upper one is fitted, so long hour counts never change
// the seconds. The font sizes stand at 0.18 to 0.30, so about eight upper characters, such as
// 99999:59, are as wide as the five below.
TimeStack::TimeStack(const TimerComponents& c, double size, FontWeight weight)
    : rollValue_(c.centiseconds)
    , size_(size)
    , upper_(upperRowText(c.hours, c.minutes, size, weight))
    , lower_(lowerRowText(c.seconds, c.centiseconds, size, weight))
{
    // Hours are not wrapped: a count of years must not run past the seconds.
    upper_.fitTo(lower_.width());
}

// Uses the upper row's height after fitting, so a shrunken row also makes the box lower.
QSizeF TimeStack::boxSize() const
{
    return {std::max(upper_.width(), lower_.width()), upper_.height + lower_.height - 0.05 * size_};
}

// The upper row touches the top of the box and the lower row its bottom, which leaves the overlap
// between them. With size 200, row heights 44 and 72 and centre y 100, the box is 106 high and the
// rows are centred at 69 and 117.
QPointF TimeStack::upperCenter(QPointF center) const
{
    return {center.x(), center.y() - boxSize().height() / 2 + upper_.height / 2};
}

QPointF TimeStack::lowerCenter(QPointF center) const
{
    return {center.x(), center.y() + boxSize().height() / 2 - lower_.height / 2};
}

void TimeStack::draw(QPainter& p, QPointF center, const QColor& color, const TimerFrame& frame) const
{
    upper_.draw(p, upperCenter(center), color, rollValue_, frame, QStringLiteral("time.upper"));
    lower_.draw(p, lowerCenter(center), color, rollValue_, frame, QStringLiteral("time.lower"));
}

void TimeStack::forEachPiece(QPointF center, const PieceFn& fn) const
{
    const QString colon = QStringLiteral(":");
    // The pairs hold pointers so the rows, with their strings and fonts, are not copied on each
    // call.
    for (const auto& [row, rowCenter] : {std::pair {&upper_, upperCenter(center)}, std::pair {&lower_, lowerCenter(center)}}) {
        const auto at = row->pieceCenters(rowCenter);
        fn(row->firstText, row->font, at[0]);
        fn(colon, row->font, at[1]);
        fn(row->secondText, row->font, at[2]);
    }
}

// Static, so the rolls can be advanced without building a TimeStack and measuring its fonts.
// Without a state there is nothing to move and the answer is false.
bool TimeStack::followRolls(const TimerComponents& c, const TimerFrame& frame)
{
    if (!frame.state)
        return false;
    bool moving = false;
    auto follow = [&](const QString& element, int64_t part) {
        NumericRoll& roll = frame.state->roll(element);
        const QString text = twoDigits(part);
        if (frame.animate)
            roll.follow(c.centiseconds, text);
        else
            roll.jumpTo(c.centiseconds, text);
        // follow() or jumpTo() has run by now, so the short circuit skips only the question, never
        // the update of a later roll.
        moving = moving || roll.isAnimating();
    };
    follow(QStringLiteral("time.upper.first"), c.hours);
    follow(QStringLiteral("time.upper.second"), c.minutes);
    follow(QStringLiteral("time.lower.first"), c.seconds);
    follow(QStringLiteral("time.lower.second"), c.centiseconds);
    return moving;
}

// The column is as wide as the wider row and as high as both rows plus their gap. Size 200 gives
// rows of 98.75 and 159.25, so a column of 159.25 by 104, with margins 15 and 12. The fixed
// minimums take over below size 160 for the horizontal margin and 150 for the vertical one.
DotMatrixLayout::DotMatrixLayout(double s)
    : size(s)
    , column(std::max(2 * (2 * 0.09 + 0.02) * s + 1.5 * 0.0225 * s + 2 * 0.03 * s,
                      2 * (2 * 0.15 + 0.03) * s + 1.5 * 0.0375 * s + 2 * 0.04 * s),
             0.18 * s + 0.04 * s + 0.30 * s)
    , horizontalMargin(std::max(0.075 * s, 12.0))
    , verticalMargin(std::max(0.06 * s, 9.0))
{
}

QRectF DotMatrixLayout::panel(QPointF center) const
{
    const QSizeF outer(column.width() + 2 * horizontalMargin, column.height() + 2 * verticalMargin);
    return {center - QPointF(outer.width(), outer.height()) / 2, outer};
}

// No start time and an invalid one both count as stopped, yet they compare unequal here.
bool VexorTimerView::operator==(const VexorTimerView& o) const
{
    // QDateTime's == compares moments: the same instant in two zones is equal.
    return startTime == o.startTime && storedTime == o.storedTime && themeColor == o.themeColor
        && format == o.format && label == o.label;
}

// With 90 seconds stored and a start at 1000.5, a wall time of 1010.75 gives 100.25. Only the sum
// is checked, not its two parts.
double VexorTimerView::elapsed(double wallSeconds) const
{
    double seconds = storedTime;
    if (isRunning())
        seconds += wallSeconds - double(startTime->toMSecsSinceEpoch()) / 1000.0;
    return readable(seconds);
}

TimerLook VexorTimerView::lookFor(const QString& format)
{
    // Built once, on the first call. Names must match exactly, case included.
    static const QHash<QString, TimerLook> byName {
        {QStringLiteral("digital_vl_black"), TimerLook::Brand}, {QStringLiteral("digital_vl_blue"), TimerLook::Brand},
        {QStringLiteral("digital_bh_silver"), TimerLook::Brand}, {QStringLiteral("digital_bh_black"), TimerLook::Brand},
        {QStringLiteral("vl_black"), TimerLook::Brand},          {QStringLiteral("vl_blue"), TimerLook::Brand},
        {QStringLiteral("bh_silver"), TimerLook::Brand},         {QStringLiteral("bh_black"), TimerLook::Brand},
        {QStringLiteral("digital2"), TimerLook::Cyberpunk},      {QStringLiteral("digital3"), TimerLook::Minimalist},
        {QStringLiteral("digital4"), TimerLook::RetroLcd},       {QStringLiteral("digital5"), TimerLook::FlipClock},
        {QStringLiteral("digital6"), TimerLook::Synthwave},      {QStringLiteral("digital7"), TimerLook::DotMatrix},
        {QStringLiteral("digital8"), TimerLook::GoldElegance},   {QStringLiteral("digital9"), TimerLook::HolographicBlue},
        {QStringLiteral("digital10"), TimerLook::CrtMonospace},
    };
    return byName.value(format, TimerLook::StandardLed);
}

// remove() edits its string in place, hence the copy of format. "digital_vl_blue" and "vl_blue"
// both give "vl_blue".
QString VexorTimerView::brandTheme() const { return QString(format).remove(QStringLiteral("digital_")); }

bool VexorTimerView::showsLabel(double size) const
{
    // The negated comparison turns away a NaN size as well.
    if (label.isEmpty() || !(size >= 60))
        return false;
    // The look is tested first so that a format outside the brand names keeps its label even if it
    // contains "vl_".
    return look() != TimerLook::Brand || !brandTheme().contains(QLatin1String("vl_"));
}

double VexorTimerView::sizeOf(const QRectF& rect) { return std::min(rect.width(), rect.height()); }

void VexorTimerView::paint(QPainter& p, const QRectF& rect, double elapsed, const TimerFrame& frame,
                           FaceContext* ctx) const
{
    const double size = sizeOf(rect);
    // std::min can return the good side when the other is NaN or infinite, so the size alone
    // proves too little; the centre's coordinates expose such a side.
    if (!(size > 0) || !std::isfinite(size) || !std::isfinite(rect.center().x()) || !std::isfinite(rect.center().y()))
        return;
    lookLayers(p, rect, elapsed, size, frame, ctx);
    if (showsLabel(size))
        drawLabel(p, rect, size);
}

void VexorTimerView::lookLayers(QPainter& p, const QRectF& rect, double elapsed, double size,
                                const TimerFrame& frame, FaceContext* ctx) const
{
    const QPointF c = rect.center();
    switch (look()) {
    case TimerLook::Brand:
        // Needs both a context and a view from the registry; if either is absent, nothing is
        // drawn.
        if (ctx)
            if (const auto brand = FaceRegistry::shared().make(views::UnifiedDigitalTimer, brandInputs(elapsed, size)))
                brand->paint(p, rect, *ctx);
        return;
    case TimerLook::Cyberpunk: return cyberpunkLook(p, c, elapsed, size, frame);
    case TimerLook::Minimalist: return minimalistLook(p, c, elapsed, size, frame);
    case TimerLook::RetroLcd: return retroLcdLook(p, c, elapsed, size, frame);
    case TimerLook::FlipClock: return flipClockLook(p, c, elapsed, size, frame);
    case TimerLook::Synthwave: return synthwaveLook(p, c, elapsed, size, frame);
    case TimerLook::DotMatrix: return dotMatrixLook(p, c, elapsed, size, frame);
    case TimerLook::GoldElegance: return goldEleganceLook(p, c, elapsed, size, frame);
    case TimerLook::HolographicBlue: return holographicBlueLook(p, c, elapsed, size, frame);
    case TimerLook::CrtMonospace: return crtMonospaceLook(p, c, elapsed, size, frame);
    case TimerLook::StandardLed: return standardLedLook(p, c, elapsed, size, frame);
    }
}

FaceInputs VexorTimerView::brandInputs(double elapsed, double size) const
{
    FaceInputs in;
    in.kind = QStringLiteral("vexortimer");
    in.format = format;
    // Cleaned again because callers may pass seconds that did not come from elapsed().
    in.value = readable(elapsed);
    in.label = label;
    // An invalid date is passed on as no start time, so the brand view agrees with isRunning().
    in.startTime = isRunning() ? startTime : std::nullopt;
    in.storedTime = storedTime;
    in.theme = brandTheme();
    in.minDim = size;
    in.themeColor = themeColor;
    return in;
}

TimeStack VexorTimerView::timeStack(double elapsed, double size, FontWeight weight)
{
    return {TimerComponents::of(elapsed), size, weight};
}

// Does not check the size itself; paint() asks showsLabel() first. Size 200 puts text of size 20
// centred 70 below the middle.
void VexorTimerView::drawLabel(QPainter& p, const QRectF& rect, double size) const
{
    drawTextAt(p, label.toUpper(), font(FontDesign::Rounded, 0.1 * size, FontWeight::Bold),
               rect.center() + QPointF(0, 0.35 * size), withOpacity(themeColor, 0.7));
}

} // namespace kestrune
