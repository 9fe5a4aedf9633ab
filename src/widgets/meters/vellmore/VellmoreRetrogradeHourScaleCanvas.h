#pragma once
#include "paint/LayerCache.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <algorithm>

namespace kestrune {

// The Vellmore clock's hour scale in its window, drawn at (0, 0) of size:
// an arc about pivot from minAngle (0 h) to maxAngle (12 h) over the top,
// a mark each half hour hanging in from the arc, and the even hours
// numbered once min(w, h) reaches 40. Angles are degrees clockwise from 12
// o'clock. White in the black look, dark in the blue; isVividBlue is
// carried, the picture does not depend on it.
struct VellmoreRetrogradeHourScaleCanvas {
    QSizeF size;
    QPointF pivot;
    double arcRadius = 0;
    bool isBlackTheme = false;
    bool isVividBlue = false;
    double minAngle = -45;
    double maxAngle = 45;

    static constexpr int kMarks = 25;  // 0 h to 12 h by half hours
    double m() const { return std::min(size.width(), size.height()); }
    QColor ink() const;
    double markAngle(int i) const { return minAngle + (maxAngle - minAngle) * i / 24.0; }
    // Every 2 hours, the odd hours, the half hours.
    double markLength(int i) const;
    double markOpacity(int i) const { return i % 2 == 0 ? 0.95 : 0.4; }
    double markWidth(int i) const { return i % 4 == 0 ? 1.4 : 0.8; }
    QLineF markLine(int i) const;  // from the arc inwards
    bool showsNumerals() const { return m() >= 40; }
    double numeralSize() const;    // max(0.07 m, 5.5)
    QPointF numeralCenter(int i) const;

    void paint(QPainter& p) const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    paint::LayerKey layerKey() const;

    bool operator==(const VellmoreRetrogradeHourScaleCanvas&) const = default;
};

} // namespace kestrune
