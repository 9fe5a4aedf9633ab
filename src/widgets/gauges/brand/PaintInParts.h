#pragma once
#include "paint/LayerCache.h"

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

namespace kestrune {

// Paints parts onto q (of size, at its origin) in turn: the first straight
// onto it, each other one on a clear layer of q's own pixels painted on
// another core meanwhile, then laid on. That gives the picture painting
// each straight onto q would where a part is one layer laid on (a shadow
// with its content, a cut-out panel) or touches no pixel a part before it
// painted. With paintsDirectly (a cache that keeps nothing) every part is
// painted on this core.
void paintInParts(QPainter& q, QSizeF size, bool paintsDirectly, const std::vector<std::function<void(QPainter&)>>& parts);

// Whether cache holds the layer drawAlignedCachedLayer(p, key, rect, ...)
// would draw, so painting it ahead would be in vain; true too where that
// paints straight onto p (under a turn or a shear), with nothing to paint
// ahead.
bool hasAlignedLayer(const QPainter& p, const paint::LayerKey& key, const QRectF& rect, const paint::LayerCache& cache);

class LayersAhead;

// Cached layers a brand view is about to draw through p, painted on other
// cores meanwhile under p's transform (so they land in the cache under
// the keys p's own drawing looks up), only while painting ahead is worth
// it: the cache keeps layers and lacks this one.
class AlignedLayersAhead {
public:
    AlignedLayersAhead(const QPainter& p, const paint::LayerCache& cache);
    ~AlignedLayersAhead();
    AlignedLayersAhead(const AlignedLayersAhead&) = delete;
    AlignedLayersAhead& operator=(const AlignedLayersAhead&) = delete;

    // Whether the aligned layer of key over rect would be painted ahead.
    bool wants(const paint::LayerKey& key, const QRectF& rect) const;
    // draw, through the painter it is handed, must stay callable until wait().
    void add(std::function<void(QPainter&)> draw);
    void wait();

private:
    const QPainter& p_;
    const paint::LayerCache& cache_;
    std::unique_ptr<LayersAhead> ahead_;
};

} // namespace kestrune
