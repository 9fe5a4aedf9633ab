// The Brennhalt monitor meter: its four scales, its wave and name, its
// needle, and its place in the system monitor widget's brand row.
#include "../MeterProbe.h"
#include "paint/Canvas.h"

#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/TextLayout.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"
#include "widgets/PreviewViews.h"
#include "widgets/gauges/GaugeFaces.h"
#include "widgets/meters/brennhalt/BrennhaltSingleDialUnit.h"
#include "widgets/meters/brennhalt/InstrumentBrennhaltScaleCanvas.h"
#include "widgets/meters/brennhalt/InstrumentBrennhaltWaveMaskView.h"
#include "widgets/meters/brennhalt/SystemMonitorBrennhaltMeterView.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <numbers>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Reads the meter's parts as numbers, then renders them and samples pixels where those numbers put
// something. Diameter 100 is the usual case, so ratios of the radius are read against 50, and
// smaller diameters reach the lower limits. In the whole meter the sizes form a chain from cell to
// panel, bezel, face and needle. Painting needs a layer cache and a FaceState: a fresh state shows
// the needle at its target, a kept one makes it travel. NaN serves as a level because needle and
// lamp treat it differently.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double distance(QPointF a, QPointF b) { return QLineF(a, b).length(); }

// The ratio is of the radius, not the diameter: the default 0.22 at diameter 100 gives a name of
// size 0.22 * 50 = 11.
MonitorItemGaugeStyle styleOf(InstrumentScaleType type, double fontRatio = 0.22)
{
    MonitorItemGaugeStyle s;
    s.scaleType = type;
    s.bhFontRatio = fontRatio;
    return s;
}

// Builds its own clock and FaceState on each call, so the needle is shown in place and two draws
// can be compared pixel for pixel. Only the cache outlives the call; the caller decides which
// draws share it.
QImage draw(const SystemMonitorBrennhaltMeterView& view, paint::LayerCache& cache)
{
    paint::SteppedClock clock;
    FaceState state(clock);
    FaceContext ctx(state, cache);
    return renderMeter(view.size, [&](QPainter& p) { view.paint(p, ctx); });
}

} // namespace

TEST(InstrumentBrennhaltScale, TicksZonesAndNumeralsOfEachScale)
{
    using T = InstrumentScaleType;
    struct Row {
        T type;
        size_t count;
        const char* firstLabel;
        const char* lastLabel;
    };
    for (const Row& r : {Row {T::vuAudio, 10, "-20", "+3"}, Row {T::percentage, 11, "0", "100"},
                         Row {T::wifiDbm, 7, "-90", "-30"}, Row {T::batteryPercentage, 11, "0", "100"}}) {
        const auto ticks = InstrumentBrennhaltScaleCanvas::ticksFor(r.type);
        ASSERT_EQ(ticks.size(), r.count);
        EXPECT_STREQ(ticks.front().label, r.firstLabel);
        EXPECT_STREQ(ticks.back().label, r.lastLabel);
        // The end marks must sit at exactly 0 and 1, the values at which the needle stops;
        // otherwise a full reading would point past or short of the last mark.
        EXPECT_EQ(ticks.front().val, 0.0);
        EXPECT_EQ(ticks.back().val, 1.0);
    }
    // Which marks are red: the boundary mark belongs to the red zone.
    struct Red {
        T type;
        double val;
        bool red;
    };
    // Red lies at the top of the VU and percentage scales but at the bottom of the battery and
    // wifi ones, so isRed depends on direction as well as boundary. Battery 0.2 is on its boundary
    // and red; wifi 0.167 and 0.333 fall either side of 0.25.
    const Red reds[] = {
        {T::vuAudio, 0.72, false},      {T::vuAudio, 0.8, true},           {T::percentage, 0.7, false},
        {T::percentage, 0.8, true},     {T::percentage, 1.0, true},        {T::batteryPercentage, 0.0, true},
        {T::batteryPercentage, 0.1, true}, {T::batteryPercentage, 0.2, true}, {T::batteryPercentage, 0.3, false},
        {T::wifiDbm, 0.167, true},      {T::wifiDbm, 0.333, false},        {T::wifiDbm, 1.0, false},
    };
    for (const Red& r : reds) {
        const BrennhaltPrintedScale s = InstrumentBrennhaltScaleCanvas {100, r.type}.scale();
        // Values are compared exactly, so a row that differs from its mark in any digit matches
        // nothing. Without this flag such a row would check nothing and still pass.
        bool found = false;
        for (const BrennhaltScaleTick& t : s.ticks)
            if (t.val == r.val) {
                found = true;
                EXPECT_EQ(s.isRed(t.val), r.red) << int(r.type) << " at " << r.val;
            }
        EXPECT_TRUE(found) << "a mark at exactly " << r.val;
    }
    // Boundaries: 322.5 degrees (0.8), 226.25 (0.25), 217.5 (0.2).
    EXPECT_DOUBLE_EQ(BrennhaltPrintedScale::angleOf(InstrumentBrennhaltScaleCanvas {100, T::percentage}.scale().boundary) + 360, 322.5);
    // angleOf gives -177.5 + 175 * val, clockwise from three o'clock: 0.25 gives -133.75, and 360
    // more makes 226.25.
    EXPECT_DOUBLE_EQ(BrennhaltPrintedScale::angleOf(InstrumentBrennhaltScaleCanvas {100, T::wifiDbm}.scale().boundary) + 360, 226.25);
    EXPECT_DOUBLE_EQ(BrennhaltPrintedScale::angleOf(InstrumentBrennhaltScaleCanvas {100, T::batteryPercentage}.scale().boundary) + 360, 217.5);

    // Diameter 100: c 50, R 40.5.
    const BrennhaltPrintedScale pct = InstrumentBrennhaltScaleCanvas {100, T::percentage}.scale();
    // Tick 0 is a major mark, 4.4 long, from radius 36.1 to the arc at 40.5: its inner x is 50 -
    // 36.1 * cos 2.5 = 13.9344. The last tick mirrors it about x = 50.
    const QLineF zero = pct.markLine(pct.ticks[0]), half = pct.markLine(pct.ticks[5]), full = pct.markLine(pct.ticks[10]);
    EXPECT_NEAR(zero.p1().x(), 13.9344, 1e-4);
    EXPECT_NEAR(zero.p1().y(), 48.4253, 1e-4);
    EXPECT_NEAR(zero.p2().x(), 9.5385, 1e-4);
    EXPECT_NEAR(zero.p2().y(), 48.2334, 1e-4);
    EXPECT_NEAR(full.p1().x(), 86.0656, 1e-4);
    EXPECT_NEAR(full.p2().x(), 90.4615, 1e-4);
    EXPECT_NEAR(half.p1().y(), 50 - 40.5 + 2.3, 1e-9) << "a minor mark at 0.5";
    // Numerals are 0.105 of the radius on the percentage scale and 0.085 on the wifi one. At
    // diameter 64.72 that would be 3.40 and 2.75, so the floors of 4.6 and 3.9 apply further down.
    EXPECT_DOUBLE_EQ(pct.numeralSize(), 5.25);
    EXPECT_DOUBLE_EQ(InstrumentBrennhaltScaleCanvas({100, T::wifiDbm}).scale().numeralSize(), 4.25);
    EXPECT_NEAR(distance({50, 50}, pct.numeralCenter(pct.ticks[0])), 30.6, 1e-9);
    const BrennhaltPrintedScale vu = InstrumentBrennhaltScaleCanvas {100, T::vuAudio}.scale();
    EXPECT_NEAR(distance({50, 50}, vu.numeralCenter(vu.ticks[3])), 32.7, 1e-9) << "the minor -7";
    EXPECT_DOUBLE_EQ(InstrumentBrennhaltScaleCanvas({64.72, T::percentage}).scale().numeralSize(), 4.6);
    EXPECT_DOUBLE_EQ(InstrumentBrennhaltScaleCanvas({64.72, T::wifiDbm}).scale().numeralSize(), 3.9);
    EXPECT_TRUE(InstrumentBrennhaltScaleCanvas({64.72, T::wifiDbm}).scale().showsNumerals());
    EXPECT_FALSE(InstrumentBrennhaltScaleCanvas({47.9, T::wifiDbm}).scale().showsNumerals());
}

TEST(InstrumentBrennhaltScale, RedZonesAndBoundaryMarksInPixels)
{
    using T = InstrumentScaleType;
    auto red = [](QColor c) { return c.alpha() > 100 && c.red() > 2 * c.green(); };
    auto dark = [](QColor c) { return c.alpha() > 100 && c.red() < 80; };
    auto at = [](const BrennhaltPrintedScale& s, double val) {
        for (const BrennhaltScaleTick& t : s.ticks)
            if (t.val == val)
                return s.markLine(t).center();
        // A value without a mark gives (0, 0), a corner well outside the arc, where the alpha
        // tests of both predicates make the check fail instead of passing by chance.
        return QPointF();
    };
    auto scale = [](T type) { return InstrumentBrennhaltScaleCanvas {100, type}.scale(); };
    auto image = [](const BrennhaltPrintedScale& s) { return renderMeter({100, 100}, [&](QPainter& p) { s.paint(p); }, 4); };
    const QImage pct = image(scale(T::percentage)), battery = image(scale(T::batteryPercentage)),
                 wifi = image(scale(T::wifiDbm));
    EXPECT_TRUE(red(colourAt(pct, at(scale(T::percentage), 0.8))));
    EXPECT_TRUE(dark(colourAt(pct, at(scale(T::percentage), 0.6))));
    EXPECT_TRUE(red(colourAt(battery, at(scale(T::batteryPercentage), 0.2))));
    EXPECT_TRUE(red(colourAt(battery, at(scale(T::batteryPercentage), 0.1))));
    EXPECT_TRUE(dark(colourAt(battery, at(scale(T::batteryPercentage), 0.4))));
    EXPECT_TRUE(red(colourAt(wifi, at(scale(T::wifiDbm), 0.167))));
    EXPECT_TRUE(dark(colourAt(wifi, at(scale(T::wifiDbm), 0.333))));
    // The arcs: red over the top right on the percentage scale, dark there on the battery's.
    const QPointF topRight(50 + 40.5 * std::cos(-20 * std::numbers::pi / 180), 50 + 40.5 * std::sin(-20 * std::numbers::pi / 180));
    // -20 degrees is (-20 + 177.5) / 175 = 0.9 on the scale: past the percentage boundary of 0.8,
    // yet far above the battery's 0.2, so one point tells the two arcs apart.
    EXPECT_TRUE(red(colourAt(pct, topRight)));
    EXPECT_TRUE(dark(colourAt(battery, topRight)));
}

TEST(InstrumentBrennhaltWaveMask, LampNameAndTheirSizes)
{
    const InstrumentBrennhaltWaveMaskView m {100, 0.5, "CPU", true, styleOf(InstrumentScaleType::percentage)};
    // With radius 50 the lamp is 0.085 * 50 across and 0.36 * 50 below the centre. The name is
    // centred 0.65 * 50 below it and may be 1.38 * 50 wide.
    EXPECT_DOUBLE_EQ(m.lampDiameter(), 4.25);
    EXPECT_EQ(m.lampCenter(), QPointF(50, 68));
    EXPECT_DOUBLE_EQ(paint::fontSize(m.nameFont()), 11);
    EXPECT_DOUBLE_EQ(m.nameWidth(), 69);
    EXPECT_EQ(m.nameCenter(), QPointF(50, 82.5));
    MonitorItemGaugeStyle lowered = styleOf(InstrumentScaleType::percentage);
    lowered.bhLabelOffsetY = 3;
    EXPECT_EQ((InstrumentBrennhaltWaveMaskView {100, 0.5, "CPU", true, lowered}).nameCenter(), QPointF(50, 85.5));

    const InstrumentBrennhaltWaveMaskView small {64.72, 0.5, "CPU", false, styleOf(InstrumentScaleType::percentage, 0.216)};
    // At radius 32.36 both ratios fall under their floors: the lamp's 2.75 is raised to 3.4 and
    // the name's 6.99 to 7.
    EXPECT_DOUBLE_EQ(small.lampDiameter(), 3.4);
    EXPECT_DOUBLE_EQ(paint::fontSize(small.nameFont()), 7);
    EXPECT_FALSE((InstrumentBrennhaltWaveMaskView {39.9, 0.5, "CPU", false, {}}).showsName());
    EXPECT_TRUE((InstrumentBrennhaltWaveMaskView {40, 0.5, "CPU", false, {}}).showsName());
    EXPECT_FALSE((InstrumentBrennhaltWaveMaskView {200, 0.5, "", false, {}}).showsName());
    // The peak begins at 0.8 itself, and levels past 1 still count. NaN does not, which is what a
    // plain comparison with 0.8 yields.
    for (auto [level, peak] : {std::pair {0.79, false}, {0.8, true}, {3.0, true}, {kNaN, false}})
        EXPECT_EQ((InstrumentBrennhaltWaveMaskView {100, level, "", false, {}}).isPeak(), peak) << level;
}

TEST(InstrumentBrennhaltWaveMask, LongNamesShrinkThenElideWithinTheirWidth)
{
    paint::ensureFontsLoaded();
    const InstrumentBrennhaltWaveMaskView m {100, 0.5, "A VERY LONG MEMORY NAME", false, styleOf(InstrumentScaleType::percentage)};
    QFont f = m.nameFont();
    // Tracking widens the text, so it has to be on the font before the fitting measures it.
    f.setLetterSpacing(QFont::AbsoluteSpacing, m.style.bhTracking);
    const QFont fitted = paint::fittedFont(f, m.channelName, m.nameWidth(), 0.6);
    EXPECT_NEAR(paint::fontSize(fitted), 0.6 * 11, 1e-9) << "no smaller than 0.6 of its size";
    EXPECT_LT(paint::elided(fitted, m.channelName, m.nameWidth()).size(), m.channelName.size());
    // Only the name is painted, so the lit bounds are its own. They are in pixels, four to the
    // point, hence the divisions by 4; the limits come to 14 and 86.
    const QImage img = renderMeter({100, 100}, [&](QPainter& p) { m.paintName(p); }, 4);
    const QRect lit = paint::test::litBounds(img);
    EXPECT_GE(lit.left() / 4.0, 50 - 69 / 2.0 - 1.5) << "within 1.38 r (shadows aside)";
    EXPECT_LE(lit.right() / 4.0, 50 + 69 / 2.0 + 1.5);
}

TEST(SystemMonitorBrennhaltMeter, GeometryAndNeedleAngles)
{
    const SystemMonitorBrennhaltMeterView v {0.5, "50%", "CPU", "bh_silver", styleOf(InstrumentScaleType::percentage), {100, 100}, 1};
    const BrennhaltFrontGeometry g = v.geometry();
    // The chain from 100 x 100: 100 - 2 * 4.6 = 90.8, times 0.865 is 78.542, and two bezels of
    // 0.088 of that leave 64.718608 for the face. The needle is 0.82 of the face radius long; its
    // base, 0.036 of it, would be 1.165 and is raised to 1.2.
    EXPECT_NEAR(g.cheekWidth, 4.6, 1e-12);
    EXPECT_NEAR(g.panelWidth, 90.8, 1e-12);
    EXPECT_NEAR(g.meterDiameter, 78.542, 1e-9);
    EXPECT_NEAR(g.bezelThickness, 6.911696, 1e-9);
    EXPECT_NEAR(g.faceDiameter, 64.718608, 1e-9);
    EXPECT_NEAR(g.faceRadius, 32.359304, 1e-9);
    EXPECT_NEAR(BrennhaltDialNeedle {g.faceRadius}.shape().length, 26.5346, 1e-4);
    EXPECT_DOUBLE_EQ(BrennhaltDialNeedle {g.faceRadius}.shape().baseWidth, 1.2);
    EXPECT_NEAR(v.centerCapDiameter(), 5.8247, 1e-4);
    EXPECT_EQ(v.waveMask().channelName, "CPU");
    EXPECT_TRUE(v.waveMask().isSilver);

    // Angles here count from noon: -87.5 + 175 * value, with the value held to 0..1. NaN lands at
    // the top end but must leave the lamp dark, which the loop's second check covers.
    const std::pair<double, double> angles[] = {{0, -87.5}, {0.5, 0}, {1, 87.5}, {1.5, 87.5}, {-1, -87.5}, {kNaN, 87.5}, {0.25, -43.75}};
    for (auto [value, angle] : angles) {
        SystemMonitorBrennhaltMeterView m = v;
        m.value = value;
        EXPECT_DOUBLE_EQ(m.needleAngle(), angle) << value;
        EXPECT_TRUE(std::isnan(value) ? !m.waveMask().isPeak() : true);
    }
    const SystemMonitorBrennhaltMeterView wide {0.5, "", "CPU", "bh_black", {}, {200, 100}, 1};
    // In a wide cell the height sets the limit: 0.865 * 100 = 86.5.
    EXPECT_NEAR(wide.geometry().meterDiameter, 86.5, 1e-9);
    EXPECT_NEAR(wide.geometry().faceDiameter, 71.276, 1e-9);
    // The theme's case matters here, whereas the VU meter takes the same upper-case spelling as
    // silver.
    EXPECT_FALSE((SystemMonitorBrennhaltMeterView {0, "", "", "BH_SILVER", {}, {100, 100}, 1}).isSilver());
}

TEST(SystemMonitorBrennhaltMeter, DrawsNeedleWaveAndNameButNeverTheText)
{
    paint::ensureFontsLoaded();
    paint::LayerCache cache;
    // 300 x 300: face radius 97.078 about (150, 150).
    SystemMonitorBrennhaltMeterView v {0.5, "50.0%", "CPU", "bh_black", styleOf(InstrumentScaleType::percentage), {300, 300}, 1};
    const QImage img = draw(v, cache);
    EXPECT_LT(luma(colourAt(img, {150, 90})), 0.3) << "the needle straight up at 0.5";
    EXPECT_TRUE(isBacklit(colourAt(img, {120, 95})));
    EXPECT_TRUE(isCopper(colourAt(img, {150, 235}))) << "the copper wave";
    // The lamp is 0.085 * 97.078 = 8.25 across. The sample lies 2 beside its centre, about a
    // quarter of that, where a lit lens shows red.
    EXPECT_FALSE(isRedLamp(colourAt(img, {150 + 2, 150 + 0.36 * 97.078}))) << "0.5 is no peak";
    SystemMonitorBrennhaltMeterView peak = v;
    peak.value = 0.8;
    EXPECT_TRUE(isRedLamp(colourAt(draw(peak, cache), {150 + 2, 150 + 0.36 * 97.078})));
    SystemMonitorBrennhaltMeterView other = v;
    other.text = "a completely different figure";
    EXPECT_EQ(draw(other, cache), img) << "the text is never drawn";
    SystemMonitorBrennhaltMeterView nameless = v;
    nameless.label.clear();
    EXPECT_NE(draw(nameless, cache), img) << "the name is";
    SystemMonitorBrennhaltMeterView silver = v;
    silver.theme = "bh_silver";
    EXPECT_TRUE(isGreyish(colourAt(draw(silver, cache), {150, 235})));
}

TEST(SystemMonitorBrennhaltMeter, TheNeedleTravelsForTheUpdateInterval)
{
    paint::SteppedClock clock;
    paint::LayerCache cache;
    FaceState state(clock);
    // State and cache outlive the calls, while each call has its own context. The needle is read
    // back by its key, which must be the one the view paints under.
    auto drawAt = [&](double value, double interval) {
        FaceContext ctx(state, cache);
        const SystemMonitorBrennhaltMeterView v {value, "", "CPU", "bh_black", {}, {144, 144}, interval};
        renderMeter(v.size, [&](QPainter& p) { v.paint(p, ctx); });
        return state.needle("bh.meter.needle").value();
    };
    EXPECT_DOUBLE_EQ(drawAt(0.2, 2), -87.5 + 35) << "first shown in place";
    // No time has passed, so this call only starts the travel, from -52.5 towards 17.5.
    drawAt(0.6, 2);
    clock.advance(1);
    // Drawing the same value again must not restart the travel: one second into two, the needle is
    // midway, at (-52.5 + 17.5) / 2 = -17.5.
    EXPECT_NEAR(drawAt(0.6, 2), -87.5 + 70, 1e-9) << "half way after half the interval";
    clock.advance(1);
    EXPECT_NEAR(drawAt(0.6, 2), -87.5 + 105, 1e-9);
    EXPECT_DOUBLE_EQ(drawAt(0.9, 0), -87.5 + 157.5) << "interval 0 moves at once";
}

TEST(SystemMonitorBrennhaltMeter, TheMonitorWidgetDrawsBrennhaltFormatsThroughItsBrandRow)
{
    paint::LayerCache cache;
    paint::SteppedClock clock;
    for (const char* kind : {"cpu", "clock"})
        for (const char* format : {"bh_silver", "bh_black"}) {
            FaceInputs in;
            in.kind = QString::fromLatin1(kind);
            in.format = QString::fromLatin1(format);
            in.value = 42;
            in.text = QStringLiteral("42.0%");
            const auto face = FaceRegistry::shared().make(views::SystemMonitorWidget, in);
            ASSERT_NE(face, nullptr) << kind << " " << format;
            // With one state for all the faces, a needle could carry over from the face before.
            FaceState state(clock);
            FaceContext ctx(state, cache);
            const QImage img = renderMeter({144, 144}, [&](QPainter& p) { face->paint(p, QRectF(0, 0, 144, 144), ctx); });
            // A cheek is 0.046 * 144 = 6.6 wide, so x = 3 is near its middle. The next point is
            // 31.6 from the centre, inside the face radius of 46.6.
            EXPECT_TRUE(isCopper(colourAt(img, {3, 72}))) << kind << " " << format << ": the left cheek";
            EXPECT_TRUE(isBacklit(colourAt(img, {72 - 30, 72 - 10}))) << kind << " " << format << ": the lit face";
        }
}
