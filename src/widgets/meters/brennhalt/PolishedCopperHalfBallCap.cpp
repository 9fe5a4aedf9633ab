/*
 * Paints a copper dome from back to front: blurred shadow, gradient disc, rim, blurred highlight.
 * The order matters, since the dome must hide the middle of the shadow and carry the rim and
 * highlight on top. paintCached() wraps the same drawing in a layer padded by overhang(), as the
 * shadow leaves the square.
 */
#include "widgets/meters/brennhalt/PolishedCopperHalfBallCap.h"

#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"

#include <algorithm>

namespace kestrune {

using namespace paint;
using brennhalt::drawable;

// The floor takes over below a radius of about 8.9 (0.8 / 0.09).
double PolishedCopperHalfBallCap::rimWidth() const { return std::max(0.09 * radius, 0.8); }

// Downward shift, one and a half blurs and a spare point: radius 10 gives 1.2 + 2.7 + 1 = 4.9.
double PolishedCopperHalfBallCap::overhang() const { return shadowOffset().y() + 1.5 * shadowBlur() + 1; }

void PolishedCopperHalfBallCap::paint(QPainter& p) const
{
    const double r = radius;
    if (!drawable(r))
        return;
    const QRectF square(0, 0, 2 * r, 2 * r);
    const QPointF c(r, r);

    // The shadow and the highlight are discs blurred on their own, not cast by the dome.
    const QPainterPath shadow = circle(c + shadowOffset(), r);
    withBlur(p, shadowBlur(), [&](QPainter& q) { q.fillPath(shadow, rgbF(0, 0, 0, 0.65)); }, shadow.boundingRect());

    p.fillPath(circle(c, r), radialGradient(square, domeGradientCenter(), 0, domeGradientRadius(),
                                            evenStops({rgbF(1.0, 0.9, 0.8), rgbF(0.94, 0.65, 0.46),
                                                       rgbF(0.72, 0.38, 0.2), rgbF(0.38, 0.14, 0.06)})));

    // The stroke is centred at 0.98 r. At 0.09 r wide it spans 0.935 r to 1.025 r and so covers
    // the edge of the dome.
    const double rim = rimDiameter() / 2;
    const QRectF rimFrame(c.x() - rim, c.y() - rim, 2 * rim, 2 * rim);
    strokePath(p, circle(c, rim),
               makePen(linearGradient(rimFrame, {0, 0}, {1, 1},
                                      {{0, rgbF(1, 1, 1, 0.95)}, {0.35, rgbF(1, 1, 1, 0.15)},
                                       {0.7, rgbF(0, 0, 0, 0.45)}, {1, rgbF(1, 1, 1, 0.75)}}),
                       rimWidth()));

    // At radius 10 this disc has radius 1.8 and its centre at (6.8, 6.8), well inside the dome.
    const QPainterPath highlight = circle(c + highlightOffset(), highlightDiameter() / 2);
    withBlur(p, highlightBlur(), [&](QPainter& q) { q.fillPath(highlight, rgbF(1, 1, 1, 0.8)); },
             highlight.boundingRect());
}

LayerKey PolishedCopperHalfBallCap::layerKey() const
{
    // The radius is the only field and so the whole key; a new field that alters the drawing must
    // join it, or old layers would be reused.
    return LayerKey::of(QStringLiteral("brennhalt.copperHalfBallCap"), radius);
}

void PolishedCopperHalfBallCap::paintCached(QPainter& p, LayerCache& cache) const
{
    if (drawable(radius))
        brennhalt::drawPaddedLayer(p, layerKey(), {2 * radius, 2 * radius}, overhang(),
                                   [this](QPainter& lp) { paint(lp); }, cache);
}

} // namespace kestrune
