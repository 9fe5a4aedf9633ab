#pragma once
#include "widgets/gauges/GaugeLooks.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

namespace kestrune {

// The "wave" look: a round vessel that fills from the bottom to the level
// (per core: to the cores' mean) around the figure and caption, or the
// number of cores.
void waveFillView(QPainter& p, const GaugeLookContext& c);

struct WaveFillGeometry {
    static constexpr paint::SpringSpec kSpring {0.5, 0.6};
    static inline const QString kLevelElement = QStringLiteral("wave.level");  // single: the fraction
    static inline const QString kCoreElement = QStringLiteral("wave.cores");   // per core: the fill height

    // The cores' mean as a fraction held to 0...1.
    static double coreFraction(const std::vector<double>& values);
    // The figure turns white past 40 % of the vessel, the caption past 30 %.
    static bool figureIsLight(double fraction) { return fraction > 0.4; }
    static bool captionIsLight(double fraction) { return fraction > 0.3; }
    // "8 CORES": the number as "%lld", the words translatable.
    static QString coresText(long long n);
    // What of the vessel the liquid covers: a height above its bottom,
    // held to the vessel (the spring overshoots both ways).
    static QRectF liquidRect(QPointF centre, double diameter, double height);
};

} // namespace kestrune
