/*
 * Paints the five volume knob faces and builds the live knobs that show them. Parts that do not
 * depend on v go through drawKnobLayer under a fixed key, while level arcs, pointers and figures
 * are drawn from v at each paint. Four of the faces start their body layer early through
 * KnobLayersAhead, draw the ring meanwhile, then wait and lay the body on top, so the order of
 * these calls sets the stacking too. At the end the faces are registered with samples, and view
 * names are paired with their kind of drag.
 */
#include "widgets/knobs/VolumeKnobFaces.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/PreviewViews.h"
#include "widgets/knobs/KnobDrawing.h"

#include <cmath>
#include <functional>

namespace kestrune {

using namespace paint;

namespace {

QColor aqua(double opacity = 1.0) { return rgbF(0.2, 1.0, 0.9, opacity); }

} // namespace

// Paints from the bottom up: flat track, level arc, body layer, grip ring. The body layer also
// holds the groove's shading, so it has to follow the arc; laid down earlier, the shading would be
// hidden under the lit part.
void RotaryEncoderWidgetView::drawKnob(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx)
{
    const double s = f.s;
    const QPointF c = f.centre;

    const LayerKey bodyKey(QStringLiteral("knobs.rotary.body"));
    // Captures nothing, and must stay that way: bodyKey names no value, so anything taken from v
    // would be frozen into the layer.
    const auto body = [](QPainter& lp, const KnobFrame& l) {
        const double ls = l.s;
        // The disc and its shadow on another core while the groove is shaded.
        KnobGroupAhead disc(lp, [&](QPainter& q) {
            drawShadedKnobDisc(q, l.centre, 0.325 * ls, {0.5, 0.5}, 0.35 * ls, grey(0.25), grey(0.1),
                               {grey(0, 0.7), 5, {0, 5}});
        });
        // The band runs from 0.36 to 0.44 of the side, the same ring that the track and level
        // strokes fill, so the shading fits them edge to edge.
        const QPainterPath band = strokeOutline(circle(l.centre, 0.4 * ls), makePen(Qt::black, 0.08 * ls));
        // Room around the band for the outlines' shadows cast into it.
        withMask(lp, band, [&](QPainter& q) { knobGrooveShading(q, l.centre, ls); },
                 band.boundingRect().adjusted(-8, -8, 8, 8));
        // Drawn after the groove so that the disc's shadow, 5 points down, can fall across the
        // shaded band.
        disc.draw(lp);

        const QPainterPath body = circle(l.centre, 0.325 * ls);
        const QRectF frame = body.boundingRect();
        strokePath(lp, body, makePen(linearGradient(frame, {0.5, 0}, {0.5, 1}, evenStops({grey(0.4), grey(0.1)})), 1));
    };
    // The body waits for nothing: another core paints it under the level.
    KnobLayersAhead ahead(p, ctx.cache);
    ahead.add(f, bodyKey, body);

    drawKnobLayer(p, ctx.cache, f, LayerKey(QStringLiteral("knobs.rotary.track")), [](QPainter& lp, const KnobFrame& l) {
        strokePath(lp, circle(l.centre, 0.4 * l.s), makePen(grey(0.15), 0.08 * l.s));
    });

    // Angles run clockwise from 3 o'clock, so -90 starts the arc at 12. At v = 25 a quarter of the
    // circle is kept and the arc ends at 3.
    const QPainterPath level = trimmedCircle(c, 0.4 * s, 0, v / 100, -90);
    if (!level.isEmpty()) {
        // The gradient is laid round the circle without regard to v, so a point on the ring keeps
        // its colour while the level grows past it.
        const QPen pen = makePen(conicalGradient(c, -90, evenStops({rgbF(1, 0.9, 0), rgbF(1, 0, 0)})), 0.08 * s);
        withSoftShadows(p, {{palette::orange(), 8, {}}}, [&](QPainter& q) { strokePath(q, level, pen); }, f.square());
    }

    // Has to precede the next call, which asks for the same layer that was handed to ahead.
    ahead.wait();
    drawKnobLayer(p, ctx.cache, f, bodyKey, body);

    // Kept out of the layers because the angle follows v at 24 degrees a unit: v = 20 gives 480,
    // which is 120 after a full turn.
    drawKnobTurned(p, c, knobTurn(v), [&](QPainter& q) { knobGripRing(q, c, s); });
}

void RotaryEncoderWidgetView::draw(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx) const
{
    const double s = f.s;
    const QPointF c = f.centre;
    // The figure and its shadow on another core while the knob is drawn.
    KnobGroupAhead figure(p, [&](QPainter& q) {
        drawKnobFigure(q, knobWholeNumber(v), font(FontDesign::Rounded, 0.25 * s, FontWeight::Bold), c, 0.6 * s,
                       Qt::white, Shadow {Qt::black, 2, {0, 1}});
    });
    drawKnob(p, f, v, ctx);
    // Laid down only now, or the knob's body would cover the number.
    figure.draw(p);
    drawKnobText(p, knobText("Vol"), font(FontDesign::Rounded, 0.1 * s, FontWeight::Bold), c + QPointF(0, -0.2 * s),
                 palette::gray());
    drawKnobText(p, knobText("%"), font(FontDesign::Default, 0.08 * s, FontWeight::Semibold),
                 c + QPointF(0, 0.18 * s), palette::gray());
}

void IlluminatedEncoderWidgetView::drawTrack(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx)
{
    const double s = f.s;
    const QPointF c = f.centre;
    // Both strokes take their dashes from here, scaled to the side: at 100 points a dash of 4 and
    // a gap of 3. A pattern changed for one stroke alone would let unlit dashes show beside lit
    // ones.
    auto trackPen = [](const QColor& colour, double ls) {
        return dashed(makePen(colour, 0.12 * ls), {0.04 * ls, 0.03 * ls});
    };

    drawKnobLayer(p, ctx.cache, f, LayerKey(QStringLiteral("knobs.illuminated.track")),
                  [&](QPainter& lp, const KnobFrame& l) {
                      // The start at 135 is half past seven; 270 degrees on, the track ends at
                      // half past four, leaving the gap at the bottom.
                      strokeEachPiece(lp, trimmedCircle(l.centre, 0.4 * l.s, 0, 0.75, 135), trackPen(grey(0.15), l.s));
                  });

    // The same dashes from the same start: the lit ones cover the track's exactly.
    const QPainterPath level = trimmedCircle(c, 0.4 * s, 0, 0.75 * v / 100, 135);
    // The level is v's share of those three quarters: v = 40 gives 0.3 of the circle, or 108
    // degrees.
    if (!level.isEmpty())
        withShadow(p, {aqua(0.8), 4, {}}, [&](QPainter& q) { strokeEachPiece(q, level, trackPen(aqua(), s)); }, f.square());
}

void IlluminatedEncoderWidgetView::draw(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx) const
{
    const double s = f.s;
    const QPointF c = f.centre;
    const LayerKey bodyKey(QStringLiteral("knobs.illuminated.body"));
    const auto body = [](QPainter& lp, const KnobFrame& l) {
        const QPainterPath body = circle(l.centre, 0.275 * l.s);
        drawShadedKnobDisc(lp, l.centre, 0.275 * l.s, {0.5, 0.5}, 0.3 * l.s, aqua(0.6), aqua(0.2), {aqua(0.5), 10, {}});
        strokePath(lp, body, makePen(grey(1, 0.3), 1));
        strokeEachPiece(lp, circle(l.centre, 0.265 * l.s),
                        dashed(makePen(grey(1, 0.1), 0.02 * l.s), {0.02 * l.s, 0.03 * l.s}));
    };
    KnobLayersAhead ahead(p, ctx.cache);
    ahead.add(f, bodyKey, body);
    drawTrack(p, f, v, ctx);
    ahead.wait();
    // At s = 100 the disc ends at 27.5 and the track begins at 34, so the disc's glow of 10 can
    // reach the dashes. It lies over them because the body comes second.
    drawKnobLayer(p, ctx.cache, f, bodyKey, body);

    // The dot is placed at 12 o'clock and swung round the centre. At v = 0 the 225 degrees bring
    // it to half past seven, where the track starts; at v = 10 the sum is 465, which is 105.
    drawKnobTurned(p, c, knobTurn(v, 225),
                   [&](QPainter& q) { drawKnobPointerDot(q, c + QPointF(0, -0.18 * s), 0.06 * s); });

    drawKnobFigure(p, knobWholeNumber(v), font(FontDesign::Rounded, 0.2 * s, FontWeight::Bold), c, 0.5 * s, Qt::white,
                   Shadow {grey(0, 0.5), 2, {0, 1}});
    drawKnobText(p, knobText("Vol"), font(FontDesign::Rounded, 0.1 * s, FontWeight::Bold), c + QPointF(0, 0.15 * s),
                 palette::gray());
}

// The start of -135 is the same direction as the illuminated knob's 225. For v = 50 the sum is
// 1200 - 135 = 1065, which leaves 345 after two full turns: 15 degrees short of 12 o'clock.
double WriteThroughKnobFace::pointerTurn(double value) { return knobTurn(value, minAngle); }

void ClassicAudioEncoderWidgetView::drawRingAndLevel(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx)
{
    const double s = f.s;
    const QPointF c = f.centre;

    drawKnobLayer(p, ctx.cache, f, LayerKey(QStringLiteral("knobs.classic.ring")), [](QPainter& lp, const KnobFrame& l) {
        strokeInside(lp, circle(l.centre, 0.4 * l.s), makePen(grey(0.2), 0.02 * l.s));
    });

    // The ring is stroked inside radius 0.4 and so covers 0.38 to 0.40 of the side. Radius 0.39 is
    // its middle, and with the same width the cyan line covers it exactly. From 90, which is 6
    // o'clock, v = 50 reaches 12.
    const QPainterPath level = trimmedCircle(c, 0.39 * s, 0, v / 100, 90);
    if (!level.isEmpty())
        withSoftShadows(p, {{palette::cyan(), 5, {}}}, [&](QPainter& q) {
            strokePath(q, level, makePen(palette::cyan(), 0.02 * s, Qt::RoundCap));
        }, f.square());
}

void ClassicAudioEncoderWidgetView::drawBody(QPainter& p, const KnobFrame& f)
{
    const double r = 0.35 * f.s;
    // The gradient starts at the upper left corner of the disc's box and reaches 2 r, the disc's
    // full width, which makes the light come from that side.
    drawShadedKnobDisc(p, f.centre, r, {0, 0}, 2 * r, grey(0.8), grey(0.4), {grey(0, 0.8), 5, {0, 5}});
}

void ClassicAudioEncoderWidgetView::draw(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx) const
{
    const double s = f.s;
    const QPointF c = f.centre;
    const LayerKey bodyKey(QStringLiteral("knobs.classic.body"));
    const auto body = [](QPainter& lp, const KnobFrame& l) {
        const double r = 0.35 * l.s;
        drawBody(lp, l);
        strokeInside(lp, circle(l.centre, 0.75 * r),
                     makePen(conicalGradient(l.centre, 0, evenStops({grey(1, 0.1), grey(0, 0.1), grey(1, 0.1)})), 1));
    };
    KnobLayersAhead ahead(p, ctx.cache);
    ahead.add(f, bodyKey, body);
    drawRingAndLevel(p, f, v, ctx);
    ahead.wait();
    drawKnobLayer(p, ctx.cache, f, bodyKey, body);

    drawKnobTurned(p, c, pointerTurn(v),
                   [&](QPainter& q) { drawKnobPointerDot(q, c + QPointF(0, -0.245 * s), 0.06 * s); });

    drawKnobText(p, knobText("Vol"), font(FontDesign::Default, 0.12 * s, FontWeight::Bold), c + QPointF(0, -0.1 * s),
                 grey(1, 0.6));
    // Rounds where the rotary face truncates: 69.6 reads 70 here and 69 there.
    drawKnobFigure(p, knobRoundedNumber(v), font(FontDesign::Monospaced, 0.15 * s, FontWeight::Medium),
                   c + QPointF(0, 0.04 * s), 0.5 * s, palette::red());
}

void MinimalEncoderWidgetView::drawKnob(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx)
{
    const double s = f.s;
    const QPointF c = f.centre;

    drawKnobLayer(p, ctx.cache, f, LayerKey(QStringLiteral("knobs.minimal.track")), [](QPainter& lp, const KnobFrame& l) {
        strokePath(lp, trimmedCircle(l.centre, 0.4 * l.s, 0, 0.75, 135), makePen(grey(0.2), 0.02 * l.s, Qt::RoundCap));
    });

    const QPainterPath level = trimmedCircle(c, 0.4 * s, 0, 0.75 * v / 100, 135);
    if (!level.isEmpty())
        withSoftShadows(p, {{palette::purple(), 8, {}}, {withOpacity(palette::purple(), 0.8), 15, {}}}, [&](QPainter& q) {
            strokePath(q, level, makePen(palette::purple(), 0.04 * s, Qt::RoundCap));
        }, f.square());

    // Covers the glow that falls inward. At s = 120 the arc's inner edge is at 45.6 and the body's
    // rim at 42, so a blur of 15 would otherwise tint the middle.
    drawKnobLayer(p, ctx.cache, f, LayerKey(QStringLiteral("knobs.minimal.body")), [](QPainter& lp, const KnobFrame& l) {
        lp.fillPath(circle(l.centre, 0.35 * l.s), grey(0.95));
    });

    // The body is a plain disc without a dot, so these dashes alone show the knob turning.
    drawKnobTurned(p, c, pointerTurn(v), [&](QPainter& q) {
        strokeEachPiece(q, circle(c, 0.2975 * s), dashed(makePen(grey(0.8), 0.03 * s), {0.03 * s, 0.05 * s}));
    });
}

void MinimalEncoderWidgetView::draw(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx) const
{
    const double s = f.s;
    const QPointF c = f.centre;
    drawKnob(p, f, v, ctx);

    drawKnobText(p, knobText("Vol"), font(FontDesign::Rounded, 0.12 * s, FontWeight::Bold), c + QPointF(0, -0.08 * s),
                 grey(0, 0.8));
    drawKnobFigure(p, knobRoundedNumber(v), font(FontDesign::Rounded, 0.18 * s, FontWeight::Heavy),
                   c + QPointF(0, 0.04 * s), 0.6 * s, Qt::black);
}

// Because equality counts, v = 0 still lights segment 0, and v = 50 lights segments 0 to 15,
// sixteen in all. A negative v lights none.
bool DJMixerEncoderWidgetView::segmentLit(int i, double value) { return double(i) / kSegmentCount <= value / 100; }

int DJMixerEncoderWidgetView::litSegments(double value)
{
    // Stopping at the first dark segment is enough, since i / 30 only grows with i. The bound
    // holds the count at 30 for a v above 100.
    int lit = 0;
    while (lit < kSegmentCount && segmentLit(lit, value))
        ++lit;
    return lit;
}

void DJMixerEncoderWidgetView::drawKnob(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx, bool glow)
{
    const double s = f.s, r = 0.35 * s;
    const QPointF c = f.centre;

    // The ring changes only when a segment lights or goes out.
    const int lit = litSegments(v);
    // The key must carry whatever the lambda below captures. v = 50 and v = 53 both light sixteen
    // segments and so share one layer.
    const LayerKey ledsKey = LayerKey::of(QStringLiteral("knobs.dj.leds"), lit, glow);
    const auto leds = [lit, glow](QPainter& lp, const KnobFrame& l) {
        const double w = 0.06 * l.s, h = 0.08 * l.s;
        const QRectF segment(l.centre.x() - w / 2, l.centre.y() - 0.42 * l.s - h / 2, w, h);
        QPainterPath on, off;
        // Thirty steps of 12 degrees close the circle. The 180 turns the upright pattern at 12
        // o'clock down to 6 for segment 0, and segment 15, at 360, stands at 12.
        for (int i = 0; i < kSegmentCount; ++i) {
            QPainterPath one;
            one.addRect(segment);
            (i < lit ? on : off).addPath(turnAbout(l.centre, 180.0 + 12 * i).map(one));
        }
        const auto fillLit = [&](QPainter& q) { fillEachOutline(q, on, rgbF(1.0, 0.15, 0.3)); };
        // on is empty for a v below 0, and there is then nothing to cast a glow.
        if (glow && !on.isEmpty())
            withShadow(lp, {palette::red(), 6, {}}, fillLit, on.boundingRect());
        else
            fillLit(lp);
        fillEachOutline(lp, off, grey(0.2));
    };
    const LayerKey bodyKey(QStringLiteral("knobs.dj.body"));
    const auto body = [](QPainter& lp, const KnobFrame& l) {
        const QPainterPath body = circle(l.centre, 0.35 * l.s);
        withShadow(lp, {Qt::black, 4, {0, 4}}, [&](QPainter& q) { q.fillPath(body, grey(0.15)); }, body.boundingRect());
    };
    // Neither waits for the other: the body is painted on another core.
    KnobLayersAhead ahead(p, ctx.cache);
    ahead.add(f, bodyKey, body);
    drawKnobLayer(p, ctx.cache, f, ledsKey, leds);
    ahead.wait();
    // Goes over the ring so that its shadow can fall on the lower segments: at s = 120 the rim
    // shifted by 4 reaches 46, past their inner edge at 45.6.
    drawKnobLayer(p, ctx.cache, f, bodyKey, body);

    // One angle serves both the ridges and the dot, which keeps them locked together as the knob
    // turns.
    const double theta = pointerTurn(v);
    drawKnobGripRidges(p, s, r, c, theta);
    p.fillPath(circle(c, 0.75 * r), grey(0.2));
    drawKnobTurned(p, c, theta, [&](QPainter& q) { drawKnobPointerDot(q, c + QPointF(0, -0.7 * r), 0.06 * s); });
}

void DJMixerEncoderWidgetView::draw(QPainter& p, const KnobFrame& f, double v, FaceContext& ctx) const
{
    drawKnob(p, f, v, ctx);
    drawKnobText(p, knobText("Vol"), font(FontDesign::Default, 0.1 * f.s, FontWeight::Bold), f.centre, Qt::white);
}

void registerKnobFaces(FaceRegistry& registry)
{
    const std::vector<QSizeF> sizes {QSizeF(120, 120), QSizeF(300, 100), QSizeF(40, 40)};
    std::vector<FaceInputs> samples;
    // Both ends and a value between: at 0 the arcs are empty, while the DJ ring still shows one
    // segment.
    for (const double v : {0.0, 70.0, 100.0}) {
        FaceInputs in;
        in.value = v;
        in.label = QStringLiteral("Volume");
        samples.push_back(in);
    }
    const QString family = QStringLiteral("knobs");
    registry.add({views::RotaryEncoderWidget, family, faceFactory<RotaryEncoderWidgetView>(), sizes, samples});
    registry.add({views::IlluminatedEncoderWidget, family, faceFactory<IlluminatedEncoderWidgetView>(), sizes, samples});
    registry.add({views::ClassicAudioEncoderWidget, family, faceFactory<ClassicAudioEncoderWidgetView>(), sizes, samples});
    registry.add({views::MinimalEncoderWidget, family, faceFactory<MinimalEncoderWidgetView>(), sizes, samples});
    registry.add({views::DJMixerEncoderWidget, family, faceFactory<DJMixerEncoderWidgetView>(), sizes, samples});
}

// The view name decides the drag, so an unknown name ends in null before a host is built. value
// and onChange are moved in just one of the two branches, so neither is used after its move.
std::unique_ptr<KnobHost> makeVolumeKnob(const QString& view, KnobBinding value, QString label,
                                         std::function<void(double)> onChange, QWidget* parent)
{
    std::unique_ptr<KnobDrag> drag;
    if (view == views::RotaryEncoderWidget || view == views::IlluminatedEncoderWidget)
        drag = std::make_unique<KnobTrackingDrag>(std::move(value), std::move(onChange));
    else if (view == views::ClassicAudioEncoderWidget || view == views::MinimalEncoderWidget
             || view == views::DJMixerEncoderWidget)
        drag = std::make_unique<KnobWriteThroughDrag>(std::move(value), std::move(onChange));
    else
        return nullptr;
    // Only the label is set here, since the binding to the live value has gone to the drag.
    FaceInputs inputs;
    inputs.label = std::move(label);
    return std::make_unique<KnobHost>(view, std::move(inputs), std::move(drag), parent);
}

} // namespace kestrune
