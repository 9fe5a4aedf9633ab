#pragma once
#include "paint/LayerCache.h"

#include <QPainter>
#include <QPointF>
#include <QSizeF>

namespace kestrune {

// The open-work watch gear behind the silver wave masks' hump, in its
// 2G x 2G square at (0, 0) with its centre at (G, G), G = 1.05 collarR: a
// copper ring on radius G, three bars crossing at the centre (spokes at
// 15 + 60 k degrees), six cream rivets on radius 0.92 G at 30 + 60 k
// degrees and a ruby jewel. Angles run clockwise from 3 o'clock. The outer
// half of the ring's stroke lies outside the square.
struct BrennhaltSkeletonGearView {
    double collarR = 0;

    double gearRadius() const { return 1.05 * collarR; }
    double ringWidth() const;     // max(0.18 G, 1)
    QSizeF barSize() const;       // 1.8 G by max(0.12 G, 0.8)
    static double barAngle(int i) { return 60.0 * i + 15; }
    double rivetDiameter() const; // max(0.14 G, 1.2)
    static double rivetAngle(int i) { return 60.0 * i + 30; }
    QPointF rivetCenter(int i) const;
    double jewelDiameter() const { return 0.45 * gearRadius(); }
    double jewelGradientRadius() const { return 0.25 * gearRadius(); }

    void paint(QPainter& p) const;
    paint::LayerKey layerKey() const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltSkeletonGearView&) const = default;
};

} // namespace kestrune
