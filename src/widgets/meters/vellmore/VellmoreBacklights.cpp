/*
 * Paints two dial backgrounds, a blue glow and dark brushed metal, each as a stack of fills from
 * (0, 0) to size. paintCached hands the same paint to the layer cache under layerKey, so a key
 * must name each input its picture depends on. An undrawable size is turned away before the
 * painting starts, which also keeps the divisions by width and height valid.
 */
#include "widgets/meters/vellmore/VellmoreBacklights.h"

#include "paint/Effects.h"
#include "paint/Noise.h"
#include "paint/Pens.h"
#include "widgets/meters/MeterSize.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

// Shared by the painted grain and by grainLineCount and grainValue, so that those two keep
// describing the lines that are drawn.
constexpr double kGrainDensity = 3.5;
constexpr double kGrainStep = 123.45;

} // namespace

GradientStops VellmoreVividBlueBacklightView::glowStops() const
{
    // From the centre outwards, red fades fastest and blue slowest, so the rim turns a deeper
    // blue. The caps act only on brighter bases: a blue of 0.95 would give 1.007 and is held at 1.
    return evenStops({rgbF(baseR * 1.25, std::min(baseG * 1.2, 1.0), std::min(baseB * 1.06, 1.0)),
                      rgbF(baseR, baseG, baseB), rgbF(baseR * 0.72, baseG * 0.78, baseB * 0.88),
                      rgbF(baseR * 0.45, baseG * 0.55, baseB * 0.7)});
}

QPointF VellmoreVividBlueBacklightView::glowCenter() const
{
    // With the pivot at y = 110, radius 80 and height 100, (110 - 48) / 100 = 0.62 is held at
    // 0.58, so the glow stays near the middle even when the pivot lies below the face.
    const double cy = std::min(std::max((pivot.y() - 0.6 * radius) / size.height(), 0.40), 0.58);
    return {pivot.x() / size.width(), cy};
}

void VellmoreVividBlueBacklightView::paint(QPainter& p) const
{
    if (!isDrawableSize(size))
        return;
    // Every layer fills exactly the face, so no clip is needed and the edges stay smooth.
    const QRectF r(QPointF(0, 0), size);
    p.fillRect(r, rgbF(baseR, baseG, baseB));
    p.fillRect(r, radialGradient(r, glowCenter(), 0, glowRadius(), glowStops()));
}

LayerKey VellmoreVividBlueBacklightView::layerKey() const
{
    return LayerKey::of(QStringLiteral("vellmore.backlight.blue"), size, pivot, radius, baseR, baseG, baseB);
}

void VellmoreVividBlueBacklightView::paintCached(QPainter& p, LayerCache& cache) const
{
    if (isDrawableSize(size))
        drawCachedLayer(p, layerKey(), QRectF(QPointF(0, 0), size), [this](QPainter& lp) { paint(lp); }, cache);
}

int BlackAluminumPanelBacklightView::grainLineCount(double height) { return lineCount(kGrainDensity, height); }

double BlackAluminumPanelBacklightView::grainValue(int i) { return hashNoise(i, 0, kGrainStep); }

std::optional<QColor> BlackAluminumPanelBacklightView::grainColor(double v)
{
    // Light lines grow stronger with v, from about 0.08 opacity to 0.11; dark ones run from 0.04
    // at v = 0 to about 0.06. Exactly 0.65 or 0.35 gives no line.
    if (v > 0.65)
        return withOpacity(Qt::white, v * 0.08 + 0.03);
    if (v < 0.35)
        return withOpacity(Qt::black, v * 0.06 + 0.04);
    return std::nullopt;
}

void BlackAluminumPanelBacklightView::paint(QPainter& p) const
{
    if (!isDrawableSize(size))
        return;
    // Every layer fills exactly the face (the grain clips itself), so no clip is needed.
    const QRectF r(QPointF(0, 0), size);
    p.fillRect(r, linearGradient(r, {0.5, 0}, {0.5, 1},
                                 evenStops({rgbF(0.15, 0.16, 0.19), rgbF(0.22, 0.24, 0.28), rgbF(0.11, 0.12, 0.14)})));
    Hairlines grain;
    grain.density = kGrainDensity;
    grain.width = 0.35;
    grain.k = kGrainStep;
    grain.color = &BlackAluminumPanelBacklightView::grainColor;
    drawHairlines(p, r, grain);
    drawPlusLighter(p, r, [&](QPainter& q) {
        q.fillRect(r, linearGradient(r, {0, 0}, {1, 1},
                                     {{0, Qt::transparent}, {0.35, withOpacity(Qt::white, 0.08)}, {0.7, Qt::transparent}}));
    });
    const double w = size.width(), h = size.height();
    // Comes last so that it darkens grain and sheen too. On a 200 x 100 face the middle is clear
    // out to 35 points and the shade deepens towards 150; the corners, about 112 away, stay short
    // of the full 0.35.
    p.fillRect(r, radialGradient(r, {0.5, 0.5}, std::min(w, h) * 0.35, std::max(w, h) * 0.75,
                                 {{0, Qt::transparent}, {1, withOpacity(Qt::black, 0.35)}}));
}

LayerKey BlackAluminumPanelBacklightView::layerKey() const
{
    // pivot and radius are left out because paint ignores them, so dials that differ only in these
    // share one layer.
    return LayerKey::of(QStringLiteral("vellmore.backlight.black"), size);
}

void BlackAluminumPanelBacklightView::paintCached(QPainter& p, LayerCache& cache) const
{
    if (isDrawableSize(size))
        drawCachedLayer(p, layerKey(), QRectF(QPointF(0, 0), size), [this](QPainter& lp) { paint(lp); }, cache);
}

} // namespace kestrune
