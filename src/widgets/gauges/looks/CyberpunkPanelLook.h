#pragma once
#include "widgets/gauges/GaugeLooks.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <vector>

namespace kestrune {

// The "cyberpunk" look: a glowing panel with two cut corners and a dashed
// crosshair, the figure above the centre and below it a bar per core or
// a level of 20 segments, all in the level colour.
void cyberpunkPanelView(QPainter& p, const GaugeLookContext& c);

struct CyberpunkGeometry {
    static constexpr paint::SpringSpec kCoreSpring {0.3, 0.825};  // "cyberpunk.core.<i>" per core
    static constexpr int kSegments = 20;
    static constexpr double kMargin = 16;  // the row is the panel's width less this
    static constexpr double kGap = 2;
    static constexpr double kDash = 4;
    static constexpr double kMinBar = 2;

    static int litSegments(double value);
    // The panel's pw x ph frame, centred in the widget.
    static QRectF panelFrame(const QRectF& box, double pw, double ph);
    // The outline in frame: top-left and bottom-right corners cut by cut.
    static QPainterPath panelOutline(const QRectF& frame, double cut);
    static double segmentWidth(double pw) { return std::max(0.0, (pw - kMargin - 19 * kGap) / kSegments); }
    // The 20 segments, left to right, their row centred 0.35 ph below the widget's centre.
    static std::vector<QRectF> segments(const QRectF& box, double pw, double ph);
    // A bar per fraction, standing on the bottom of a pw - 16 by 0.3 ph
    // frame 0.25 ph below the centre; many cores grow the row past it.
    static std::vector<QRectF> coreBars(const QRectF& box, double pw, double ph, const std::vector<double>& fractions);
    // The readout's centre: 0.1 ph above the widget's centre per core, 0.15 ph in single mode.
    static QPointF readoutCentre(const QRectF& box, double ph, bool perCore);
    // A charging battery's bolt, 0.33 m below the figure's centre.
    static QPointF boltCentre(QPointF figureCentre, double m) { return figureCentre + QPointF(0, 0.33 * m); }
};

} // namespace kestrune
