// The Vellmore clock's parts: the sub-dials and the retrograde hour scale,
// as tables and as pixels.
#include "MeterProbe.h"
#include "paint/Canvas.h"

#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/Pens.h"
#include "widgets/meters/vellmore/VellmoreRetrogradeHourScaleCanvas.h"
#include "widgets/meters/vellmore/VellmoreSubDialView.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

using namespace kestrune;
using namespace kestrune::test;

namespace {

constexpr double kPi = std::numbers::pi;

QImage dial(const VellmoreSubDialView& v, paint::LayerCache& cache)
{
    return renderMeter({v.diameter, v.diameter}, [&](QPainter& p) { v.paint(p, cache); }, 4);
}

} // namespace

TEST(VellmoreSubDial, SizesAndColoursOfTheTable)
{
    for (bool black : {true, false}) {
        const VellmoreSubDialView smallest {18, 0, true, black, false};
        EXPECT_DOUBLE_EQ(smallest.handWidth(), 0.6);
        EXPECT_DOUBLE_EQ(smallest.capDiameter(), 2.5);
        EXPECT_DOUBLE_EQ(smallest.glowRingWidth(), black ? 1.8 : 1.6);
        EXPECT_EQ((VellmoreSubDialView {18, 0, false, black, false}).handColor(), paint::rgbF(1.0, 0.38, 0.0))
            << "the second hand is orange in both looks";
    }
    EXPECT_EQ((VellmoreSubDialView {40, 0, true, true, false}).handColor(), paint::grey(0.9));
    EXPECT_EQ((VellmoreSubDialView {40, 0, true, false, false}).handColor(), paint::grey(0.15));
    const VellmoreSubDialView big {100, 0, true, true, false};
    EXPECT_DOUBLE_EQ(big.handWidth(), 2);
    EXPECT_EQ(big.handRect(), QRectF(49, 14, 2, 36)) << "from the centre out to 0.72 R";
    EXPECT_DOUBLE_EQ(big.glowRingWidth(), 6);
}

TEST(VellmoreSubDial, HandGlowAndLooksInPixels)
{
    paint::LayerCache cache;
    const QPointF c(50, 50);
    const QImage up = dial({100, 0, false, true, false}, cache);
    auto orange = [](QColor col) { return col.red() > 200 && col.green() > 60 && col.green() < 150 && col.blue() < 60; };
    EXPECT_TRUE(orange(colourAt(up, fromNoon(c, 25, 0)))) << "at 0 straight up";
    EXPECT_FALSE(orange(colourAt(up, fromNoon(c, 25, 180))));
    const QImage minute = dial({100, 246 * kPi / 180, true, true, false}, cache);
    EXPECT_GT(luma(colourAt(minute, fromNoon(c, 25, 246))), 0.7) << "246 degrees: just past 8 o'clock";
    EXPECT_LT(luma(colourAt(minute, fromNoon(c, 25, 0))), 0.3);

    const QImage black = dial({100, 0, true, true, false}, cache), blue = dial({100, 0, true, false, false}, cache);
    // The black look's ring glows blue just inside the rim; the blue look darkens there.
    const QColor ring = colourAt(black, fromNoon(c, 45, 45)), edge = colourAt(blue, fromNoon(c, 47, 45));
    EXPECT_GT(ring.blue(), ring.red() + 60);
    EXPECT_GT(edge.alpha(), 150) << "the blue look's vignette";
    EXPECT_EQ(colourAt(black, {1, 1}).alpha(), 0) << "cut to the disc";
    EXPECT_EQ(dial({100, 0, true, false, true}, cache), blue) << "isVividBlue changes nothing";
    EXPECT_EQ(paint::test::litPixels(dial({0, 0, true, false, false}, cache)), 0);
}

TEST(VellmoreRetrogradeHourScale, MarksAndNumeralsOfTheTable)
{
    // A 200 x 100 window: m 100, the arc 104 about (100, 139.44).
    const VellmoreRetrogradeHourScaleCanvas s {{200, 100}, {100, 139.44}, 104, true, false, -45, 45};
    EXPECT_DOUBLE_EQ(s.markAngle(0), -45);
    EXPECT_DOUBLE_EQ(s.markAngle(12), 0);
    EXPECT_DOUBLE_EQ(s.markAngle(24), 45);
    struct Row {
        int i;
        double length, opacity, width;
    };
    for (const Row& r : {Row {0, 6.5, 0.95, 1.4}, Row {2, 4.5, 0.95, 0.8}, Row {1, 2.5, 0.4, 0.8}, Row {8, 6.5, 0.95, 1.4}}) {
        EXPECT_DOUBLE_EQ(s.markLength(r.i), r.length) << r.i;
        EXPECT_DOUBLE_EQ(s.markOpacity(r.i), r.opacity) << r.i;
        EXPECT_DOUBLE_EQ(s.markWidth(r.i), r.width) << r.i;
    }
    const QLineF noon = s.markLine(12);
    EXPECT_NEAR(noon.p1().y(), 139.44 - 104, 1e-9) << "from the arc";
    EXPECT_NEAR(noon.p2().y(), 139.44 - 104 + 6.5, 1e-9) << "inwards";
    EXPECT_NEAR(s.numeralCenter(12).y(), 139.44 - 104 + 6.5 + 7, 1e-9);
    EXPECT_DOUBLE_EQ(s.numeralSize(), 7);
    EXPECT_TRUE(s.showsNumerals());
    const VellmoreRetrogradeHourScaleCanvas small {{120, 39}, {60, 80}, 50, false, true, -45, 45};
    EXPECT_FALSE(small.showsNumerals());
    EXPECT_DOUBLE_EQ(small.markLength(4), 5.0) << "the floors";
    EXPECT_DOUBLE_EQ(small.markLength(6), 3.5);
    EXPECT_DOUBLE_EQ(small.markLength(5), 2.0);
    EXPECT_DOUBLE_EQ(small.numeralSize(), 5.5);
}

TEST(VellmoreRetrogradeHourScale, InkFollowsTheLookAndNumeralsTheSize)
{
    paint::ensureFontsLoaded();
    const VellmoreRetrogradeHourScaleCanvas white {{200, 100}, {100, 139.44}, 104, true, false, -45, 45};
    VellmoreRetrogradeHourScaleCanvas dark = white;
    dark.isBlackTheme = false;
    const QImage a = renderMeter({200, 100}, [&](QPainter& p) { white.paint(p); }, 4);
    const QImage b = renderMeter({200, 100}, [&](QPainter& p) { dark.paint(p); }, 4);
    const QPointF mark = white.markLine(8).center();
    EXPECT_GT(luma(colourAt(a, mark)), 0.8);
    EXPECT_LT(luma(colourAt(b, mark)), 0.2);
    EXPECT_GT(colourAt(b, mark).alpha(), 150);
    int numeral = 0;
    for (double dy = -3; dy <= 3; dy += 0.25)
        for (double dx = -3; dx <= 3; dx += 0.25)
            numeral += colourAt(a, white.numeralCenter(12) + QPointF(dx, dy)).alpha() > 100;
    EXPECT_GT(numeral, 10) << "the \"6\" at 12 o'clock";
    VellmoreRetrogradeHourScaleCanvas narrow = white;
    narrow.size = {200, 39};
    const QImage c = renderMeter({200, 100}, [&](QPainter& p) { narrow.paint(p); }, 4);
    numeral = 0;
    for (double dy = -3; dy <= 3; dy += 0.25)
        for (double dx = -3; dx <= 3; dx += 0.25)
            numeral += colourAt(c, narrow.numeralCenter(12) + QPointF(dx, dy)).alpha() > 100;
    EXPECT_EQ(numeral, 0) << "no numerals below m 40";
}
