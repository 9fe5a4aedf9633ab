/*
 * Checks the stereo meter from single window to whole view: the geometry of a window and of the
 * pair, the needle and peak lamp, the painted result, and the choice of layout in
 * VellmoreVUMeterView. Levels run from 0 to 1 and become needle angles through a scale config,
 * which also sets the printed scale. Painting takes a NeedleAnimator per channel and a LayerCache,
 * either passed directly or found through a FaceContext. A new animator shows its first level at
 * once, so the pixel tests need no clock. Needle motion is tested separately on a stepped clock.
 */
#include "paint/Canvas.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "widgets/FaceState.h"
#include "widgets/meters/vellmore/DualVellmoreStereoView.h"
#include "widgets/meters/vellmore/LedIndicatorView.h"
#include "widgets/meters/vellmore/SingleStereoMeterWindow.h"
#include "widgets/meters/vellmore/VellmoreVUMeterView.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrune;
using paint::test::litPixels;
using paint::test::render;

namespace {

// Builds a left channel window with the standard scale. The default size is that of one window in
// a 200 x 160 meter, so numbers worked out here also hold for the stereo tests.
SingleStereoMeterWindow window(double level, bool black = false, QSizeF size = {168, 64.8})
{
    return {level, "LEFT", black, size, VUMeterScaleConfig::vellmore()};
}

// The theme name and the black flag are separate fields of the view, so the helper sets them
// together to keep them in agreement.
DualVellmoreStereoView stereo(double l, double r, bool black = false, QSizeF size = {200, 160})
{
    return {l, r, black ? "vl_black" : "vl_blue", black, size, VUMeterScaleConfig::vellmore()};
}

// The lamp's own centre (not its caption's) in window coordinates.
QPointF lampDot(const SingleStereoMeterWindow& w)
{
    const StereoMeterWindowGeometry g = w.geometry();
    const LedIndicatorView lamp {Qt::red, "PEAK", true};
    const QSizeF s = lamp.size();
    // lampCenter is the middle of lamp and caption together. Taking off half the size gives their
    // top left corner, from which lampRect is measured. The caption must match the one the window
    // draws, or the width and so the dot would shift.
    return g.lampCenter - QPointF(s.width() / 2, s.height() / 2) + lamp.lampRect().center();
}

} // namespace

TEST(VellmoreStereoWindow, Geometry)
{
    struct Case {
        QSizeF size;
        bool black;
        double r;
        QPointF pivot;
        double length, base, cap;
        bool lamp;
    };
    // Blue rows: the radius is 0.52 of the width, 0.52 x 168 = 87.36, and the pivot lies at half
    // the height plus 0.86 radii, 32.4 + 75.1296 = 107.5296. In black rows the pivot lies one
    // radius plus a tenth of the height down: 80.55936 + 6.48 = 87.03936. Either way it is below
    // the window. The needle's base is 0.0147 of the height but at least 0.8, which the 20 high
    // rows reach.
    for (const Case& c : {Case {{168, 64.8}, false, 87.36, {84, 107.5296}, 90.6864, 0.95256, 7, true},
                          Case {{168, 64.8}, true, 80.55936, {84, 87.03936}, 92.643264, 0.95256, 7, true},
                          Case {{44, 20}, false, 22.88, {22, 29.6768}, 24.9172, 0.8, 7, false},
                          Case {{44, 20}, true, 24.864, {22, 26.864}, 28.5936, 0.8, 7, false},
                          Case {{200, 100}, false, 104, {100, 139.44}, 116.76, 1.47, 9, true}}) {
        const StereoMeterWindowGeometry g = stereoMeterWindowGeometry(c.size, c.black);
        const std::string what = std::to_string(c.size.width()) + (c.black ? " black" : " blue");
        EXPECT_NEAR(g.arcRadius, c.r, 1e-9) << what;
        EXPECT_NEAR(g.pivot.x(), c.pivot.x(), 1e-9) << what;
        EXPECT_NEAR(g.pivot.y(), c.pivot.y(), 1e-9) << what;
        EXPECT_NEAR(g.needleLength, c.length, 1e-9) << what;
        EXPECT_NEAR(g.needleBaseWidth, c.base, 1e-9) << what;
        EXPECT_NEAR(g.capDiameter, c.cap, 1e-9) << what;
        EXPECT_EQ(g.showsLamp, c.lamp) << what;
    }
    // The lamp appears from a height of 24 on, that height included.
    EXPECT_FALSE(stereoMeterWindowGeometry({100, 23.9}, false).showsLamp);
    EXPECT_TRUE(stereoMeterWindowGeometry({100, 24}, false).showsLamp);
    EXPECT_EQ(stereoMeterWindowGeometry({100, 50}, true).lampCenter, QPointF(77, 42));
}

TEST(VellmoreStereoWindow, AngleAndLamp)
{
    struct Case {
        double level, angle;
        bool lit;
    };
    // The needle is not linear in the level: 0.5 stands at 4.93 degrees, not at 0. The lamp lights
    // strictly above 0.82. Levels outside 0 to 1 stop at the ends, and NaN reads as full scale
    // with the lamp lit, so code that reorders the clamping must keep that result.
    for (const Case& c : {Case {0, -45, false}, Case {0.5, 4.93, false}, Case {0.82, 31.03, false},
                          Case {0.8201, 31.04, true}, Case {1, 45, true}, Case {-0.3, -45, false},
                          Case {1.4, 45, true}, Case {std::nan(""), 45, true}}) {
        const SingleStereoMeterWindow w = window(c.level);
        EXPECT_NEAR(w.needleAngle(), c.angle, 0.01) << c.level;
        EXPECT_EQ(w.isPeakLit(), c.lit) << c.level;
    }
    // Needle and printed scale must take their angles from the same config, or the needle would
    // point at the wrong mark. Level 1 ends at 30 here instead of 45.
    SingleStereoMeterWindow w = window(1);
    w.scaleConfig = {-20, 3, -30, 30};
    EXPECT_DOUBLE_EQ(w.needleAngle(), 30) << "the needle follows scaleConfig";
    EXPECT_DOUBLE_EQ(w.scale().maxAngle, 30) << "and so does the scale it reads";
}

TEST(VellmoreStereoWindow, PeakLampNeedleAndScalePixels)
{
    paint::ensureFontsLoaded();
    paint::LayerCache cache;
    auto draw = [&](const SingleStereoMeterWindow& w) {
        // A new animator for each picture puts the needle straight at its level; a shared one
        // would still be moving from the previous picture's level. The cache can be shared because
        // its layers do not depend on the needle.
        paint::NeedleAnimator needle;
        return render(168, 65, [&](QPainter& p) { w.paint(p, needle, cache); });
    };
    const QPointF dot = lampDot(window(0.82));
    const QColor off = draw(window(0.82)).pixelColor(dot.toPoint());
    const QColor on = draw(window(0.8201)).pixelColor(dot.toPoint());
    EXPECT_GT(on.red(), off.red() + 80) << "off at exactly 0.82, on above it";
    EXPECT_GT(on.red(), on.blue());

    // Level 0.5 stands about 4.93 degrees right of upright: the needle
    // crosses y = 40 at x = 84 + (107.53 - 40) tan(4.93) = 89.8.
    const QImage mid = draw(window(0.5)), rest = draw(window(0));
    // Subtracting the picture at rest cancels the backlight and the scale, so what remains is the
    // needle. At rest it points to -45 degrees, far left of the columns probed here.
    auto redGain = [&](int x, int y) { return mid.pixelColor(x, y).red() - rest.pixelColor(x, y).red(); };
    EXPECT_GT(std::max(redGain(89, 40), redGain(90, 40)), 60);
    EXPECT_LT(std::abs(redGain(84, 40)), 10);
    EXPECT_LT(std::abs(redGain(96, 40)), 10);

    // The scale is printed over scaleConfig's angles: a +-30 degree scale
    // turns red from +19.2 degrees, the +-45 one only from +28.8.
    SingleStereoMeterWindow narrow = window(0, false, {168, 64.8});
    narrow.scaleConfig = {-20, 3, -30, 30};
    const StereoMeterWindowGeometry g = narrow.geometry();
    // Angles count clockwise from upright, so x takes the sine and y falls by the cosine, as y
    // grows downwards in the image.
    auto arcPoint = [&](double degrees) {
        const double a = degrees * M_PI / 180;
        return QPointF(g.pivot.x() + g.arcRadius * std::sin(a), g.pivot.y() - g.arcRadius * std::cos(a)).toPoint();
    };
    auto reddish = [](const QColor& c) { return c.red() > 150 && c.red() > c.blue() + 40; };
    // 24 degrees lies between the two red starts, 19.2 and 28.8, so the same point is red on the
    // narrow scale and plain on the standard one.
    EXPECT_TRUE(reddish(draw(narrow).pixelColor(arcPoint(24))));
    EXPECT_FALSE(reddish(draw(window(0)).pixelColor(arcPoint(24))));
}

TEST(VellmoreStereoWindow, EdgeLightOnlyInBlack)
{
    paint::LayerCache cache;
    paint::NeedleAnimator needle;
    const QImage blue = render(168, 65, [&](QPainter& p) { window(0, false).paint(p, needle, cache); });
    const QImage black = render(168, 65, [&](QPainter& p) { window(0, true).paint(p, needle, cache); });
    // One point inside the left edge, half way down: the black face lit blue.
    const QColor edge = black.pixelColor(1, 32), face = black.pixelColor(84, 20);
    // Comparing the edge with the middle of the same face shows that the blue comes from the edge
    // light and not from a tint over the whole window.
    EXPECT_GT(edge.blue(), face.blue() + 60);
    EXPECT_GT(edge.blue(), edge.red() + 60);
    EXPECT_LT(std::abs(face.blue() - face.red()), 60) << "the unlit aluminium";
    // The shifted window covers rows 10 to 49, so anything from row 51 down would have escaped the
    // clip.
    EXPECT_EQ(litPixels(render(200, 100, [&](QPainter& p) {
                  p.translate(10, 10);
                  window(0.9, true, {100, 40}).paint(p, needle, cache);
              }), QRect(0, 51, 200, 49)), 0)
        << "clipped to the window: the pivot cap below it never shows";
    (void)blue;
}

TEST(VellmoreStereoMeter, Geometry)
{
    struct Case {
        QSizeF size;
        QRectF upper, lower;
        double c, dividerY, dividerLength;
    };
    // Top margin, gap and bottom margin are taken off the height and the rest is halved: 160 - 9.6
    // - 11.2 - 9.6 = 129.6, so 64.8 each. At 60 high the margins are 6 and the gap 8, leaving 20
    // each. A window never gets less than 15 in these rows, even where the lower one then runs
    // past the meter. The divider lies in the middle of the gap, 74.4 + 5.6 = 80, and its length
    // is the width less 1.2 side margins: 200 - 19.2 = 180.8.
    for (const Case& c : {Case {{200, 160}, {16, 9.6, 168, 64.8}, {16, 85.6, 168, 64.8}, 6.4, 80, 180.8},
                          Case {{60, 60}, {8, 6, 44, 20}, {8, 34, 44, 20}, 4, 30, 50.4},
                          // Exactly 20 available: each window 15, the lower one ends at 44.
                          Case {{40, 40}, {8, 6, 24, 15}, {8, 29, 24, 15}, 4, 25, 30.4},
                          Case {{100, 30}, {8, 6, 84, 15}, {8, 29, 84, 15}, 4, 25, 90.4}}) {
        const StereoMeterGeometry g = stereoMeterGeometry(c.size);
        for (auto [got, want] : {std::pair {g.upper, c.upper}, {g.lower, c.lower}}) {
            EXPECT_NEAR(got.x(), want.x(), 1e-9) << c.size.width() << " x " << c.size.height();
            EXPECT_NEAR(got.y(), want.y(), 1e-9) << c.size.width() << " x " << c.size.height();
            EXPECT_NEAR(got.width(), want.width(), 1e-9);
            EXPECT_NEAR(got.height(), want.height(), 1e-9);
        }
        EXPECT_NEAR(g.cornerRadius, c.c, 1e-9);
        EXPECT_NEAR(g.dividerY, c.dividerY, 1e-9);
        EXPECT_NEAR(g.dividerLength, c.dividerLength, 1e-9);
    }
    const DualVellmoreStereoView v = stereo(0.3, 0.7);
    // The left level belongs to the upper window and the right one to the lower; unequal levels
    // make a swap show.
    EXPECT_EQ(v.upperWindow().channelName, "LEFT");
    EXPECT_DOUBLE_EQ(v.upperWindow().level, 0.3);
    EXPECT_EQ(v.lowerWindow().channelName, "RIGHT");
    EXPECT_DOUBLE_EQ(v.lowerWindow().level, 0.7);
    EXPECT_EQ(v.lowerWindow().windowSize, QSizeF(168, 64.8));
}

TEST(VellmoreStereoMeter, DividerWindowsAndClip)
{
    paint::ensureFontsLoaded();
    paint::LayerCache cache;
    // One animator per channel, since each holds a single needle position. Both are new, so the
    // first picture shows the needles in place.
    paint::NeedleAnimator left, right;
    const QImage img = render(200, 160, [&](QPainter& p) { stereo(0.62, 0.58).paint(p, left, right, cache); });
    // The divider at y = 80: a dark groove on 78.8-80, a highlight on 80-80.8,
    // on the plate elsewhere (y = 77 and 82).
    auto level = [&](int y) {
        const QColor c = img.pixelColor(100, y);
        return c.red() + c.green() + c.blue();
    };
    // The groove and the highlight are judged against the plate two rows away, so the test does
    // not depend on the plate's own brightness.
    EXPECT_LT(level(79), level(77) - 30);
    EXPECT_GT(level(80), level(82) + 15);

    // Both windows lit blue, the plate round them dark.
    for (int y : {40, 120}) {
        // Rows 40 and 120 lie inside the upper window (9.6 to 74.4) and the lower one (85.6 to
        // 150.4); column 8 below is in the 16 wide side margin.
        const QColor c = img.pixelColor(100, y);
        EXPECT_GT(c.blue(), c.red() + 60) << y;
    }
    EXPECT_LT(img.pixelColor(8, 40).blue(), 80);

    // A meter too short for its windows is cut at its own bottom edge.
    const QImage short_ = render(200, 80, [&](QPainter& p) { stereo(0.62, 0.58, true, {200, 40}).paint(p, left, right, cache); });
    // At 40 high the windows keep 15 each and the lower one would end at 6 + 15 + 8 + 15 = 44, so
    // four rows have to be cut off.
    EXPECT_EQ(litPixels(short_, QRect(0, 40, 200, 40)), 0);
    // Shows that the meter was cut and not left out: more than half of the 2000 pixels above the
    // cut are lit.
    EXPECT_GT(litPixels(short_, QRect(0, 30, 200, 10)), 1000);
}

TEST(VellmoreStereoMeter, BlackGlowsAndStaticLayers)
{
    paint::LayerCache cache;
    paint::NeedleAnimator left, right;
    const QImage blue = render(200, 160, [&](QPainter& p) { stereo(0, 0).paint(p, left, right, cache); });
    const QImage black = render(200, 160, [&](QPainter& p) { stereo(0, 0, true).paint(p, left, right, cache); });
    // Just inside the upper window's right edge (x 184), half way down: the
    // glow tints the black face; the blue look's edge is its own backlight.
    const QColor b = black.pixelColor(182, 42);
    EXPECT_GT(b.blue(), b.red() + 60);
    EXPECT_EQ(blue.pixelColor(0, 0).alpha(), 0);

    QImage img = paint::test::canvas(144, 144);
    QPainter p(&img);
    stereo(0.2, 0.3, true, {144, 144}).paint(p, left, right, cache);
    // Read after a first painting has filled the cache, so that later misses count only layers
    // drawn anew.
    const auto misses = cache.stats().misses;
    // All four levels so far are below 0.82, so both lamps stay dark and the static layers are
    // found again. A level that found its way into a layer key would add misses here.
    stereo(0.5, 0.7, true, {144, 144}).paint(p, left, right, cache);
    EXPECT_EQ(cache.stats().misses, misses) << "new levels redraw only the needles";
    // 0.9 passes 0.82 and lights the upper lamp. That picture is not in the cache yet, which costs
    // exactly one miss; the lower level is unchanged.
    stereo(0.9, 0.7, true, {144, 144}).paint(p, left, right, cache);
    EXPECT_EQ(cache.stats().misses, misses + 1) << "the upper lamp's other state";
    p.end();

    // Zero, NaN and minus infinity must paint nothing. NaN needs its own case because a plain
    // "width <= 0" test is false for it.
    for (QSizeF bad : {QSizeF(0, 100), QSizeF(std::nan(""), 50), QSizeF(100, -HUGE_VAL)})
        EXPECT_EQ(litPixels(render(100, 100, [&](QPainter& q) { stereo(0.5, 0.5, true, bad).paint(q, left, right, cache); })), 0);
}

TEST(VellmoreStereoMeter, NeedlesMoveOnTheStateClock)
{
    // This clock moves only when advanced, so the needle positions are exact and the test does not
    // wait.
    paint::SteppedClock clock;
    FaceState state(clock);
    paint::LayerCache cache;
    FaceContext ctx(state, cache);
    QImage img = paint::test::canvas(200, 160);
    QPainter p(&img);
    stereo(0, 1).paint(p, ctx);
    // The same names the meter uses when painting through a context, so this reads the animator
    // that the painting has set.
    paint::NeedleAnimator& l = state.needle("needle.left");
    EXPECT_DOUBLE_EQ(l.value(), -45) << "the first level shows in place";
    EXPECT_DOUBLE_EQ(state.needle("needle.right").value(), 45);
    // Painting sets the new target but takes no time: until the clock advances, the needle still
    // stands at -45.
    stereo(1, 1).paint(p, ctx);
    EXPECT_DOUBLE_EQ(l.value(), -45);
    clock.advance(0.015);
    // After 0.015 of 0.03 s the needle has covered half of the 90 degrees: -45 + 45 = 0. The value
    // follows the clock without another painting.
    EXPECT_NEAR(l.value(), 0, 1e-9) << "half of the 0.03 s move";
    clock.advance(0.015);
    EXPECT_NEAR(l.value(), 45, 1e-9);
    // Once both needles have arrived no more frames are asked for; otherwise a still meter would
    // go on repainting.
    EXPECT_FALSE(state.needsFrames());
}

TEST(VellmoreVUMeter, NormalisesAndChoosesItsLayout)
{
    // Levels are limited on construction, and NaN is stored as 1, in line with the window's own
    // reading of NaN.
    for (auto [in, stored] : {std::pair {-0.5, 0.0}, {1.7, 1.0}, {std::nan(""), 1.0}, {0.62, 0.62}}) {
        const VellmoreVUMeterView v(in, in, "lr", "vl_blue", "", "", "VU", "PEAK");
        EXPECT_DOUBLE_EQ(v.levelL(), stored) << in;
        EXPECT_DOUBLE_EQ(v.levelR(), stored) << in;
    }
    using Layout = VellmoreVUMeterView::Layout;
    // The channel must be exactly l or r in either case. It is not trimmed or shortened, so " l",
    // "left" and an empty name give the stereo layout.
    for (auto [channel, layout] : {std::pair {"l", Layout::Left}, {"L", Layout::Left}, {"r", Layout::Right},
                                   {"R", Layout::Right}, {"lr", Layout::Stereo}, {"", Layout::Stereo},
                                   {"left", Layout::Stereo}, {" l", Layout::Stereo}})
        EXPECT_EQ(VellmoreVUMeterView(0.5, 0.5, channel, "vl_blue", "", "", "", "").layout(), layout) << channel;
    // Case is ignored and the underscore is optional, but a trailing space is enough to lose the
    // black look.
    for (auto [theme, black] : {std::pair {"vl_black", true}, {"vlblack", true}, {"VL_BLACK", true},
                                {"VLBlack", true}, {"vl_black ", false}, {"vl_blue", false},
                                {"glowlens", false}, {"vellmore", false}})
        EXPECT_EQ(VellmoreVUMeterView(0.5, 0.5, "lr", theme, "", "", "", "").isBlackTheme(), black) << theme;
}

TEST(VellmoreVUMeter, BuildsTheDials)
{
    const VellmoreVUMeterView left(0.3, 0.8, "L", "VL_BLACK", "MIX", "", "VU", "PEAK");
    const SingleVellmoreDialView d = left.singleDial({143.5, 143.5});
    // The levels differ, so 0.3 shows that channel L picks the left one. The theme reaches the
    // dial in lower case, whatever was passed in.
    EXPECT_DOUBLE_EQ(d.level, 0.3);
    EXPECT_EQ(d.channelName, "LEFT");
    EXPECT_EQ(d.theme, "vl_black");
    EXPECT_TRUE(d.isBlackTheme);
    EXPECT_EQ(d.label, "MIX");
    EXPECT_EQ(d.leftPilotText, "VU");
    EXPECT_EQ(d.rightPilotText, "PEAK");
    EXPECT_TRUE(d.isSingle);
    EXPECT_EQ(d.scaleConfig, VUMeterScaleConfig::vellmore());

    // One figure from a gauge: 75 per cent shown at 0.75 on the right dial.
    const VellmoreVUMeterView figure(0.75, 0.75, "r", "vl_blue", "CPU", "75%", "RUN", "ALERT");
    const SingleVellmoreDialView r = figure.singleDial({120, 90});
    EXPECT_EQ(r.channelName, "RIGHT");
    EXPECT_DOUBLE_EQ(r.level, 0.75);
    // Label and value are joined by two spaces.
    EXPECT_EQ(r.caption(), "CPU  75%");
    EXPECT_EQ(r.rightPilotText, "ALERT");

    const DualVellmoreStereoView s = VellmoreVUMeterView(0.2, 0.9, "lr", "glowlens", "HIDDEN", "", "VU", "PEAK")
                                         .stereo({200, 160});
    // Comparing whole views covers the scale config and size too. The stereo view has no field for
    // the label, so "HIDDEN" is dropped at this point.
    EXPECT_EQ(s, (DualVellmoreStereoView {0.2, 0.9, "glowlens", false, {200, 160}, VUMeterScaleConfig::vellmore()}));
}

TEST(VellmoreVUMeter, StereoShowsNoLabel)
{
    paint::ensureFontsLoaded();
    paint::SteppedClock clock;
    FaceState state(clock);
    paint::LayerCache cache;
    FaceContext ctx(state, cache);
    auto draw = [&](const QString& label) {
        return render(200, 160, [&](QPainter& p) {
            VellmoreVUMeterView(0.62, 0.58, "lr", "vl_blue", label, "", "VU", "PEAK").paint(p, {200, 160}, ctx);
        });
    };
    // Both drawings share state and cache, and the clock stands still, so the label is the one
    // thing that could make them differ.
    EXPECT_EQ(draw(""), draw("MASTER BUS"));
}
