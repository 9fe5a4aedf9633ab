#include "widgets/meters/vellmore/DualVellmoreStereoView.h"

#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "widgets/LayersAhead.h"
#include "widgets/meters/MeterSize.h"
#include "widgets/meters/vellmore/CutoutMaskShape.h"
#include "widgets/meters/vellmore/DialWindowGlow.h"
#include "widgets/meters/vellmore/MachinedAluminumBezel.h"
#include "widgets/meters/vellmore/VellmoreWindowShading.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace kestrune {

using namespace paint;

StereoMeterGeometry stereoMeterGeometry(QSizeF size)
{
    const double W = size.width(), H = size.height();
    StereoMeterGeometry g;
    g.m = std::min(W, H);
    g.sideInset = std::max(0.08 * W, 8.0);
    g.margin = std::max(0.06 * H, 6.0);
    g.gap = std::max(0.07 * H, 8.0);
    const double ww = std::max(W - 2 * g.sideInset, 20.0);
    g.available = H - 2 * g.margin - g.gap;
    const double wh = g.available < 20 ? 15.0 : std::max(g.available / 2, 15.0);
    g.cornerRadius = std::max(0.04 * g.m, 4.0);
    g.upper = QRectF(g.sideInset, g.margin, ww, wh);
    g.lower = QRectF(g.sideInset, g.margin + wh + g.gap, ww, wh);
    g.dividerY = g.margin + wh + g.gap / 2;
    g.dividerLength = W - 1.2 * g.sideInset;
    return g;
}

SingleStereoMeterWindow DualVellmoreStereoView::upperWindow() const
{
    return {levelL, QStringLiteral("LEFT"), isBlackTheme, geometry().upper.size(), scaleConfig};
}

SingleStereoMeterWindow DualVellmoreStereoView::lowerWindow() const
{
    return {levelR, QStringLiteral("RIGHT"), isBlackTheme, geometry().lower.size(), scaleConfig};
}

namespace {

// The engraved line between the windows: a dark groove above y, a faint highlight below it.
void paintDivider(QPainter& p, double width, const StereoMeterGeometry& g)
{
    const double x = (width - g.dividerLength) / 2;
    p.fillRect(QRectF(x, g.dividerY - 1.2, g.dividerLength, 1.2), withOpacity(Qt::black, 0.85));
    const QRectF highlight(x, g.dividerY, g.dividerLength, 0.8);
    p.fillRect(highlight, linearGradient(highlight, {0, 0.5}, {1, 0.5},
                                         evenStops({withOpacity(Qt::white, 0.05), withOpacity(Qt::white, 0.4),
                                                    withOpacity(Qt::white, 0.05)})));
}

using Part = std::function<void(QPainter&)>;

// The front's glows, plate with the divider cut round both windows, and
// their shading, in order. Each is a layer of its own in cache, drawn by
// its part, so that other cores may draw them all at once; laid in turn
// on a clear front they give the picture drawing them there would.
std::vector<Part> frontParts(const DualVellmoreStereoView& v, const StereoMeterGeometry& g, LayerCache& cache)
{
    const QRectF frame(QPointF(0, 0), v.size);
    auto key = [&](const char* part, int window) {
        return LayerKey::of(QStringLiteral("vellmore.stereo.") + QLatin1String(part), v.size, v.isBlackTheme, window);
    };
    const QRectF windows[] = {g.upper, g.lower};
    std::vector<Part> parts;
    if (v.isBlackTheme)
        for (int i = 0; i < 2; ++i)
            parts.push_back([=, &cache](QPainter& q) {
                drawCachedLayer(q, key("glow", i), frame, [&](QPainter& lp) {
                    // Wide blurs: half the resolution shows the same glow at a quarter of the cost.
                    const DialWindowGlow glow = dialWindowGlow(g.cornerRadius, windows[i].size(), windows[i]);
                    withReducedResolution(lp, 2, [&](QPainter& r) { glow.paint(r); }, glow.extent());
                }, cache);
            });
    parts.push_back([=, &cache](QPainter& q) {
        drawCachedLayer(q, key("plate", 0), frame, [&](QPainter& lp) {
            withMask(lp, DualCutoutMaskShape {g.upper, g.lower, g.cornerRadius}.path(frame), [&](QPainter& r) {
                MachinedAluminumBezelBackground {frame.width(), frame.height(), true}.paint(r);
                paintDivider(r, frame.width(), g);
            }, frame);
        }, cache);
    });
    for (int i = 0; i < 2; ++i)
        parts.push_back([=, &cache](QPainter& q) {
            const VellmoreWindowShading shading = VellmoreWindowShading::stereo(windows[i], g.cornerRadius, v.isBlackTheme);
            const QRectF extent = shading.extent();
            drawAlignedCachedLayer(q, key("shading", i), extent, [&](QPainter& lp) {
                lp.translate(-extent.topLeft());
                shading.paint(lp);
            }, cache);
        });
    return parts;
}

} // namespace

void DualVellmoreStereoView::paint(QPainter& p, NeedleAnimator& left, NeedleAnimator& right, LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    const StereoMeterGeometry g = geometry();
    const QRectF frame(QPointF(0, 0), size);
    const SingleStereoMeterWindow upper = upperWindow(), lower = lowerWindow();
    const LayerKey frontKey = LayerKey::of(QStringLiteral("vellmore.stereo.front"), size, isBlackTheme);

    // The front's parts live only until the front is drawn from them.
    LayerCache partCache;
    partCache.setPaintsDirectly(cache.paintsDirectly());
    const std::vector<Part> parts = frontParts(*this, g, partCache);
    // Drawn cold, every static layer of the meter but the upper window's
    // backlight and scale is painted on other cores at once; this one
    // paints that backlight and both needles meanwhile, the lower one as
    // soon as the layer under it is there. The windows lie apart, so what
    // lies over the needles may come after both.
    const double dpr = painterPixelRatio(p);
    std::optional<LayersAhead> ahead, lowerBack;
    if (cache.byteLimit() > 0 && !cache.paintsDirectly() && !cache.find(frontKey, size, dpr)) {
        ahead.emplace(dpr);
        lowerBack.emplace(dpr);
        const QTransform& world = p.worldTransform();
        // The front's own painter sees these parts on its grid only when
        // the meter lands on whole pixels unscaled.
        const QPointF origin = world.map(QPointF(0, 0)) * dpr;
        if (world.type() <= QTransform::TxTranslate && origin == QPointF(std::round(origin.x()), std::round(origin.y())))
            for (const Part& part : parts)
                ahead->add(part);
        lower.paintBackAhead(*lowerBack, QTransform(world).translate(g.lower.x(), g.lower.y()), cache);
        upper.paintOverAhead(*ahead, QTransform(world).translate(g.upper.x(), g.upper.y()), cache);
        lower.paintOverAhead(*ahead, QTransform(world).translate(g.lower.x(), g.lower.y()), cache);
    }

    p.save();
    p.setClipRect(frame, Qt::IntersectClip);
    auto inWindow = [&](const QRectF& rect, const std::function<void()>& draw) {
        p.save();
        p.translate(rect.topLeft());
        draw();
        p.restore();
    };
    inWindow(g.upper, [&] { upper.paintUnder(p, left, cache); });
    if (lowerBack)
        lowerBack->wait();
    inWindow(g.lower, [&] { lower.paintUnder(p, right, cache); });
    if (ahead)
        ahead->wait();
    inWindow(g.upper, [&] { upper.paintOver(p, cache); });
    inWindow(g.lower, [&] { lower.paintOver(p, cache); });
    drawCachedLayer(p, frontKey, frame, [&](QPainter& lp) {
        for (const Part& part : parts)
            part(lp);
    }, cache);
    p.restore();
}

void DualVellmoreStereoView::paint(QPainter& p, FaceContext& ctx) const
{
    paint(p, ctx.state.needle(QStringLiteral("needle.left")), ctx.state.needle(QStringLiteral("needle.right")),
          ctx.cache);
}

} // namespace kestrune
