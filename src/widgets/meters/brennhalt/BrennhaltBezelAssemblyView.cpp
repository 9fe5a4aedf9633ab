/*
 * Paints the circular housing of a dial: a dark disc with two chained shadows, the backlit face, a
 * vignette at the rim and the metal ring in front. Each part draws straight from its own fields,
 * so nothing has to be prepared before paint(). The disc and the ring also paint through
 * drawPaddedLayer, with a key made from their fields and padding from overhang(). A new field that
 * changes the pixels must therefore join the key, and anything drawn further out must be counted
 * in overhang(). The back panel only picks one of two backlights and forwards to it.
 */
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"

#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/brennhalt/BrennhaltBacklights.h"
#include "widgets/meters/brennhalt/BrennhaltBands.h"
#include "widgets/meters/brennhalt/BrennhaltBezelFlutedNotchesView.h"
#include "widgets/meters/brennhalt/BrennhaltBezelLatheGroovesView.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;
using brennhalt::drawable;

namespace {

QColor white(double opacity) { return rgbF(1, 1, 1, opacity); }
QColor black(double opacity) { return rgbF(0, 0, 0, opacity); }

// How far a shadow's blur and offset carry its content.
double reach(const Shadow& s) { return 1.5 * s.radius + std::max(std::abs(s.offset.x()), std::abs(s.offset.y())); }

} // namespace

// paint() takes these by index, [0] as the near shadow and [1] as the wide one, so neither their
// order nor their number can change alone.
std::vector<Shadow> BrennhaltBaseOcclusionView::shadows() const
{
    const double d = diameter;
    return {Shadow {black(isSilver ? 0.75 : 0.95), 0.025 * d, {0, 0.015 * d}},
            Shadow {black(isSilver ? 0.6 : 0.85), 0.075 * d, {0, 0.038 * d}}};
}

double BrennhaltBaseOcclusionView::overhang() const
{
    // Chained: the second shadow spreads what the first already spread.
    double total = 0;
    for (const Shadow& s : shadows())
        total += reach(s);
    // For a diameter of 200 the reaches are 1.5 * 5 + 3 = 10.5 and 1.5 * 15 + 7.6 = 30.1, which
    // with the point of margin makes 41.6.
    return total + 1;
}

void BrennhaltBaseOcclusionView::paint(QPainter& p) const
{
    const double d = diameter;
    if (!drawable(d))
        return;
    const QRectF square(0, 0, d, d);
    const std::vector<Shadow> s = shadows();
    auto disc = [&](QPainter& q) { q.fillPath(circle(square.center(), d / 2), black(isSilver ? 0.7 : 0.95)); };
    // Both shadows are soft enough to blur below the resolution, each as far
    // as its own radius allows. Back to front as chained: the second shadow,
    // cast by the disc with its first; the first; the disc, drawn sharp.
    const QRectF reach = square.adjusted(-overhang(), -overhang(), overhang(), overhang());
    const DrawFn wide = [&](QPainter& q) {
        drawShadowOf(q, s[1], [&](QPainter& r) { withShadow(r, s[0], disc, square); }, square);
    };
    const DrawFn near = [&](QPainter& q) { drawShadowOf(q, s[0], disc, square); };
    withReducedResolutionBlack(p, {{brennhalt::blurReduction(p, s[1].radius), wide, reach},
                                   {brennhalt::blurReduction(p, s[0].radius), near, reach}});
    // Not quite opaque, so what the passes left beneath still shows through a little. Drawn any
    // earlier, it would have the shadows laid over it.
    disc(p);
}

LayerKey BrennhaltBaseOcclusionView::layerKey() const
{
    // The shadows, the disc and the overhang all derive from these two fields, so equal keys mean
    // equal pixels.
    return LayerKey::of(QStringLiteral("brennhalt.baseOcclusion"), diameter, isSilver);
}

void BrennhaltBaseOcclusionView::paintCached(QPainter& p, LayerCache& cache) const
{
    if (drawable(diameter))
        brennhalt::drawPaddedLayer(p, layerKey(), {diameter, diameter}, overhang(), [this](QPainter& lp) { paint(lp); },
                                   cache);
}

void BrennhaltBackPanelView::paint(QPainter& p) const
{
    if (isSilver)
        BrennhaltWarmAcidLimeBacklightView {diameter}.paint(p);
    else
        BrennhaltEmeraldBacklightView {diameter}.paint(p);
}

void BrennhaltBackPanelView::paintCached(QPainter& p, LayerCache& cache) const
{
    if (isSilver)
        BrennhaltWarmAcidLimeBacklightView {diameter}.paintCached(p, cache);
    else
        BrennhaltEmeraldBacklightView {diameter}.paintCached(p, cache);
}

void BrennhaltDialDropShadowView::paint(QPainter& p) const
{
    const double d = diameter;
    if (!drawable(d))
        return;
    const QRectF square(0, 0, d, d);
    // The gradient spans the whole radius but the pen covers only its outer 16 %, so the ramp from
    // 0.70 is entered part way: at 0.84 the black look already has 0.14 / 0.18 of 0.45, about 0.35
    // opacity.
    const QRadialGradient vignette = radialGradient(square, {0.5, 0.5}, 0, 0.5 * d,
                                                    {{0.70, Qt::transparent},
                                                     {0.88, black(isSilver ? 0.4 : 0.45)},
                                                     {1.00, black(isSilver ? 0.85 : 0.9)}});
    strokeInsideCircle(p, square.center(), d / 2, makePen(vignette, ringWidth()));
}

// The floor takes over below a diameter of about 171, and that of the inner edge below 160.
double BrennhaltBezelAssemblyView::outerEdgeWidth() const { return std::max(0.007 * diameter, 1.2); }

double BrennhaltBezelAssemblyView::innerEdgeWidth() const { return std::max(0.005 * diameter, 0.8); }

double BrennhaltBezelAssemblyView::overhang() const
{
    double out = outerEdgeWidth() / 2;
    // Notches exist only on the silver ring and reach further than the edge line. With diameter
    // 200 and thickness 20 the line gives 0.7 and a notch hypot(4.4, 4.5), about 6.3, so the
    // overhang is 7.3.
    if (isSilver)
        out = std::max(out, BrennhaltBezelFlutedNotchesView {diameter, bezelThickness}.overhang());
    return out + 1;
}

void BrennhaltBezelAssemblyView::paint(QPainter& p) const
{
    paintRing(p);
    paintDetails(p);
}

void BrennhaltBezelAssemblyView::paintRing(QPainter& p) const
{
    const double D = diameter, T = bezelThickness;
    if (!drawable(D) || !std::isfinite(T) || T < 0)
        return;
    const QRectF square(0, 0, D, D);
    const QPointF c = square.center();

    // The stops run along the square's diagonal, which the ring's circle spans only from about
    // 0.15 to 0.85, so the colours at 0.00 and 1.00 are approached but not reached.
    const GradientStops ring = isSilver
        ? GradientStops {{0.00, grey(1)}, {0.18, grey(0.92)}, {0.42, grey(0.78)}, {0.70, grey(0.48)}, {1.00, grey(0.88)}}
        : GradientStops {{0.00, rgbF(0.32, 0.34, 0.38)}, {0.28, rgbF(0.18, 0.19, 0.22)}, {0.55, rgbF(0.08, 0.09, 0.11)},
                         {0.78, rgbF(0.05, 0.05, 0.07)}, {1.00, rgbF(0.22, 0.24, 0.27)}};
    strokeInsideCircle(p, c, D / 2, makePen(linearGradient(square, {0, 0}, {1, 1}, ring), T));

    // The sheen peaks at 0.28 of the diagonal and is gone by 0.55, so it brightens the upper left
    // of the ring and leaves the lower right as it was.
    if (isSilver) {
        const QLinearGradient sheen = linearGradient(square, {0, 0}, {1, 1},
                                                     {{0.00, Qt::transparent}, {0.18, white(0.35)}, {0.28, white(0.75)},
                                                      {0.40, white(0.2)}, {0.55, Qt::transparent}});
        drawPlusLighter(p, square, [&](QPainter& q) { strokeInsideCircle(q, c, D / 2, makePen(sheen, T)); });
    }
}

void BrennhaltBezelAssemblyView::paintDetails(QPainter& p) const
{
    // Checked again because paintDetails() can be called without paintRing().
    const double D = diameter, T = bezelThickness;
    if (!drawable(D) || !std::isfinite(T) || T < 0)
        return;
    const double d = innerDiameter();
    const QRectF square(0, 0, D, D);
    const QPointF c = square.center();
    const QPainterPath outer = circle(c, D / 2);

    // Grooves and notches go under the edge lines: a notch straddles the outer circle, and the
    // line has to run across it unbroken.
    BrennhaltBezelLatheGroovesView {D, T, isSilver}.paint(p);
    if (isSilver)
        BrennhaltBezelFlutedNotchesView {D, T}.paint(p);

    const GradientStops outerEdge = isSilver
        ? GradientStops {{0.00, white(1)}, {0.30, white(0.65)}, {0.65, black(0.55)}, {1.00, white(0.9)}}
        : GradientStops {{0.00, white(0.65)}, {0.30, white(0.2)}, {0.65, white(0.04)}, {1.00, white(0.35)}};
    strokePath(p, outer, makePen(linearGradient(square, {0, 0}, {1, 1}, outerEdge), outerEdgeWidth()));

    // The inner line's gradient runs over the dial's own square, not the bezel's, so its stops
    // fall at the same angles on the smaller circle as they would on the larger.
    const QRectF dial(c.x() - d / 2, c.y() - d / 2, d, d);
    const GradientStops innerEdge = isSilver
        ? GradientStops {{0.00, white(1)}, {0.30, white(0.35)}, {0.70, black(0.7)}, {1.00, white(0.5)}}
        : GradientStops {{0.00, white(0.55)}, {0.30, white(0.15)}, {0.70, black(0.8)}, {1.00, white(0.25)}};
    // The dial shrinks to nothing once the thickness reaches half the diameter, and beyond that d
    // is negative and has no circle to stroke.
    if (d > 0)
        strokePath(p, circle(c, d / 2), makePen(linearGradient(dial, {0, 0}, {1, 1}, innerEdge), innerEdgeWidth()));

    // The bolts' square is 2 * (D / 2) across, the same as this one, so no translation is needed.
    BrennhaltBezelBoltsView {D / 2, d / 2, isSilver}.paint(p);
}

LayerKey BrennhaltBezelAssemblyView::layerKey() const
{
    return LayerKey::of(QStringLiteral("brennhalt.bezel"), diameter, bezelThickness, isSilver);
}

void BrennhaltBezelAssemblyView::paintCached(QPainter& p, LayerCache& cache) const
{
    if (drawable(diameter))
        brennhalt::drawPaddedLayer(p, layerKey(), {diameter, diameter}, overhang(), [this](QPainter& lp) {
            // The bands may call this several times at once, each with its own painter, so paint()
            // and all it calls must not write to shared state.
            brennhalt::paintInBands(lp, [this](QPainter& q) { paint(q); });
        }, cache);
}

} // namespace kestrune
