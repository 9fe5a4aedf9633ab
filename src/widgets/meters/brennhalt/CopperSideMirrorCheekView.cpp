#include "widgets/meters/brennhalt/CopperSideMirrorCheekView.h"

#include "paint/Gradients.h"
#include "paint/Noise.h"
#include "paint/Pens.h"
#include "widgets/meters/brennhalt/BrennhaltBands.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"

#include <QPainterPath>
#include <cmath>

namespace kestrune {

using namespace paint;
using brennhalt::drawable;

namespace {

// Hard edges: the clip is a plain rectangle, never anti-aliased.
void clipHard(QPainter& p, const QRectF& frame)
{
    p.setClipRect(frame, Qt::IntersectClip);
}

Hairlines hairlines(Qt::Orientation orientation, double density, double width, double seed, double k,
                    QColor (*color)(double))
{
    Hairlines lines;
    lines.orientation = orientation;
    lines.density = density;
    lines.width = width;
    lines.seed = seed;
    lines.k = k;
    lines.color = [color](double h) -> std::optional<QColor> { return color(h); };
    return lines;
}

} // namespace

int CopperSideMirrorCheekView::streakCount() const { return lineCount(kStreakDensity, width); }

double CopperSideMirrorCheekView::streakX(int i) const { return linePosition(i, streakCount(), width); }

QColor CopperSideMirrorCheekView::streakColor(double f)
{
    const double a = 0.016 * f + 0.006;
    return f > 0.92 ? rgbF(1.0, 0.92, 0.85, 2.2 * a) : rgbF(0, 0, 0, a);
}

QColor CopperSideMirrorCheekView::streakColorAt(int i) const
{
    return streakColor(hashNoise(i, streakSeed(), kStreakK));
}

void CopperSideMirrorCheekView::paint(QPainter& p) const
{
    if (!drawable(width, height))
        return;
    const QRectF r(0, 0, width, height);
    p.save();
    clipHard(p, r);

    const GradientStops body = isLeft
        ? GradientStops {{0.00, rgbF(1.0, 0.92, 0.86)}, {0.08, rgbF(0.9, 0.6, 0.44)}, {0.35, rgbF(0.8, 0.46, 0.3)},
                         {0.70, rgbF(0.72, 0.36, 0.22)}, {0.92, rgbF(0.86, 0.52, 0.36)}, {1.00, rgbF(0.18, 0.05, 0.02)}}
        : GradientStops {{0.00, rgbF(0.22, 0.06, 0.03)}, {0.05, rgbF(1.0, 0.94, 0.88)}, {0.25, rgbF(0.82, 0.48, 0.32)},
                         {0.60, rgbF(0.7, 0.34, 0.2)}, {0.92, rgbF(0.58, 0.25, 0.14)}, {1.00, rgbF(0.76, 0.42, 0.28)}};
    p.fillRect(r, isLeft ? linearGradient(r, {0, 0}, {0.85, 1}, body) : linearGradient(r, {0.15, 0}, {1, 1}, body));

    const QLinearGradient sheen = isLeft
        ? linearGradient(r, {0.05, 0}, {0.7, 1},
                         {{0.00, Qt::transparent}, {0.22, rgbF(1.0, 0.92, 0.86, 0.42)}, {0.32, rgbF(1.0, 0.96, 0.92, 0.65)},
                          {0.44, rgbF(1.0, 0.9, 0.82, 0.2)}, {0.65, Qt::transparent}})
        : linearGradient(r, {0.1, 0}, {0.85, 1},
                         {{0.00, Qt::transparent}, {0.18, rgbF(1.0, 0.9, 0.82, 0.3)}, {0.26, rgbF(1.0, 0.94, 0.88, 0.48)},
                          {0.45, Qt::transparent}});
    drawPlusLighter(p, r, [&](QPainter& q) { q.fillRect(r, sheen); });

    drawHairlines(p, r, hairlines(Qt::Vertical, kStreakDensity, kStreakWidth, streakSeed(), kStreakK, &streakColor));

    const QRectF top(0, 0, width, 1.2);
    p.fillRect(top, isLeft ? linearGradient(top, {0, 0.5}, {1, 0.5},
                                            {{0, rgbF(1.0, 0.96, 0.92, 0.95)}, {1, rgbF(1.0, 0.85, 0.75, 0.6)}})
                           : linearGradient(top, {0, 0.5}, {1, 0.5},
                                            {{0, rgbF(1.0, 0.92, 0.84, 0.7)}, {1, rgbF(0.85, 0.55, 0.4, 0.35)}}));
    p.fillRect(QRectF(0, height - 1.5, width, 1.5), rgbF(0, 0, 0, 0.65));

    // Centred on the edge: the clip keeps its inner half.
    const QLinearGradient outline = isLeft
        ? linearGradient(r, {0, 0}, {1, 1},
                         {{0.0, rgbF(1.0, 0.96, 0.92, 0.9)}, {0.5, rgbF(0.85, 0.55, 0.38, 0.45)}, {1.0, rgbF(0, 0, 0, 0.85)}})
        : linearGradient(r, {0, 0}, {1, 1},
                         {{0.0, rgbF(1.0, 0.94, 0.88, 0.85)}, {0.5, rgbF(0.75, 0.42, 0.28, 0.4)}, {1.0, rgbF(0, 0, 0, 0.9)}});
    QPainterPath edge;
    edge.addRect(r);
    strokePath(p, edge, makePen(outline, 0.8));
    p.restore();
}

LayerKey CopperSideMirrorCheekView::layerKey() const
{
    return LayerKey::of(QStringLiteral("brennhalt.cheek"), isLeft, width, height);
}

void CopperSideMirrorCheekView::paintCached(QPainter& p, LayerCache& cache) const
{
    if (drawable(width, height))
        brennhalt::drawPaddedLayer(p, layerKey(), {width, height}, 0, [this](QPainter& lp) { paint(lp); }, cache);
}

void CopperSideMirrorCheekView::paintCached(QPainter& p, const Shadow& shadow, LayerCache& cache) const
{
    if (!drawable(width, height))
        return;
    const double blur = std::isfinite(shadow.radius) ? std::max(0.0, shadow.radius) : 0.0;
    const QPointF offset = std::isfinite(shadow.offset.x()) && std::isfinite(shadow.offset.y()) ? shadow.offset : QPointF();
    const Shadow cast {shadow.color, blur, offset};
    const double pad = 1.5 * blur + std::max(std::abs(offset.x()), std::abs(offset.y())) + 1;
    LayerKey key = layerKey();
    key << cast.color << cast.radius << cast.offset;
    brennhalt::drawPaddedLayer(p, key, {width, height}, pad, [&](QPainter& lp) {
        // The cheek is opaque to its edges, so it casts its rectangle's
        // shadow; soft, so blurred at a reduced resolution.
        const QRectF frame(0, 0, width, height);
        QPainterPath rect;
        rect.addRect(frame);
        withReducedResolution(lp, brennhalt::blurReduction(lp, cast.radius), [&](QPainter& q) {
            drawDropShadow(q, rect, cast.color, cast.radius, cast.offset);
        }, frame.adjusted(-pad, -pad, pad, pad));
        paint(lp);
    }, cache);
}

int BrennhaltBlackCenterPanel::lineCount() const { return paint::lineCount(kLineDensity, height); }

double BrennhaltBlackCenterPanel::lineY(int i) const { return linePosition(i, lineCount(), height); }

QColor BrennhaltBlackCenterPanel::lineColor(double f)
{
    const double a = 0.024 * f + 0.008;
    return rgbF(1, 1, 1, f > 0.92 ? 2 * a : a);
}

void BrennhaltBlackCenterPanel::paint(QPainter& p) const
{
    if (!drawable(width, height))
        return;
    const QRectF r(0, 0, width, height);
    p.save();
    clipHard(p, r);
    p.fillRect(r, rgbF(0.065, 0.07, 0.08));
    drawHairlines(p, r, hairlines(Qt::Horizontal, kLineDensity, kLineWidth, kSeed, kK, &lineColor));
    p.fillRect(r, linearGradient(r, {0.5, 0}, {0.5, 1},
                                 {{0.00, rgbF(1, 1, 1, 0.08)}, {0.18, Qt::transparent}, {0.82, Qt::transparent},
                                  {1.00, rgbF(0, 0, 0, 0.55)}}));
    p.restore();
}

LayerKey BrennhaltBlackCenterPanel::layerKey() const
{
    return LayerKey::of(QStringLiteral("brennhalt.panel.black"), width, height);
}

void BrennhaltBlackCenterPanel::paintCached(QPainter& p, LayerCache& cache) const
{
    if (drawable(width, height))
        brennhalt::drawPaddedLayer(p, layerKey(), {width, height}, 0, [this](QPainter& lp) {
            brennhalt::paintInBands(lp, [this](QPainter& q) { paint(q); });
        }, cache);
}

int BrennhaltSilverCenterPanel::lineCount() const { return paint::lineCount(kLineDensity, height); }

double BrennhaltSilverCenterPanel::lineY(int i) const { return linePosition(i, lineCount(), height); }

QColor BrennhaltSilverCenterPanel::lineColor(double f)
{
    const double a = 0.045 * f + 0.018;
    return f > 0.9 ? rgbF(1, 1, 1, 2.8 * a) : rgbF(0, 0, 0, 0.8 * a);
}

void BrennhaltSilverCenterPanel::paint(QPainter& p) const
{
    if (!drawable(width, height))
        return;
    const QRectF r(0, 0, width, height);
    p.save();
    clipHard(p, r);
    p.fillRect(r, linearGradient(r, {0, 0}, {1, 1},
                                 {{0.00, grey(0.95)}, {0.25, grey(0.88)}, {0.55, grey(0.8)}, {0.85, grey(0.72)},
                                  {1.00, grey(0.78)}}));
    const QLinearGradient sheen = linearGradient(r, {0, 0}, {1, 1},
                                                 {{0.00, Qt::transparent}, {0.20, rgbF(1, 1, 1, 0.2)},
                                                  {0.35, rgbF(1, 1, 1, 0.48)}, {0.50, rgbF(1, 1, 1, 0.15)},
                                                  {0.70, Qt::transparent}});
    drawPlusLighter(p, r, [&](QPainter& q) { q.fillRect(r, sheen); });
    drawHairlines(p, r, hairlines(Qt::Horizontal, kLineDensity, kLineWidth, kSeed, kK, &lineColor));
    p.fillRect(r, linearGradient(r, {0.5, 0}, {0.5, 1},
                                 {{0.00, rgbF(1, 1, 1, 0.55)}, {0.15, Qt::transparent}, {0.85, Qt::transparent},
                                  {1.00, rgbF(0, 0, 0, 0.25)}}));
    p.fillRect(QRectF(0, 0, width, 1.2), rgbF(1, 1, 1, 0.85));
    p.restore();
}

LayerKey BrennhaltSilverCenterPanel::layerKey() const
{
    return LayerKey::of(QStringLiteral("brennhalt.panel.silver"), width, height);
}

void BrennhaltSilverCenterPanel::paintCached(QPainter& p, LayerCache& cache) const
{
    if (drawable(width, height))
        brennhalt::drawPaddedLayer(p, layerKey(), {width, height}, 0, [this](QPainter& lp) {
            brennhalt::paintInBands(lp, [this](QPainter& q) { paint(q); });
        }, cache);
}

} // namespace kestrune
