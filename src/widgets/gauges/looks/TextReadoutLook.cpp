/*
 * Shows the level as text alone: one large figure, or a grid with a number per core, and a caption
 * over the same box when there is room. textReadoutView clips to the box, insets the area for the
 * values and picks the readout. For the grid, valueGridCellsView measures the texts to get row
 * heights, and valueGridCells turns those into rectangles in the order of the values.
 */
#include "widgets/gauges/looks/TextReadoutLook.h"

#include "core/CFormat.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/gauges/looks/LookLayout.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

QString TextReadoutGeometry::cellText(double percent)
{
    // 2^63: the first double past the 64-bit range, which a cast may not reach.
    constexpr double kLimit = 9223372036854775808.0;
    // NaN, infinities and values outside the range become dashes, because casting them is
    // undefined. -2^63 itself is representable, hence < on the lower side and >= on the upper.
    if (!std::isfinite(percent) || percent >= kLimit || percent < -kLimit)
        return QStringLiteral("--");
    // Fractions are dropped, not rounded: 99.9 shows as 99.
    return cFormat("%lld", static_cast<long long>(std::trunc(percent)));
}

double TextReadoutGeometry::columnWidth(double width, int columns)
{
    // The minimum wins over the available width, so many columns can add up to more than the area.
    // The inner max prevents a division by zero.
    return std::max(kMinColumn, (width - kGap * (columns - 1)) / std::max(columns, 1));
}

std::vector<QRectF> TextReadoutGeometry::valueGridCells(const QRectF& area, int n, const std::vector<double>& rowHeights)
{
    std::vector<QRectF> cells;
    if (n <= 0)
        return cells;
    const int cols = columns(n);
    const double width = columnWidth(area.width(), cols);
    // Rounds up so that a partly filled row counts: 10 values in 4 columns give 13 / 4 = 3 rows.
    const int rows = (n + cols - 1) / cols;
    // Rows without a given height count as zero instead of reading past the list.
    auto rowHeight = [&](int r) { return size_t(r) < rowHeights.size() ? rowHeights[size_t(r)] : 0.0; };
    double height = kGap * (rows - 1);
    for (int r = 0; r < rows; ++r)
        height += rowHeight(r);
    // Centred by the grid's real width, so a grid wider than the area spills equally on both
    // sides, where the view's clip cuts it at the box.
    const double left = area.center().x() - (cols * width + kGap * (cols - 1)) / 2;
    double top = area.center().y() - height / 2;
    cells.reserve(size_t(n));
    for (int r = 0; r < rows; ++r) {
        // The second condition ends the last row at n, giving exactly one cell per value; a short
        // row stays aligned left.
        for (int col = 0; col < cols && r * cols + col < n; ++col)
            cells.emplace_back(left + col * (width + kGap), top, width, rowHeight(r));
        top += rowHeight(r) + kGap;
    }
    return cells;
}

namespace {

void singleValueReadout(QPainter& p, const GaugeLookContext& c, const QRectF& area, const QColor& level)
{
    TextStyle figure(font(FontDesign::Monospaced, 0.4 * c.layout.m, FontWeight::Black), level, Qt::AlignCenter);
    figure.minimumScale = 0.2;
    figure.shadows = {Shadow {withOpacity(level, 0.5), 5, {}}};
    drawLine(p, area, c.view.text, figure);
}

void valueGridCellsView(QPainter& p, const GaugeLookContext& c, const QRectF& area, const QColor& level)
{
    const std::vector<double>& values = *c.view.values;
    const int n = int(values.size());
    const int cols = TextReadoutGeometry::columns(n);
    TextStyle cell(font(FontDesign::Monospaced, 0.15 * c.layout.m, FontWeight::Black), level, Qt::AlignCenter);
    cell.minimumScale = 0.5;
    const double width = TextReadoutGeometry::columnWidth(area.width(), cols);

    // A row is as tall as its tallest text once each has shrunk to its cell.
    std::vector<QString> texts;
    texts.reserve(values.size());
    // The row count must match the one in valueGridCells, and both take their columns from
    // columns(n).
    std::vector<double> rowHeights(size_t((n + cols - 1) / cols), 0.0);
    for (int i = 0; i < n; ++i) {
        texts.push_back(TextReadoutGeometry::cellText(values[size_t(i)]));
        double& h = rowHeights[size_t(i / cols)];
        h = std::max(h, looks::lineHeightIn(cell, texts.back(), width));
    }
    // Cell i belongs to value i, which the loop below relies on.
    const std::vector<QRectF> cells = TextReadoutGeometry::valueGridCells(area, n, rowHeights);
    for (int i = 0; i < n; ++i)
        drawLine(p, cells[size_t(i)], texts[size_t(i)], cell);
}

} // namespace

void textReadoutView(QPainter& p, const GaugeLookContext& c)
{
    const double m = c.layout.m;
    if (!(m > 0))
        return;
    const looks::ClipToWidget clip(p, c.layout.box);
    const SystemMonitorWidgetView& v = c.view;
    const QColor level = v.levelColor();
    constexpr double inset = TextReadoutGeometry::kInset;
    const QRectF area = c.layout.box.adjusted(inset, inset, -inset, -inset);
    if (v.hasCoreValues())
        valueGridCellsView(p, c, area, level);
    else
        singleValueReadout(p, c, area, level);

    if (looks::showsCaption(m)) {
        TextStyle caption(font(FontDesign::Monospaced, 0.1 * m, FontWeight::Bold), withOpacity(v.themeColor, 0.8),
                          c.layout.alignment);
        caption.minimumScale = 0.5;
        // Inset only at the right and bottom. The values' area reserves no space for the caption,
        // so the two share the box.
        drawLine(p, c.layout.box.adjusted(0, 0, -inset, -inset), v.displayLabel(), caption);
    }
}

} // namespace kestrune
