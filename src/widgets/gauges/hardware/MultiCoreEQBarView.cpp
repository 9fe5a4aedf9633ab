/*
 * Draws a panel of vertical bars, one per load, each a stack of segments lighting from the bottom
 * up. Loads pass through normalizedLoads(), which supplies the values for the bar count, the peak
 * lamp and the stacks alike. paint() turns each bar into segments and joins them in one list, so
 * that one pass draws the dark segments of all bars and another the lit ones.
 */
#include "widgets/gauges/hardware/MultiCoreEQBarView.h"

#include "paint/Pens.h"
#include "widgets/gauges/GaugeParts.h"
#include "widgets/LayersAhead.h"
#include "widgets/gauges/GaugeNumbers.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

namespace {
// Used both for the height of a segment and for its position; the two must agree for a stack to
// fill its bar.
constexpr double kSegmentGap = 1.5;
}

int EQSingleCoreBar::litSegments() const { return litCount(value, segmentCount); }

QColor EQSingleCoreBar::segmentColor(int index, int count)
{
    // The top segment also passes the amber test, so red comes first. With 12 segments, 0 to 8 are
    // green, 9 and 10 amber, 11 red.
    if (index == count - 1)
        return rgbF(1.0, 0.2, 0.2);
    if (index >= count - 3)
        return rgbF(1.0, 0.75, 0.1);
    return rgbF(0.2, 0.95, 0.4);
}

double EQSingleCoreBar::segmentHeight(double barHeight, int count)
{
    // A bar 100 high with 12 segments loses 16.5 to gaps, leaving about 6.96 each. Below a height
    // of 40.5 the floor of 2 applies. count must be above 0, which segments() checks before
    // calling.
    return std::max((barHeight - kSegmentGap * (count - 1)) / count, 2.0);
}

std::vector<LedSegment> EQSingleCoreBar::segments(const QRectF& rect) const
{
    std::vector<LedSegment> out;
    const int n = segmentCount;
    if (n <= 0)
        return out;
    const double s = segmentHeight(rect.height(), n);
    // The stack is centred in the bar: segments too tall for it stick out at both ends.
    const double stack = n * s + (n - 1) * kSegmentGap;
    // y grows downwards, so the stack is built up from its lower edge with index 0 at the bottom.
    // In a bar 30 high, 12 segments of 2 make a stack of 40.5, which sticks out 5.25 at each end.
    const double bottom = rect.center().y() + stack / 2;
    const int lit = litSegments();
    for (int i = 0; i < n; ++i)
        out.push_back({QRectF(rect.left(), bottom - (i + 1) * s - i * kSegmentGap, rect.width(), s),
                       segmentColor(i, n), i < lit});
    return out;
}

std::vector<double> MultiCoreEQBarView::normalizedLoads() const
{
    // With no values the panel shows four bars at zero. The result is therefore never empty, which
    // isPeak() relies on when it dereferences the largest element.
    if (values.empty())
        return std::vector<double>(4, 0.0);
    std::vector<double> out;
    out.reserve(values.size());
    for (double v : values)
        out.push_back(clampedPercent(v));
    return out;
}

int MultiCoreEQBarView::barCount() const { return std::min(int(normalizedLoads().size()), kMaxBars); }

bool MultiCoreEQBarView::isPeak() const
{
    const std::vector<double> loads = normalizedLoads();
    // Looks at every load, including those beyond the kMaxBars that get a bar.
    return *std::max_element(loads.begin(), loads.end()) >= kPeak;
}

double MultiCoreEQBarView::barGap(double width, int bars)
{
    // The gap narrows as bars are added, between 4 and 1.5. At a width of 100, 8 bars give 2.5,
    // while 16 would give 1.25 and are held at 1.5. Counting at least one bar avoids a division by
    // zero.
    return std::max(std::min((width - 20) / (4.0 * std::max(bars, 1)), 4.0), 1.5);
}

PilotLEDIndicatorView MultiCoreEQBarView::dspLamp() const { return {true, LEDColor::cyan, QStringLiteral("DSP"), 4}; }

PilotLEDIndicatorView MultiCoreEQBarView::peakLamp() const
{
    return {isPeak(), LEDColor::red, QStringLiteral("PEAK"), 4};
}

StencilLabelView MultiCoreEQBarView::caption() const
{
    return {label.toUpper(), std::max(0.07 * minDim, 6.5), grey(0.75)};
}

MultiCoreEQBarView::Layout MultiCoreEQBarView::layout(const QRectF& rect) const
{
    const double rowH = std::max({dspLamp().extent().height(), peakLamp().extent().height(),
                                  caption().extent().height()});
    Layout out;
    out.header = QRectF(rect.left() + 7, rect.top() + 5, rect.width() - 14, rowH);
    const int k = barCount();
    const double g = barGap(rect.width(), k);
    // The bars take what is left under the header, from 3 below it to 6 above the bottom edge. In
    // a panel 100 high with a header row of 10 that is 76; a panel too low for both gets a height
    // of 0.
    const QRectF row(rect.left() + 8, out.header.bottom() + 3, rect.width() - 16,
                     std::max(0.0, rect.bottom() - 6 - (out.header.bottom() + 3)));
    out.bars = equalCells(row, k, g);
    return out;
}

void MultiCoreEQBarView::paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const
{
    // The lamps and the bezel's front are painted ahead while the panel is painted here.
    const PilotLEDIndicatorView dsp = dspLamp(), peak = peakLamp();
    const HardwareBezelView bezel(8, true);
    LayersAhead statics(painterPixelRatio(p));
    paintBezelAhead(statics, bezel, rect, {dsp, peak}, ctx.cache);
    bezel.paint(p, rect, [&](QPainter& q, const QRectF& r) {
        const Layout l = layout(r);
        const std::vector<double> loads = normalizedLoads();
        std::vector<LedSegment> all;
        // barCount() never exceeds the number of loads, so each bar has a load at its index.
        for (size_t i = 0; i < l.bars.size(); ++i) {
            const auto segs = EQSingleCoreBar {loads[i], 12}.segments(l.bars[i]);
            all.insert(all.end(), segs.begin(), segs.end());
        }
        // The lit segments and their glow, one layer laid on, are painted on
        // another core while the header and the dark segments are painted here.
        paintPartsIn(q, r, ctx.cache.paintsDirectly(), {[&](QPainter& h) {
            // Both lamps are drawn from the cache below, so their layers must be finished by now.
            statics.wait();
            const double y = l.header.center().y();
            const HeaderRow row = HeaderRow::layout(l.header.left(), l.header.right(), dsp.extent().width(),
                                                    peak.extent().width());
            dsp.paint(h, QPointF(row.leftX, y), ctx.cache);
            caption().paint(h, QPointF(row.centreX, y), row.middleWidth);
            peak.paint(h, QPointF(row.rightX, y), ctx.cache);
            drawDarkSegments(h, all, 1);
        }, [&](QPainter& h) { drawLitSegments(h, all, 1, 0.8); }});
    }, ctx.cache);
}

} // namespace kestrune
