#pragma once
#include "widgets/gauges/GaugeLooks.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace kestrune {

// The "bar" look: caption and figure over a frosted box with rounded top
// corners that fills from the bottom, or holds one slim bar per core.
void barGaugeView(QPainter& p, const GaugeLookContext& c);

struct BarGaugeGeometry {
    static constexpr paint::SpringSpec kSpring {0.5, 1.0};
    static constexpr paint::SpringSpec kCoreSpring {0.4, 0.7};
    static inline const QString kFillElement = QStringLiteral("bar.fill");  // "bar.core.<i>" per core
    static constexpr double kFillMinimum = 8;
    static constexpr double kCoreMinimum = 4;

    // The fill's fraction: value / 100 held to 0...1; a figure that is no
    // number fills the box.
    static double fillFraction(double value);
    // The single fill at a fraction: 4 points in from either side, at least
    // 8 high, standing on the box's bottom edge.
    static QRectF fillRect(const QRectF& box, double fraction);
    // The fill's corners, 2 inside the box's; a small box's are square.
    static double fillRadius(double cornerRadius);
    static double coreSpacing(int n) { return n > 10 ? 0.5 : 1.0; }
    static double coreBarWidth(double boxWidth, int n);
    // One bar per fraction, at least 1 wide and 4 high, the row centred in
    // the box and each bar on its mid-line.
    static std::vector<QRectF> coreBars(const QRectF& box, const std::vector<double>& fractions);
};

} // namespace kestrune
