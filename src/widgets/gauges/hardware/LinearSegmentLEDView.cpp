/*
 * Draws a rack panel whose row of LED segments shows one percentage: the value sets how many
 * light, and a segment's place in the row sets its colour. paint() queues the static layers, then
 * inside the bezel takes the three rows from layout() and the cells from segments(). The drawing
 * is split into parts that read those two results by reference, so both must outlive the parts.
 * Fonts and row heights are worked out afresh from minDim.
 */
#include "widgets/gauges/hardware/LinearSegmentLEDView.h"

#include "core/CFormat.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/TextLayout.h"
#include "widgets/LayersAhead.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/gauges/GaugeParts.h"

#include <QCoreApplication>
#include <algorithm>

namespace kestrune {

using namespace paint;

namespace {
const PilotLEDIndicatorView kBusLamp {true, LEDColor::amber, QStringLiteral("BUS"), 4.5};
} // namespace

int LinearSegmentLEDView::litSegments() const { return litCount(value, segmentCount); }

QString LinearSegmentLEDView::plate() { return QCoreApplication::translate("SystemMonitorWidgetView", "SYS RACK"); }

QString LinearSegmentLEDView::footerText() const
{
    // Without a figure from the feed the text comes from the percentage: a value of 50 gives 16.0
    // GB USED.
    return text.isEmpty() ? cFormat("%.1f GB USED", value * 0.32) : text;
}

QColor LinearSegmentLEDView::segmentColor(int index, int count)
{
    // Red is tested first because the last three indices pass the amber test too. With 20
    // segments, 0 to 13 are green, 14 to 16 amber and 17 to 19 red.
    if (index >= count - 3)
        return rgbF(1.0, 0.22, 0.22);
    if (index >= count - 6)
        return rgbF(1.0, 0.72, 0.1);
    return rgbF(0.2, 0.95, 0.45);
}

QFont LinearSegmentLEDView::percentFont() const
{
    return font(FontDesign::Monospaced, std::max(0.095 * minDim, 9.0), FontWeight::Heavy);
}

QFont LinearSegmentLEDView::footerFont() const
{
    return font(FontDesign::Monospaced, std::max(0.07 * minDim, 7.0), FontWeight::Bold);
}

QFont LinearSegmentLEDView::plateFont() const
{
    return font(FontDesign::Monospaced, std::max(0.06 * minDim, 6.0), FontWeight::Heavy);
}

StencilLabelView LinearSegmentLEDView::caption() const
{
    return {label.toUpper(), std::max(0.075 * minDim, 7.0), grey(0.75)};
}

LinearSegmentLEDView::Layout LinearSegmentLEDView::layout(const QRectF& rect) const
{
    // The header takes the height of its tallest item, measured with the same lamp, caption and
    // font that paint() draws.
    const double headerH = std::max({kBusLamp.extent().height(), caption().extent().height(), lineHeight(percentFont())});
    const double footerH = std::max(lineHeight(footerFont()), lineHeight(plateFont()));
    const RackPanelRows rows =
        RackPanelRows::layout(rect, {8, 7}, headerH, 5, std::max(0.14 * minDim, 8.0), footerH);
    return {rows.header, rows.middle, rows.footer};
}

std::vector<LedSegment> LinearSegmentLEDView::segments(const QRectF& row) const
{
    std::vector<LedSegment> out;
    // In a row 184 wide, 20 cells with 19 gaps of 2 between them come out 7.3 wide each.
    const std::vector<QRectF> cells = equalCells(row, segmentCount, 2);
    const int lit = litSegments();
    for (int i = 0; i < int(cells.size()); ++i)
        out.push_back({cells[size_t(i)], segmentColor(i, segmentCount), i < lit});
    return out;
}

void LinearSegmentLEDView::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    // The lamp and the bezel's front are painted ahead while the panel is
    // painted here; the lit segments with their glow, and the footer, on
    // other cores while the header and the dark segments are painted here.
    const HardwareBezelView bezel(8, true);
    LayersAhead statics(painterPixelRatio(p));
    paintBezelAhead(statics, bezel, rect, {kBusLamp}, ctx.cache);
    bezel.paint(p, rect, [&](QPainter& q, const QRectF& r) {
        const Layout l = layout(r);
        const std::vector<LedSegment> all = segments(l.segments);
        paintPartsIn(q, r, ctx.cache.paintsDirectly(), {[&](QPainter& h) {
            // The header draws the lamp from the cache, so its layer must be finished first. The
            // other two parts draw no lamp and need no wait.
            statics.wait();
            drawRackHeader(h, l.header, kBusLamp, caption(), cFormat("%.0f%%", value), percentFont(),
                           isHot() ? rgbF(1.0, 0.3, 0.3) : grey(0.88), ctx.cache);
            drawDarkSegments(h, all, 1);
        }, [&](QPainter& h) { drawLitSegments(h, all, 1, 0.7); }, [&](QPainter& h) {
            drawRackFooter(h, l.footer, footerText(), footerFont(), grey(0.65), plate(), plateFont(), grey(1, 0.25));
        }});
    }, ctx.cache);
}

} // namespace kestrune
