#pragma once
#include "widgets/gauges/GaugeLooks.h"

namespace kestrune {

// The ring look and the widget's fallback: one thick ring on an angular
// gradient, or one thin ring per core, around the figure and caption.
void ringGaugeView(QPainter& p, const GaugeLookContext& c);

struct RingGaugeGeometry {
    static constexpr paint::SpringSpec kSpring {0.5, 1.0};
    static constexpr paint::SpringSpec kCoreSpring {0.4, 0.7};
    static inline const QString kArcElement = QStringLiteral("ring.arc");  // "ring.core.<i>" per core
    // Per-core rings: the width of each of n rings for a line width lw,
    // and the diameter of ring i in a gauge of size s.
    static double coreRingWidth(double lineWidth, int n);
    static double coreRingDiameter(double size, double ringWidth, int i);
    static bool showsCaption(double size) { return size >= 60; }
};

} // namespace kestrune
