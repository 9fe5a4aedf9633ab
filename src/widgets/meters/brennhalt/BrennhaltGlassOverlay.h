#pragma once
#include "paint/LayerCache.h"

#include <QPainter>

namespace kestrune {

// The glass over a Brennhalt dial, in its diameter x diameter square at
// (0, 0): a white sheen fading from the upper left to nothing past 0.7 of
// the diagonal, and a 0.8-point rim of light on a circle 1 point smaller,
// wholly inside the glass. Takes no pointer input.
struct BrennhaltGlassOverlay {
    double diameter = 0;

    static constexpr double kRimWidth = 0.8;
    double rimRadius() const { return (diameter - 1) / 2; }

    void paint(QPainter& p) const;
    paint::LayerKey layerKey() const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltGlassOverlay&) const = default;
};

} // namespace kestrune
