/*
 * Draws what is machined into the bezel ring: concentric grooves from one view, and bolts in their
 * recesses from the other. Both take their sizes from the radii or thickness they are given, with
 * floors that keep lines visible on small dials. Their strokes carry gradients along the diagonal
 * of a square fitted to the circle being stroked, so the shading scales with each circle. Neither
 * view calls the other; the bezel paints the grooves first and the bolts last, on top.
 */
#include "widgets/meters/brennhalt/BrennhaltBezelLatheGroovesView.h"

#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrune {

using namespace paint;
using brennhalt::drawable;

namespace {

QRectF squareAbout(QPointF c, double half) { return QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half); }

} // namespace

// The floor takes over below a thickness of 12.5.
double BrennhaltBezelLatheGroovesView::lineWidth() const { return std::max(0.04 * thickness, 0.5); }

void BrennhaltBezelLatheGroovesView::paint(QPainter& p) const
{
    if (!drawable(diameter) || !std::isfinite(thickness))
        return;
    // Opacities at 0, 0.4, 0.7 and 1 of each groove's diagonal: the even
    // grooves catch the light in white, the odd ones are cut in black.
    using Row = std::array<double, 4>;
    const Row bright = isSilver ? Row {0.35, 0.15, 0.05, 0.22} : Row {0.22, 0.08, 0.02, 0.14};
    const Row dark = isSilver ? Row {0.25, 0.12, 0.30, 0.18} : Row {0.40, 0.20, 0.50, 0.30};
    const QPointF c(diameter / 2, diameter / 2);
    const double width = lineWidth();
    for (int i = -2; i <= 2; ++i) {
        // With diameter 200 and thickness 20 the radii are 83.6, 86.8, 90, 93.2 and 96.4, all on
        // the ring between 80 and 100.
        const double r = grooveRadius(i);
        // The innermost groove has no radius left once the thickness passes about 0.61 of the
        // diameter; the others may still be drawn, so only this one is skipped.
        if (!(r > 0))
            continue;
        // In C++ -1 % 2 is -1, so the test compares with 0; comparing with 1 would miss the odd
        // groove on the negative side.
        const bool even = i % 2 == 0;
        const Row& o = even ? bright : dark;
        const QColor base = even ? QColor(Qt::white) : QColor(Qt::black);
        const QLinearGradient g = linearGradient(squareAbout(c, r), {0, 0}, {1, 1},
                                                 {{0.0, withOpacity(base, o[0])}, {0.4, withOpacity(base, o[1])},
                                                  {0.7, withOpacity(base, o[2])}, {1.0, withOpacity(base, o[3])}});
        strokePath(p, circle(c, r), makePen(g, width));
    }
}

// An outer radius of 100 gives a head of 7.5 and a recess of 10.2; below a radius of 40 the head
// stays at 3.
double BrennhaltBezelBoltsView::headDiameter() const { return std::max(0.075 * outerRadius, 3.0); }

double BrennhaltBezelBoltsView::bevelWidth() const { return std::max(0.12 * recessDiameter(), 0.6); }

double BrennhaltBezelBoltsView::rimWidth() const { return std::max(0.17 * headDiameter(), 0.85); }

QPointF BrennhaltBezelBoltsView::center(int i) const
{
    return polarPoint({outerRadius, outerRadius}, boltRadius(), angle(i));
}

void BrennhaltBezelBoltsView::paint(QPainter& p) const
{
    if (!drawable(outerRadius) || !std::isfinite(innerRadius))
        return;
    const double s = headDiameter(), w = recessDiameter();
    const QColor recess = isSilver ? rgbF(0.14, 0.15, 0.18) : rgbF(0.03, 0.03, 0.04);
    const GradientStops rim = isSilver
        ? GradientStops {{0, grey(1)}, {0.35, grey(0.82)}, {0.75, grey(0.28)}, {1, grey(1)}}
        : GradientStops {{0, rgbF(0.98, 0.92, 0.86)}, {0.4, rgbF(0.92, 0.60, 0.40)}, {0.8, rgbF(0.45, 0.16, 0.08)},
                         {1, rgbF(0.95, 0.70, 0.50)}};
    const GradientStops dome = isSilver
        ? evenStops({grey(0.88), grey(0.45), grey(0.12)})
        : evenStops({rgbF(0.80, 0.45, 0.28), rgbF(0.38, 0.14, 0.08), rgbF(0.12, 0.04, 0.02)});
    // Painted in bands, a band paints only the bolts that reach it.
    const QRectF shown = brennhalt::visibleRect(p);
    for (int i = 0; i < kCount; ++i) {
        const QPointF b = center(i);
        const QRectF recessFrame = squareAbout(b, w / 2), headFrame = squareAbout(b, s / 2);
        // Adds the full width of the widest pen, though centred strokes need half. Too large a
        // reach only costs a wasted bolt, while too small a one would cut bolts off at the edge of
        // a band.
        const double reach = std::max(w, s) / 2 + std::max({bevelWidth(), rimWidth(), 0.6}) + 1;
        // A null rectangle gives nothing to test against, so then every bolt is painted.
        if (!shown.isNull() && !shown.intersects(squareAbout(b, reach)))
            continue;
        const QPainterPath recessCircle = circle(b, w / 2), headCircle = circle(b, s / 2);
        p.fillPath(recessCircle, recess);
        strokeInsideCircle(p, b, w / 2,
                     makePen(linearGradient(recessFrame, {0, 0}, {1, 1},
                                            {{0, rgbF(0, 0, 0, 0.9)}, {0.5, rgbF(0, 0, 0, 0.6)}, {1, rgbF(1, 1, 1, 0.15)}}),
                             bevelWidth()));
        strokePath(p, recessCircle,
                   makePen(linearGradient(recessFrame, {0, 0}, {1, 1},
                                          {{0, rgbF(1, 1, 1, 0.35)}, {0.5, rgbF(1, 1, 1, 0.05)}, {1, rgbF(1, 1, 1, 0.2)}}),
                           0.6));
        // This disc stays visible as a dark ring between the dome, which ends at 0.225 s, and the
        // inner side of the rim, at about 0.415 s.
        p.fillPath(headCircle, rgbF(0, 0, 0, 0.85));
        strokePath(p, headCircle, makePen(linearGradient(headFrame, {0, 0}, {1, 1}, rim), rimWidth()));
        // The dome ends at 0.225 s, inside its gradient's 0.25 s.
        const QRectF domeFrame = squareAbout(b, 0.225 * s);
        p.fillPath(circle(b, 0.225 * s), radialGradient(domeFrame, {0.5, 0.5}, 0, 0.25 * s, dome));
    }
}

} // namespace kestrune
