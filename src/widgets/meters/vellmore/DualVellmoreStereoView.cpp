#include "widgets/meters/vellmore/DualVellmoreStereoView.h"

#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "widgets/meters/MeterSize.h"
#include "widgets/meters/vellmore/CutoutMaskShape.h"
#include "widgets/meters/vellmore/DialWindowGlow.h"
#include "widgets/meters/vellmore/MachinedAluminumBezel.h"
#include "widgets/meters/vellmore/VellmoreWindowShading.h"

#include <algorithm>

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

// Glows, plate with the divider cut round both windows, and their shading.
void paintFront(QPainter& p, const DualVellmoreStereoView& v, const StereoMeterGeometry& g)
{
    const QRectF frame(QPointF(0, 0), v.size);
    if (v.isBlackTheme)
        for (const QRectF& r : {g.upper, g.lower}) {
            // Wide blurs: half the resolution shows the same glow at a quarter of the cost.
            const DialWindowGlow glow = dialWindowGlow(g.cornerRadius, r.size(), r);
            withReducedResolution(p, 2, [&](QPainter& q) { glow.paint(q); }, glow.extent());
        }
    withMask(p, DualCutoutMaskShape {g.upper, g.lower, g.cornerRadius}.path(frame), [&](QPainter& q) {
        MachinedAluminumBezelBackground {v.size.width(), v.size.height(), true}.paint(q);
        paintDivider(q, v.size.width(), g);
    }, frame);
    for (const QRectF& r : {g.upper, g.lower})
        VellmoreWindowShading::stereo(r, g.cornerRadius, v.isBlackTheme).paint(p);
}

} // namespace

void DualVellmoreStereoView::paint(QPainter& p, NeedleAnimator& left, NeedleAnimator& right, LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    const StereoMeterGeometry g = geometry();
    const QRectF frame(QPointF(0, 0), size);
    p.save();
    p.setClipRect(frame, Qt::IntersectClip);
    auto place = [&](const SingleStereoMeterWindow& window, const QRectF& rect, NeedleAnimator& needle) {
        p.save();
        p.translate(rect.topLeft());
        window.paint(p, needle, cache);
        p.restore();
    };
    place(upperWindow(), g.upper, left);
    place(lowerWindow(), g.lower, right);
    drawCachedLayer(p, LayerKey::of(QStringLiteral("vellmore.stereo.front"), size, isBlackTheme), frame,
                    [&](QPainter& lp) { paintFront(lp, *this, g); }, cache);
    p.restore();
}

void DualVellmoreStereoView::paint(QPainter& p, FaceContext& ctx) const
{
    paint(p, ctx.state.needle(QStringLiteral("needle.left")), ctx.state.needle(QStringLiteral("needle.right")),
          ctx.cache);
}

} // namespace kestrune
