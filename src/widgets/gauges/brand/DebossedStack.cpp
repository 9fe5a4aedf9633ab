/*
 * Lays out lines of pressed text as one centred block and draws them in z order. The layout fits
 * each line to the width and stacks the resulting heights; paint sorts the placed lines and draws
 * them directly or through a cache. With a cache, the layers are measured once, those missing
 * after the first line are painted ahead, and paint waits for them before it draws the second.
 */
#include "widgets/gauges/brand/DebossedStack.h"

#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/brand/PaintInParts.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace kestrune {

using namespace paint;

SharpDebossedTextModifier brandDeboss(const QColor& base, DebossSize size)
{
    const QColor text = withOpacity(base, 0.6), shadow = withOpacity(Qt::black, 0.96);
    switch (size) {
    case DebossSize::Large: return {text, shadow, 0.8, 0.5, 1.7};
    case DebossSize::Small: return {text, shadow, 0.6, 0.4, 1.3};
    case DebossSize::Date: return {text, shadow, 0.5, 0.4, 1.1};
    }
    // Reached only by a value outside the enumerators, which gets the Large figures.
    return {text, shadow, 0.8, 0.5, 1.7};
}

std::vector<DebossedStack::Placed> DebossedStack::layout(QPointF center, double width) const
{
    std::vector<Placed> out;
    if (!(width > 0) || !std::isfinite(width))
        return out;
    std::vector<double> heights;
    for (const DebossedLine& line : lines) {
        // Fitting comes before eliding, because the text must be cut to the font as shrunk.
        const QFont f = fittedFont(line.font, line.text, width, line.minimumScale);
        out.push_back({elided(f, line.text, width), f, {}});
        heights.push_back(lineHeight(f) + 2 * line.padding);
    }
    const double total = std::accumulate(heights.begin(), heights.end(), 0.0)
                         + spacing * double(std::max<qsizetype>(qsizetype(lines.size()) - 1, 0));
    double top = center.y() - total / 2;
    for (size_t i = 0; i < out.size(); ++i) {
        // The offset is not added to top, so moving one line leaves those below it in place.
        out[i].center = QPointF(center.x(), top + heights[i] / 2 + lines[i].offsetY);
        top += heights[i] + spacing;
    }
    return out;
}

void DebossedStack::paint(QPainter& p, QPointF center, double width, LayerCache* cache) const
{
    const std::vector<Placed> placed = layout(center, width);
    std::vector<size_t> order(placed.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so lines of equal zIndex keep their order from top to bottom.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lines[a].zIndex < lines[b].zIndex; });
    // Each line's layer, measured once for the look-up and the drawing.
    std::vector<std::optional<SharpDebossedTextModifier::CachedLayer>> layers(placed.size());
    if (cache)
        for (size_t i = 0; i < placed.size(); ++i) {
            const Placed& l = placed[i];
            // A line that fails this gets no layer, and draw then skips it.
            if (!l.text.isEmpty() && std::isfinite(l.center.x()) && std::isfinite(l.center.y()))
                layers[i] = lines[i].deboss.cachedLayerOf(l.text, l.font, l.center);
        }
    auto draw = [&](QPainter& q, size_t i) {
        const Placed& l = placed[i];
        if (!cache)
            lines[i].deboss.drawText(q, l.text, l.font, l.center);
        else if (layers[i])
            lines[i].deboss.drawTextCached(q, l.text, l.font, l.center, *layers[i], *cache);
    };
    // Each line is a layer of its own: drawn cold, the lines after the
    // first are painted on other cores while this one paints the first.
    std::optional<AlignedLayersAhead> ahead;
    if (cache) {
        ahead.emplace(p, *cache);
        for (size_t k = 1; k < order.size(); ++k) {
            const size_t i = order[k];
            if (layers[i] && ahead->wants(layers[i]->key, layers[i]->box))
                ahead->add([&draw, i](QPainter& q) { draw(q, i); });
        }
    }
    for (size_t k = 0; k < order.size(); ++k) {
        // By now the first line is down, and the layers painted ahead must be finished before the
        // others are drawn from the cache.
        if (k == 1 && ahead)
            ahead->wait();
        draw(p, order[k]);
    }
}

} // namespace kestrune
