/*
 * Checks the system monitor's meter from its rules up to the finished widget. Plain functions for
 * needle angle, alert, lamps and geometry are compared with tables; then whole meters are painted
 * and compared in pairs that differ in one input, so that the changed pixels show where the
 * needle, score or lamp was drawn. One test steps a clock by hand to follow the needle's motion
 * and counts cache misses to tell stored layers from live ones. Another compares the registry's
 * widget with a meter built directly. The last group checks the scale canvas: its marks, red
 * ranges, numeral sizes and arc.
 */
#include "paint/Canvas.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "widgets/FaceState.h"
#include "widgets/FaceRegistry.h"
#include "widgets/gauges/GaugeFaces.h"
#include "widgets/meters/vellmore/InstrumentVellmoreScaleCanvas.h"
#include "widgets/meters/vellmore/SystemMonitorVellmoreMeterView.h"
#include "widgets/meters/vellmore/VellmoreThemedContainer.h"
#include "widgets/preview/WidgetPreview.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrune;
using paint::test::litPixels;
using paint::test::render;
using Scale = InstrumentScaleType;

namespace {

MonitorItemGaugeStyle styleOf(Scale type, bool lamps = true)
{
    MonitorItemGaugeStyle s;
    s.scaleType = type;
    s.showPilotLedsInVl = lamps;
    return s;
}

// The defaults give a calm percentage meter with its lamps on. The value is a fraction from 0 to
// 1, while the text is drawn as given and need not agree with it.
SystemMonitorVellmoreMeterView meter(double value, QSizeF size = {200, 200}, QString text = "38.5%",
                                     QString theme = "vl_blue", Scale type = Scale::percentage)
{
    return {value, std::move(text), "CPU", std::move(theme), styleOf(type), size, 1.0};
}

// Drawn without a margin, so image pixels are the meter's own coordinates. The needle is new each
// time and a new needle is shown in place, so no image catches it half way.
QImage draw(const SystemMonitorVellmoreMeterView& m, paint::LayerCache& cache)
{
    paint::NeedleAnimator needle;
    return render(int(std::ceil(m.size.width())), int(std::ceil(m.size.height())),
                  [&](QPainter& p) { m.paint(p, needle, cache); });
}

// The sum over red, green and blue, from 0 to 765. Alpha is left out.
int difference(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

TEST(VellmoreMonitorMeter, NeedleAlertLampsAndLook)
{
    // The value is held to 0 to 1 and spread over 90 degrees: 0.25 gives -45 + 0.25 * 90 = -22.5.
    // NaN lands at the top end, not at rest.
    for (auto [value, angle] : {std::pair {0.0, -45.0}, {0.5, 0.0}, {1.0, 45.0}, {1.3, 45.0}, {-0.2, -45.0},
                                {std::nan(""), 45.0}, {0.25, -22.5}})
        EXPECT_DOUBLE_EQ(vellmoreMeterNeedleAngle(value), angle) << value;

    struct Alert {
        Scale type;
        double value;
        bool alert;
    };
    // Percentage and audio scales warn above 0.8, signal and battery scales below 0.2, where a low
    // figure is the bad one. The limits themselves do not warn.
    for (const Alert& a : {Alert {Scale::percentage, 0.8, false}, Alert {Scale::percentage, 0.8001, true},
                           Alert {Scale::percentage, 0.1, false}, Alert {Scale::vuAudio, 0.8, false},
                           Alert {Scale::vuAudio, 0.81, true}, Alert {Scale::wifiDbm, 0.2, false},
                           Alert {Scale::wifiDbm, 0.1999, true}, Alert {Scale::wifiDbm, 0.95, false},
                           Alert {Scale::batteryPercentage, 0.2, false}, Alert {Scale::batteryPercentage, 0.0, true}})
        EXPECT_EQ(vellmoreMeterIsAlert(a.value, a.type), a.alert) << int(a.type) << " at " << a.value;

    // A window of exactly 50 still has lamps, and the style's switch turns them off at any size.
    EXPECT_FALSE(vellmoreMeterShowsLamps(49.9, styleOf(Scale::percentage)));
    EXPECT_TRUE(vellmoreMeterShowsLamps(50, styleOf(Scale::percentage)));
    EXPECT_FALSE(vellmoreMeterShowsLamps(200, styleOf(Scale::percentage, false)));

    for (auto [theme, black] : {std::pair {"vl_black", true}, {"vlblack", true}, {"VL_BLACK", false},
                                {"vl_blue", false}, {"vl_black ", false}})
        EXPECT_EQ(meter(0.5, {100, 100}, "", theme).isBlackTheme(), black) << theme;
}

TEST(VellmoreMonitorMeter, FaceGeometryAndScore)
{
    // A 100 x 100 meter: the container's 84 x 62 window, whose backlight
    // centres on the needle's pivot.
    const SystemMonitorVellmoreMeterView m = meter(0.5, {100, 100});
    const QSizeF win = m.windowSize();
    EXPECT_EQ(win, QSizeF(84, 62));
    // The face works in the window's coordinates, so its pivot can be compared directly with the
    // container's backlight pivot, which is counted from the same corner.
    const VellmoreMeterFaceGeometry g = vellmoreMeterFaceGeometry(win);
    EXPECT_NEAR(g.arcRadius, 43.68, 1e-9);
    EXPECT_EQ(g.pivot, vellmorePanelGeometry({100, 100}).backlight.pivot);
    EXPECT_NEAR(g.pivot.y(), 68.5648, 1e-9);
    EXPECT_NEAR(g.needleLength, 48.6336, 1e-9);
    EXPECT_NEAR(g.needleBaseWidth, 0.992, 1e-9);
    EXPECT_NEAR(g.capDiameter, 5, 1e-9);
    // The inset is the same for both lamps, one measured from the window's left side and one from
    // its right.
    EXPECT_NEAR(g.lampRowInset, 20, 1e-9);
    EXPECT_NEAR(g.lampRowCenterY, 11.78, 1e-9);
    const InstrumentVellmoreScaleCanvas s = m.scale(win);
    EXPECT_EQ(s.pivot, g.pivot);
    EXPECT_EQ(s.scaleType, Scale::percentage);
    EXPECT_EQ(std::pair(s.minAngle, s.maxAngle), std::pair(-45.0, 45.0));

    // The score: 8 in from the right, max(0.06 h, 5) - offset up from the bottom.
    struct Score {
        double offset, fontScale, bottom, size;
    };
    // In the 84 x 62 window the box ends at 84 - 8 = 76 and 62 - 5 = 57, since 0.06 * 62 = 3.72 is
    // under the floor of 5. A positive offset moves it down: 57 + 2 = 59. The font is 0.12 * 62 =
    // 7.44 times the scale but at least 8.5, so scales 0 and 1 both give 8.5 and scale 2 gives
    // 14.88.
    for (const Score& c : {Score {0, 1, 57, 8.5}, Score {2, 1, 59, 8.5}, Score {-3, 1, 54, 8.5}, Score {0, 0, 57, 8.5},
                           Score {0, 2, 57, 14.88}}) {
        SystemMonitorVellmoreMeterView v = m;
        v.style.vlScoreOffsetY = c.offset;
        v.style.vlScoreFontScale = c.fontScale;
        EXPECT_EQ(v.scoreBox(win), QRectF(0, 0, 76, c.bottom)) << c.offset;
        EXPECT_NEAR(paint::fontSize(v.scoreFont(win)), c.size, 1e-9) << c.fontScale;
    }
    EXPECT_NEAR(paint::fontSize(meter(0.5, {200, 200}).scoreFont({168, 124})), 14.88, 1e-9);

    SystemMonitorVellmoreMeterView v = m;
    EXPECT_TRUE(v.showsScore());
    v.text.clear();
    EXPECT_FALSE(v.showsScore()) << "an empty text hides the score";
    v.text = "1%";
    // Either condition hides the score alone: here the text is present and the style's switch is
    // off.
    v.style.showScoreInVlDial = false;
    EXPECT_FALSE(v.showsScore());
}

TEST(VellmoreMonitorMeter, NeedleScoreAndLampPixels)
{
    paint::ensureFontsLoaded();
    paint::LayerCache cache;
    // 200 x 200: window (16, 24)-(184, 148), pivot (100, 161.13), tip near y 64.
    const QImage mid = draw(meter(0.5), cache), rest = draw(meter(0), cache);
    // At 0.5 the needle stands upright on x = 100, the border between columns 99 and 100. It may
    // cover either one only in part, so the stronger change of the two counts.
    auto needleAt = [&](int y) {
        return std::max(difference(mid.pixelColor(99, y), rest.pixelColor(99, y)),
                        difference(mid.pixelColor(100, y), rest.pixelColor(100, y)));
    };
    // From just below the tip to just above the window's lower edge at 148. The other image has
    // its needle at -45 degrees, well away from this column.
    for (int y = 70; y <= 145; y += 5)
        EXPECT_GT(needleAt(y), 40) << "y " << y;
    for (int y : {52, 57})
        EXPECT_LT(needleAt(y), 15) << "above the tip, y " << y;
    // Eight pixels beside the needle nothing may change, so a wide smear would fail here.
    EXPECT_LT(difference(mid.pixelColor(92, 100), rest.pixelColor(92, 100)), 15);
    // Orange there, over the blue: the needle's 0.75-point blade covers part of a pixel.
    auto warmth = [](const QColor& c) { return c.red() - c.blue(); };
    EXPECT_GT(std::max(warmth(mid.pixelColor(99, 80)), warmth(mid.pixelColor(100, 80))),
              warmth(rest.pixelColor(99, 80)) + 100);

    // The score sits in the window's lower right corner, and only there.
    const QImage unscored = draw(meter(0.5, {200, 200}, ""), cache);
    // The two images share the value and differ in the text alone, so a changed pixel belongs to
    // the score. Its box ends at x = 16 + 168 - 8 = 176 and y = 24 + 124 - 7.44 = 140.56.
    int inCorner = 0, elsewhere = 0;
    for (int y = 24; y < 148; ++y)
        for (int x = 16; x < 184; ++x) {
            const bool changed = difference(mid.pixelColor(x, y), unscored.pixelColor(x, y)) > 30;
            (x > 110 && y > 120 ? inCorner : elsewhere) += changed;
        }
    EXPECT_GT(inCorner, 40);
    EXPECT_EQ(elsewhere, 0);

    // ALERT above 0.8: the right lamp, at the inset from the window's right.
    const VellmoreMeterFaceGeometry g = vellmoreMeterFaceGeometry({168, 124});
    // The needle moves between these values too, but it is about 97 long and ends near y 75 at 27
    // degrees and y 78 at 31.5 degrees, below the rows scanned for the lamp.
    const QImage calm = draw(meter(0.8), cache), alert = draw(meter(0.85), cache);
    int lit = 0;
    for (int y = 24 + int(g.lampRowCenterY) - 3; y <= 24 + int(g.lampRowCenterY) + 3; ++y)
        for (int x = 16 + 168 - int(g.lampRowInset) - 40; x < 16 + 168 - int(g.lampRowInset); ++x)
            lit += alert.pixelColor(x, y).red() > calm.pixelColor(x, y).red() + 60;
    EXPECT_GT(lit, 10);

    // No lamps in a window under 50 across: the RUN lamp's place shows the backlight only.
    auto runLamp = [&](const SystemMonitorVellmoreMeterView& v) {
        // The lamp's place is known in the window's coordinates and the image is in the panel's,
        // so the window's corner has to be added.
        const QSizeF w = v.windowSize();
        const VellmoreMeterFaceGeometry fg = vellmoreMeterFaceGeometry(w);
        const QRectF window = vellmorePanelGeometry(v.size).window;
        return draw(v, cache).pixelColor((window.topLeft() + QPointF(fg.lampRowInset + 2.25, fg.lampRowCenterY)).toPoint());
    };
    const QColor shown = runLamp(meter(0.5, {100, 100}));
    EXPECT_GT(shown.green(), shown.blue()) << "RUN is lit green";
    // At this height the insets are 0.12 * 86.25 = 10.35 and 26, which leaves 86.25 - 36.35 =
    // 49.9, just short of the 50 that lamps need.
    const QColor none = runLamp(meter(0.5, {100, 86.25}));
    EXPECT_LT(none.green(), none.blue())
        << "a window 84 x 49.9 has none";
}

TEST(VellmoreMonitorMeter, WideWindowClipsThePivot)
{
    paint::LayerCache cache;
    // 300 x 100: window 252 x 62 with the pivot 54 below its edge; nothing
    // of the cap or needle foot shows on the bezel.
    const QImage wide = draw(meter(0.5, {300, 100}), cache), calm = draw(meter(0, {300, 100}), cache);
    // The window ends at y = 12 + 62 = 74, so these rows are bezel. Column 150 is the middle,
    // where the upright needle would run on down to its pivot if it were not clipped.
    for (int y = 75; y < 100; ++y)
        EXPECT_LT(difference(wide.pixelColor(150, y), calm.pixelColor(150, y)), 10) << y;
    EXPECT_GT(difference(wide.pixelColor(150, 60), calm.pixelColor(150, 60)), 40) << "the needle's upper part";
}

TEST(VellmoreMonitorMeter, StaticLayersNeedleMotionAndBadSizes)
{
    paint::SteppedClock clock;
    FaceState state(clock);
    paint::LayerCache cache;
    FaceContext ctx(state, cache);
    QImage img = paint::test::canvas(144, 144);
    QPainter p(&img);
    SystemMonitorVellmoreMeterView m = meter(0.2, {144, 144}, "20%", "vl_black");
    m.interval = 0.5;
    m.paint(p, ctx);
    // The same needle the meter paints with, found in the face's state by its name. It outlives a
    // single paint, which is what lets the needle move from the old value to the new.
    paint::NeedleAnimator& needle = state.needle("needle");
    // -45 + 0.2 * 90 = -27.
    EXPECT_DOUBLE_EQ(needle.value(), -27) << "shown in place at first";
    const auto misses = cache.stats().misses;
    m.value = 0.7;
    m.text = "70%";
    m.paint(p, ctx);
    EXPECT_EQ(cache.stats().misses, misses) << "a new figure draws only the needle and the score";
    // Moving the clock is enough: the needle works out its position when asked, with no paint in
    // between.
    clock.advance(0.25);
    // Half of the 0.5 second interval has passed, so the needle is half way from -27 to 18: (-27 +
    // 18) / 2 = -4.5.
    EXPECT_NEAR(needle.value(), -4.5, 1e-9) << "half way through the update interval";
    clock.advance(0.25);
    EXPECT_NEAR(needle.value(), 18, 1e-9);
    // Above 0.8 the lamp is lit. The other layers are found again, so the count rises by one.
    m.value = 0.9;
    m.paint(p, ctx);
    EXPECT_EQ(cache.stats().misses, misses + 1) << "ALERT lit is one more layer";
    // The interval is cleared before the value changes, because the paint that sees a new value is
    // the one that starts the motion.
    m.interval = 0;
    m.value = 0;
    m.paint(p, ctx);
    EXPECT_DOUBLE_EQ(needle.value(), -45) << "no interval: it jumps";
    p.end();

    paint::NeedleAnimator n;
    for (QSizeF bad : {QSizeF(0, 100), QSizeF(-5, 100), QSizeF(std::nan(""), 50), QSizeF(100, HUGE_VAL)})
        EXPECT_EQ(litPixels(render(100, 100, [&](QPainter& q) { meter(0.5, bad).paint(q, n, cache); })), 0)
            << bad.width() << " x " << bad.height();
}

TEST(VellmoreMonitorMeter, PreviewsVellmoreMonitorPads)
{
    paint::ensureFontsLoaded();
    // The value is a percentage here, 62 and not 0.62; the widget turns it into the fraction the
    // meter takes.
    auto inputs = [](const char* kind, const char* format) {
        FaceInputs in;
        in.kind = QString::fromLatin1(kind);
        in.format = QString::fromLatin1(format);
        in.value = 62;
        in.text = "62.0%";
        in.interval = 2;
        return in;
    };
    for (const char* format : {"vl_black", "vl_blue"})
        for (const char* kind : {"cpu", "mem", "wifi", "bat", "disk"})
            EXPECT_NE(SystemMonitorWidgetFace::make(inputs(kind, format)), nullptr) << kind << " " << format;

    // The widget draws exactly the meter it is handed its row's figures for.
    paint::LayerCache cache;
    paint::SteppedClock clock;
    // A state for each drawing, so both needles are new and shown in place. With one shared state
    // the second drawing would depend on what the first left behind.
    FaceState a(clock), b(clock);
    FaceContext ca(a, cache), cb(b, cache);
    const QImage widget = render(144, 144, [&](QPainter& p) {
        SystemMonitorWidgetFace::make(inputs("mem", "vl_black"))->paint(p, QRectF(0, 0, 144, 144), ca);
    });
    // The style comes from the registry under the same kind and name, so the meter built by hand
    // differs from the widget's in nothing but who made it.
    MonitorItemGaugeStyle style = MonitorItemGaugeRegistry::style("mem", "MEMORY");
    const QImage direct = render(144, 144, [&](QPainter& p) {
        SystemMonitorVellmoreMeterView {0.62, "62.0%", "MEMORY", "vl_black", style, {144, 144}, 2}.paint(p, cb);
    });
    // Pixel for pixel, with no tolerance: the widget may add nothing of its own.
    EXPECT_EQ(widget, direct);

    // From the PAD's address through the grid's preview dispatcher.
    ButtonConfig pad;
    pad.actionURL = "sys://monitor/wifi?format=vl_blue";
    const std::optional<PreviewSpec> spec = cellPreview(pad);
    // Stops the test here if the address gave no preview, as the lines below read from the
    // optional.
    ASSERT_TRUE(spec);
    const std::unique_ptr<WidgetFace> face = FaceRegistry::shared().make(spec->view, spec->inputs);
    ASSERT_NE(face, nullptr);
    FaceState c(clock);
    FaceContext cc(c, cache);
    const QImage cell = render(144, 144, [&](QPainter& p) { face->paint(p, QRectF(0, 0, 144, 144), cc); });
    const QPointF name = vellmorePanelGeometry({144, 144}).labelCenter;
    int green = 0;
    // One row of pixels through the name's centre, x from 57 to 87. A few green ones are enough,
    // as a single row cuts each letter's strokes just briefly.
    for (int x = int(name.x()) - 15; x <= int(name.x()) + 15; ++x) {
        const QColor px = cell.pixelColor(x, int(name.y()));
        green += px.green() > 180 && px.red() < 100;
    }
    EXPECT_GT(green, 3) << "\"WI-FI\" glows on the bezel";
}

TEST(VellmoreInstrumentScale, TickTables)
{
    auto ticks = [](Scale type) { return instrumentVellmoreTicks(type); };
    EXPECT_EQ(ticks(Scale::vuAudio).size(), 9u);
    EXPECT_EQ(ticks(Scale::percentage).size(), 11u);
    EXPECT_EQ(ticks(Scale::wifiDbm).size(), 7u);
    EXPECT_EQ(ticks(Scale::batteryPercentage).size(), 11u);

    struct Mark {
        Scale type;
        const char* numeral;
        double ratio;
        bool red, major;
    };
    // Returns a copy of the mark at this ratio. A missing mark is reported and an empty one
    // returned, so the remaining rows of the table are still checked.
    auto find = [&](Scale type, double ratio) {
        for (const VellmoreScaleTick& t : ticks(type))
            if (std::abs(t.ratio - ratio) < 1e-9)
                return t;
        ADD_FAILURE() << "no mark at " << ratio;
        return VellmoreScaleTick {};
    };
    // The signal scale's ratios are rounded to three places, 0.167 and not 1/6. The search allows
    // a difference of just 1e-9, so these numbers must match the table's own rounding. Marks at
    // the limits, such as 80 or the battery's 20, are already red.
    for (const Mark& m : {Mark {Scale::percentage, "80", 0.8, true, true}, Mark {Scale::percentage, "", 0.7, false, false},
                          Mark {Scale::percentage, "", 0.9, true, false}, Mark {Scale::percentage, "0", 0, false, true},
                          Mark {Scale::batteryPercentage, "0", 0, true, true},
                          Mark {Scale::batteryPercentage, "", 0.1, true, false},
                          Mark {Scale::batteryPercentage, "20", 0.2, true, true},
                          Mark {Scale::batteryPercentage, "", 0.3, false, false},
                          Mark {Scale::batteryPercentage, "100", 1, false, true},
                          Mark {Scale::wifiDbm, "-80", 0.167, true, true}, Mark {Scale::wifiDbm, "-70", 0.333, false, true},
                          Mark {Scale::wifiDbm, "-40", 0.833, false, true}, Mark {Scale::vuAudio, "-1", 0.73, false, false},
                          Mark {Scale::vuAudio, "0", 0.82, true, true}, Mark {Scale::vuAudio, "+1", 0.91, true, false}}) {
        const VellmoreScaleTick t = find(m.type, m.ratio);
        EXPECT_EQ(t.db, QString::fromLatin1(m.numeral)) << int(m.type) << " at " << m.ratio;
        EXPECT_EQ(t.isRed, m.red) << int(m.type) << " at " << m.ratio;
        EXPECT_EQ(t.isMajor, m.major) << int(m.type) << " at " << m.ratio;
    }
    // The audio scale is left out because its minor marks, such as "-1", carry numerals.
    for (Scale type : {Scale::percentage, Scale::batteryPercentage})
        for (const VellmoreScaleTick& t : ticks(type))
            EXPECT_EQ(t.db.isEmpty(), !t.isMajor) << "only minor marks go without a numeral";
}

TEST(VellmoreInstrumentScale, RedRangesAndNumeralSizes)
{
    struct Range {
        Scale type;
        double from, to;
    };
    // The red range is a matter of drawing and is not the alert limit: the signal scale is red up
    // to 0.25 but warns below 0.2, and the audio scale is red from 0.82 but warns above 0.8.
    for (const Range& r : {Range {Scale::vuAudio, 0.82, 1}, Range {Scale::percentage, 0.8, 1},
                           Range {Scale::wifiDbm, 0, 0.25}, Range {Scale::batteryPercentage, 0, 0.2}}) {
        EXPECT_DOUBLE_EQ(InstrumentVellmoreScaleCanvas::redFrom(r.type), r.from) << int(r.type);
        EXPECT_DOUBLE_EQ(InstrumentVellmoreScaleCanvas::redTo(r.type), r.to) << int(r.type);
    }
    struct Size {
        Scale type;
        double m, numeral;
    };
    // The signal scale's numerals are smaller than the others', 5.8 against 7 at m = 100.
    for (const Size& s : {Size {Scale::wifiDbm, 60, 4.6}, Size {Scale::wifiDbm, 100, 5.8},
                          Size {Scale::percentage, 60, 5.5}, Size {Scale::batteryPercentage, 100, 7}}) {
        // The height is twice the width, so m is the shorter side here. Pivot and radius play no
        // part in the numeral's size.
        const InstrumentVellmoreScaleCanvas c {{s.m, s.m * 2}, {}, 40, false, s.type, -45, 45};
        EXPECT_NEAR(c.canvas().metrics().labelSize, s.numeral, 1e-9) << int(s.type) << " at " << s.m;
        EXPECT_TRUE(c.canvas().isSingle) << "no channel name";
    }
}

TEST(VellmoreInstrumentScale, RedArcAndNumeralPixels)
{
    paint::ensureFontsLoaded();
    // The whole square serves as the window, and pivot and radius come from the shared arc
    // function, so the scale is tested on the arc it would have in a face of that size.
    auto scale = [](Scale type, double s, bool black = false) {
        const VellmoreNeedleArc arc = vellmoreNeedleArc({s, s});
        return InstrumentVellmoreScaleCanvas {{s, s}, arc.pivot, arc.radius, black, type, -45, 45};
    };
    // Alpha is checked as well because the scale is drawn with no plate behind it: a pixel the arc
    // barely touches may still report a strong red.
    auto red = [](const QColor& c) { return c.red() > 150 && c.red() > c.blue() + 60 && c.alpha() > 120; };
    // Points on the arc at a fraction of the sweep.
    auto along = [](const InstrumentVellmoreScaleCanvas& c, double ratio) {
        // Zero degrees points straight up and positive angles lean right, so x takes the sine and
        // y subtracts the cosine. A ratio of 0.9 gives -45 + 81 = 36 degrees.
        const double a = (-45 + 90 * ratio) * M_PI / 180;
        return QPointF(c.pivot.x() + c.arcRadius * std::sin(a), c.pivot.y() - c.arcRadius * std::cos(a)).toPoint();
    };
    struct Probe {
        Scale type;
        double ratio;
        bool red;
    };
    // The signal probes 0.22 and 0.28 lie on either side of its border at 0.25, and the audio
    // probe 0.79 lies just below 0.82. The others are well inside or outside their ranges.
    for (const Probe& pr : {Probe {Scale::percentage, 0.9, true}, Probe {Scale::percentage, 0.1, false},
                            Probe {Scale::batteryPercentage, 0.1, true}, Probe {Scale::batteryPercentage, 0.9, false},
                            Probe {Scale::wifiDbm, 0.22, true}, Probe {Scale::wifiDbm, 0.28, false},
                            Probe {Scale::vuAudio, 0.9, true}, Probe {Scale::vuAudio, 0.79, false}}) {
        // Red must be told from the plain arc in both looks, since the scale is given its look as
        // a flag.
        for (bool black : {false, true}) {
            const InstrumentVellmoreScaleCanvas c = scale(pr.type, 200, black);
            const QImage img = render(200, 200, [&](QPainter& p) { c.paint(p); });
            EXPECT_EQ(red(img.pixelColor(along(c, pr.ratio))), pr.red) << int(pr.type) << " at " << pr.ratio;
        }
    }

    // Numerals from m = 40 up, not at 39.9.
    for (double s : {39.9, 40.0}) {
        const InstrumentVellmoreScaleCanvas c = scale(Scale::percentage, s);
        const QPointF at = c.canvas().labelCenter(instrumentVellmoreTicks(Scale::percentage)[4]);  // "40"
        const QImage img = render(40, 40, [&](QPainter& p) { c.paint(p); });
        // A 7 x 5 pixel box round the numeral's centre, 3 to each side and 2 up and down, small
        // enough to leave the arc and the marks out of the count.
        const int inked = litPixels(img, QRect(at.toPoint() - QPoint(3, 2), QSize(7, 5)), 60);
        if (s < 40)
            EXPECT_EQ(inked, 0);
        else
            EXPECT_GT(inked, 3);
    }
}

// A figure too long for the corner shrinks and is cut short there; it
// never runs left over the scale.
TEST(VellmoreMonitorMeter, AHugeScoreKeepsToItsCorner)
{
    paint::ensureFontsLoaded();
    paint::LayerCache cache;
    // The corner shrinks with the panel while the text stays the same, so the smallest side is the
    // hardest case. At 80 the window is only 80 - 2 * 8 = 64 wide.
    for (const double side : {80.0, 120.0, 200.0}) {
        const QSizeF size(side, side);
        const QRectF window = vellmorePanelGeometry(size).window;
        const QImage unscored = draw(meter(0.5, size, ""), cache);
        const QImage huge = draw(meter(0.5, size, "1000000000000.0%"), cache);
        int right = 0, left = 0;
        for (int y = int(window.top()); y < int(window.bottom()); ++y)
            for (int x = int(window.left()); x < int(window.right()); ++x) {
                // The corner may use the window's right half; one pixel left of the middle is
                // allowed for smoothed edges. At side 80 the middle is x = 40, so changes from x =
                // 39 on count as right.
                const bool changed = difference(huge.pixelColor(x, y), unscored.pixelColor(x, y)) > 30;
                (x >= window.center().x() - 1 ? right : left) += changed;
            }
        // Without this check a score that was dropped altogether would pass, since it would leave
        // the left half untouched too.
        EXPECT_GT(right, 10) << side;
        EXPECT_EQ(left, 0) << side;
    }
}
