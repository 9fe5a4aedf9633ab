#pragma once
#include "paint/Effects.h"
#include "paint/LayerCache.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrune::paint {

// The shadow shape would cast, blurred once into the layer cache and drawn
// with the painter's transform: a needle or a hand that turns about its
// pivot (its shape fixed, the painter turned) blurs nothing again. A
// shadow's offset still falls down the screen: it is turned back into the
// painter's frame and the glow of the shape moved by it is kept, one per
// angle. Under a sheared or unevenly scaled painter it is cast afresh
// (drawShadowOf). Draw the shape itself after it.
void drawCachedShadowOf(QPainter& p, const QPainterPath& shape, const Shadow& shadow,
                        LayerCache& cache = LayerCache::shared());

} // namespace kestrune::paint
