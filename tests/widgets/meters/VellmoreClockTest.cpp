// The Vellmore clock and its parts, the sub-dials and the retrograde hour
// scale, as tables and as pixels; the clock on a computer in Tokyo.
#include "ComputerInTokyo.h"
#include "MeterProbe.h"
#include "paint/Canvas.h"

#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/Pens.h"
#include "core/PreviewDate.h"
#include "paint/Animation.h"
#include "widgets/FaceRegistry.h"
#include "widgets/PreviewViews.h"
#include "widgets/meters/vellmore/SystemMonitorVellmoreClockView.h"
#include "widgets/meters/vellmore/VellmoreRetrogradeHourScaleCanvas.h"
#include "widgets/meters/vellmore/VellmoreThemedContainer.h"
#include "widgets/meters/vellmore/VellmoreSubDialView.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <optional>

using namespace kestrune;
using namespace kestrune::test;

namespace {

constexpr double kPi = std::numbers::pi;

// Draws the dial on a canvas of its own size at 4 pixels a point, so that hands a fraction of a
// point wide still fill pixels.
QImage dial(const VellmoreSubDialView& v, paint::LayerCache& cache)
{
    return renderMeter({v.diameter, v.diameter}, [&](QPainter& p) { v.paint(p, cache); }, 4);
}

} // namespace

TEST(VellmoreSubDial, SizesAndColoursOfTheTable)
{
    for (bool black : {true, false}) {
        // 18 is the smallest sub-dial the clock face lays out. In proportion to the big dial
        // below, the hand would be 0.02 * 18 = 0.36 wide, so the floor of 0.6 decides.
        const VellmoreSubDialView smallest {18, 0, true, black, false};
        EXPECT_DOUBLE_EQ(smallest.handWidth(), 0.6);
        EXPECT_DOUBLE_EQ(smallest.capDiameter(), 2.5);
        EXPECT_DOUBLE_EQ(smallest.glowRingWidth(), black ? 1.8 : 1.6);
        // The third field chooses between the minute hand (true) and the second hand (false).
        EXPECT_EQ((VellmoreSubDialView {18, 0, false, black, false}).handColor(), paint::rgbF(1.0, 0.38, 0.0))
            << "the second hand is orange in both looks";
    }
    // The minute hand takes its colour from the look, light on black and dark on blue.
    EXPECT_EQ((VellmoreSubDialView {40, 0, true, true, false}).handColor(), paint::grey(0.9));
    EXPECT_EQ((VellmoreSubDialView {40, 0, true, false, false}).handColor(), paint::grey(0.15));
    const VellmoreSubDialView big {100, 0, true, true, false};
    EXPECT_DOUBLE_EQ(big.handWidth(), 2);
    // R is 50, so the hand is 0.72 * 50 = 36 long, from y = 14 down to the centre at 50, and its
    // width of 2 is split evenly about x = 50.
    EXPECT_EQ(big.handRect(), QRectF(49, 14, 2, 36)) << "from the centre out to 0.72 R";
    EXPECT_DOUBLE_EQ(big.glowRingWidth(), 6);
}

TEST(VellmoreSubDial, HandGlowAndLooksInPixels)
{
    paint::LayerCache cache;
    const QPointF c(50, 50);
    const QImage up = dial({100, 0, false, true, false}, cache);
    auto orange = [](QColor col) { return col.red() > 200 && col.green() > 60 && col.green() < 150 && col.blue() < 60; };
    // 25 out from the centre is well within the hand's 36, and the opposite point must be free
    // because the hand has no tail that long.
    EXPECT_TRUE(orange(colourAt(up, fromNoon(c, 25, 0)))) << "at 0 straight up";
    EXPECT_FALSE(orange(colourAt(up, fromNoon(c, 25, 180))));
    // The dial takes its angle in radians, while fromNoon takes degrees; 246 is 41 minutes at 6
    // degrees each.
    const QImage minute = dial({100, 246 * kPi / 180, true, true, false}, cache);
    EXPECT_GT(luma(colourAt(minute, fromNoon(c, 25, 246))), 0.7) << "246 degrees: just past 8 o'clock";
    EXPECT_LT(luma(colourAt(minute, fromNoon(c, 25, 0))), 0.3);

    const QImage black = dial({100, 0, true, true, false}, cache), blue = dial({100, 0, true, false, false}, cache);
    // The black look's ring glows blue just inside the rim; the blue look darkens there.
    const QColor ring = colourAt(black, fromNoon(c, 45, 45)), edge = colourAt(blue, fromNoon(c, 47, 45));
    EXPECT_GT(ring.blue(), ring.red() + 60);
    EXPECT_GT(edge.alpha(), 150) << "the blue look's vignette";
    // The canvas corner is about 69 from the centre, beyond the radius of 50.
    EXPECT_EQ(colourAt(black, {1, 1}).alpha(), 0) << "cut to the disc";
    EXPECT_EQ(dial({100, 0, true, false, true}, cache), blue) << "isVividBlue changes nothing";
    EXPECT_EQ(paint::test::litPixels(dial({0, 0, true, false, false}, cache)), 0);
}

TEST(VellmoreRetrogradeHourScale, MarksAndNumeralsOfTheTable)
{
    // A 200 x 100 window: m 100, the arc 104 about (100, 139.44).
    const VellmoreRetrogradeHourScaleCanvas s {{200, 100}, {100, 139.44}, 104, true, false, -45, 45};
    // The 24 steps spread over 90 degrees, 3.75 degrees each, and stand for half hours, so mark 12
    // is six o'clock.
    EXPECT_DOUBLE_EQ(s.markAngle(0), -45);
    EXPECT_DOUBLE_EQ(s.markAngle(12), 0);
    EXPECT_DOUBLE_EQ(s.markAngle(24), 45);
    struct Row {
        int i;
        double length, opacity, width;
    };
    // The length follows the index: a multiple of 4 gives a long mark, another even number a
    // middle one and an odd number a short, fainter one. Marks 0 and 8 show that the long ones are
    // also drawn wider.
    for (const Row& r : {Row {0, 6.5, 0.95, 1.4}, Row {2, 4.5, 0.95, 0.8}, Row {1, 2.5, 0.4, 0.8}, Row {8, 6.5, 0.95, 1.4}}) {
        EXPECT_DOUBLE_EQ(s.markLength(r.i), r.length) << r.i;
        EXPECT_DOUBLE_EQ(s.markOpacity(r.i), r.opacity) << r.i;
        EXPECT_DOUBLE_EQ(s.markWidth(r.i), r.width) << r.i;
    }
    const QLineF noon = s.markLine(12);
    EXPECT_NEAR(noon.p1().y(), 139.44 - 104, 1e-9) << "from the arc";
    // y grows downwards, so moving towards the pivot adds to it: the mark runs from 35.44 to
    // 41.94, and the numeral is centred another 7 below.
    EXPECT_NEAR(noon.p2().y(), 139.44 - 104 + 6.5, 1e-9) << "inwards";
    EXPECT_NEAR(s.numeralCenter(12).y(), 139.44 - 104 + 6.5 + 7, 1e-9);
    EXPECT_DOUBLE_EQ(s.numeralSize(), 7);
    EXPECT_TRUE(s.showsNumerals());
    // The shorter side is 39, just under the 40 that numerals need, and short enough for the
    // lengths to rest on their lower bounds.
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
    // Mark 8 is one of the wide ones, 1.4 points or about 5 pixels at this scale, so its middle is
    // solid ink.
    const QPointF mark = white.markLine(8).center();
    EXPECT_GT(luma(colourAt(a, mark)), 0.8);
    EXPECT_LT(luma(colourAt(b, mark)), 0.2);
    // A clear pixel reads as black and would pass the darkness test above by itself; the alpha
    // shows that there really is ink.
    EXPECT_GT(colourAt(b, mark).alpha(), 150);
    int numeral = 0;
    // Samples a 6 point square around the numeral's centre in quarter points, which is one pixel a
    // step at 4 pixels a point: 25 * 25 samples.
    for (double dy = -3; dy <= 3; dy += 0.25)
        for (double dx = -3; dx <= 3; dx += 0.25)
            numeral += colourAt(a, white.numeralCenter(12) + QPointF(dx, dy)).alpha() > 100;
    EXPECT_GT(numeral, 10) << "the \"6\" at 12 o'clock";
    // Only the size changes, not the pivot or the arc, so the missing numerals are due to the
    // height of 39.
    VellmoreRetrogradeHourScaleCanvas narrow = white;
    narrow.size = {200, 39};
    const QImage c = renderMeter({200, 100}, [&](QPainter& p) { narrow.paint(p); }, 4);
    numeral = 0;
    for (double dy = -3; dy <= 3; dy += 0.25)
        for (double dx = -3; dx <= 3; dx += 0.25)
            numeral += colourAt(c, narrow.numeralCenter(12) + QPointF(dx, dy)).alpha() > 100;
    EXPECT_EQ(numeral, 0) << "no numerals below m 40";
}

// Gives the tests that need Tokyo's local time a suite name of their own. The tests that do not
// need it use VellmoreClockFace, as one GoogleTest suite cannot mix TEST and TEST_F.
class VellmoreClock : public ComputerInTokyo {};

TEST_F(VellmoreClock, NeedleShowsTheHourOfThePreviewMomentInThePadsZone)
{
    struct Case {
        std::optional<QString> zone;
        double needle;
    };
    // The scale covers 12 hours in 90 degrees, 7.5 an hour. Local time is 9:41, so 9.6833 * 7.5 -
    // 45 = 27.625; in UTC it is 0:41, which gives 0.6833 * 7.5 - 45 = -39.875. A missing or
    // unknown zone falls back to local time.
    for (const Case& c : {Case {std::nullopt, 27.625}, Case {QStringLiteral("Local"), 27.625},
                          Case {QStringLiteral("UTC"), -39.875}, Case {QStringLiteral("Foo/Bar"), 27.625}}) {
        const BrandClockTime t = BrandClockTime::of(nineFortyOne(), c.zone);
        EXPECT_NEAR(vellmoreClockNeedleAngle(t), c.needle, 1e-9) << c.zone.value_or("(none)").toStdString();
        EXPECT_NEAR(t.minuteAngle(), 246, 1e-9) << "the minutes are the same in every zone here";
        EXPECT_EQ(t.secondAngle(), 0);
    }
    EXPECT_DOUBLE_EQ(vellmoreClockNeedleAngle({0, 0, 0, 0}), -45);
    EXPECT_DOUBLE_EQ(vellmoreClockNeedleAngle({6, 0, 0, 0}), 0);
    EXPECT_DOUBLE_EQ(vellmoreClockNeedleAngle({12, 0, 0, 0}), -45) << "noon starts the scale again";
    // One second short of noon or midnight, and 12 hours have 43200 seconds, so the needle is 90 /
    // 43200 of a degree before the end.
    EXPECT_NEAR(vellmoreClockNeedleAngle({23, 59, 59, 0}), 45 - 90.0 / 43200, 1e-9);

    const SystemMonitorVellmoreClockView view {"CLOCK", "vl_blue", {200, 100}, QStringLiteral("UTC")};
    // The view takes the preview moment and applies the pad's zone to it, so here it must match a
    // conversion to UTC made directly.
    EXPECT_EQ(view.time(), BrandClockTime::of(previewReferenceDate(), QTimeZone::utc()));
}

TEST(VellmoreClockFace, GeometryFloorsAndLooks)
{
    // The arc is 0.52 of the width. The pivot at 139.44 is below the window's 100, so the needle
    // turns about a point out of sight and the arc's top is at 35.44. The sub-dials mirror each
    // other about x = 100.
    const VellmoreClockFaceGeometry g = vellmoreClockFaceGeometry({200, 100});
    EXPECT_DOUBLE_EQ(g.arcRadius, 104);
    EXPECT_NEAR(g.pivot.x(), 100, 1e-9);
    EXPECT_NEAR(g.pivot.y(), 139.44, 1e-9);
    EXPECT_NEAR(g.subDialDiameter, 28.8, 1e-9);
    EXPECT_EQ(g.minuteDialCenter, QPointF(36, 25));
    EXPECT_EQ(g.secondDialCenter, QPointF(164, 25));
    EXPECT_NEAR(g.needleLength, 100.08, 1e-9);
    EXPECT_DOUBLE_EQ(g.needleBaseWidth, 1.6);
    EXPECT_DOUBLE_EQ(g.capDiameter, 9);
    EXPECT_DOUBLE_EQ(g.capGradientRadius, 5.5);

    // The arc still follows the width, 0.52 * 50 = 26, while the sub-dials, the needle's base and
    // the cap are held at their lower bounds.
    const VellmoreClockFaceGeometry small = vellmoreClockFaceGeometry({50, 30});
    EXPECT_DOUBLE_EQ(small.arcRadius, 26);
    EXPECT_DOUBLE_EQ(small.subDialDiameter, 18) << "never under 18 across";
    EXPECT_DOUBLE_EQ(small.needleBaseWidth, 0.9);
    EXPECT_DOUBLE_EQ(small.capDiameter, 8);
    EXPECT_DOUBLE_EQ(small.capGradientRadius, 4);
    EXPECT_GT(vellmoreClockFaceGeometry({300, 60}).pivot.y(), 60) << "a wide window's pivot lies below it";

    struct Look {
        const char* theme;
        bool black, vivid;
    };
    // A lower-case "black" within the name is enough for the black look, as "my black" shows.
    // Capitals match neither look, and what is not black is drawn blue without being vivid.
    for (const Look& l : {Look {"vl_black", true, false}, Look {"vl_blue", false, true}, Look {"my black", true, false},
                          Look {"VL_BLACK", false, false}, Look {"", false, false}}) {
        const SystemMonitorVellmoreClockView v {"", l.theme, {100, 100}, std::nullopt};
        EXPECT_EQ(v.isBlackTheme(), l.black) << l.theme;
        EXPECT_EQ(v.isVividBlue(), l.vivid) << l.theme;
    }
}

TEST_F(VellmoreClock, ClockAt300InPixels)
{
    paint::ensureFontsLoaded();
    paint::LayerCache cache;
    const QSizeF size(300, 300);
    const QRectF window = vellmorePanelGeometry(size).window;
    const VellmoreClockFaceGeometry g = vellmoreClockFaceGeometry(window.size());
    // The face's geometry is relative to the window inside the panel, so its points need the
    // window's corner added before they can be looked up in the picture.
    const QPointF pivot = window.topLeft() + g.pivot;
    const BrandClockTime t = BrandClockTime::of(nineFortyOne(), std::nullopt);
    // A new needle for each picture shows its angle at once; the cache is shared, so the two looks
    // must not pick up each other's layers.
    auto draw = [&](const char* theme) {
        paint::NeedleAnimator needle;
        return renderMeter(size, [&](QPainter& p) {
            SystemMonitorVellmoreClockView {"CLOCK", theme, size, std::nullopt}.paint(p, t, needle, cache);
        });
    };
    const QImage black = draw("vl_black"), blue = draw("vl_blue");
    auto needleRed = [](QColor c) { return c.red() > 200 && c.red() > c.green() + 80 && c.blue() < 100; };
    // A sub-dial's hand is about a point wide: the most telling pixel
    // across it, half way out at degrees on the dial about centre.
    const double R = g.subDialDiameter / 2;
    // Walks from 1 point before to 1 point after the hand, at right angles to it, in nine steps,
    // and keeps the colour that the given comparison prefers. A single sample could miss so thin a
    // hand or hit its soft edge.
    auto acrossHand = [&](const QImage& img, QPointF centre, double degrees, auto better) {
        QColor best = colourAt(img, fromNoon(centre, 0.5 * R, degrees));
        for (double off = -1; off <= 1; off += 0.25) {
            const QColor c = colourAt(img, fromNoon(fromNoon(centre, 0.5 * R, degrees), off, degrees + 90));
            if (better(c, best))
                best = c;
        }
        return best;
    };
    auto orange = [](QColor c) { return c.red() > c.green() + 40 && c.red() > c.blue() + 40; };
    auto redder = [](QColor a, QColor b) { return a.red() - a.green() > b.red() - b.green(); };
    auto lighter = [](QColor a, QColor b) { return luma(a) > luma(b); };
    auto darker = [](QColor a, QColor b) { return luma(a) < luma(b); };
    const QPointF minute = window.topLeft() + g.minuteDialCenter, second = window.topLeft() + g.secondDialCenter;
    for (const QImage* img : {&black, &blue}) {
        EXPECT_TRUE(needleRed(colourAt(*img, fromNoon(pivot, 120, 27.625)))) << "the needle towards 9:41";
        // The mirrored angle at the same distance, to show that the red comes from the needle and
        // not from the scale or the plate.
        EXPECT_FALSE(needleRed(colourAt(*img, fromNoon(pivot, 120, -27.625))));
        EXPECT_TRUE(orange(acrossHand(*img, second, 0, redder))) << "the orange second hand at 12";
        EXPECT_FALSE(orange(acrossHand(*img, second, 180, redder)));
    }
    // Under the glass and the shading of the window's corner: against the
    // other side of the same dial.
    EXPECT_GT(luma(acrossHand(black, minute, 246, lighter)), luma(acrossHand(black, minute, 114, lighter)) + 0.2)
        << "the black look's white minute hand at 41";
    EXPECT_LT(luma(acrossHand(blue, minute, 246, darker)), luma(acrossHand(blue, minute, 114, darker)) - 0.1)
        << "the blue look's dark one";

    for (QSizeF bad : {QSizeF(0, 0), QSizeF(50, 0), QSizeF(std::nan(""), 10)}) {
        paint::NeedleAnimator needle;
        // The canvas keeps a size of its own, since an image cannot be made from a NaN or zero
        // size; the clock alone gets the bad one.
        const QImage none = renderMeter({50, 50}, [&](QPainter& p) {
            SystemMonitorVellmoreClockView {"CLOCK", "vl_black", bad, std::nullopt}.paint(p, t, needle, cache);
        });
        EXPECT_EQ(paint::test::litPixels(none), 0);
    }
}

TEST(VellmoreClockFace, TheMonitorWidgetDrawsVellmoreClocksThroughItsBrandRow)
{
    paint::LayerCache cache;
    paint::SteppedClock clock;
    for (const char* format : {"vl_black", "vl_blue"}) {
        FaceInputs in;
        in.kind = QStringLiteral("clock");
        in.format = QString::fromLatin1(format);
        const auto face = FaceRegistry::shared().make(views::SystemMonitorWidget, in);
        // Ends the test here on a missing face, as the lines below use it.
        ASSERT_NE(face, nullptr) << format;
        FaceState state(clock);
        FaceContext ctx(state, cache);
        const QImage row = renderMeter({144, 144}, [&](QPainter& p) { face->paint(p, QRectF(0, 0, 144, 144), ctx); });
        paint::NeedleAnimator needle;
        // Paints the clock view directly at the same size and resolution and expects identical
        // pixels. As no angle is written down, the test does not depend on the computer's time
        // zone.
        const QImage direct = renderMeter({144, 144}, [&](QPainter& p) {
            const SystemMonitorVellmoreClockView v {"CLOCK", format, {144, 144}, std::nullopt};
            v.paint(p, v.time(), needle, cache);
        });
        EXPECT_EQ(row, direct) << format << ": the clock labelled CLOCK fills the cell";
    }
}
