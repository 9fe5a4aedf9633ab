/*
 * Hands layers to other cores while the calling one goes on drawing. paintInParts keeps its layers
 * in a cache of its own that dies with the call, whereas AlignedLayersAhead fills a cache its
 * caller owns. Both copy the painter's world transform into the queued work, because the place and
 * key of an aligned layer are worked out from it and the later draw must arrive at the same ones.
 */
#include "widgets/gauges/brand/PaintInParts.h"

#include "paint/LayerCache.h"
#include "widgets/LayersAhead.h"

#include <cmath>

namespace kestrune {

using namespace paint;

void paintInParts(QPainter& q, QSizeF size, bool paintsDirectly, const std::vector<std::function<void(QPainter&)>>& parts)
{
    if (parts.empty())
        return;
    const QRectF frame(QPointF(0, 0), size);
    // The layers live only until they are laid on.
    LayerCache layers;
    layers.setPaintsDirectly(paintsDirectly);
    auto layer = [&](size_t i, QPainter& r) {
        drawAlignedCachedLayer(r, LayerKey::of(QStringLiteral("parts.part"), int(i)), frame, parts[i], layers);
    };
    {
        LayersAhead ahead(painterPixelRatio(q));
        // Part 0 is not queued, so indices start at 1: of three parts, 1 and 2 are painted ahead
        // and 0 below.
        if (!paintsDirectly)
            for (size_t i = 1; i < parts.size(); ++i)
                ahead.add([&layer, i, world = q.worldTransform()](QPainter& r) {
                    r.setWorldTransform(world);
                    layer(i, r);
                });
        // A transform or pen the first part leaves behind would otherwise shift or alter the
        // layers laid on after it.
        q.save();
        parts[0](q);
        q.restore();
    }
    for (size_t i = 1; i < parts.size(); ++i)
        layer(i, q);
}

bool hasAlignedLayer(const QPainter& p, const LayerKey& key, const QRectF& rect, const LayerCache& cache)
{
    const double dpr = painterPixelRatio(p);
    const std::optional<AlignedSpot> spot = alignedSpot(p.worldTransform(), dpr, key, rect);
    return !spot || cache.find(spot->key, spot->size, dpr).has_value();
}

AlignedLayersAhead::AlignedLayersAhead(const QPainter& p, const LayerCache& cache)
    : p_(p)
    , cache_(cache)
{
}

AlignedLayersAhead::~AlignedLayersAhead() { wait(); }

bool AlignedLayersAhead::wants(const LayerKey& key, const QRectF& rect) const
{
    return LayersAhead::isEnabled() && cache_.byteLimit() > 0 && !cache_.paintsDirectly()
        && !hasAlignedLayer(p_, key, rect, cache_);
}

void AlignedLayersAhead::add(std::function<void(QPainter&)> draw)
{
    if (!ahead_)
        ahead_ = std::make_unique<LayersAhead>(painterPixelRatio(p_));
    // The transform is copied now, since the caller may move p_ before the work runs.
    ahead_->add([draw = std::move(draw), world = p_.worldTransform()](QPainter& q) {
        q.setWorldTransform(world);
        draw(q);
    });
}

void AlignedLayersAhead::wait()
{
    if (ahead_)
        ahead_->wait();
}

} // namespace kestrune
