#pragma once
#include "widgets/gauges/GaugeLooks.h"

#include <QRectF>
#include <QSizeF>
#include <vector>

namespace kestrune {

// The "dots" look: ten segments lit from the bottom on a faint panel, or
// up to eight columns of ten cells, one per core, over the figure and
// caption. Nothing animates: segments switch at once.
void dotMeterView(QPainter& p, const GaugeLookContext& c);

struct DotMeterGeometry {
    static constexpr int kMaxColumns = 8;

    // Lit segments of count: the fraction times count, halves away from zero.
    static int litSegments(double percent, int count);
    // Segment j (0 at the top) is lit when it is among the bottom lit ones.
    static bool segmentLit(int j, int lit, int count) { return count - 1 - j < lit; }
    static int columns(int n) { return std::min(n, kMaxColumns); }
    // The per-core columns share 0.8 m, gap apart.
    static double meterWidth(double m) { return 0.8 * m; }
    // The single column's panel: barWidth + 0.15 m by areaHeight + 0.1 m.
    static QSizeF panelSize(double barWidth, double areaHeight, double m);
    static double panelRadius(double m) { return 0.08 * m; }
    // count cells cellHeight tall, gap apart, from the top of column.
    static std::vector<QRectF> segments(const QRectF& column, int count, double cellHeight, double gap);
    // The per-core columns across meter, gap apart.
    static std::vector<QRectF> columnRects(const QRectF& meter, int columns, double gap);
};

} // namespace kestrune
