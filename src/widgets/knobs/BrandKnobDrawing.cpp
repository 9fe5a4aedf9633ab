#include "widgets/knobs/BrandKnobDrawing.h"

#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/knobs/KnobBrandThemes.h"
#include "widgets/meters/vellmore/MachinedAluminumBezel.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

void drawVellmorePlate(QPainter& p, const QRectF& rect, LayerCache& cache)
{
    p.save();
    p.translate(rect.topLeft());
    MachinedAluminumBezelBackground {rect.width(), rect.height(), true}.paintCached(p, cache);
    p.restore();
}

void drawVellmoreRimRing(QPainter& p, const KnobFrame& f)
{
    const double R = 0.35 * f.s;
    strokePath(p, circle(f.centre, 1.03 * R), makePen(grey(0, 0.6), std::max(0.025 * f.s, 2.0), Qt::RoundCap));
}

void drawVellmoreValueArcs(QPainter& p, const KnobFrame& f, double value, const QColor& accent)
{
    // Written so that NaN draws nothing either.
    if (!(value > 0))
        return;
    const double s = f.s, R = 0.35 * s;
    const QPointF c = f.centre;
    const QRectF bounds = f.square(12);

    // The glows are soft all through: at half resolution they look the same
    // at a quarter of the cost.
    const QPainterPath glow = trimmedCircle(c, 1.04 * R, 0, value / 100, -90);
    const QPen glowPen = makePen(withOpacity(accent, 0.55), std::max(0.055 * s, 4.0), Qt::RoundCap);
    withReducedResolution(p, 2, [&](QPainter& r) {
        withShadow(r, {withOpacity(accent, 0.7), 6, {}}, [&](QPainter& q) {
            withBlur(q, std::max(0.025 * s, 2.5), [&](QPainter& b) { strokePath(b, glow, glowPen); }, bounds);
        }, bounds);
    }, bounds);

    const QPainterPath sharp = trimmedCircle(c, 1.02 * R, 0, value / 100, -90);
    const QPen sharpPen = makePen(withOpacity(accent, 0.85), std::max(0.02 * s, 1.5), Qt::RoundCap);
    const auto sharpArc = [&](QPainter& q) { strokePath(q, sharp, sharpPen); };
    withReducedResolution(p, 2, [&](QPainter& r) { drawShadowOf(r, {accent, 3, {}}, sharpArc, bounds); }, bounds);
    sharpArc(p);
}

namespace {

LayerKey vellmoreKnobBodyKey(double rimHighlight, const Shadow& shadow)
{
    return LayerKey::of(QStringLiteral("knobs.vellmore.body"), rimHighlight, shadow.color, shadow.radius, shadow.offset);
}

std::function<void(QPainter&, const KnobFrame&)> vellmoreKnobBody(double rimHighlight, const Shadow& shadow)
{
    return [rimHighlight, shadow](QPainter& lp, const KnobFrame& l) {
        const double R = 0.35 * l.s;
        const QPainterPath body = circle(l.centre, R);
        const QRectF frame = body.boundingRect();
        withShadow(lp, shadow, [&](QPainter& q) {
            q.fillPath(body, radialGradient(frame, {0, 0}, 0, 1.5 * R, evenStops({grey(0.38), grey(0.2), grey(0.12)})));
            if (rimHighlight > 0)
                strokePath(q, body, makePen(linearGradient(frame, {0, 0}, {1, 1},
                                                           evenStops({grey(1, rimHighlight), grey(0, 0.8)})),
                                            1));
        }, frame);
    };
}

} // namespace

void drawVellmoreKnobBody(QPainter& p, const KnobFrame& f, LayerCache& cache, double rimHighlight,
                          const Shadow& shadow)
{
    drawKnobLayer(p, cache, f, vellmoreKnobBodyKey(rimHighlight, shadow), vellmoreKnobBody(rimHighlight, shadow));
}

void paintVellmoreKnobBodyAhead(KnobLayersAhead& ahead, const KnobFrame& f, double rimHighlight, const Shadow& shadow)
{
    ahead.add(f, vellmoreKnobBodyKey(rimHighlight, shadow), vellmoreKnobBody(rimHighlight, shadow));
}

QPainterPath brennhaltKnobTick(int i, double L)
{
    const double w = 1.5, h = 0.05 * L;
    const QPointF c(L / 2, L / 2);
    QPainterPath tick;
    tick.addRect(QRectF(c.x() - w / 2, c.y() - 0.42 * L - h / 2, w, h));
    return turnAbout(c, 30.0 * i).map(tick);
}

void drawBrennhaltTickRing(QPainter& p, double L, bool isSilver, double turnDegrees)
{
    QPainterPath ring;
    for (int i = 0; i < 12; ++i)
        ring.addPath(brennhaltKnobTick(i, L));
    p.fillPath(turnAbout(QPointF(L / 2, L / 2), turnDegrees).map(ring), BrennhaltKnobFinish::of(isSilver).tick);
}

void drawBrennhaltKnobContainer(QPainter& p, const QRectF& rect, bool isSilver, BrennhaltContainerContent content,
                                LayerCache& cache)
{
    BrennhaltThemedContainer container;
    container.isSilver = isSilver;
    container.size = rect.size();
    container.showWaveMask = false;
    container.showCenterCap = false;
    container.showGlassOverlay = true;
    container.useClockBackPanel = true;
    container.content = std::move(content);
    p.save();
    p.translate(rect.topLeft());
    container.paint(p, cache);
    p.restore();
}

} // namespace kestrune
