#pragma once
#include "widgets/gauges/GaugeLooks.h"

#include <QColor>
#include <QString>

namespace kestrune {

// The CRT look: a glowing green ring whose red arc shows the level, and a
// two-line readout (a disk's free over its total) in bold monospace.
void crtRingView(QPainter& p, const GaugeLookContext& c);

struct CrtRingGeometry {
    static constexpr paint::SpringSpec kSpring {0.5, 1.0};
    static inline const QString kArcElement = QStringLiteral("crt.arc");
    static QColor red();    // (1, 0, 0.24)
    static QColor green();  // (0, 1, 0.25)

    // The readout's lines: the text before the first " / " and after the
    // last; "N/A" for a missing second part.
    struct Lines {
        QString first, second;
    };
    static Lines split(const QString& text);
    static bool showsCaption(double m) { return m >= 60; }
    static double lineWidth(double m) { return 0.06 * m; }
    static double radius(double m) { return 0.38 * m; }
    static double columnWidth(double m) { return 0.684 * m; }
};

} // namespace kestrune
