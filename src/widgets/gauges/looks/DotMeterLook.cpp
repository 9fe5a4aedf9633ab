/*
 * Paints a gauge as rounded cells lit from the bottom up, either one column on a panel or a column
 * per core, with the figure and caption underneath. dotMeterView measures the texts first, stacks
 * the meter and the text block about the box's centre, and hands the meter's rectangle to
 * singleColumn or coreColumns. Both sort their cells into lit and dark paths with columnShapes and
 * paint them through drawCells. The result depends only on the context passed in; no state is
 * carried from one paint to the next.
 */
#include "widgets/gauges/looks/DotMeterLook.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/gauges/looks/BandedFill.h"
#include "widgets/gauges/looks/LookLayout.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

int DotMeterGeometry::litSegments(double percent, int count) { return litCount(percent, count); }

QSizeF DotMeterGeometry::panelSize(double barWidth, double areaHeight, double m)
{
    return {barWidth + 0.15 * m, areaHeight + 0.1 * m};
}

std::vector<QRectF> DotMeterGeometry::segments(const QRectF& column, int count, double cellHeight, double gap)
{
    std::vector<QRectF> out;
    // A negative count would turn into a huge size_t here; clamped to zero it gives an empty list,
    // as the loop below then never runs.
    out.reserve(size_t(std::max(count, 0)));
    for (int j = 0; j < count; ++j)
        out.emplace_back(column.left(), column.top() + j * (cellHeight + gap), column.width(), cellHeight);
    return out;
}

std::vector<QRectF> DotMeterGeometry::columnRects(const QRectF& meter, int columns, double gap)
{
    std::vector<QRectF> out;
    // The gaps between columns come off the width before it is shared out: 8 columns in 80 points
    // with a gap of 2 are (80 - 14) / 8 = 8.25 wide and start 10.25 apart. Zero columns skip the
    // division.
    const double w = columns > 0 ? (meter.width() - (columns - 1) * gap) / columns : 0;
    for (int i = 0; i < columns; ++i)
        out.emplace_back(meter.left() + i * (w + gap), meter.top(), w, meter.height());
    return out;
}

namespace {

// The cells of one column, split into lit and dark shapes.
struct ColumnShapes {
    QPainterPath lit, dark;
};

ColumnShapes columnShapes(const QRectF& column, const GaugeLayout& l, double percent, double radius)
{
    ColumnShapes out;
    const int lit = DotMeterGeometry::litSegments(percent, l.count);
    const std::vector<QRectF> cells = DotMeterGeometry::segments(column, l.count, l.cellHeight, l.gap);
    // Cells run from the top while light rises from the bottom: with 3 lit of 10, cell 7 gives 10
    // - 1 - 7 = 2 < 3 and lights, cell 6 gives 3 and stays dark.
    for (int j = 0; j < int(cells.size()); ++j)
        (DotMeterGeometry::segmentLit(j, lit, l.count) ? out.lit : out.dark)
            .addPath(continuousRoundedRect(cells[size_t(j)], radius));
    return out;
}

// A bar or cell: its dark base, and the light with its glow when lit.
void drawCells(QPainter& p, const ColumnShapes& s, double baseOpacity, const QColor& level, double glowOpacity,
               double glowRadius)
{
    // The base goes under lit cells as well as dark ones, so the level colour is laid over it.
    QPainterPath all = s.dark;
    all.addPath(s.lit);
    // The cells of many columns are one path of many contours: filled in bands
    // (under the widget's clip the base takes one fill).
    fillSolid(p, all, grey(0, baseOpacity));
    if (!s.lit.isEmpty())
        withGlow(p, withOpacity(level, glowOpacity), glowRadius, [&](QPainter& q) { fillSolid(q, s.lit, level); },
                 s.lit.boundingRect());
}

void singleColumn(QPainter& p, const GaugeLookContext& c, const QRectF& meter, const QColor& level)
{
    const GaugeLayout& l = c.layout;
    const QPainterPath panel = continuousRoundedRect(meter, DotMeterGeometry::panelRadius(l.m));
    fillAndStroke(p, panel, grey(1, 0.05), makePen(grey(1, 0.1), 1));

    // The cells are centred in the panel, which panelSize made larger than them: at m = 100 that
    // leaves 7.5 points at each side and 5 above and below.
    const QRectF column(meter.center().x() - l.barWidth / 2, meter.center().y() - l.areaHeight / 2, l.barWidth,
                        l.areaHeight);
    const ColumnShapes bars = columnShapes(column, l, c.view.value, l.cellHeight / 2);
    drawCells(p, bars, 0.4, level, 0.8, 4);
    // The outlines follow the fills, so neither the base nor the glow covers them; lit cells get
    // the stronger line.
    p.strokePath(bars.lit, makePen(grey(1, 0.4), 1));
    p.strokePath(bars.dark, makePen(grey(1, 0.05), 1));

    // Drawn last so that the bolt lies over the cells.
    if (const auto bolt = c.view.chargingSymbol())
        looks::drawBolt(p, *bolt, looks::boltStyle(0.22 * l.m, {Shadow {grey(0, 0.6), 2, {0, 1}}}), column.center(),
                        meter.width());
}

void coreColumns(QPainter& p, const GaugeLookContext& c, const QRectF& meter, const QColor& level)
{
    const GaugeLayout& l = c.layout;
    // Valid only when hasCoreValues() is true, which dotMeterView checks before it calls this.
    const std::vector<double>& values = *c.view.values;
    const std::vector<QRectF> columns =
        DotMeterGeometry::columnRects(meter, DotMeterGeometry::columns(int(values.size())), l.gap);
    // Every lit cell shares one colour: one glow for all columns.
    ColumnShapes cells;
    // The loop is bounded by the columns, not the values: columns() caps them at eight, so of 12
    // cores the first eight are shown and values[i] stays in range.
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnShapes column = columnShapes(columns[i], l, values[i], 2);
        cells.lit.addPath(column.lit);
        cells.dark.addPath(column.dark);
    }
    drawCells(p, cells, 0.3, level, 0.6, 2);
}

} // namespace

void dotMeterView(QPainter& p, const GaugeLookContext& c)
{
    const GaugeLayout& l = c.layout;
    const double m = l.m;
    // Written as a negation so that a NaN size returns here too.
    if (!(m > 0))
        return;
    // Must be a named object: the clip lasts until it is destroyed at the end of the function.
    const looks::ClipToWidget clip(p, l.box);
    const SystemMonitorWidgetView& v = c.view;
    const bool cores = v.hasCoreValues();
    const QSizeF meter = cores ? QSizeF(DotMeterGeometry::meterWidth(m), l.areaHeight)
                               : DotMeterGeometry::panelSize(l.barWidth, l.areaHeight, m);

    // dotMeterReadout: neither text has a line limit.
    const TextStyle figure(font(FontDesign::Rounded, 0.18 * m, FontWeight::Black), v.themeColor);
    const TextStyle caption(font(FontDesign::Monospaced, 0.08 * m, FontWeight::Bold), withOpacity(v.themeColor, 0.8));
    const QString text = v.displayText(), label = v.displayLabel();
    const double width = l.box.width();
    const double fh = looks::wrappedHeight(figure, text, width);
    const bool showCaption = looks::showsCaption(m);
    const double ch = showCaption ? looks::wrappedHeight(caption, label, width) : 0;

    // Figure and caption count as one item, so spacing separates only the meter from the text.
    // With a meter of 100, texts of 20 and 10, spacing 6 and centre 100, the total is 136 and the
    // tops are 32 and 138; the caption follows at 158.
    const std::vector<double> tops = looks::stackTops({meter.height(), fh + ch}, l.spacing, l.box.center().y());
    const QRectF meterRect(QPointF(l.box.center().x() - meter.width() / 2, tops[0]), meter);
    const QColor level = v.levelColor();
    if (cores)
        coreColumns(p, c, meterRect, level);
    else
        singleColumn(p, c, meterRect, level);

    looks::drawWrappedAt(p, figure, text, l.box.center().x(), tops[1], width);
    if (showCaption)
        looks::drawWrappedAt(p, caption, label, l.box.center().x(), tops[1] + fh, width);
}

} // namespace kestrune
