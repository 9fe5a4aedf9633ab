#pragma once
#include "widgets/gauges/GaugeLooks.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace kestrune {

// The "text" look: the figure alone in a heavy monospaced face in the
// level colour, or a grid of whole per-core figures, with the caption small
// in the bottom right corner.
void textReadoutView(QPainter& p, const GaugeLookContext& c);

struct TextReadoutGeometry {
    static constexpr double kInset = 4;   // the figure's area inside the widget, and the caption's padding
    static constexpr double kGap = 2;     // between the grid's rows and columns
    static constexpr double kMinColumn = 10;

    // Four columns past four cores, else two.
    static int columns(int n) { return n > 4 ? 4 : 2; }
    // Equal columns sharing width, never narrower than 10.
    static double columnWidth(double width, int columns);
    // A core's whole figure, "%lld" of its part before the point; "--" for
    // a figure that is no number or lies beyond 64 bits (no whole part).
    static QString cellText(double percent);
    // The grid's n cells, left to right and top to bottom: equal columns
    // (at least 10 wide) sharing area's width, row r rowHeights[r] tall,
    // the whole grid centred in area (a tall grid reaches past it).
    static std::vector<QRectF> valueGridCells(const QRectF& area, int n, const std::vector<double>& rowHeights);
};

} // namespace kestrune
