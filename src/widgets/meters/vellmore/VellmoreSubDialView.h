#pragma once
#include "paint/LayerCache.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace kestrune {

// One of the Vellmore clock's two small dials, in its diameter x diameter
// square at (0, 0): a dark disc with a blue glow ring (blurred in the
// black look), a rim, twelve ticks and one hand turned clockwise from 12
// o'clock by angle (radians), all cut to the disc. The minute dial's hand
// is white or dark, the second dial's orange. isVividBlue is carried; the
// picture does not depend on it. The disc, ring and ticks come from cache.
struct VellmoreSubDialView {
    double diameter = 0;
    double angle = 0;
    bool isMinute = true;
    bool isBlackTheme = false;
    bool isVividBlue = false;

    double radius() const { return diameter / 2; }
    QColor inkColor() const;   // the ticks and the cap's outline
    QColor handColor() const;
    double handWidth() const;  // max(0.04 R, 0.6)
    // From the centre out to 0.72 R, upright.
    QRectF handRect() const;
    double glowRingWidth() const;  // max(0.12 R, 1.8) black, max(0.12 R, 1.6) blue
    double capDiameter() const;    // max(0.2 R, 2.5)

    void paint(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const VellmoreSubDialView&) const = default;
};

} // namespace kestrune
