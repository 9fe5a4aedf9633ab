#pragma once
#include "paint/LayerCache.h"

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace kestrune {

// One mark of a Vellmore scale: its label, its place along the sweep (0 at
// minAngle, 1 at maxAngle), whether it is in the red range and major.
struct VellmoreScaleTick {
    QString db;
    double ratio = 0;
    bool isRed = false;
    bool isMajor = false;
    bool operator==(const VellmoreScaleTick&) const = default;
};

// The nine marks every Vellmore dial prints, "-20" to "+3".
const std::vector<VellmoreScaleTick>& standardVellmoreTicks();

// The printed scale of a Vellmore dial over its backlight: a thin arc, a
// thicker red arc over the red range (from 82 % of the sweep to its end on
// the VU dials), the marks hanging inwards from the arc, the numbers at
// the major marks (only when s = min(w, h) >= 40) and, unless isSingle,
// the channel name. Dial angles are degrees from 12
// o'clock, clockwise. Drawn at (0, 0) of size; every field is part of its
// equality and its cache key, so any change redraws it and a level change
// never does.
struct VellmoreScaleCanvas {
    QSizeF size;
    QPointF pivot;
    double arcRadius = 0;
    QString channelName;
    bool isSingle = true;
    bool isBlackTheme = false;
    double minAngle = -45;
    double maxAngle = 45;
    std::vector<VellmoreScaleTick> ticks;
    // The red range along the sweep, 0 at minAngle and 1 at maxAngle.
    double redFrom = 0.82;
    double redTo = 1.0;
    // Numerals of max(labelSizeRatio x s, labelSizeFloor) points.
    double labelSizeRatio = 0.07;
    double labelSizeFloor = 5.5;

    bool operator==(const VellmoreScaleCanvas&) const = default;

    struct Metrics {
        double normalArcWidth, redArcWidth, majorTick, minorTick, labelGap, labelSize, channelNameSize;
    };
    Metrics metrics() const;
    QColor scaleColor() const;
    double arcOpacity() const { return isBlackTheme ? 0.9 : 0.95; }
    double redStartAngle() const { return minAngle + redFrom * (maxAngle - minAngle); }
    double redEndAngle() const { return minAngle + redTo * (maxAngle - minAngle); }
    // Where a major tick's label is centred, and the channel name.
    QPointF labelCenter(const VellmoreScaleTick& tick) const;
    QPointF channelNameCenter() const;

    void paint(QPainter& p) const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    paint::LayerKey layerKey() const;
};

} // namespace kestrune
