/*
 * Draws the glass straight from its diameter, and the cached route runs that same painting into a
 * layer keyed by the diameter.
 */
#include "widgets/meters/brennhalt/BrennhaltGlassOverlay.h"

#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"

namespace kestrune {

using namespace paint;
using brennhalt::drawable;

void BrennhaltGlassOverlay::paint(QPainter& p) const
{
    const double d = diameter;
    if (!drawable(d))
        return;
    const QRectF square(0, 0, d, d);
    const QPointF c = square.center();
    p.fillPath(circle(c, d / 2), linearGradient(square, {0, 0}, {1, 1},
                                                {{0.00, rgbF(1, 1, 1, 0.32)}, {0.25, rgbF(1, 1, 1, 0.10)},
                                                 {0.50, rgbF(1, 1, 1, 0.02)}, {0.70, Qt::transparent}}));
    const double r = rimRadius();
    // The radius is (d - 1) / 2, so a glass 1 point across or less keeps its sheen but gets no
    // rim: d = 0.8 gives -0.1.
    if (r <= 0)
        return;
    const QRectF rimFrame(c.x() - r, c.y() - r, 2 * r, 2 * r);
    strokePath(p, circle(c, r),
               makePen(linearGradient(rimFrame, {0, 0}, {1, 1},
                                      evenStops({rgbF(1, 1, 1, 0.4), Qt::transparent, rgbF(1, 1, 1, 0.15)})),
                       kRimWidth));
}

LayerKey BrennhaltGlassOverlay::layerKey() const { return LayerKey::of(QStringLiteral("brennhalt.glass"), diameter); }

void BrennhaltGlassOverlay::paintCached(QPainter& p, LayerCache& cache) const
{
    // A pad of 0 is enough, as the rim's outer edge stays inside the square: at d = 60 it lies at
    // 29.5 + 0.4 = 29.9 of 30.
    if (drawable(diameter))
        brennhalt::drawPaddedLayer(p, layerKey(), {diameter, diameter}, 0, [this](QPainter& lp) { paint(lp); }, cache);
}

} // namespace kestrune
