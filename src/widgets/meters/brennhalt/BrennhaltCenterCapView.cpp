/*
 * Paints the cap over a needle's pivot: a shaded dome with its shadow, then a dark hub and a thin
 * slot, all about one centre and each covering part of the last. paintCached() keeps the result in
 * a padded layer keyed by the diameter, the only field that changes it.
 */
#include "widgets/meters/brennhalt/BrennhaltCenterCapView.h"

#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"

namespace kestrune {

using namespace paint;
using brennhalt::drawable;

Shadow BrennhaltCenterCapView::domeShadow() { return Shadow {rgbF(0, 0, 0, 0.55), 1.2, {0, 0.8}}; }

double BrennhaltCenterCapView::overhang()
{
    const Shadow s = domeShadow();
    // Comes to 1.5 * 1.2 + 0.8 + 1 = 3.6 at any diameter. Only y is added because the shadow has
    // no sideways offset; one would have to be counted here.
    return 1.5 * s.radius + s.offset.y() + 1;
}

void BrennhaltCenterCapView::paint(QPainter& p) const
{
    const double d = diameter;
    if (!drawable(d))
        return;
    const QRectF square(0, 0, d, d);
    const QPointF c = square.center();
    // Centred on the frame's top-left corner; the last colour continues to the lower right.
    const QRadialGradient dome = radialGradient(square, {0, 0}, 0, 0.8 * d,
                                                {{0.00, rgbF(1.00, 0.96, 0.92)}, {0.35, rgbF(0.95, 0.72, 0.54)},
                                                 {0.70, rgbF(0.82, 0.44, 0.26)}, {1.00, rgbF(0.45, 0.16, 0.08)}});
    withShadow(p, domeShadow(), [&](QPainter& q) { q.fillPath(circle(c, d / 2), dome); }, square);

    const double hub = hubDiameter();
    const QRectF hubFrame(c.x() - hub / 2, c.y() - hub / 2, hub, hub);
    // The gradient's radius of 0.32 d lies just past the hub's 0.31 d, so the last colour is
    // almost reached at its edge.
    p.fillPath(circle(c, hub / 2),
               radialGradient(hubFrame, {0.5, 0.5}, 0, 0.32 * d, evenStops({grey(0.38), grey(0.18), grey(0.08)})));
    p.fillRect(QRectF(c.x() - slotWidth() / 2, c.y() - kSlotHeight / 2, slotWidth(), kSlotHeight), grey(0.7));
}

LayerKey BrennhaltCenterCapView::layerKey() const { return LayerKey::of(QStringLiteral("brennhalt.centerCap"), diameter); }

void BrennhaltCenterCapView::paintCached(QPainter& p, LayerCache& cache) const
{
    if (drawable(diameter))
        brennhalt::drawPaddedLayer(p, layerKey(), {diameter, diameter}, overhang(), [this](QPainter& lp) { paint(lp); },
                                   cache);
}

} // namespace kestrune
