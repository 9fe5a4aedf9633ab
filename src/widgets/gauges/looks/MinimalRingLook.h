#pragma once
#include "widgets/gauges/GaugeLooks.h"

#include <QPointF>
#include <QString>
#include <algorithm>

namespace kestrune {

// The "minimal" look: a hairline track and a thin level arc around a large
// figure in a thin face; per core, up to six concentric thin arcs alone.
void minimalRingView(QPainter& p, const GaugeLookContext& c);

struct MinimalRingGeometry {
    static constexpr paint::SpringSpec kSpring {0.5, 1.0};
    static inline const QString kArcElement = QStringLiteral("minimal.arc");  // "minimal.core.<i>" per core
    static constexpr int kMaxRings = 6;

    static int ringCount(int n) { return std::clamp(n, 0, kMaxRings); }
    // Core 0 outermost; each ring 6 points smaller, 1 point between strokes.
    static double ringDiameter(double s, int i) { return s - 6.0 * i; }
    static double ringOpacity(int i) { return std::max(1 - 0.15 * i, 0.3); }
    static double figureSize(const QString& type, double m) { return (type == u"wifi" ? 0.18 : 0.28) * m; }
    // The figure's frame takes at most this much of the ring's width.
    static double figureWidth(double s) { return 0.78 * s; }
    // A charging battery's bolt, 0.24 m below the figure's centre.
    static QPointF boltCentre(QPointF figureCentre, double m) { return figureCentre + QPointF(0, 0.24 * m); }
};

} // namespace kestrune
