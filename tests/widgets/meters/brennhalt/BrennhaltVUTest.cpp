// The Brennhalt VU dial: its scale, wave mask, dial unit and meter, as
// tables and as pixels where their geometry puts something.
#include "../MeterProbe.h"
#include "PictureDifference.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/Shapes.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltCopperWaveMaskView.h"
#include "widgets/meters/brennhalt/BrennhaltSingleDialUnit.h"
#include "widgets/meters/brennhalt/BrennhaltTolvaneScaleCanvas.h"
#include "widgets/meters/brennhalt/BrennhaltVUMeterView.h"
#include "widgets/meters/brennhalt/BrennhaltWavePlate.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <numbers>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Tests the VU dial from the inside out: the scale and wave mask alone, then the dial unit that
// sizes them and sets the needle, then the meter that picks one dial or two from its channel.
// Ratios are checked as numbers and again as pixels, so a failure in the pixels alone points to
// the painting. Within a dial the level takes two paths, clamped and curved for the needle but raw
// for the lamp. Two tests paint the same plate in two ways and allow small differences. Most
// pictures start from a fresh FaceState; the last test keeps one so that the needle moves.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares each coordinate on its own, so the tolerance bounds x and y separately and not the
// distance between the points.
void expectPoint(QPointF actual, QPointF expected, double tolerance, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
}

// Any pixel of the box (points) about c that satisfies test.
template <class Test>
bool anyNear(const QImage& img, QPointF c, double half, const Test& test)
{
    // Samples every half point and stops at the first hit. It suits numerals, whose centre may
    // fall in a gap between strokes, as in the hollow of a "0".
    for (double y = c.y() - half; y <= c.y() + half; y += 0.5)
        for (double x = c.x() - half; x <= c.x() + half; x += 0.5)
            if (test(colourAt(img, {x, y})))
                return true;
    return false;
}

// The state is new on each call, so the needle stands at its target in the picture. The cache is
// the caller's and may already hold layers from an earlier draw.
QImage meter(const BrennhaltVUMeterView& view, QSizeF size, paint::LayerCache& cache)
{
    paint::SteppedClock clock;
    FaceState state(clock);
    FaceContext ctx(state, cache);
    return renderMeter(size, [&](QPainter& p) { view.paint(p, size, ctx); });
}

} // namespace

TEST(BrennhaltTolvaneScale, MarksNumeralsAndZonesOfTheTable)
{
    // Diameter 200 makes the radius 100, so the expected lengths read directly as hundredths of
    // it: the arc at 81, major numerals at 61.2, minor ones at 65.4.
    const BrennhaltPrintedScale s = BrennhaltTolvaneScaleCanvas {200}.scale();
    ASSERT_EQ(s.ticks.size(), 10u);
    EXPECT_DOUBLE_EQ(s.arcRadius(), 81);
    struct Row {
        size_t index;
        double angle;
        bool red;
        double innerRadius;
    };
    // Angles follow -177.5 + 175 * val: 0.12 gives -156.5 and 0.72 gives -51.5. Marks run inwards
    // from the arc at 81, a major one by 8.8 to 72.2 and a minor one by 4.6 to 76.4.
    const Row rows[] = {
        {0, -177.5, false, 72.2},  // "-20", major
        {1, -156.5, false, 76.4},  // 0.12, minor, no numeral
        {6, -51.5, false, 76.4},   // "-1" at 0.72, ink
        {7, -37.5, true, 72.2},    // "0" at 0.8, red from here up
        {9, -2.5, true, 72.2},
    };
    for (const Row& r : rows) {
        const BrennhaltScaleTick& t = s.ticks[r.index];
        EXPECT_NEAR(BrennhaltPrintedScale::angleOf(t.val), r.angle, 1e-9) << r.index;
        EXPECT_EQ(s.isRed(t.val), r.red) << r.index;
        const QLineF mark = s.markLine(t);
        EXPECT_NEAR(QLineF(QPointF(100, 100), mark.p1()).length(), r.innerRadius, 1e-9) << r.index;
        EXPECT_NEAR(QLineF(QPointF(100, 100), mark.p2()).length(), 81, 1e-9) << r.index;
    }
    // A mark may have no label at all, so code that uses the ticks has to allow for a null pointer
    // here.
    EXPECT_EQ(s.ticks[1].label, nullptr) << "the mark at 0.12 never has a numeral";
    EXPECT_NEAR(s.numeralSize(), 10.5, 1e-12);
    // The centre lies 61.2 out at -177.5 degrees: 100 - 61.2 * 0.99905 = 38.86 across and 100 -
    // 61.2 * 0.04362 = 97.33 down.
    expectPoint(s.numeralCenter(s.ticks[0]), {38.86, 97.33}, 0.01, "-20");
    EXPECT_NEAR(QLineF(QPointF(100, 100), s.numeralCenter(s.ticks[5])).length(), 61.2, 1e-9) << "major at 0.612 R";
    EXPECT_NEAR(QLineF(QPointF(100, 100), s.numeralCenter(s.ticks[3])).length(), 65.4, 1e-9) << "minor at 0.654 R";

    // 0.105 * 43.5 would be 4.57, just under the floor of 4.6.
    EXPECT_DOUBLE_EQ(BrennhaltTolvaneScaleCanvas {87}.scale().numeralSize(), 4.6) << "the floor below about 87.6";
    EXPECT_FALSE(BrennhaltTolvaneScaleCanvas {47.9}.scale().showsNumerals());
    EXPECT_TRUE(BrennhaltTolvaneScaleCanvas {48}.scale().showsNumerals());
}

TEST(BrennhaltTolvaneScale, DrawsWhereTheTableSays)
{
    paint::ensureFontsLoaded();
    const BrennhaltPrintedScale s = BrennhaltTolvaneScaleCanvas {200}.scale();
    const QImage big = renderMeter({200, 200}, [&](QPainter& p) { s.paint(p); });
    // The ink is a dark green, so green over red separates it from the red zone; the alpha limit
    // leaves out faint edges and the empty ground.
    auto ink = [](QColor c) { return c.alpha() > 120 && c.green() > c.red() && c.red() < 60; };
    auto red = [](QColor c) { return c.alpha() > 120 && c.red() > 2 * c.green(); };
    EXPECT_TRUE(anyNear(big, s.numeralCenter(s.ticks[0]), 2, ink)) << "\"-20\" round (38.86, 97.33)";
    EXPECT_TRUE(anyNear(big, s.numeralCenter(s.ticks[7]), 2, red)) << "\"0\" in red";
    // A mark is solid, so the single pixel at its middle is enough, unlike the numerals above.
    EXPECT_TRUE(red(colourAt(big, s.markLine(s.ticks[8]).center()))) << "the +1 mark";
    EXPECT_TRUE(ink(colourAt(big, s.markLine(s.ticks[6]).center()))) << "the -1 mark";
    EXPECT_TRUE(red(colourAt(big, {100 + 81 * std::cos(-20 * std::numbers::pi / 180), 100 + 81 * std::sin(-20 * std::numbers::pi / 180)})))
        << "the red arc";
    EXPECT_EQ(colourAt(big, {100, 130}).alpha(), 0) << "nothing below the centre";

    // Diameter 46 is a radius of 23, just under the limit of 24. Numerals go there, but the marks
    // must stay.
    const BrennhaltPrintedScale small = BrennhaltTolvaneScaleCanvas {46}.scale();
    const QImage tiny = renderMeter({46, 46}, [&](QPainter& p) { small.paint(p); });
    EXPECT_FALSE(anyNear(tiny, small.numeralCenter(small.ticks[0]), 1, [](QColor c) { return c.alpha() > 0; }))
        << "no numerals below R 24";
    EXPECT_GT(colourAt(tiny, small.markLine(small.ticks[0]).center()).alpha(), 0) << "marks still";
}

TEST(BrennhaltCopperWaveMask, CaptionsLampAndTheirThresholds)
{
    struct Caption {
        const char* name;
        const char* value;
        const char* text;
        double ratio, tracking;
    };
    // Only the names l and r, in either case, are spelt out; others are put in capitals. A value
    // is joined on after two spaces, and the longer caption gets a smaller ratio and tighter
    // tracking.
    const Caption captions[] = {
        {"l", "", "LEFT", 0.115, 1.2},     {"R", "", "RIGHT", 0.115, 1.2},  {"cpu", "", "CPU", 0.115, 1.2},
        {"L", "-3 dB", "LEFT  -3 dB", 0.095, 0.8}, {"lr", "", "LR", 0.115, 1.2},
    };
    for (const Caption& c : captions) {
        const BrennhaltCopperWaveMaskView m {100, 0.5, c.name, c.value, false};
        EXPECT_EQ(m.captionText(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_DOUBLE_EQ(m.captionFontRatio(), c.ratio) << c.name;
        EXPECT_DOUBLE_EQ(m.captionTracking(), c.tracking) << c.name;
    }
    EXPECT_FALSE((BrennhaltCopperWaveMaskView {39.9, 0, "L", "", false}).showsCaption());
    const BrennhaltCopperWaveMaskView at40 {40, 0, "L", "", false};
    EXPECT_TRUE(at40.showsCaption());
    // 0.115 * 20 would be 2.3, so the caption stands at its floor of 4.5.
    EXPECT_DOUBLE_EQ(paint::fontSize(at40.captionFont()), 4.5);
    EXPECT_FALSE((BrennhaltCopperWaveMaskView {200, 0, "", "-3 dB", false}).showsCaption()) << "no name, no caption";

    // The lamp lights from 0.8 up without an upper limit. NaN leaves it dark, although the same
    // NaN sends the needle to the top.
    for (auto [level, lit] : {std::pair {0.79, false}, {0.8, true}, {1.7, true}, {kNaN, false}, {-1.0, false}})
        EXPECT_EQ((BrennhaltCopperWaveMaskView {100, level, "L", "", true}).isActive(), lit) << level;
    // The lamp is 0.085 of the radius: 0.85 at diameter 20, raised to 3.4, and 8.5 at diameter
    // 200.
    EXPECT_DOUBLE_EQ((BrennhaltCopperWaveMaskView {20, 0, "", "", false}).lampSize(), 3.4) << "never below 3.4";
    EXPECT_DOUBLE_EQ((BrennhaltCopperWaveMaskView {200, 0, "", "", false}).lampSize(), 8.5);
}

TEST(BrennhaltCopperWaveMask, PlateLampAndLookInPixels)
{
    // d 200: R 100, hump radius 22 about (100, 100), baseline 118, lamp at (100, 136).
    auto mask = [](double level, bool silver) {
        return renderMeter({200, 200}, [&](QPainter& p) {
            BrennhaltCopperWaveMaskView {200, level, "L", "", silver}.paint(p);
        });
    };
    // The two copper pictures differ in level alone, on either side of 0.8, and the silver one
    // differs from the first in finish alone.
    const QImage copper = mask(0.5, false), lit = mask(0.8, false), silver = mask(0.5, true);
    EXPECT_TRUE(isCopper(colourAt(copper, {100, 185}))) << "the copper plate";
    EXPECT_TRUE(isGreyish(colourAt(silver, {100, 185}))) << "the silver plate";
    EXPECT_TRUE(isCopper(colourAt(copper, {100, 82}))) << "the hump covers the hub";
    // The sample is 4 above the baseline at 118, where the plate itself does not reach; the next
    // one, 28 above it, must be empty.
    EXPECT_GT(colourAt(copper, {20, 114}).alpha(), 60) << "the plate's shadow falls upwards";
    EXPECT_EQ(colourAt(copper, {20, 90}).alpha(), 0) << "but not far";
    // The gear's ring (radius 23.1 about (100, 94.5)) above the hump, silver only.
    EXPECT_GT(luma(colourAt(silver, {100, 71.4})), 0.4);
    EXPECT_LT(luma(colourAt(copper, {100, 71.4})), 0.1) << "only the plate's shadow";

    // The lens's red ring, a quarter of s = 8.5 out from the centre.
    EXPECT_TRUE(isRedLamp(colourAt(lit, {102.1, 136})));
    EXPECT_FALSE(isRedLamp(colourAt(copper, {102.1, 136})));
    EXPECT_LT(luma(colourAt(copper, {100, 136})), 0.2) << "dark when unlit";
    // Past the socket (1.5 s across) only the lit lamp's glow.
    auto lamp = [](double level) {
        // Painting the lamp without its plate leaves the ground transparent, so alpha alone shows
        // how far the glow reaches. The socket ends 0.75 * 8.5 = 6.4 from the centre, short of the
        // samples at 9.
        return renderMeter({200, 200}, [&](QPainter& p) { BrennhaltCopperWaveMaskView {200, level, "", "", false}.paintLamp(p); });
    };
    EXPECT_GT(colourAt(lamp(0.8), {100 + 9, 136}).alpha(), 20);
    EXPECT_EQ(colourAt(lamp(0.79), {100 + 9, 136}).alpha(), 0);
    // The caption "LEFT" round (100, 165), and nothing of it elsewhere.
    const QImage bare = renderMeter({200, 200}, [](QPainter& p) { BrennhaltCopperWaveMaskView {200, 0.5, "", "", false}.paint(p); });
    // Counts the samples that the caption changes, out of 41 rows of 81. The two points checked
    // afterwards, above the caption and far to its left, must match exactly.
    int changed = 0;
    for (double y = 155; y <= 175; y += 0.5)
        for (double x = 80; x <= 120; x += 0.5)
            changed += colourAt(copper, {x, y}) != colourAt(bare, {x, y});
    EXPECT_GT(changed, 100);
    EXPECT_EQ(colourAt(copper, {100, 150}), colourAt(bare, {100, 150}));
    EXPECT_EQ(colourAt(copper, {30, 165}), colourAt(bare, {30, 165}));
}

TEST(BrennhaltWavePlate, ShadowsCastOnCoverageAreTheKitsChain)
{
    // Under a clip the plate casts its shadows through the kit's layers, free
    // it casts them on planes of coverage: the same pixels, off the grid too.
    for (const bool silver : {false, true})
        for (const double dpr : {1.0, 1.5, 2.0}) {
            auto plate = [&](bool clip) {
                return renderMeter({200, 200}, [&](QPainter& p) {
                    // The clip is larger than the picture on every side and cuts nothing off;
                    // being set is enough to send the plate down the other path.
                    if (clip)
                        p.setClipRect(QRectF(-10, -10, 220, 220));
                    // Fractional offsets put the plate's edges between pixels, where the two ways
                    // of casting a shadow would be likeliest to round apart.
                    p.translate(0.3, 4.6);
                    BrennhaltWavePlate {190, silver}.paint(p);
                }, dpr);
            };
            const QImage kit = plate(true), planes = plate(false);
            // Within the plate's square: below the edge, past its sides, the
            // plate hides nothing and its shadows are not cast there.
            const Difference d = difference(kit, planes,
                QRectF(0.3 * dpr, 4.6 * dpr, 190 * dpr, 190 * dpr).toAlignedRect().adjusted(1, 1, -1, -1));
            EXPECT_LE(d.worst, 1) << silver << " at " << dpr;
            // At most one pixel in 500 may differ at all: fewer than 80 of the 40000 at scale 1.
            EXPECT_LT(d.pixels, kit.width() * kit.height() / 500) << silver << " at " << dpr;
            EXPECT_GT(colourAt(planes, {20.3, 118.6}).alpha(), 60) << "the shadow is cast";
        }
}

TEST(BrennhaltCopperWaveMask, TheGallerysPartLaysItsPlateAndLampAsThePartPaintsThem)
{
    // The gallery paints the plate and what lies on it apart, on cores of
    // their own: laid on each other, they must be the mask painted whole.
    const FaceEntry* entry = FaceRegistry::shared().find(QStringLiteral("meters.brennhaltWaveMask"));
    // The entry is dereferenced from here on, so a missing one has to end the test.
    ASSERT_NE(entry, nullptr);
    paint::SteppedClock clock;
    for (const FaceInputs& in : entry->samples)
        for (const double dpr : {1.0, 2.0}) {
            const QSizeF size(143.5, 143.5);
            // The part takes 0.9 of its cell: 129.15 of 143.5, which leaves 7.175 on each side.
            // The whole mask below is moved by that much to land on the same pixels.
            const double d = 0.9 * 143.5;
            const bool silver = in.theme.contains(u"silver");
            // A new cache for each sample and scale means that no layer drawn for one can appear
            // in another.
            paint::LayerCache cache;
            FaceState state(clock);
            FaceContext ctx(state, cache);
            const auto face = entry->make(in);
            const QImage apart = renderMeter(size, [&](QPainter& p) { face->paint(p, QRectF(QPointF(), size), ctx); }, dpr);
            const QImage whole = renderMeter(size, [&](QPainter& p) {
                p.translate(QPointF(size.width() / 2, size.height() / 2) - QPointF(d / 2, d / 2));
                const QPainterPath round = paint::circle({d / 2, d / 2}, d / 2);
                // The back panel goes down first and the wave mask over it, both cut to the same
                // circle. The mask does not cover the upper face, so without the panel the two
                // pictures would differ there.
                paint::withMask(p, round, [&](QPainter& q) { BrennhaltBackPanelView {d, silver}.paint(q); }, QRectF(0, 0, d, d));
                paint::withMask(p, round, [&](QPainter& q) {
                    BrennhaltCopperWaveMaskView {d, in.levelL, in.label, in.text, silver}.paint(q);
                }, QRectF(0, 0, d, d));
            }, dpr);
            const Difference diff = difference(whole, apart);
            EXPECT_LE(diff.worst, 2) << in.label.toStdString() << " at " << dpr;
            EXPECT_LT(diff.pixels, whole.width() * whole.height() / 50) << in.label.toStdString() << " at " << dpr;
        }
}

TEST(BrennhaltSingleDialUnit, NeedleAnglesAndSizes)
{
    const double levels[] = {0, 0.25, 0.5, 0.75, 1, 1.3, -0.2, kNaN};
    // The needle's response is curved: -87.5 + 175 * level^0.85. Level 0.5 gives 0.5548 of the
    // sweep, which is 9.587 and not 0. Levels outside 0..1 stop at the ends, and NaN goes to the
    // top.
    const double angles[] = {-87.5, -33.637, 9.587, 49.538, 87.5, 87.5, -87.5, 87.5};
    for (size_t i = 0; i < std::size(levels); ++i) {
        const BrennhaltSingleDialUnit u {levels[i], "L", "", 100, false};
        EXPECT_NEAR(u.needleAngle(), angles[i], 1e-3) << levels[i];
    }
    const BrennhaltSingleDialUnit u {1.3, "L", "", 100, false};
    // The face is 0.824 of the dial, so its radius is 41.2. The needle is 0.82 of that long, its
    // base 0.036 of it and the cap 0.2 of it.
    EXPECT_NEAR(u.faceDiameter(), 82.4, 1e-12);
    EXPECT_NEAR(BrennhaltDialNeedle {u.faceRadius()}.shape().length, 33.784, 1e-9);
    EXPECT_NEAR(BrennhaltDialNeedle {u.faceRadius()}.shape().baseWidth, 1.4832, 1e-9);
    EXPECT_NEAR(u.centerCapDiameter(), 8.24, 1e-9);
    EXPECT_EQ(u.waveMask().level, 1.3) << "the lamp reads the raw level";
    EXPECT_TRUE(u.waveMask().isActive());
    // At radius 16.48 the base would be 0.59 and the cap 3.3, so both stand at their floors of 1.2
    // and 4.2.
    const BrennhaltSingleDialUnit small {0, "L", "", 40, false};
    EXPECT_NEAR(small.faceRadius(), 16.48, 1e-12);
    EXPECT_DOUBLE_EQ(BrennhaltDialNeedle {small.faceRadius()}.shape().baseWidth, 1.2);
    EXPECT_DOUBLE_EQ(small.centerCapDiameter(), 4.2);
    // The sweep's ends are given in falling order, 40 to -40. They are used as given, not sorted,
    // so level 0 rests at 40.
    const BrennhaltSingleDialUnit reversed {0, "L", "", 100, false, {-20, 3, 40, -40}};
    EXPECT_DOUBLE_EQ(reversed.needleAngle(), 40) << "level 0 still at minAngle";
}

TEST(BrennhaltVUMeter, LayoutNamesAndClampsOfTheTable)
{
    // Unlike the dial unit, the meter clamps its levels on the way in, so a dial made by it gets 1
    // for 1.3. Channel and theme are accepted in capitals.
    const BrennhaltVUMeterView stereo(1.3, -0.1, "LR", "BH_SILVER", "ignored", "");
    EXPECT_EQ(stereo.levelL(), 1);
    EXPECT_EQ(stereo.levelR(), 0);
    EXPECT_EQ(stereo.channel(), "lr");
    EXPECT_TRUE(stereo.isStereo());
    EXPECT_TRUE(stereo.isSilver());
    // NaN becomes a full level here, so past this point it acts as a peak, whereas a wave mask
    // given NaN directly stays dark.
    EXPECT_EQ(BrennhaltVUMeterView(kNaN, 0, "l", "bh_black", "", "").levelL(), 1);

    const auto pair = stereo.dials({300, 120});
    ASSERT_EQ(pair.size(), 2u);
    // Each dial is 0.435 * 120 = 52.2 across. With a gap of 6 between them and 4.8 above and
    // below, the centres fall at 4.8 + 26.1 = 30.9 and at 89.1.
    EXPECT_NEAR(pair[0].unit.diameter, 52.2, 1e-9);
    expectPoint(pair[0].center, {150, 30.9}, 1e-9, "upper");
    expectPoint(pair[1].center, {150, 89.1}, 1e-9, "lower");
    EXPECT_EQ(pair[0].unit.channelName, "L");
    EXPECT_EQ(pair[1].unit.channelName, "R");
    EXPECT_EQ(pair[0].unit.level, 1);
    EXPECT_EQ(pair[1].unit.level, 0);
    // Both dials are painted with one FaceState, so anything kept by element would be shared
    // between them if these were equal.
    EXPECT_NE(pair[0].element, pair[1].element);

    struct Single {
        const char* channel;
        const char* label;
        const char* name;
        double level;
    };
    // A label replaces the channel's letter as the name. Only r reads the right level, 0.4; an
    // empty or unknown channel falls back to the left one and has no name.
    const Single singles[] = {
        {"r", "CPU", "CPU", 0.4}, {"r", "", "R", 0.4}, {"l", "", "L", 0.7}, {"", "", "", 0.7}, {"x", "", "", 0.7},
        {"L", "", "L", 0.7},  // lower-cased on the way in
    };
    for (const Single& s : singles) {
        const auto dials = BrennhaltVUMeterView(0.7, 0.4, s.channel, "bh_black", s.label, "-3 dB").dials({300, 120});
        ASSERT_EQ(dials.size(), 1u) << s.channel;
        EXPECT_EQ(dials[0].unit.channelName, s.name) << s.channel;
        EXPECT_EQ(dials[0].unit.level, s.level) << s.channel;
        EXPECT_EQ(dials[0].unit.valueText, "-3 dB");
        EXPECT_FALSE(dials[0].unit.isSilver);
        EXPECT_NEAR(dials[0].unit.diameter, 103.8, 1e-9) << "0.865 H";
        expectPoint(dials[0].center, {150, 60}, 1e-12, s.channel);
    }
}

TEST(BrennhaltVUMeter, ChannelLAt300InPixels)
{
    paint::LayerCache cache;
    const QImage img = meter(BrennhaltVUMeterView(0.62, 0.58, "l", "bh_black", "", ""), {300, 300}, cache);
    // The cheeks are 0.046 * 300 = 13.8 wide, so 6.9 in from either side is their middle.
    EXPECT_TRUE(isCopper(colourAt(img, {6.9, 150}))) << "the left cheek";
    EXPECT_TRUE(isCopper(colourAt(img, {293.1, 150}))) << "the right cheek";
    EXPECT_GT(luma(colourAt(img, {257.4, 150})), 0.05) << "the bezel ring";
    EXPECT_FALSE(isBacklit(colourAt(img, {257.4, 150})));
    // The needle at 29.07 degrees: dark on it, the lit face at its mirror.
    EXPECT_LT(luma(colourAt(img, {169.3, 115.2})), 0.3);
    // Level 0.62 gives 0.62^0.85 = 0.666 of the sweep, or 29.07 degrees right of noon. The same
    // point mirrored to the left is clear of the needle.
    EXPECT_TRUE(isBacklit(colourAt(img, {130.7, 115.2})));
    EXPECT_GT(luma(colourAt(img, {130.7, 115.2})), 0.4);
    EXPECT_TRUE(isBacklit(colourAt(img, fromNoon({150, 150}, 40, -29.07))));
    // The hump's top at y 128.64; the wave's edge meets the face's rim at its baseline, 167.47.
    EXPECT_TRUE(isCopper(colourAt(img, {150, 130.5})));
    // The hump rises 0.22 * 97.078 = 21.36 above the centre. This sample is 3 above its top, the
    // one before 2 below.
    EXPECT_FALSE(isCopper(colourAt(img, {150, 125.5})));
    EXPECT_TRUE(isCopper(colourAt(img, {57, 170.5})));
    EXPECT_LT(luma(colourAt(img, {57, 165.5})), 0.15);
    EXPECT_TRUE(isBacklit(colourAt(img, {80, 150})));
    // The lamp at (150, 184.95), s = 8.25: its lens a quarter of s out.
    const QPointF lens(150 + 2.06, 184.95);
    EXPECT_FALSE(isRedLamp(colourAt(img, lens))) << "0.62 leaves the lamp dark";
    // Even unlit the lens keeps a red tint, so red over green is expected although the lamp test
    // fails.
    EXPECT_GT(colourAt(img, lens).red(), colourAt(img, lens).green());
    EXPECT_EQ(colourAt(img, {1, 1}).alpha(), 0) << "the rounded corner";

    const QImage peak = meter(BrennhaltVUMeterView(0.85, 0.58, "l", "bh_black", "", ""), {300, 300}, cache);
    EXPECT_TRUE(isRedLamp(colourAt(peak, lens)));
}

TEST(BrennhaltVUMeter, SilverAndBlackDifferInFinishNotGeometry)
{
    paint::LayerCache cache;
    const QImage silver = meter(BrennhaltVUMeterView(0.62, 0.58, "lr", "bh_silver", "", ""), {300, 120}, cache);
    // A theme that does not name silver gives the black finish, here even without the underscore.
    const QImage black = meter(BrennhaltVUMeterView(0.62, 0.58, "lr", "bhblack", "", ""), {300, 120}, cache);
    EXPECT_GT(luma(colourAt(silver, {60, 60})), 0.5) << "brushed aluminium";
    EXPECT_LT(luma(colourAt(black, {60, 60})), 0.15) << "the black panel";
    // Both dials' faces: lime in silver, emerald (blue over red) in black.
    for (double y : {30.9 - 14, 89.1 - 14}) {
        // The samples are 8 left of each dial's centre and 14 above it, 16.1 out on a face of
        // radius 21.5. Both needles lean right at these levels and stay clear of them.
        EXPECT_TRUE(isBacklit(colourAt(silver, {150 - 8, y}))) << y;
        EXPECT_TRUE(isBacklit(colourAt(black, {150 - 8, y}))) << y;
        EXPECT_GT(colourAt(black, {150 - 8, y}).blue(), colourAt(silver, {150 - 8, y}).blue()) << y;
    }
    // The cheek's shadow on the panel just right of it is darker in black.
    EXPECT_LT(luma(colourAt(black, {15.5, 60})), luma(colourAt(black, {40, 60})));

    for (QSizeF bad : {QSizeF(0, 100), QSizeF(-5, 30), QSizeF(kNaN, 40), QSizeF(300, HUGE_VAL)}) {
        // The picture has a valid size of its own and the bad one goes only to paint, which must
        // then leave the ground untouched.
        const QImage none = renderMeter({50, 50}, [&](QPainter& p) {
            paint::SteppedClock clock;
            FaceState state(clock);
            FaceContext ctx(state, cache);
            BrennhaltVUMeterView(0.5, 0.5, "lr", "bh_black", "", "").paint(p, bad, ctx);
        });
        EXPECT_EQ(colourAt(none, {25, 25}).alpha(), 0);
    }
}

TEST(BrennhaltVUMeter, ALevelChangeRedrawsOnlyTheNeedle)
{
    paint::SteppedClock clock;
    paint::LayerCache cache;
    FaceState state(clock);
    auto draw = [&](double level) {
        FaceContext ctx(state, cache);
        return renderMeter({144, 144}, [&](QPainter& p) {
            BrennhaltVUMeterView(level, level, "l", "bh_silver", "", "").paint(p, {144, 144}, ctx);
        });
    };
    draw(0.3);
    // The first draw has filled the cache by now, so later misses are layers that a change of
    // level made necessary. Both 0.3 and 0.6 keep the lamp dark; a second level of 0.8 or more
    // would add a miss.
    const auto misses = cache.stats().misses;
    draw(0.6);
    EXPECT_TRUE(state.needsFrames()) << "the needle moves over 0.03 s";
    clock.advance(0.03);
    // The state is asked again only after a draw, since it is the draw at the later time that
    // brings the needle to rest.
    draw(0.6);
    EXPECT_FALSE(state.needsFrames());
    EXPECT_EQ(cache.stats().misses, misses) << "no static layer drawn again";
    // 0.85 crosses the lamp's limit of 0.8, so the lit version is drawn once while the other
    // layers still come from the cache.
    draw(0.85);
    EXPECT_EQ(cache.stats().misses, misses + 1) << "the lit lamp is the one new layer";
}
