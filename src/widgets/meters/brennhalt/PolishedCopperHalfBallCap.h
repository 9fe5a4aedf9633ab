#pragma once
#include "paint/LayerCache.h"

#include <QPainter>
#include <QPointF>

namespace kestrune {

// A polished copper dome over a pointer's pivot, the same in every look,
// in its 2 radius x 2 radius square at (0, 0) with its centre at (radius,
// radius): a blurred shadow disc below, the dome lit from the upper left,
// a bright-and-dark rim and a blurred specular highlight up and left.
// Every size and offset is a multiple of radius but the rim's 0.8 floor.
struct PolishedCopperHalfBallCap {
    double radius = 0;

    QPointF shadowOffset() const { return {0, 0.12 * radius}; }
    double shadowBlur() const { return 0.18 * radius; }
    QPointF domeGradientCenter() const { return {0.35, 0.32}; }  // unit point of the dome's frame
    double domeGradientRadius() const { return 1.15 * radius; }
    double rimDiameter() const { return 1.96 * radius; }
    double rimWidth() const;  // max(0.09 radius, 0.8)
    double highlightDiameter() const { return 0.36 * radius; }
    QPointF highlightOffset() const { return {-0.32 * radius, -0.32 * radius}; }
    double highlightBlur() const { return 0.08 * radius; }
    // How far the shadow reaches past the square.
    double overhang() const;

    void paint(QPainter& p) const;
    paint::LayerKey layerKey() const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const PolishedCopperHalfBallCap&) const = default;
};

} // namespace kestrune
