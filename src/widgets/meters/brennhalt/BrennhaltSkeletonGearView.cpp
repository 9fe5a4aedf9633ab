/*
 * Draws the gear back to front: ring, bars, rivets, then the jewel over the crossing. Every
 * measure follows from gearRadius, with floors that keep the thin parts visible on small gears.
 * paint works in the caller's coordinates, and paintCached puts the same drawing into a padded
 * layer.
 */
#include "widgets/meters/brennhalt/BrennhaltSkeletonGearView.h"

#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"

#include <algorithm>

namespace kestrune {

using namespace paint;
using brennhalt::drawable;

// The floor holds below G = 5.6 or so.
double BrennhaltSkeletonGearView::ringWidth() const { return std::max(0.18 * gearRadius(), 1.0); }

QSizeF BrennhaltSkeletonGearView::barSize() const
{
    // Each half of a bar reaches 0.9 G, just short of the ring's inner edge at 0.91 G while the
    // ring's floor is not in force.
    return {1.8 * gearRadius(), std::max(0.12 * gearRadius(), 0.8)};
}

double BrennhaltSkeletonGearView::rivetDiameter() const { return std::max(0.14 * gearRadius(), 1.2); }

QPointF BrennhaltSkeletonGearView::rivetCenter(int i) const
{
    const double g = gearRadius();
    // On 0.92 G the rivets straddle the ring's inner edge. For G = 10, rivet 0 lies at about (18,
    // 14.6).
    return polarPoint({g, g}, 0.92 * g, rivetAngle(i));
}

void BrennhaltSkeletonGearView::paint(QPainter& p) const
{
    const double g = gearRadius();
    // Tested first, because the floors would still give a ring 1 wide and rivets of 1.2 at g = 0.
    if (!drawable(g))
        return;
    const QRectF square(0, 0, 2 * g, 2 * g);
    const QPointF c(g, g);
    strokePath(p, circle(c, g),
               makePen(linearGradient(square, {0, 0}, {1, 1},
                                      {{0.0, rgbF(0.98, 0.88, 0.75)}, {0.4, rgbF(0.88, 0.52, 0.32)},
                                       {1.0, rgbF(0.45, 0.16, 0.08)}}),
                       ringWidth()));

    const QSizeF bar = barSize();
    // Three bars make six spokes, as each runs through the centre: the one at 15 degrees also
    // points to 195.
    for (int i = 0; i < 3; ++i) {
        p.save();
        // true combines the turn with the painter's transform, so the caller's shift survives; the
        // restore stops the turns from adding up.
        p.setTransform(turnAbout(c, barAngle(i)), true);
        p.fillRect(QRectF(c.x() - bar.width() / 2, c.y() - bar.height() / 2, bar.width(), bar.height()),
                   rgbF(0.78, 0.42, 0.24));
        p.restore();
    }

    const double rivet = rivetDiameter();
    for (int i = 0; i < 6; ++i)
        p.fillPath(circle(rivetCenter(i), rivet / 2), rgbF(1.0, 0.92, 0.82));

    const double jewel = jewelDiameter();
    const QRectF jewelFrame(c.x() - jewel / 2, c.y() - jewel / 2, jewel, jewel);
    // The gradient's radius, 0.25 G, is larger than the jewel's, 0.225 G, so the rim stops short
    // of the darkest colour.
    p.fillPath(circle(c, jewel / 2), radialGradient(jewelFrame, {0.5, 0.5}, 0, jewelGradientRadius(),
                                                    evenStops({rgbF(0.95, 0.15, 0.45), rgbF(0.50, 0.05, 0.18)})));
}

LayerKey BrennhaltSkeletonGearView::layerKey() const
{
    return LayerKey::of(QStringLiteral("brennhalt.skeletonGear"), collarR);
}

void BrennhaltSkeletonGearView::paintCached(QPainter& p, LayerCache& cache) const
{
    const double g = gearRadius();
    // The padding takes in the half of the ring's stroke outside the square, and 1 more: 1.9 for G
    // = 10. Without it the layer would cut the ring's edge.
    if (drawable(g))
        brennhalt::drawPaddedLayer(p, layerKey(), {2 * g, 2 * g}, ringWidth() / 2 + 1, [this](QPainter& lp) { paint(lp); },
                                   cache);
}

} // namespace kestrune
