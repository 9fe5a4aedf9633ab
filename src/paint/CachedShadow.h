#pragma once
#include "paint/Effects.h"
#include "paint/LayerCache.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrune::paint {

// The shadow shape would cast, blurred once into the layer cache and drawn
// with the painter's transform: a needle or a hand that turns about its
// pivot (its shape fixed, the painter turned) blurs nothing again. Only a
// glow (no offset) turns with its shape; a shadow with an offset falls down
// the screen, so it is cast afresh (drawShadowOf) like any other. Draw the
// shape itself after it.
void drawCachedShadowOf(QPainter& p, const QPainterPath& shape, const Shadow& shadow,
                        LayerCache& cache = LayerCache::shared());

} // namespace kestrune::paint
