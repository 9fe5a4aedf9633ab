#pragma once
#include "paint/Effects.h"
#include "paint/LayerCache.h"

#include <QPainter>

namespace kestrune {

// The copper cap over a Brennhalt needle's pivot, in its diameter x
// diameter square at (0, 0): a dome lit from the top-left corner with a
// shadow fixed in points, a dark hub 0.62 across and a level slot 0.36
// wide and always 0.6 points high.
struct BrennhaltCenterCapView {
    double diameter = 0;

    static constexpr double kSlotHeight = 0.6;
    static paint::Shadow domeShadow();
    double hubDiameter() const { return 0.62 * diameter; }
    double slotWidth() const { return 0.36 * diameter; }
    // How far the dome's shadow reaches past the square.
    static double overhang();

    void paint(QPainter& p) const;
    paint::LayerKey layerKey() const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltCenterCapView&) const = default;
};

} // namespace kestrune
