/*
 * Checks the numbers behind the meters without drawing anything. Levels become needle angles in
 * two ways: the brand looks clamp and bend the level, while the standard dial maps it in a
 * straight line and lets finite values overshoot. The other tables cover how pad and dial sizes
 * follow from the space given, where small sizes stop shrinking, and how theme and label strings
 * are read.
 */
#include "widgets/meters/SingleAnalogDialView.h"
#include "widgets/meters/VUMeterScale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrune;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");
} // namespace

// The level is held to 0..1 first and then bent, so mid-scale lies beyond the middle. Both looks
// share the curve: 0.5 lands at (4.93 + 45) / 90 = (9.59 + 87.5) / 175 = 0.555 of the sweep, which
// is 0.5 to the power 0.85.
TEST(VUScale, LevelToNeedleAngleClampsAndCurves)
{
    const VUMeterScaleConfig bh = VUMeterScaleConfig::brennhalt(), vl = VUMeterScaleConfig::vellmore();
    struct Case {
        double level;
        VUMeterScaleConfig config;
        double angle;
    };
    for (const Case& c : {Case {-0.3, bh, -87.5}, Case {1.4, bh, 87.5}, Case {kNaN, bh, 87.5}, Case {0.5, bh, 9.59},
                          Case {0.5, vl, 4.93}, Case {0, vl, -45}, Case {1, vl, 45}, Case {0.82, vl, 31.03},
                          Case {kInf, vl, 45}, Case {-kInf, vl, -45}})
        EXPECT_NEAR(levelToNeedleAngle(c.level, c.config), c.angle, 0.005) << c.level;
    EXPECT_EQ(clampUnit(kNaN), 1);
    EXPECT_EQ(clampUnit(-kInf), 0);
    EXPECT_EQ(clampUnit(0.25), 0.25);
}

TEST(VUScale, BrennhaltPadProportions)
{
    // The cheeks take 0.046 of the width on each side, leaving 200 - 2 * 9.2 = 181.6. A stereo
    // dial is 0.435 of the height, 87, and a single one 0.865 of the inner width, 157.084. The two
    // stereo centres mirror each other about y = 100.
    const BhBlackLayoutConfig square {200, 200};
    EXPECT_NEAR(square.cheekWidth(), 9.2, 1e-9);
    EXPECT_NEAR(square.innerWidth(), 181.6, 1e-9);
    EXPECT_NEAR(square.stereoDialDiameter(), 87, 1e-9);
    EXPECT_NEAR(square.upperDialCenterY(), 51.5, 1e-9);
    EXPECT_NEAR(square.lowerDialCenterY(), 148.5, 1e-9);
    EXPECT_NEAR(square.singleDialDiameter(), 157.084, 1e-9);
    EXPECT_EQ(square.dialCenterX(), 100);

    const BhBlackLayoutConfig flat {400, 100};
    EXPECT_NEAR(flat.stereoDialDiameter(), 43.5, 1e-9) << "a flat pad: the height limits";
    EXPECT_NEAR(flat.singleDialDiameter(), 86.5, 1e-9);
    // The smaller bound wins: 0.88 * 90.8 = 79.9 against 0.435 * 400 = 174 from the height.
    const BhBlackLayoutConfig narrow {100, 400};
    EXPECT_NEAR(narrow.stereoDialDiameter(), 0.88 * 90.8, 1e-9) << "a narrow pad: the inner width limits";
    EXPECT_NEAR(narrow.singleDialDiameter(), 0.865 * 90.8, 1e-9);
}

TEST(AnalogDial, NeedleAngleIsLinearAndPinsWhatIsNotANumber)
{
    struct Case {
        double level, angle;
    };
    // The angle is -46 + 92 * level with no clamp, so 1.5 gives 92. Only a result that is not
    // finite is pinned to an end: 92 * 1e308 overflows a double, so that level stops at 46
    // although it is finite itself.
    for (const Case& c : {Case {0, -46}, Case {1, 46}, Case {0.5, 0}, Case {0.62, 11.04}, Case {1.5, 92},
                          Case {-0.5, -92}, Case {kNaN, 46}, Case {kInf, 46}, Case {-kInf, -46}, Case {1e308, 46},
                          Case {-1e308, -46}})
        EXPECT_NEAR(analogNeedleAngle(c.level, -46, 46), c.angle, 1e-9) << c.level;
}

TEST(AnalogDial, GeometryKeepsItsFloors)
{
    const AnalogDialGeometry single = analogDialGeometry({300, 300}, true);
    EXPECT_EQ(single.pivot, QPointF(150, 240));
    EXPECT_DOUBLE_EQ(single.arcRadius, 195);
    EXPECT_DOUBLE_EQ(single.needleLength, 187.2);
    EXPECT_DOUBLE_EQ(single.needleBaseWidth, 6.6);

    // A row has its own proportions, with the pivot at 0.94 of the height. The arc takes the
    // smaller of 24.6 from the height and 32.2 from the width, so it fits both ways.
    const AnalogDialGeometry row = analogDialGeometry({70, 30}, false);
    EXPECT_EQ(row.pivot, QPointF(35, 28.2));
    EXPECT_DOUBLE_EQ(row.arcRadius, std::min(0.82 * 30, 0.46 * 70));
    EXPECT_DOUBLE_EQ(row.needleBaseWidth, 1.5);
    EXPECT_DOUBLE_EQ(row.capDiameter, 8);
    EXPECT_DOUBLE_EQ(row.capGradientRadius, 4);

    MeterScaleBackgroundView face;
    face.size = {20, 20};
    const MeterScaleBackgroundView::Metrics tiny = face.metrics();
    EXPECT_DOUBLE_EQ(tiny.normalArcWidth, 1);
    EXPECT_DOUBLE_EQ(tiny.redArcWidth, 1.8);
    EXPECT_DOUBLE_EQ(tiny.majorTickWidth, 1.2);
    EXPECT_DOUBLE_EQ(tiny.minorTickWidth, 0.8);
    EXPECT_DOUBLE_EQ(tiny.majorTick, 4);
    EXPECT_DOUBLE_EQ(tiny.minorTick, 2.5);
}

TEST(AnalogDial, ThemesAndBadges)
{
    EXPECT_TRUE(isModernDialTheme("modern"));
    // Only the exact lower-case word counts; capitals or a trailing space give the other
    // colouring.
    for (const char* t : {"vintage", "", "Modern", "MODERN", "modern ", "bh_black"})
        EXPECT_FALSE(isModernDialTheme(t)) << t;

    struct Case {
        const char *label, *channel, *badge;
    };
    // A label that merely names a channel or says "VU" is replaced by the dial's own channel, so
    // "R ch" on the left dial reads "L ch". Other text is kept, and since the comparison minds
    // case, "vu" counts as other text.
    for (const Case& c : {Case {"", "L", "L ch"}, Case {"", "R", "R ch"}, Case {"LEFT CH", "L", "L ch"},
                          Case {"VU", "R", "R ch"}, Case {"R ch", "L", "L ch"}, Case {"TAPE", "L", "TAPE"},
                          Case {"vu", "L", "vu"}})
        EXPECT_EQ(analogDialBadgeText(c.label, c.channel), c.badge) << c.label;
}
