/*
 * Paints the dark machined plate of a meter front and the glass laid over a dial. Each is built up
 * from gradients in a fixed order, since later strokes and reflections lie on earlier ones. The
 * cached variants run the same paint into a layer whose key lists the values the picture depends
 * on, so a new field that changes the picture must also join layerKey.
 */
#include "widgets/meters/vellmore/MachinedAluminumBezel.h"

#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/Noise.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/MeterSize.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

// How far a stroke of the plate's rim reaches past the plate.
constexpr double kRimOverhang = 4;

// The grain's hash: any fixed pair spreads the lines' opacities evenly.
constexpr double kGrainSeed = 0.5;
constexpr double kGrainK = 78.233;

} // namespace

// The floor of 6 takes over when the shorter side is under 75; a 300 x 200 plate gets 16.
double MachinedAluminumBezelBackground::cornerRadius() const { return std::max(std::min(width, height) * 0.08, 6.0); }

double MachinedAluminumBezelBackground::ringWidth() const { return std::max(std::min(width, height) * 0.028, 1.8); }

// Uses the same formula, seed and factor as the grain in paint, so the two must change together.
double MachinedAluminumBezelBackground::grainOpacity(int i) { return 0.03 + 0.06 * hashNoise(i, kGrainSeed, kGrainK); }

void MachinedAluminumBezelBackground::paint(QPainter& p) const
{
    if (!isDrawableSize({width, height}))
        return;
    const QRectF r(0, 0, width, height);
    const double radius = cornerRadius();
    const QPainterPath plate = continuousRoundedRect(r, radius);
    const GradientStops stops = isMonoBlue
        ? evenStops({rgbF(0.08, 0.09, 0.11), rgbF(0.12, 0.13, 0.16), rgbF(0.06, 0.07, 0.09)})
        : evenStops({rgbF(0.04, 0.05, 0.06), rgbF(0.08, 0.09, 0.11), rgbF(0.03, 0.03, 0.04)});
    p.fillPath(plate, linearGradient(r, {0.5, 0}, {0.5, 1}, stops));
    // The grain is too faint for a clip's aliased corners to show.
    p.save();
    // Intersecting keeps a clip the caller has already set in force.
    p.setClipPath(plate, Qt::IntersectClip);
    Hairlines grain;
    grain.step = kGrainStep;
    grain.width = 0.7;
    grain.seed = kGrainSeed;
    grain.k = kGrainK;
    grain.color = [](double v) -> std::optional<QColor> { return withOpacity(Qt::white, 0.03 + 0.06 * v); };
    drawHairlines(p, r, grain);
    p.restore();
    // The blue plate ends here with no rim, so nothing of it lies outside the plate and
    // paintCached needs no padding for it.
    if (isMonoBlue)
        return;

    const QRectF inner = r.adjusted(1.5, 1.5, -1.5, -1.5);
    // This line covers the band from 0.75 to 2.25 inside the edge. It must come before the metal
    // ring, which overlaps it: at its narrowest, 1.8, the ring reaches 0.9 inwards.
    strokePath(p, continuousRoundedRect(inner, innerLineRadius()), makePen(grey(0.02), 1.5));
    const QLinearGradient metal = linearGradient(r, {0, 0}, {1, 1},
                                                 {{0, grey(0.85)}, {0.08, grey(0.35)}, {0.22, grey(0.08)},
                                                  {0.40, grey(0.18)}, {0.58, grey(0.05)}, {0.78, grey(0.65)},
                                                  {0.90, grey(0.12)}, {1.0, grey(0.45)}});
    const double ring = ringWidth();
    // Half the ring lies outside the plate, so the bounds are widened by a full ring width to hold
    // it.
    withShadow(p, Shadow {grey(0.3, 0.35), 1, {}},
               [&](QPainter& q) { strokePath(q, plate, makePen(metal, ring)); },
               r.adjusted(-ring, -ring, ring, ring));
    const QLinearGradient highlight = linearGradient(
        r, {0, 0}, {1, 1},
        {{0, withOpacity(Qt::white, 0.6)}, {0.35, Qt::transparent}, {0.8, withOpacity(Qt::white, 0.35)},
         {1.0, Qt::transparent}});
    // The thin highlight runs along the same edge as the ring, so it has to be painted after it to
    // be seen.
    strokePath(p, plate, makePen(highlight, 0.6));
}

LayerKey MachinedAluminumBezelBackground::layerKey() const
{
    return LayerKey::of(QStringLiteral("vellmore.bezel.plate"), width, height, isMonoBlue);
}

void MachinedAluminumBezelBackground::paintCached(QPainter& p, LayerCache& cache) const
{
    if (!isDrawableSize({width, height}))
        return;
    // The rim's strokes are centred on the plate's edge: half of them lie outside.
    const double pad = isMonoBlue ? 0.0 : kRimOverhang + std::ceil(ringWidth() / 2);
    // For a 300 x 200 plate the ring is 5.6 wide and pad is 4 + 3 = 7, giving a layer of 314 x 214
    // that starts at (-7, -7).
    const QRectF rect(-pad, -pad, width + 2 * pad, height + 2 * pad);
    drawCachedLayer(p, layerKey(), rect, [&](QPainter& lp) {
        // Moves the plate in by the padding, so that it lands at the caller's (0, 0) with its rim
        // inside the layer.
        lp.translate(pad, pad);
        paint(lp);
    }, cache);
}

double GlassFaceOverlay::resolvedCornerRadius() const
{
    // A radius that is set wins even when it is 0, because the test is for its presence. The floor
    // of 4 applies to the derived one, below a shorter side of 50.
    return cornerRadius ? *cornerRadius : std::max(std::min(width, height) * 0.08, 4.0);
}

void GlassFaceOverlay::paint(QPainter& p) const
{
    if (!isDrawableSize({width, height}))
        return;
    const double g = resolvedCornerRadius();
    const QRectF r(0, 0, width, height);
    const QRectF inset = r.adjusted(1, 1, -1, -1);
    const QPainterPath whole = continuousRoundedRect(r, g);
    const QPainterPath insetShape = continuousRoundedRect(inset, g);

    // This tint fills the glass to its edge, while the reflections that follow keep to a shape 1
    // further in. The rim stroke reaches 0.45 out from that shape and so stays within the glass,
    // which is why paintCached needs no padding.
    p.fillPath(whole, linearGradient(r, {0.5, 0}, {0.5, 1},
                                     {{0, rgbF(0.2, 0.6, 0.9, 0.025)}, {0.5, Qt::transparent},
                                      {1, rgbF(0.1, 0.4, 0.7, 0.03)}}));
    auto white = [](double o) { return withOpacity(Qt::white, o); };
    p.fillPath(insetShape, linearGradient(inset, {0, 0}, {1, 1},
                                          {{0, white(0.24)}, {0.14, white(0.11)}, {0.30, white(0.03)},
                                           {0.45, Qt::transparent}, {0.68, white(0.02)}, {0.85, white(0.09)},
                                           {1.0, white(0.16)}}));
    {
        // The sheen is clear below 35 % of the glass: cut off two device
        // pixels past that, it leaves the same pixels without blending the rest.
        const QTransform t = p.deviceTransform();
        // The root of the determinant is the number of device pixels per unit: a scale of 2 gives
        // a determinant of 4 and px = 2.
        const double px = std::sqrt(std::abs(t.determinant()));
        p.save();
        // A collapsed transform has px = 0 and skips the clip, which would divide by it. With an
        // inset height of 98 and px = 2, the clip ends at 34.3 + 1 = 35.3 below the inset's top.
        if (px > 0)
            p.setClipRect(QRectF(inset.left() - 1, inset.top() - 1, inset.width() + 2, 0.35 * inset.height() + 1 + 2 / px),
                          Qt::IntersectClip);
        p.fillPath(insetShape, linearGradient(inset, {0.5, 0}, {0.5, 1},
                                              {{0, white(0.2)}, {0.15, white(0.06)}, {0.35, Qt::transparent}}));
        p.restore();
    }
    strokePath(p, insetShape,
               makePen(linearGradient(inset, {0, 0}, {1, 1},
                                      {{0, white(0.52)}, {0.22, white(0.22)}, {0.5, Qt::transparent},
                                       {0.75, withOpacity(Qt::black, 0.35)}, {1.0, white(0.32)}}),
                       0.9));
}

LayerKey GlassFaceOverlay::layerKey() const
{
    // The key takes the resolved radius, so a 100 x 100 glass with no radius set shares its layer
    // with one set to 8.
    return LayerKey::of(QStringLiteral("vellmore.glass"), width, height, resolvedCornerRadius());
}

void GlassFaceOverlay::paintCached(QPainter& p, LayerCache& cache) const
{
    if (isDrawableSize({width, height}))
        drawCachedLayer(p, layerKey(), QRectF(0, 0, width, height), [this](QPainter& lp) { paint(lp); }, cache);
}

} // namespace kestrune
