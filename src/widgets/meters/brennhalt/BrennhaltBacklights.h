#pragma once
#include "paint/LayerCache.h"

#include <QPainter>

namespace kestrune {

// The lights behind a Brennhalt dial face. Each fills its diameter x
// diameter square at (0, 0) and ends with the dial's drop shadow; the dial
// that holds it clips it to a circle. Ring widths are fixed in points.

// The black look: a centre-bright green-teal radial glow darkening to
// black at the rim and in the corners, two faint rings.
struct BrennhaltEmeraldBacklightView {
    double diameter = 0;

    void paint(QPainter& p) const;
    paint::LayerKey layerKey() const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltEmeraldBacklightView&) const = default;
};

// The silver look: a yellow-green top-to-bottom gradient, brightest at the
// top, with a soft white highlight 38 % down and two faint rings.
struct BrennhaltWarmAcidLimeBacklightView {
    double diameter = 0;

    void paint(QPainter& p) const;
    paint::LayerKey layerKey() const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltWarmAcidLimeBacklightView&) const = default;
};

} // namespace kestrune
