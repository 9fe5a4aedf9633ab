/*
 * Puts the Brennhalt meters, container, clock and dial parts in the gallery, and builds the meter
 * and clock faces for the system monitor's row 2. The gallery faces keep their FaceInputs and
 * build the view from them at each paint, so nothing carries over between paints except what the
 * context's cache holds. Part previews can also paint their layers on several cores and join them
 * in a fixed order. The gallery meter runs the gauge layout first and then uses the same ViewFace
 * type that row 2 gets.
 */
#include "widgets/meters/brennhalt/BrennhaltMeterFaces.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/LayersAhead.h"
#include "widgets/meters/AnalogVUMeterView.h"
#include "widgets/meters/ViewFace.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltThemedContainer.h"
#include "widgets/meters/brennhalt/BrennhaltTolvaneScaleCanvas.h"
#include "widgets/meters/brennhalt/BrennhaltVUMeterView.h"
#include "widgets/meters/brennhalt/BrennhaltWavePlate.h"
#include "widgets/meters/brennhalt/SystemMonitorBrennhaltClockView.h"
#include "widgets/meters/brennhalt/SystemMonitorBrennhaltMeterView.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace kestrune {

using namespace paint;

namespace {

// Draws a view at the top left of the face's rectangle.
template <class Draw>
void atOrigin(QPainter& p, const QRectF& rect, const Draw& draw)
{
    // The views take only a size and draw from (0, 0), so the rectangle's position has to go into
    // the painter.
    p.save();
    p.translate(rect.topLeft());
    draw(p);
    p.restore();
}

class BrennhaltVUFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        const BrennhaltVUMeterView view(in_.levelL, in_.levelR, in_.channel, in_.theme, in_.label, in_.text);
        atOrigin(p, rect, [&](QPainter& q) { view.paint(q, rect.size(), ctx); });
    }
};

// A face a caller might put in the container: a ring of ticks and a figure.
void sampleContent(QPainter& p, double d, const QString& text)
{
    const QPointF c(d / 2, d / 2);
    // The 0.8 floor takes over below d = 66.7; at d = 100 the ticks are 1.2 wide and run from
    // radius 42 in to 36.
    p.setPen(makePen(QColor(20, 40, 36, 200), std::max(0.012 * d, 0.8)));
    for (int i = 0; i < 12; ++i)
        p.drawLine(polarPoint(c, 0.42 * d, 30.0 * i), polarPoint(c, 0.36 * d, 30.0 * i));
    // The figure is 0.2 d tall but at least 6, a floor reached below d = 30.
    drawTextAt(p, text, font(FontDesign::Serif, std::max(0.2 * d, 6.0), FontWeight::Bold), c, QColor(20, 40, 36));
}

class BrennhaltContainerFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        // The flags are found by substring, so their order and separators do not matter: "wave
        // cap" turns on two of them.
        const QString& flags = in_.style;
        // The content closure captures this string by value, so it does not reach back into the
        // face.
        const QString text = in_.text;
        // A value of 42 gives the subtext "AVG 42%"; zero or less gives an empty one.
        const BrennhaltThemedContainer box {in_.theme.contains(u"silver"),
                                            in_.label,
                                            in_.value > 0 ? QStringLiteral("AVG %1%").arg(in_.value) : QString(),
                                            rect.size(),
                                            flags.contains(u"wave"),
                                            flags.contains(u"cap"),
                                            flags.contains(u"glass"),
                                            flags.contains(u"clock"),
                                            [text](QPainter& q, double d) { sampleContent(q, d, text); }};
        atOrigin(p, rect, [&](QPainter& q) { box.paint(q, ctx.cache); });
    }
};

// A part alone on the look's dial face, in a square cell.
using FacePartPainter = std::function<void(QPainter&, double d, const FaceInputs&)>;

// With a base, the part is the base and what part paints on it: the two
// are painted on cores of their own, each in a layer of its own, and laid
// on each other after (what part paints must blend as a plain layer does).
class BrennhaltFacePartPreview : public InputsFace {
public:
    // An empty base tests false in paint() and selects the route with a single part.
    BrennhaltFacePartPreview(FaceInputs in, FacePartPainter part, FacePartPainter base = {})
        : InputsFace(std::move(in))
        , part_(std::move(part))
        , base_(std::move(base))
    {
    }
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        const double s = std::min(rect.width(), rect.height()), d = 0.9 * s;
        // Written as a negation so that a NaN side returns too, before anything is saved on p.
        if (!(s > 0))
            return;
        const bool silver = in_.theme.contains(u"silver");
        p.save();
        p.translate(rect.center() - QPointF(d / 2, d / 2));
        const QRectF square(0, 0, d, d);
        // The key holds the look but not the size, which the lookup below passes beside it along
        // with the pixel ratio.
        const LayerKey faceKey = LayerKey::of(QStringLiteral("brennhalt.gallery.face"), silver);
        // Called once on the worker to fill the cache and again on p to lay the face down, so it
        // must give the same layer for both painters.
        auto face = [&](QPainter& q) {
            drawCachedLayer(q, faceKey, square, [&](QPainter& lp) {
                withMask(lp, circle({d / 2, d / 2}, d / 2), [&](QPainter& f) { BrennhaltBackPanelView {d, silver}.paint(f); },
                         square);
            }, ctx.cache);
        };
        // Cold, the face is painted on another core while this one paints the
        // part, which is laid on it from a layer of its own, made and dropped.
        const QTransform onP = p.worldTransform();
        std::optional<LayersAhead> ahead;
        // Worth starting only when the cache can keep the result and lacks it. With a limit of
        // zero the face would be painted ahead, dropped and painted again.
        if (ctx.cache.byteLimit() > 0 && !ctx.cache.find(faceKey, square.size(), painterPixelRatio(p))) {
            ahead.emplace(painterPixelRatio(p));
            ahead->add([&](QPainter& q) {
                // Without p's transform the worker could prepare a layer for another scale or
                // position than the one face(p) asks for later.
                q.setWorldTransform(onP);
                face(q);
            });
        }
        if (base_) {
            // Both layers are made over the same square before the task starts, so their pixels
            // line up when one image is drawn on the other.
            Layer base = Layer::over(p, square), over = Layer::over(p, square);
            bool basePainted = false;
            {
                LayersAhead parts(painterPixelRatio(p));
                // The painter handed to the task is ignored, because the result goes into base.
                // The task and the part below run at the same time, so base_ and part_ must not
                // share state that either changes.
                parts.add([&](QPainter&) {
                    base.paint([&](QPainter& q) { base_(q, d, in_); });
                    basePainted = true;
                });
                over.paint([&](QPainter& q) { part_(q, d, in_); });
            }
            // The flag is a plain bool, so it may be read only once the block above has ended
            // parts. If the task did not run it is still false, and base is painted here instead.
            if (!basePainted)
                base.paint([&](QPainter& q) { base_(q, d, in_); });
            // The face must be in the cache before face(p) looks for it, or this thread would
            // paint it a second time.
            if (ahead)
                ahead->wait();
            face(p);
            // Joins the part onto the base in device pixels. The inner painter ends with this
            // block, so it is off the image before base is clipped and drawn.
            if (!base.isEmpty()) {
                QPainter q(&base.image());
                q.drawImage(0, 0, over.image());
            }
            // Clipping after the join lets one cut trim the base and the part together.
            base.clipTo(circle({d / 2, d / 2}, d / 2));
            base.drawInto(p);
            // This route returns early and needs its own restore() to match the save() above.
            p.restore();
            return;
        }
        LayerCache part;  // for the one paint
        // The key names neither look nor inputs, so different samples would collide under it in a
        // shared cache. It works here because the cache lives for one paint.
        const LayerKey partKey = LayerKey::of(QStringLiteral("brennhalt.gallery.part"));
        auto paintPart = [&](QPainter& lp) {
            withMask(lp, circle({d / 2, d / 2}, d / 2), [&](QPainter& q) { part_(q, d, in_); }, square);
        };
        if (ahead) {
            // The one-pixel image only gives drawCachedLayer something to paint on while it fills
            // the local cache; the pixel itself is thrown away. It takes p's pixel ratio, hints
            // and transform so that the layer suits p.
            QImage sink(1, 1, QImage::Format_ARGB32_Premultiplied);
            sink.setDevicePixelRatio(painterPixelRatio(p));
            QPainter q(&sink);
            q.setRenderHints(p.renderHints());
            q.setWorldTransform(onP);
            drawCachedLayer(q, partKey, square, paintPart, part);
            q.end();
            // The face has to be ready and laid down before the part, which goes on top. The part
            // then comes from the layer just made in the local cache.
            ahead->wait();
            face(p);
            drawCachedLayer(p, partKey, square, paintPart, part);
        } else {
            // With the face already cached, or no room to cache it, there is nothing to run side
            // by side, so both go straight onto p in order.
            face(p);
            paintPart(p);
        }
        p.restore();
    }

private:
    FacePartPainter part_, base_;
};

class BrennhaltClockFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        // The look is read from format here, whereas makeBrennhaltClockView passes a theme in the
        // same place.
        const SystemMonitorBrennhaltClockView clock {in_.label, in_.format, rect.size(), in_.timezoneId};
        atOrigin(p, rect, [&](QPainter& q) { clock.paint(q, ctx); });
    }
};

using BrennhaltMeterFace = ViewFace<SystemMonitorBrennhaltMeterView>;

// The meter as row 2 would build it for these inputs, in size.
class BrennhaltMeterGalleryFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        const GaugeLayout layout = layoutGauge(SystemMonitorWidgetView::fromInputs(in_), rect.size());
        // The layout can choose another kind of record for these inputs; get_if then gives null
        // and the cell stays empty.
        const auto* row = std::get_if<BrandMeterInputs>(&layout.record);
        if (!row)
            return;
        // A copy, so the scale can be changed without touching the layout's record.
        BrandMeterInputs meter = *row;
        // An exact match, unlike the container's flags. It must come before the view is built,
        // because the style is handed over there.
        if (in_.style == u"vuAudio")
            meter.style.scaleType = InstrumentScaleType::vuAudio;
        BrennhaltMeterFace(SystemMonitorBrennhaltMeterView {meter.value, meter.text, meter.label, meter.theme,
                                                            meter.style, meter.size, meter.interval})
            .paint(p, rect, ctx);
    }
};

FaceInputs sample(QString theme, QString channel = {}, double level = 0, QString label = {}, QString text = {})
{
    FaceInputs in;
    in.theme = std::move(theme);
    // Copies the member, not the parameter, which has just been moved from. With the look in both
    // fields, one sample suits faces that read either.
    in.format = in.theme;
    in.channel = std::move(channel);
    in.levelL = in.levelR = level;
    in.label = std::move(label);
    in.text = std::move(text);
    return in;
}

} // namespace

std::unique_ptr<WidgetFace> makeBrennhaltMeterView(const BrandMeterInputs& in)
{
    // Passes the inputs on field by field, and the caller owns the face.
    return std::make_unique<BrennhaltMeterFace>(
        SystemMonitorBrennhaltMeterView {in.value, in.text, in.label, in.theme, in.style, in.size, in.interval});
}

std::unique_ptr<WidgetFace> makeBrennhaltClockView(const BrandClockInputs& in)
{
    return std::make_unique<ViewFace<SystemMonitorBrennhaltClockView>>(
        SystemMonitorBrennhaltClockView {in.label, in.theme, in.size, in.timezoneId});
}

void registerBrennhaltMeterFaces(FaceRegistry& registry)
{
    // The VU widget that picks the Brennhalt look among its others.
    registerAnalogVUMeterFaces(registry);

    const QString family = QStringLiteral("meters");
    const QString silver = QStringLiteral("bh_silver"), black = QStringLiteral("bh_black");

    FaceInputs left = sample(silver, "l", 0.62), stereo = sample(black, "lr", 0.62);
    // sample() sets both levels alike, so the right one is lowered here to make the two channels
    // differ.
    stereo.levelR = 0.58;
    registry.add({QStringLiteral("meters.brennhaltVU"), family, faceFactory<BrennhaltVUFace>(),
                  {QSizeF(143.5, 143.5), QSizeF(300, 120), QSizeF(100, 170), QSizeF(60, 60)},
                  {left, stereo, sample(black, "r", 0.9, {}, "-3 dB"), sample(silver, "lr", 0.3),
                   sample(black, "", 0.5, "CPU"), sample(silver, "r", 0.73, "CPU LOAD", "73%")},
                  2});

    // Each flag alone and as the unified gauges and knobs use them, the looks alternating.
    std::vector<FaceInputs> boxes;
    const char* const flagSets[] = {"", "glass", "glass clock", "wave glass", "cap glass clock", "wave cap glass clock",
                                    "wave", "cap"};
    // The looks follow the index: "" is silver, "glass" black, "glass clock" silver. Inserting a
    // set flips the look of those after it.
    for (size_t i = 0; i < std::size(flagSets); ++i) {
        FaceInputs in = sample(i % 2 ? black : silver, {}, 0, QStringLiteral("CPU CORES"), QStringLiteral("42"));
        in.style = QString::fromLatin1(flagSets[i]);
        in.value = 42;
        boxes.push_back(in);
    }
    registry.add({QStringLiteral("meters.brennhaltContainer"), family, faceFactory<BrennhaltContainerFace>(),
                  {QSizeF(143.5, 143.5), QSizeF(200, 100), QSizeF(60, 40)}, boxes, 2});

    // The factory holds both painters by value, so the faces outlive this call. Leaving out base
    // gives the route with a single part.
    auto part = [&](const char* name, FacePartPainter paint, std::vector<FaceInputs> samples,
                    FacePartPainter base = {}) {
        registry.add({QString::fromLatin1(name), family,
                      [paint, base](const FaceInputs& in) {
                          return std::make_unique<BrennhaltFacePartPreview>(in, paint, base);
                      },
                      {QSizeF(143.5, 143.5), QSizeF(60, 60), QSizeF(40, 40)}, std::move(samples), 2});
    };
    // The scale's painter ignores its inputs; the two samples differ only in the face beneath it.
    part("meters.brennhaltTolvaneScale",
         [](QPainter& p, double d, const FaceInputs&) { BrennhaltTolvaneScaleCanvas {d}.paint(p); },
         {sample(silver), sample(black)});
    // The second painter draws the plate and the first the mask over it. They run side by side,
    // and both take the look from the same theme so that they agree.
    part("meters.brennhaltWaveMask",
         [](QPainter& p, double d, const FaceInputs& in) {
             BrennhaltCopperWaveMaskView {d, in.levelL, in.label, in.text, in.theme.contains(u"silver")}.paintOverPlate(p);
         },
         {sample(silver, {}, 0.5, "L"), sample(black, {}, 0.5, "R"), sample(silver, {}, 0.9, "cpu", "-3 dB"),
          sample(black, {}, 0.8, "L", "-3 dB")},
         [](QPainter& p, double d, const FaceInputs& in) {
             BrennhaltWavePlate {d, in.theme.contains(u"silver")}.paint(p);
         });

    // The format goes in as the sample's theme, so it lands in both fields. An unset zone stays
    // distinct from a named one such as "UTC".
    auto clock = [&](QString format, QString label, std::optional<QString> zone) {
        FaceInputs in = sample(std::move(format), {}, 0, std::move(label));
        in.kind = QStringLiteral("clock");
        in.timezoneId = std::move(zone);
        return in;
    };
    registry.add({QStringLiteral("meters.brennhaltClock"), family, faceFactory<BrennhaltClockFace>(),
                  {QSizeF(143.5, 143.5), QSizeF(200, 100), QSizeF(60, 60)},
                  {clock(silver, "CLOCK", std::nullopt), clock(black, "TOKYO", QStringLiteral("Asia/Tokyo")),
                   clock(black, "UTC", QStringLiteral("UTC")), clock(silver, "", QStringLiteral("America/New_York"))},
                  2});

    // Value and text are given separately and nothing ties them together: the wifi samples carry 0
    // and show their reading only in the text.
    auto figure = [&](QString kind, QString format, double value, QString text, QString label = {}) {
        FaceInputs in = sample(std::move(format), {}, 0, std::move(label), std::move(text));
        in.kind = std::move(kind);
        in.value = value;
        return in;
    };
    FaceInputs vu = figure("cpu", silver, 62, "62.0%", "AUDIO");
    // This is the exact word that BrennhaltMeterGalleryFace looks for to switch the scale.
    vu.style = QStringLiteral("vuAudio");
    registry.add({QStringLiteral("meters.brennhaltMeter"), family, faceFactory<BrennhaltMeterGalleryFace>(),
                  {QSizeF(143.5, 143.5), QSizeF(200, 100), QSizeF(60, 60)},
                  {figure("cpu", silver, 38.5, "38.5%"), figure("cpu", black, 85, "85.0%"),
                   figure("wifi", black, 0, "-55 dBm"), figure("wifi", silver, 0, "-84 dBm"),
                   figure("battery", silver, 15, "15%"), figure("battery", black, 80, "80%"), vu,
                   figure("mem", black, 50, "50.0%", "A VERY LONG MEMORY NAME")},
                  2});
}

} // namespace kestrune
