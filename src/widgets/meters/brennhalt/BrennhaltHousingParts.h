#pragma once
#include "paint/LayerCache.h"
#include "widgets/FaceRegistry.h"

#include <QPainter>
#include <QSizeF>

namespace kestrune {

// The housing parts' gallery sheet (family "meters"): each part alone in
// the silver ("bh_silver") and black ("bh_black") look at two sizes, the
// look-free ones over the look's dial face, and the parts stacked as a
// housing. Previews only: the meters and containers use the parts.
void registerBrennhaltHousingParts(FaceRegistry& registry);

// The housing of a size.width() x size.height() front at (0, 0), stacked
// as the Brennhalt meters stack it: centre panel, cheeks with their
// shadows, base occlusion, the backlit face in its circle, glass and
// bezel, every part from cache. For the gallery and the benchmarks.
void paintBrennhaltHousingSample(QPainter& p, QSizeF size, bool isSilver,
                                 paint::LayerCache& cache = paint::LayerCache::shared());

} // namespace kestrune
