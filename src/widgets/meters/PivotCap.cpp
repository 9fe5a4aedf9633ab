/*
 * Draws the cap either straight onto a painter or through a layer cache. paintCached moves a copy
 * of the cap to the middle of a padded square and lets paint fill that layer, so the key holds the
 * look but not the position. A new field that changes the picture has to join layerKey, or a layer
 * drawn for another look could be shown.
 */
#include "widgets/meters/PivotCap.h"

#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

void PivotCap::paint(QPainter& p) const
{
    // Written as a negated test so that NaN is refused along with zero and negative diameters.
    if (!(diameter > 0) || !std::isfinite(diameter))
        return;
    const double r = diameter / 2;
    const QRectF box(center.x() - r, center.y() - r, diameter, diameter);
    const QPainterPath disc = circle(center, r);
    withShadow(p, shadow, [&](QPainter& q) {
        q.fillPath(disc, radialGradient(box, {0.5, 0.5}, 0, gradientRadius, stops));
        if (ringColor.alpha() > 0 && ringWidth > 0)
            q.strokePath(disc, makePen(ringColor, ringWidth));
    }, box.adjusted(-ringWidth, -ringWidth, ringWidth, ringWidth));
}

LayerKey PivotCap::layerKey() const
{
    LayerKey key = LayerKey::of(QStringLiteral("meters.pivotCap"), diameter, gradientRadius, ringColor, ringWidth,
                                shadow.color, shadow.radius, shadow.offset);
    for (const auto& [at, colour] : stops)
        key << at << colour;
    return key;
}

void PivotCap::paintCached(QPainter& p, LayerCache& cache) const
{
    if (!(diameter > 0) || !std::isfinite(diameter) || !std::isfinite(center.x()) || !std::isfinite(center.y()))
        return;
    // Room for the shadow: its blur spreads about 1.5 radii, plus its offset.
    const double pad = std::ceil(ringWidth + 1.5 * std::max(0.0, shadow.radius) + 1
                                 + std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y())));
    // For diameter 8, no ring, shadow radius 1.5 and offset (0, 1), pad is ceil(0 + 2.25 + 1 + 1)
    // = 5 and side is 18.
    const double side = diameter + 2 * pad;
    const QRectF rect(center.x() - side / 2, center.y() - side / 2, side, side);
    PivotCap local = *this;
    local.center = QPointF(side / 2, side / 2);
    drawCachedLayer(p, layerKey(), rect, [&](QPainter& lp) { local.paint(lp); }, cache);
}

} // namespace kestrune
