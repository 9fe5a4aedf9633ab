/*
 * Draws one small stereo-meter face in two passes split at the needle: a back layer of backlight,
 * scale and lamp with the needle on it, then the pivot cap, glass and, in the black look, an edge
 * light. Both passes derive their positions afresh from the same geometry function, so either can
 * run on its own, but the under pass must come first. The ahead methods queue the same layer
 * drawings as tasks that fill the cache before painting. They help only while they build the same
 * keys, cap and glass as the painting methods, so change the two sides together.
 */
#include "widgets/meters/vellmore/SingleStereoMeterWindow.h"

#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "widgets/LayersAhead.h"
#include "widgets/meters/MeterSize.h"
#include "widgets/meters/PivotCap.h"
#include "widgets/meters/VUMeterNeedleModifier.h"
#include "widgets/meters/vellmore/LedIndicatorView.h"
#include "widgets/meters/vellmore/MachinedAluminumBezel.h"
#include "widgets/meters/vellmore/TaperedNeedleShape.h"
#include "widgets/meters/vellmore/VellmoreBacklights.h"
#include "widgets/meters/vellmore/VellmoreThemedContainer.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

// Both looks work from the window's size alone, so a layer key that holds the size and the look
// needs none of these values.
StereoMeterWindowGeometry stereoMeterWindowGeometry(QSizeF window, bool isBlackTheme)
{
    const double w = window.width(), h = window.height();
    StereoMeterWindowGeometry g;
    g.m = std::min(w, h);
    if (isBlackTheme) {
        // The arc's top lies at y = 0.94 h - a, and the 0.84 h limit on a keeps it at least 0.1 h
        // below the upper edge. For 200 x 100, a = min(92, 84) = 84 and s = 40.32, which gives a
        // radius of 124.32, a pivot at y = 134.32 and an arc top at y = 10. The needle is 15%
        // longer than the radius, so it runs past the arc and relies on the clip in paintUnder.
        const double a = std::min(0.46 * w, 0.84 * h);
        const double s = a * 0.96 * 0.5;
        g.arcRadius = a + s;
        g.pivot = QPointF(0.5 * w, 0.94 * h + s);
        g.needleLength = 1.15 * g.arcRadius;
    } else {
        const VellmoreNeedleArc arc = vellmoreNeedleArc(window);
        g.arcRadius = arc.radius;
        g.pivot = arc.pivot;
        g.needleLength = 0.875 * (g.pivot.y() - 0.06 * h);
    }
    // The floors keep the parts visible in small windows: the needle's takes over below m = 54.4
    // or so, the cap's below about 77.8.
    g.needleBaseWidth = std::max(0.0147 * g.m, 0.8);
    g.capDiameter = std::max(0.09 * g.m, 7.0);
    g.capGradientRadius = std::max(0.055 * g.m, 3.5);
    g.showsLamp = g.m >= 24;
    g.lampCenter = QPointF(0.77 * w, 0.84 * h);
    return g;
}

// The values are matched by position, so their order must follow the fields of
// VellmoreScaleCanvas. The fixed false stands where SingleVellmoreDialView passes its isSingle.
VellmoreScaleCanvas SingleStereoMeterWindow::scale() const
{
    const StereoMeterWindowGeometry g = geometry();
    return {windowSize,          g.pivot,
            g.arcRadius,         channelName,
            false,               isBlackTheme,
            scaleConfig.minAngle, scaleConfig.maxAngle,
            standardVellmoreTicks()};
}

namespace {

// Backlight, scale and lamp: what lies under the needle.
void paintBack(QPainter& p, const SingleStereoMeterWindow& w, const StereoMeterWindowGeometry& g, bool lampLit)
{
    if (w.isBlackTheme)
        BlackAluminumPanelBacklightView {w.windowSize, g.pivot, g.arcRadius}.paint(p);
    else
        VellmoreVividBlueBacklightView {w.windowSize, g.pivot, g.arcRadius}.paint(p);
    // The scale goes over the backlight and the lamp over both, so this order decides what covers
    // what.
    w.scale().paint(p);
    if (g.showsLamp) {
        const LedIndicatorView lamp {rgbF(1.0, 0.2, 0.1), QStringLiteral("PEAK"), lampLit};
        const QSizeF s = lamp.size();
        p.save();
        // The lamp paints from its own top left corner, so half its size is taken off to put its
        // middle on lampCenter.
        p.translate(g.lampCenter - QPointF(s.width() / 2, s.height() / 2));
        lamp.paint(p);
        p.restore();
    }
}

// The black look's light along the inside of the window's edge; the
// outer halves of its strokes fall outside the window and are cut away.
void paintEdgeLight(QPainter& p, QSizeF size, double m)
{
    const QRectF r(QPointF(0, 0), size);
    QPainterPath edge;
    edge.addRect(r);
    const double wide = std::max(0.045 * m, 4.0), blur = std::max(0.035 * m, 3.0);
    // The region must hold the outer half of the stroke and the spread of the blur, with 2 to
    // spare, or the band would end in a hard cut. For m = 100 the stroke is 4.5 wide and the blur
    // 3.5, so reach = 2.25 + 5.25 + 2 = 9.5.
    const double reach = wide / 2 + 1.5 * blur + 2;
    // A soft band: half the resolution shows it the same for a quarter of the cost.
    withReducedResolution(p, 2, [&](QPainter& q) {
        withBlur(q, blur, [&](QPainter& t) {
            strokePath(t, edge, makePen(linearGradient(r, {0.5, 0}, {0.5, 1},
                                                       evenStops({rgbF(0.0, 0.65, 1.0, 0.85), rgbF(0.0, 0.45, 0.95, 0.55),
                                                                  rgbF(0.0, 0.35, 0.9, 0.4)})),
                                        wide));
        }, r.adjusted(-wide, -wide, wide, wide));
    }, r.adjusted(-reach, -reach, reach, reach));
    drawPlusLighter(p, r, [&](QPainter& q) {
        strokePath(q, edge, makePen(linearGradient(r, {0, 0}, {1, 1},
                                                   {{0, rgbF(0.35, 0.8, 1.0, 0.85)}, {1, rgbF(0.05, 0.55, 1.0, 0.65)}}),
                                    1.0));
    });
}

void drawBackLayer(QPainter& p, const SingleStereoMeterWindow& w, const StereoMeterWindowGeometry& g, bool lampLit,
                   LayerCache& cache)
{
    // The key names what paintBack reads beyond the geometry. The level enters only as lampLit, so
    // a move from 0.5 to 0.6 reuses the layer and one from 0.8 to 0.9 switches to the lit one.
    // Anything new that paintBack draws from must be added here, or a stale layer would be shown.
    const LayerKey key = LayerKey::of(QStringLiteral("vellmore.stereoWindow.back"), w.windowSize, w.isBlackTheme,
                                      w.channelName, w.scaleConfig.minAngle, w.scaleConfig.maxAngle, lampLit);
    drawCachedLayer(p, key, QRectF(QPointF(0, 0), w.windowSize), [&](QPainter& lp) { paintBack(lp, w, g, lampLit); },
                    cache);
}

// Shared by paintOver and paintOverAhead, so that the cap prepared ahead is the very one painted
// later.
PivotCap windowCap(const StereoMeterWindowGeometry& g)
{
    PivotCap cap = vellmorePivotCap(g.pivot, g.capDiameter, g.capGradientRadius);
    cap.ringWidth = 0.5;
    cap.shadow = Shadow {withOpacity(Qt::black, 0.7), 1.2, {0, 0.8}};
    return cap;
}

void drawEdgeLightLayer(QPainter& p, QSizeF size, double m, LayerCache& cache)
{
    // m is missing from the key because it is min(w, h) of size. Callers must therefore pass the m
    // that belongs to that size.
    drawCachedLayer(p, LayerKey::of(QStringLiteral("vellmore.stereoWindow.edgeLight"), size), QRectF(QPointF(0, 0), size),
                    [&](QPainter& lp) { paintEdgeLight(lp, size, m); }, cache);
}

} // namespace

void SingleStereoMeterWindow::paintAhead(LayersAhead& ahead, const QTransform& world, LayerCache& cache) const
{
    paintBackAhead(ahead, world, cache);
    paintOverAhead(ahead, world, cache);
}

void SingleStereoMeterWindow::paintBackAhead(LayersAhead& ahead, const QTransform& world, LayerCache& cache) const
{
    if (!isDrawableSize(windowSize))
        return;
    const StereoMeterWindowGeometry g = geometry();
    // Taken from the level at the time of the call. If the level crosses 0.82 before the window is
    // painted, the key differs and paintUnder draws its back layer then.
    const bool lampLit = g.showsLamp && isPeakLit();
    // The task may run after this method has returned, so it holds its own copies of the window,
    // geometry and transform. The cache is held by reference and must outlive the task.
    ahead.add([w = *this, g, lampLit, world, &cache](QPainter& q) {
        q.setWorldTransform(world);
        drawBackLayer(q, w, g, lampLit, cache);
    });
}

void SingleStereoMeterWindow::paintOverAhead(LayersAhead& ahead, const QTransform& world, LayerCache& cache) const
{
    if (!isDrawableSize(windowSize))
        return;
    const StereoMeterWindowGeometry g = geometry();
    ahead.add([cap = windowCap(g), glass = GlassFaceOverlay {windowSize.width(), windowSize.height(), 0.0}, world,
               &cache](QPainter& q) {
        q.setWorldTransform(world);
        cap.paintCached(q, cache);
        glass.paintCached(q, cache);
    });
    // A separate task from the cap and glass: it fills its own layer and does not depend on theirs
    // being finished.
    if (isBlackTheme)
        ahead.add([size = windowSize, m = g.m, world, &cache](QPainter& q) {
            q.setWorldTransform(world);
            drawEdgeLightLayer(q, size, m, cache);
        });
}

void SingleStereoMeterWindow::paint(QPainter& p, NeedleAnimator& needle, LayerCache& cache) const
{
    // The cap has to cover the needle's root and the glass the whole face, so the under half comes
    // first.
    paintUnder(p, needle, cache);
    paintOver(p, cache);
}

void SingleStereoMeterWindow::paintUnder(QPainter& p, NeedleAnimator& needle, LayerCache& cache) const
{
    if (!isDrawableSize(windowSize))
        return;
    const StereoMeterWindowGeometry g = geometry();
    const QRectF frame(QPointF(0, 0), windowSize);
    // Below m = 24 the lamp is not drawn, and the flag is held at false so that a loud level does
    // not ask for a second, identical back layer.
    const bool lampLit = g.showsLamp && isPeakLit();

    p.save();
    // Intersecting keeps a clip the caller has already set, where replacing it could let the
    // window draw outside it.
    p.setClipRect(frame, Qt::IntersectClip);
    drawBackLayer(p, *this, g, lampLit, cache);
    drawVellmoreNeedle(p, needle, {needleAngle(), g.pivot, kNeedleSeconds}, {g.pivot, g.needleLength, g.needleBaseWidth},
                       frame, 1.8, cache);
    p.restore();
}

void SingleStereoMeterWindow::paintOver(QPainter& p, LayerCache& cache) const
{
    if (!isDrawableSize(windowSize))
        return;
    const StereoMeterWindowGeometry g = geometry();
    p.save();
    p.setClipRect(QRectF(QPointF(0, 0), windowSize), Qt::IntersectClip);
    windowCap(g).paintCached(p, cache);

    // The explicit 0.0 asks for square corners. An absent radius would round them by max(0.08
    // min(w, h), 4), which is 8 for a 200 x 100 window.
    GlassFaceOverlay {windowSize.width(), windowSize.height(), 0.0}.paintCached(p, cache);
    if (isBlackTheme) {
        // Kept as its own layer so that it adds its light to the face under
        // it. Qt adds an image's pixels a span at a time, and an
        // antialiased painter has it cover a fractional rectangle's edges
        // too, twice the cost: whole pixels, as any cached layer lands.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.setRenderHint(QPainter::Antialiasing, false);
        drawEdgeLightLayer(p, windowSize, g.m, cache);
    }
    // Also puts back the composition mode and antialiasing changed for the edge light, so they do
    // not leak into what the caller draws next.
    p.restore();
}

void SingleStereoMeterWindow::paint(QPainter& p, FaceContext& ctx, const QString& element) const
{
    // Windows that share a cell need different element names, or they would drive one and the same
    // needle.
    paint(p, ctx.state.needle(element), ctx.cache);
}

} // namespace kestrune
