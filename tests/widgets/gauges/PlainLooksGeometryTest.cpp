// The plain looks' geometry without drawing: frames, bars, segments, lit
// counts, grid cells and needle angles, at m = 100 unless a case says so.
#include "widgets/gauges/GaugeDispatch.h"
#include "widgets/gauges/looks/BarGaugeLook.h"
#include "widgets/gauges/looks/CyberpunkPanelLook.h"
#include "widgets/gauges/looks/DashboardGaugeLook.h"
#include "widgets/gauges/looks/DotMeterLook.h"
#include "widgets/gauges/looks/LookLayout.h"
#include "widgets/gauges/looks/MinimalRingLook.h"
#include "widgets/gauges/looks/TextReadoutLook.h"
#include "widgets/gauges/looks/WaveFillLook.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>

using namespace kestrune;

namespace {

// Checks numbers the looks' geometry functions hand out, so a wrong size, clamp or rounding shows
// up without fonts or pixels. Some cases ask layoutGauge for a layout and pass its fields on to a
// look's geometry functions; others pass literal boxes and values straight in. The expected
// figures are worked by hand, and inputs below, above and outside the normal range pin the limits.
// The cases share no state, so their order does not matter.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Leaving values out passes an empty optional, which is not the same as an empty list of cores.
// The type is fixed to cpu, so a look that sizes by type is seen here only in its cpu form.
GaugeLayout layoutOf(const char* format, QSizeF size = {100, 100}, std::optional<std::vector<double>> values = {})
{
    SystemMonitorWidgetView v;
    v.type = "cpu";
    v.format = format;
    v.values = std::move(values);
    return layoutGauge(v, size);
}

} // namespace

TEST(TextReadout, WholeFiguresOfTheCores)
{
    // Fractions are cut toward zero, so 37.9 gives 37 and -0.5 gives 0 without a minus sign. The
    // large cases sit at the edges of a signed 64-bit integer: -2^63 fits and is printed, while
    // 2^63 is one too many and becomes dashes, as NaN and the infinities do.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {37.9, "37"}, {100, "100"}, {-3.7, "-3"}, {-0.5, "0"}, {0, "0"},
        {kNaN, "--"}, {kInf, "--"}, {-kInf, "--"},
        {9.2e18, "9200000000000000000"}, {9223372036854775808.0, "--"}, {-9223372036854775808.0, "-9223372036854775808"},
        {-1e19, "--"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextReadoutGeometry::cellText(c.value), c.text) << c.value;
}

TEST(TextReadout, GridRowsAndColumns)
{
    // The last argument of valueGridCells holds row heights. Eight are given here, more than any
    // of these grids has rows, so only the cell count decides the shape.
    const QRectF area(4, 4, 92, 92);
    auto rows = [&](int n) {
        // Cells are grouped by their exact top, so all cells of a row must get the identical
        // double. The map's ordering then yields the counts from the top row down.
        std::map<double, int> perRow;
        for (const QRectF& cell : TextReadoutGeometry::valueGridCells(area, n, std::vector<double>(8, 17)))
            ++perRow[cell.top()];
        std::vector<int> out;
        for (const auto& [top, count] : perRow)
            out.push_back(count);
        return out;
    };
    EXPECT_EQ(rows(1), std::vector<int> {1}) << "the second column of the only row stays empty";
    EXPECT_EQ(rows(4), (std::vector<int> {2, 2}));
    EXPECT_EQ(rows(8), (std::vector<int> {4, 4}));
    EXPECT_EQ(rows(10), (std::vector<int> {4, 4, 2}));

    // Three cells in two columns make two rows of 20 with 2 between, 42 in all. Half of that above
    // the area's middle at 50 puts the first row at 29.
    const auto two = TextReadoutGeometry::valueGridCells(area, 3, {20, 20});
    EXPECT_DOUBLE_EQ(two[0].width(), 45) << "two columns share 92 with 2 between";
    EXPECT_DOUBLE_EQ(two[1].left() - two[0].right(), 2);
    EXPECT_DOUBLE_EQ(two[2].top() - two[0].bottom(), 2);
    EXPECT_DOUBLE_EQ(two[0].top(), 50 - 21) << "centred in the area";

    // A narrow widget keeps columns 10 wide and lets the grid pass its edges, centred.
    const auto narrow = TextReadoutGeometry::valueGridCells(QRectF(0, 0, 20, 20), 8, {10, 10});
    // Four columns with three gaps of 2 would leave (20 - 6) / 4 = 3.5 each, so the minimum of 10
    // applies. The row is then 46 wide and starts at 10 - 23 = -13, left of the area.
    EXPECT_DOUBLE_EQ(narrow[0].width(), 10);
    EXPECT_DOUBLE_EQ(narrow[0].left(), 10 - (4 * 10 + 6) / 2.0);
}

TEST(BarGauge, FillAndCoreBars)
{
    const QRectF box(22.5, 40, 55, 45);
    // The height is the box's 45 times the fraction, but at least 8, so zero and negative loads
    // still show a foot. Above 100 it stops at the box's height, and NaN fills the box as well.
    struct {
        double value, height;
    } fills[] = {{0, 8}, {-5, 8}, {50, 22.5}, {150, 45}, {kNaN, 45}};
    for (const auto& f : fills) {
        const QRectF r = BarGaugeGeometry::fillRect(box, BarGaugeGeometry::fillFraction(f.value));
        EXPECT_DOUBLE_EQ(r.height(), f.height) << f.value;
        EXPECT_DOUBLE_EQ(r.bottom(), box.bottom()) << "stands on the bottom";
        // The width does not depend on the value: 8 less than the box's 55.
        EXPECT_DOUBLE_EQ(r.width(), 47);
    }
    // Both results fit the box's corner radius less 2, never below zero: 12 gives 10, while 0.12 *
    // 16 = 1.92 gives 0.
    EXPECT_DOUBLE_EQ(BarGaugeGeometry::fillRadius(12), 10);
    EXPECT_DOUBLE_EQ(BarGaugeGeometry::fillRadius(0.12 * 16), 0) << "below m = 16.7 the corners are square";

    // The gap between core bars halves once there are more than ten cores.
    EXPECT_DOUBLE_EQ(BarGaugeGeometry::coreSpacing(10), 1);
    EXPECT_DOUBLE_EQ(BarGaugeGeometry::coreSpacing(11), 0.5);
    const QRectF wide(9, 40, 82, 45);
    const auto bars = BarGaugeGeometry::coreBars(wide, {0, 0.5, 1, 0, 0, 0, 0, 0});
    ASSERT_EQ(bars.size(), 8u);
    // The row gives up 12 of the box's 82 as margin and 7 for the gaps between eight bars, leaving
    // 63 / 8 = 7.875 a bar.
    EXPECT_DOUBLE_EQ(bars[0].width(), (82 - 12 - 7) / 8.0);
    for (const QRectF& b : bars)
        EXPECT_DOUBLE_EQ(b.center().y(), wide.center().y()) << "each bar on the box's mid-line";
    // Core bars take fractions from 0 to 1, not percentages. Their height is the fraction of the
    // box's 45, with 4 as the least.
    EXPECT_DOUBLE_EQ(bars[0].height(), 4) << "an idle core still shows";
    EXPECT_DOUBLE_EQ(bars[1].height(), 22.5);
    EXPECT_DOUBLE_EQ(bars[2].height(), 45);
    EXPECT_DOUBLE_EQ(bars[1].left() - bars[0].right(), 1);
    EXPECT_NEAR((bars.front().left() + bars.back().right()) / 2, wide.center().x(), 1e-9);

    // Sixteen cores use gaps of 0.5, so fifteen gaps need 7.5 while the margin leaves only 14 - 12
    // = 2. The width would be negative without the minimum of 1.
    const auto tiny = BarGaugeGeometry::coreBars(QRectF(0, 0, 14, 10), std::vector<double>(16, 0.5));
    EXPECT_DOUBLE_EQ(tiny[0].width(), 1) << "gaps wider than the row leave 1-point bars";
}

TEST(DashboardGauge, SizesAndNeedles)
{
    const GaugeLayout l = layoutOf("dashboard");
    EXPECT_DOUBLE_EQ(l.radius, 40);
    EXPECT_DOUBLE_EQ(l.lineWidth, 12);
    const QPointF centre = DashboardGeometry::gaugeCentre(l.box, l.offsetY);
    EXPECT_EQ(centre, QPointF(50, 58)) << "8 below the widget's centre";
    // The needle's rectangle is the upright one, before any turning. Its foot is on the gauge's
    // centre, at 58, so its tip is at 58 - 36 = 22.
    const QRectF needle = DashboardGeometry::needleRect(centre, l.radius, 2);
    EXPECT_DOUBLE_EQ(needle.height(), 36);
    EXPECT_DOUBLE_EQ(needle.bottom(), 58) << "its foot on the centre";
    EXPECT_DOUBLE_EQ(needle.center().x(), 50);
    EXPECT_DOUBLE_EQ(DashboardGeometry::readoutCentreY(centre, l.radius), 58 + 24);
    // The point passed in is the figure's centre; the bolt sits 0.35 of m above it, 76 - 35 = 41.
    EXPECT_EQ(DashboardGeometry::boltCentre({50, 76}, 100), QPointF(50, 41)) << "above the figure";

    // Angles count from upright: a fraction maps to 180 * fraction - 90, so half load is 0
    // degrees.
    EXPECT_DOUBLE_EQ(DashboardGeometry::needleAngle(0), -90);
    EXPECT_DOUBLE_EQ(DashboardGeometry::needleAngle(0.5), 0);
    EXPECT_DOUBLE_EQ(DashboardGeometry::needleAngle(1), 90);
    EXPECT_DOUBLE_EQ(DashboardGeometry::coreNeedleOpacity(0), 1);
    // Each further core's needle loses 0.05 of opacity down to a floor of 0.2. Core 16 lands on
    // the floor exactly, and core 19 would have 0.05 without it.
    EXPECT_NEAR(DashboardGeometry::coreNeedleOpacity(2), 0.9, 1e-12);
    EXPECT_NEAR(DashboardGeometry::coreNeedleOpacity(16), 0.2, 1e-12);
    EXPECT_DOUBLE_EQ(DashboardGeometry::coreNeedleOpacity(19), 0.2);
}

TEST(DotMeter, SizesAndLitSegments)
{
    const GaugeLayout l = layoutOf("dots");
    EXPECT_DOUBLE_EQ(l.gap, 3);
    // Ten segments and nine gaps of 3 share a height of 55: (55 - 27) / 10 = 2.8.
    EXPECT_NEAR(l.cellHeight, 2.8, 1e-12);
    EXPECT_DOUBLE_EQ(l.barWidth, 55);
    EXPECT_EQ(DotMeterGeometry::panelSize(l.barWidth, l.areaHeight, l.m), QSizeF(70, 65));
    EXPECT_DOUBLE_EQ(DotMeterGeometry::panelRadius(l.m), 8);
    const auto bars = DotMeterGeometry::segments(QRectF(22.5, 10, 55, 55), l.count, l.cellHeight, l.gap);
    ASSERT_EQ(bars.size(), 10u);
    EXPECT_NEAR(bars.back().bottom(), 65, 1e-9) << "ten segments and nine gaps fill the area";

    // The meter is 80 wide at m = 100. Four columns with three gaps of 3 get (80 - 9) / 4 = 17.75
    // each, and the last ends at 10 + 80 = 90.
    const auto four = DotMeterGeometry::columnRects(QRectF(10, 0, DotMeterGeometry::meterWidth(100), 55),
                                                    DotMeterGeometry::columns(4), l.gap);
    ASSERT_EQ(four.size(), 4u);
    for (const QRectF& c : four)
        EXPECT_DOUBLE_EQ(c.width(), 17.75);
    EXPECT_DOUBLE_EQ(four.back().right(), 90);
    // Columns stop at eight, however many cores there are.
    EXPECT_EQ(DotMeterGeometry::columns(12), 8);
    EXPECT_EQ(DotMeterGeometry::columns(1), 1);

    // The count is the value over ten, rounded with halves going up: 25 lights 3, where rounding
    // to even would light 2, and 4 lights none. Out-of-range values stop at 0 and 10, and NaN
    // lights nothing.
    const struct {
        double value;
        int lit;
    } cases[] = {{35, 4}, {25, 3}, {34, 3}, {5, 1}, {4, 0}, {100, 10}, {150, 10}, {0, 0}, {-5, 0}, {kNaN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DotMeterGeometry::litSegments(c.value, 10), c.lit) << c.value;
    // The lit ones are the bottom ones: 3 lit are segments 7, 8 and 9.
    EXPECT_FALSE(DotMeterGeometry::segmentLit(6, 3, 10));
    // Segment 0 is at the top, so with 3 of 10 lit the first lit index is 10 - 3 = 7.
    EXPECT_TRUE(DotMeterGeometry::segmentLit(7, 3, 10));
    EXPECT_TRUE(DotMeterGeometry::segmentLit(9, 3, 10));
}

TEST(WaveFill, FillTextsAndColours)
{
    // The fraction comes from the mean of the cores, limited to 1. A single NaN empties the whole
    // vessel rather than being left out of the mean.
    EXPECT_DOUBLE_EQ(WaveFillGeometry::coreFraction({100, 0}), 0.5);
    EXPECT_DOUBLE_EQ(WaveFillGeometry::coreFraction({30}), 0.3);
    EXPECT_DOUBLE_EQ(WaveFillGeometry::coreFraction({150, 200}), 1);
    EXPECT_DOUBLE_EQ(WaveFillGeometry::coreFraction({kNaN, 50}), 0);
    EXPECT_EQ(WaveFillGeometry::coresText(2), "2 CORES");
    EXPECT_EQ(WaveFillGeometry::coresText(1), "1 CORES");

    // Both switches happen just above their threshold, not on it, and the caption turns light at a
    // lower level than the figure.
    EXPECT_FALSE(WaveFillGeometry::figureIsLight(0.40));
    EXPECT_TRUE(WaveFillGeometry::figureIsLight(0.41));
    EXPECT_FALSE(WaveFillGeometry::captionIsLight(0.30));
    EXPECT_TRUE(WaveFillGeometry::captionIsLight(0.31));

    // The spring overshoots: the drawn liquid stays inside the vessel.
    const QPointF centre(50, 50);
    // The liquid is measured up from the vessel's bottom. A 90-point vessel around 50 ends at 95,
    // so 45 of liquid starts at 50.
    EXPECT_EQ(WaveFillGeometry::liquidRect(centre, 90, 45), QRectF(5, 50, 90, 45));
    EXPECT_EQ(WaveFillGeometry::liquidRect(centre, 90, 97).height(), 90);
    EXPECT_EQ(WaveFillGeometry::liquidRect(centre, 90, -4).height(), 0);
}

TEST(CyberpunkPanel, OutlineSegmentsAndBars)
{
    const GaugeLayout l = layoutOf("cyberpunk");
    const QRectF frame = CyberpunkGeometry::panelFrame(l.box, l.panelWidth, l.panelHeight);
    EXPECT_EQ(frame, QRectF(2.5, 2.5, 95, 95));
    const QPainterPath outline = CyberpunkGeometry::panelOutline(frame, l.cornerCut);
    // Seven elements are the six corners and the line that closes the path back to the first.
    ASSERT_EQ(outline.elementCount(), 7);
    // Only the top left and bottom right corners are cut, each by 12: 2.5 + 12 = 14.5 and 97.5 -
    // 12 = 85.5.
    const QPointF corners[] = {{14.5, 2.5}, {97.5, 2.5}, {97.5, 85.5}, {85.5, 97.5}, {2.5, 97.5}, {2.5, 14.5}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(QPointF(outline.elementAt(i)), corners[i]) << i;

    // Each of the twenty segments stands for 5 percent, and halves round up: 52.5 / 5 = 10.5
    // lights 11, and 2.5 already lights the first.
    const struct {
        double value;
        int lit;
    } cases[] = {{2.4, 0}, {2.5, 1}, {52.5, 11}, {97.5, 20}, {100, 20}, {150, 20}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CyberpunkGeometry::litSegments(c.value), c.lit) << c.value;

    const auto segments = CyberpunkGeometry::segments(l.box, l.panelWidth, l.panelHeight);
    ASSERT_EQ(segments.size(), 20u);
    // With an even count the panel's middle at 50 falls in the gap before segment 10. Segments are
    // 2.05 wide with gaps of 2, a step of 4.05, so segment 10 is centred half a step to the right.
    EXPECT_NEAR(segments[10].center().x(), 52.025, 1e-9);
    EXPECT_NEAR(segments[11].center().x(), 56.075, 1e-9);
    EXPECT_DOUBLE_EQ(segments[10].center().y(), 83.25);
    EXPECT_NEAR(segments.back().right() - segments.front().left(), 79, 1e-9) << "as wide as pw - 16";

    const auto two = CyberpunkGeometry::coreBars(l.box, l.panelWidth, l.panelHeight, {0, 1});
    // Two bars do not stretch to fill the row: each is held to 0.4 of the 79 available. An idle
    // core keeps a height of 2, and a full one takes 0.3 of the panel's height.
    EXPECT_DOUBLE_EQ(two[0].width(), 0.4 * 79);
    EXPECT_DOUBLE_EQ(two[1].left() - two[0].right(), 2);
    EXPECT_DOUBLE_EQ(two[0].height(), 2);
    EXPECT_DOUBLE_EQ(two[1].height(), 0.3 * 95);
    EXPECT_DOUBLE_EQ(two[0].bottom(), 50 + 0.25 * 95 + 0.15 * 95) << "standing on the frame's bottom";

    // Many cores: the row keeps its bar widths and gaps, outgrows the frame, stays centred.
    const auto many = CyberpunkGeometry::coreBars(l.box, l.panelWidth, l.panelHeight, std::vector<double>(16, 0.5));
    // The room inside the panel starts 8 in from its edge, at 10.5. Sixteen bars start left of
    // that, and by symmetry end past the right side too.
    EXPECT_LT(many.front().left(), 2.5 + 8);
    EXPECT_NEAR((many.front().left() + many.back().right()) / 2, 50, 1e-9);

    // Wider than tall: a square panel in the middle, the row about W / 2.
    const GaugeLayout wide = layoutOf("cyberpunk", {200, 100});
    EXPECT_EQ(CyberpunkGeometry::panelFrame(wide.box, wide.panelWidth, wide.panelHeight), QRectF(52.5, 2.5, 95, 95));
    // The flag moves the readout closer to the middle, from 0.15 to 0.1 of the panel's height
    // above it.
    EXPECT_EQ(CyberpunkGeometry::readoutCentre(wide.box, wide.panelHeight, false), QPointF(100, 50 - 14.25));
    EXPECT_EQ(CyberpunkGeometry::readoutCentre(wide.box, wide.panelHeight, true), QPointF(100, 50 - 9.5));
    EXPECT_EQ(CyberpunkGeometry::boltCentre({50, 30}, 100), QPointF(50, 63)) << "below the figure";
}

TEST(MinimalRing, RingsAndFigure)
{
    const GaugeLayout l = layoutOf("minimal");
    EXPECT_DOUBLE_EQ(l.size, 95);
    // Each ring is 6 narrower than the one around it, so the sixth is 65 across.
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(MinimalRingGeometry::ringDiameter(l.size, i), 95 - 6 * i);
    EXPECT_EQ(MinimalRingGeometry::ringCount(8), 6) << "eight values draw six rings";
    EXPECT_EQ(MinimalRingGeometry::ringCount(3), 3);
    // Opacity falls by 0.15 a ring with a floor of 0.3, which only the sixth ring meets: 1 - 5 *
    // 0.15 would be 0.25.
    const double opacities[] = {1.0, 0.85, 0.7, 0.55, 0.4, 0.3};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(MinimalRingGeometry::ringOpacity(i), opacities[i], 1e-12) << i;
    EXPECT_DOUBLE_EQ(MinimalRingGeometry::figureSize("wifi", 100), 18);
    EXPECT_DOUBLE_EQ(MinimalRingGeometry::figureSize("cpu", 100), 28);
    EXPECT_DOUBLE_EQ(MinimalRingGeometry::figureWidth(95), 74.1);
    EXPECT_EQ(MinimalRingGeometry::boltCentre({50, 56}, 100), QPointF(50, 80)) << "below the figure";
}

TEST(PlainLooks, StackCentresItsItems)
{
    // The items and two gaps of 2 come to 64, so the stack starts at 50 - 32 = 18. Each next top
    // adds the item's height and the gap: 18 + 10 + 2 = 30, then 30 + 20 + 2 = 52.
    const std::vector<double> tops = looks::stackTops({10, 20, 30}, 2, 50);
    EXPECT_EQ(tops, (std::vector<double> {18, 30, 52}));
    EXPECT_TRUE(looks::stackTops({}, 2, 50).empty());
    EXPECT_FALSE(looks::showsCaption(59.9));
    EXPECT_TRUE(looks::showsCaption(60));
}
