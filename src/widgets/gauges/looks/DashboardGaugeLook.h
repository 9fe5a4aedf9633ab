#pragma once
#include "widgets/gauges/GaugeLooks.h"

#include <QPointF>
#include <QRectF>
#include <QString>

namespace kestrune {

// The "dashboard" look: a dashed half-circle track, the level's arc from
// its left end, a needle at the arc's end and the figure below the centre;
// with per-core figures one thin needle per core instead.
void dashboardGaugeView(QPainter& p, const GaugeLookContext& c);

struct DashboardGeometry {
    static constexpr paint::SpringSpec kSpring {0.5, 1.0};
    static constexpr paint::SpringSpec kCoreSpring {0.4, 0.7};
    // Arc and needle move together; "dashboard.core.<i>" per core.
    static inline const QString kLevelElement = QStringLiteral("dashboard.level");
    static constexpr double kDash = 4;  // drawn and blank, points at every size

    // Clockwise from upright: -90 at the track's left end, 90 at its right.
    static double needleAngle(double fraction) { return fraction * 180 - 90; }
    // The gauge's centre: the widget's, moved down as the row says (0.2 r).
    static QPointF gaugeCentre(const QRectF& box, double offsetY) { return box.center() + QPointF(0, offsetY); }
    // A needle at rest: width wide and 0.9 r long, upright with its foot on
    // the centre.
    static QRectF needleRect(QPointF centre, double radius, double width);
    static double coreNeedleOpacity(int i);
    // The readout's centre line, 0.6 r below the gauge's centre.
    static double readoutCentreY(QPointF centre, double radius) { return centre.y() + 0.6 * radius; }
    // A charging battery's bolt, 0.35 m above the figure's centre.
    static QPointF boltCentre(QPointF figureCentre, double m) { return figureCentre - QPointF(0, 0.35 * m); }
};

} // namespace kestrune
