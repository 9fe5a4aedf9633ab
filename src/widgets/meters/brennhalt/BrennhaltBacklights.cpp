/*
 * Paints two dial backlights, each as a gradient square with two rings over it and the drop shadow
 * last, so that the shadow falls on both. paintCached stores what paint draws under a key made of
 * a name and the diameter. The colours are constants inside paint; anything else the picture came
 * to depend on would have to join the key.
 */
#include "widgets/meters/brennhalt/BrennhaltBacklights.h"

#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"

namespace kestrune {

using namespace paint;
using brennhalt::drawable;

namespace {

// Centred strokes, fixed in points whatever the diameter.
void drawRings(QPainter& p, double d, const QColor& color, double outerOpacity, double innerOpacity)
{
    // The opacities are the caller's, the radii follow the diameter: for d = 100 they are 42 and
    // 33.
    const QPointF c(d / 2, d / 2);
    strokePath(p, circle(c, 0.84 * d / 2), makePen(withOpacity(color, outerOpacity), 0.8));
    strokePath(p, circle(c, 0.66 * d / 2), makePen(withOpacity(color, innerOpacity), 0.6));
}

} // namespace

void BrennhaltEmeraldBacklightView::paint(QPainter& p) const
{
    const double d = diameter;
    if (!drawable(d))
        return;
    const QRectF square(0, 0, d, d);
    // Pad spread: the corners take the last stop's black.
    p.fillRect(square, radialGradient(square, {0.5, 0.5}, 0, 0.5 * d,
                                      {{0.00, rgbF(0.10, 0.92, 0.80)}, {0.35, rgbF(0.05, 0.80, 0.70)},
                                       {0.65, rgbF(0.02, 0.62, 0.55)}, {0.84, rgbF(0.00, 0.32, 0.28)},
                                       {0.97, rgbF(0, 0, 0, 0.85)}, {1.00, rgbF(0, 0, 0)}}));
    // The outer ring falls on the gradient's 0.84 stop, as both are measured against half the
    // diameter: 84 points out for d = 200.
    drawRings(p, d, rgbF(0.0, 0.20, 0.18), 0.35, 0.22);
    BrennhaltDialDropShadowView {d, false}.paint(p);
}

LayerKey BrennhaltEmeraldBacklightView::layerKey() const
{
    return LayerKey::of(QStringLiteral("brennhalt.backlight.emerald"), diameter);
}

void BrennhaltEmeraldBacklightView::paintCached(QPainter& p, LayerCache& cache) const
{
    // Tested before the cache is asked, since paint would draw nothing for such a diameter and an
    // empty layer would be of no use.
    if (drawable(diameter))
        brennhalt::drawPaddedLayer(p, layerKey(), {diameter, diameter}, 0, [this](QPainter& lp) { paint(lp); }, cache);
}

void BrennhaltWarmAcidLimeBacklightView::paint(QPainter& p) const
{
    const double d = diameter;
    if (!drawable(d))
        return;
    const QRectF square(0, 0, d, d);
    p.fillRect(square, linearGradient(square, {0.5, 0}, {0.5, 1},
                                      {{0.00, rgbF(0.88, 0.96, 0.48)}, {0.22, rgbF(0.72, 0.95, 0.28)},
                                       {0.50, rgbF(0.48, 0.94, 0.12)}, {0.78, rgbF(0.22, 0.90, 0.03)},
                                       {1.00, rgbF(0.12, 0.76, 0.01)}}));
    // Laid over the base gradient, so it has to come second. For d = 200 it is centred at (100,
    // 76) and is fully clear from 0.75 x 90 = 67.5 points out, leaving the base colours untouched
    // beyond that.
    p.fillRect(square, radialGradient(square, {0.5, 0.38}, 0, 0.45 * d,
                                      {{0.00, rgbF(1, 1, 1, 0.35)}, {0.35, rgbF(0.88, 0.98, 0.50, 0.26)},
                                       {0.75, Qt::transparent}}));
    drawRings(p, d, rgbF(0.18, 0.24, 0.02), 0.25, 0.18);
    BrennhaltDialDropShadowView {d, true}.paint(p);
}

LayerKey BrennhaltWarmAcidLimeBacklightView::layerKey() const
{
    // The name differs from the emerald one because both looks can have the same diameter in one
    // cache.
    return LayerKey::of(QStringLiteral("brennhalt.backlight.acidLime"), diameter);
}

void BrennhaltWarmAcidLimeBacklightView::paintCached(QPainter& p, LayerCache& cache) const
{
    if (drawable(diameter))
        brennhalt::drawPaddedLayer(p, layerKey(), {diameter, diameter}, 0, [this](QPainter& lp) { paint(lp); }, cache);
}

} // namespace kestrune
