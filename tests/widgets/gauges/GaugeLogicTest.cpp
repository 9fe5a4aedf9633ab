// The monitor widget's logic without drawing: the style registry, the value
// and colour helpers, the dispatch and the geometry of each look.
#include "GaugeTestSupport.h"

#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "widgets/gauges/GaugeDispatch.h"
#include "widgets/gauges/GaugeNumbers.h"
#include "widgets/gauges/MonitorItemGaugeRegistry.h"
#include "widgets/gauges/hardware/HardwareBezelView.h"
#include "widgets/gauges/looks/CrtRingLook.h"
#include "widgets/gauges/looks/RingGaugeLook.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrune;
using S = InstrumentScaleType;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Fills the view directly, without going through FaceInputs, so a test can hand over raw values
// such as NaN or 130. Theme colour, interval and per-core values keep their defaults.
SystemMonitorWidgetView widget(const QString& type, double value, const QString& text = {},
                               const QString& format = {}, const QString& label = {})
{
    SystemMonitorWidgetView v;
    v.type = type;
    v.value = value;
    v.text = text;
    v.format = format;
    v.label = label;
    return v;
}

// A high-voltage sign followed by the variation selector for emoji display. Both code points are
// needed: the first alone does not count as charging, as the battery tests below check.
const QString kBolt = QStringLiteral("\u26A1\uFE0F");

// How many of count segments take each of three colours.
template <class ColourOf>
std::tuple<int, int, int> colourCounts(ColourOf colourOf, int count, QColor a, QColor b, QColor c)
{
    // A colour matching none of the three is counted nowhere, so the counts then add up to less
    // than count and the comparison fails.
    int na = 0, nb = 0, nc = 0;
    for (int i = 0; i < count; ++i) {
        const QColor colour = colourOf(i, count);
        na += colour == a;
        nb += colour == b;
        nc += colour == c;
    }
    return {na, nb, nc};
}

} // namespace

TEST(GaugeStyleRegistry, RowsByKindInAnyCase)
{
    // Kinds are looked up without regard to case. One without a row of its own, such as "cpu_core"
    // or the empty kind, gets its own name in capitals as caption and the ratio 0.18.
    struct Row {
        const char* kind;
        const char* caption;
        S scale;
        bool leds;
        double ratio, tracking;
    } rows[] = {
        {"clock", "CLOCK", S::percentage, false, 0.22, 1.2}, {"CPU", "CPU", S::percentage, true, 0.22, 1.2},
        {"gpu", "GRAPHICS", S::percentage, true, 0.2, 0.6},  {"mem", "MEMORY", S::percentage, true, 0.21, 0.8},
        {"memory", "MEMORY", S::percentage, true, 0.21, 0.8}, {"wifi", "WI-FI", S::wifiDbm, true, 0.2, 1.2},
        {"disk", "DISK", S::percentage, false, 0.2, 1.2},    {"Battery", "BATTERY", S::batteryPercentage, false, 0.2, 1.0},
        {"bat", "BATTERY", S::batteryPercentage, false, 0.2, 1.0},
        {"cpu_core", "CPU_CORE", S::percentage, true, 0.18, 1.2}, {"vumeter", "VUMETER", S::percentage, true, 0.18, 1.2},
        {"", "", S::percentage, true, 0.18, 1.2},
    };
    for (const Row& r : rows) {
        const MonitorItemGaugeStyle s = MonitorItemGaugeRegistry::style(r.kind, {});
        SCOPED_TRACE(r.kind);
        // The caption is read through the optional on the next line, which is undefined when it is
        // empty, so a missing one must end the test here.
        ASSERT_TRUE(s.labelText.has_value()) << "an empty default caption is present, not absent";
        EXPECT_EQ(*s.labelText, r.caption);
        EXPECT_EQ(s.scaleType, r.scale);
        EXPECT_EQ(s.showPilotLedsInVl, r.leds);
        EXPECT_DOUBLE_EQ(s.bhFontRatio, r.ratio);
        EXPECT_DOUBLE_EQ(s.bhTracking, r.tracking);
        EXPECT_FALSE(s.isScaleReversed);
        EXPECT_TRUE(s.showScoreInVlDial);
        EXPECT_FALSE(s.showScoreInVlBezel);
        EXPECT_DOUBLE_EQ(s.vlScoreOpacity, 0.4);
        EXPECT_DOUBLE_EQ(s.vlScoreFontScale, 1.0);
        EXPECT_DOUBLE_EQ(s.vlScoreOffsetY, 0);
        EXPECT_FALSE(s.showScoreInBhWave);
        EXPECT_DOUBLE_EQ(s.bhLabelOffsetY, 0);
    }
    EXPECT_EQ(*MonitorItemGaugeRegistry::style("cpu", "my cpu").labelText, "my cpu") << "kept as typed";
    EXPECT_EQ(*MonitorItemGaugeRegistry::style("Vu_Meter", {}).labelText, "VU_METER") << "from the kind as given";
    // Clock and CPU rows differ in caption and pilot lamps alone. With those two replaced,
    // equality shows that the remaining compared fields agree.
    MonitorItemGaugeStyle clock = MonitorItemGaugeRegistry::style("clock", {});
    clock.labelText = "CPU";
    clock.showPilotLedsInVl = true;
    EXPECT_EQ(clock, MonitorItemGaugeRegistry::style("cpu", {}));
}

TEST(GaugeHelpers, CaptionsAndFigures)
{
    // A user's label is put in capitals here, while the style registry keeps it as typed.
    EXPECT_EQ(widget("cpu", 0, {}, {}, "render farm").displayLabel(), "RENDER FARM");
    // "cpu_core" reads "CPU" here although the style registry captions it "CPU_CORE". An unknown
    // type falls back to its name in capitals, which is also how "Cpu" comes out right without
    // matching the "cpu" row.
    for (auto [type, caption] : std::initializer_list<std::pair<const char*, const char*>> {
             {"cpu", "CPU"}, {"cpu_core", "CPU"}, {"gpu", "GRAPHICS"}, {"mem", "MEMORY"}, {"memory", "MEMORY"},
             {"wifi", "WI-FI"}, {"battery", "BATTERY"}, {"bat", "BATTERY"}, {"disk", "DISK"}, {"clock", "CLOCK"},
             {"Cpu", "CPU"}, {"knob/volume", "KNOB/VOLUME"}})
        EXPECT_EQ(widget(type, 0).displayLabel(), caption) << type;

    const SystemMonitorWidgetView charging = widget("battery", 85, kBolt + " 85%");
    // The text carries symbol and figure together. displayText() takes the symbol and the blanks
    // round it away, chargingSymbol() gives the symbol alone, so a look can place them apart.
    EXPECT_EQ(charging.displayText(), "85%");
    EXPECT_EQ(charging.chargingSymbol(), kBolt);
    EXPECT_EQ(charging.scoreText(), "85%");
    EXPECT_EQ(widget("bat", 85, "85").scoreText(), "85%") << "a bare number gets its percent sign";
    // Once the bolt is removed nothing is left of the text, so the figure is made from the value:
    // 84.6 rounds to "85%".
    EXPECT_EQ(widget("bat", 84.6, kBolt).scoreText(), "85%") << "only the bolt: the value";
    EXPECT_EQ(widget("bat", 85, "\t85%\n" + kBolt).displayText(), "85%\n") << "blanks trimmed, not line breaks";
    EXPECT_EQ(widget("bat", 85, "85%").chargingSymbol(), std::nullopt);
    EXPECT_EQ(widget("cpu", 85, kBolt + "85%").displayText(), kBolt + "85%") << "only batteries charge";
    // Unlike the style registry, this comparison respects case, so "Battery" gets a battery's
    // style but not its charging symbol.
    EXPECT_EQ(widget("Battery", 85, kBolt + "85%").chargingSymbol(), std::nullopt) << "kinds compare exactly";
    EXPECT_EQ(widget("bat", 85, "\u26A1 85%").chargingSymbol(), std::nullopt) << "the bolt is two code points";

    EXPECT_EQ(widget("disk", 70.4, "FREE / TOTAL", "text").displayText(), "FREE / TOTAL");
    // These looks have a figure's worth of room, so a disk shows its rounded percentage in place
    // of the two-part text: 70.4 becomes "70%".
    for (const char* f : {"minimal", "cyberpunk", "dots", "bar", "dashboard"})
        EXPECT_EQ(widget("disk", 70.4, "FREE / TOTAL", f).displayText(), "70%") << f;
    // A load keeps one decimal where disks and batteries round to whole percents. A text that was
    // supplied, such as the dBm reading below, wins over both.
    EXPECT_EQ(widget("cpu", 38.46).scoreText(), "38.5%");
    EXPECT_EQ(widget("wifi", 79, "-45 dBm").scoreText(), "-45 dBm");
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const char* type : {"cpu", "disk", "bat"}) {
        EXPECT_EQ(widget(type, nan).scoreText(), "--") << type << ": no reading, no figure";
        EXPECT_EQ(widget(type, -inf).scoreText(), "--") << type;
    }
}

// printf's rounding, ties to even in binary: what every "%.0f%%" figure shows.
TEST(GaugeHelpers, FiguresRoundAsPrintfDoes)
{
    // Exact halves go to the even neighbour: 84.5 gives 84 but 85.5 gives 86. The figure is not
    // held to 100 either, so 150 prints as it is.
    for (auto [value, shown] : std::initializer_list<std::pair<double, const char*>> {
             {0.5, "0%"}, {2.5, "2%"}, {84.5, "84%"}, {85.5, "86%"}, {150, "150%"}})
        EXPECT_EQ(widget("disk", value).scoreText(), shown) << value;
    // 38.25 is exact in binary and therefore a true tie, which goes to the even digit 2 and not up
    // to 38.3.
    EXPECT_EQ(widget("cpu", 38.25).scoreText(), "38.2%");
    // The footer takes the percentage of 32 GB: 58 percent is 18.56, printed as 18.6. A text that
    // is supplied replaces the computed line.
    EXPECT_EQ((LinearSegmentLEDView {58, {}, {}, 100, 20}.footerText()), "18.6 GB USED");
    EXPECT_EQ((LinearSegmentLEDView {100, {}, {}, 100, 20}.footerText()), "32.0 GB USED");
    EXPECT_EQ((LinearSegmentLEDView {0, {}, {}, 100, 20}.footerText()), "0.0 GB USED");
    EXPECT_EQ((LinearSegmentLEDView {0, "7 GB", {}, 100, 20}.footerText()), "7 GB");
}

TEST(GaugeHelpers, LevelColourBands)
{
    // A dull theme with saturation 0.2 and brightness 0.5, chosen so that the raised values
    // further down can be told from the theme's own.
    const QColor theme = paint::hsb(0.6, 0.2, 0.5);
    auto band = [&](const char* type, double value) {
        SystemMonitorWidgetView v = widget(type, value);
        v.themeColor = theme;
        return v.levelColor();
    };
    auto isWarning = [](QColor c) { return std::abs(paint::toHsb(c).hue - 0.1) < 0.01; };
    auto isCritical = [](QColor c) { return paint::toHsb(c).hue < 0.01 && paint::toHsb(c).saturation > 0.3; };
    // Loads warn from 65 and turn critical from 85, both bounds included, so 64.9 and 84.9 still
    // belong to the band below.
    EXPECT_EQ(band("cpu", 64.9), theme);
    EXPECT_TRUE(isWarning(band("cpu", 65)));
    EXPECT_TRUE(isWarning(band("gpu", 84.9)));
    EXPECT_TRUE(isCritical(band("cpu", 85)));
    // For these kinds a low reading is the bad one: the bands run downwards, with warning at 35
    // and below and critical at 15 and below.
    for (const char* low : {"wifi", "battery", "bat"}) {
        EXPECT_EQ(band(low, 36), theme) << low;
        EXPECT_TRUE(isWarning(band(low, 35))) << low;
        EXPECT_TRUE(isCritical(band(low, 15))) << low;
    }
    // NaN compares false with any bound, and the colour stays the theme's. The needle and the
    // hardware looks treat the same NaN as full scale.
    EXPECT_EQ(band("cpu", kNaN), theme);

    const paint::Hsb warning = paint::toHsb(band("cpu", 70)), critical = paint::toHsb(band("cpu", 90));
    EXPECT_NEAR(warning.saturation, 0.4, 0.01) << "a grey-ish theme is raised to 0.4";
    EXPECT_NEAR(warning.brightness, 0.55, 0.01);
    EXPECT_NEAR(critical.saturation, 0.6, 0.01);
    EXPECT_NEAR(critical.brightness, 0.6, 0.01);

    SystemMonitorWidgetView translucent = widget("cpu", 90);
    // Hue, saturation and brightness change but the theme's alpha of 0.5 must survive; a
    // saturation of 0.9 is raised as far as 1.0.
    translucent.themeColor = paint::hsb(0.3, 0.9, 0.9, 0.5);
    EXPECT_NEAR(translucent.levelColor().alphaF(), 0.5, 0.01);
    EXPECT_NEAR(paint::toHsb(translucent.levelColor()).saturation, 1.0, 0.01);
    SystemMonitorWidgetView invalid = widget("cpu", 90);
    // An invalid colour has no hue to shift, so it has to come back invalid and not turn into a
    // visible red.
    invalid.themeColor = QColor();
    EXPECT_FALSE(invalid.levelColor().isValid()) << "returned unchanged";
}

TEST(GaugeHelpers, NeedleLevels)
{
    MonitorItemGaugeStyle wifi = MonitorItemGaugeRegistry::style("wifi", {});
    MonitorItemGaugeStyle percent = MonitorItemGaugeRegistry::style("cpu", {});
    struct Case {
        // Points at the styles above and does not copy them, so both must outlive the table. The
        // style decides how a reading is taken, not the widget's type, which is "wifi" in each of
        // these cases.
        const MonitorItemGaugeStyle* style;
        double value;
        const char* text;
        double level;
    } cases[] = {
        {&wifi, 79, "-60 dBm", 0.5},  {&wifi, 79, "-60dBm", 0.5},   {&wifi, 79, "-20 dBm", 1.0},
        {&wifi, 79, "-90 dBm", 0.0},  {&wifi, 79, " -45 dBm ", 0.75}, {&wifi, 79, "weak", 0.79},
        {&wifi, 79, "-60 dBm!", 0.79}, {&wifi, 79, "", 0.79},       {&wifi, 79, "nan dBm", 0.79},
        {&percent, 58, "-60 dBm", 0.58}, {&percent, 0.58, "", 0.58}, {&percent, 1, "", 1.0},
        {&percent, 150, "", 1.0},     {&percent, -5, "", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(widget("wifi", c.value, c.text).normalizedLevel(*c.style), c.level, 1e-9) << c.text << " " << c.value;
    // Reversing mirrors the finished level, so 0.58 becomes 1 - 0.58 = 0.42.
    percent.isScaleReversed = true;
    EXPECT_NEAR(widget("cpu", 58).normalizedLevel(percent), 0.42, 1e-9);
    EXPECT_DOUBLE_EQ(widget("cpu", kNaN).normalizedLevel(MonitorItemGaugeRegistry::style("cpu", {})), 1.0)
        << "held like the hardware looks' values";
}

TEST(GaugeNumbers, ClampsCountsAndIntervals)
{
    EXPECT_EQ(clampedPercent(130), 100);
    EXPECT_EQ(clampedPercent(-5), 0);
    // The two helpers part ways on NaN: clampedPercent() gives 100 and levelFraction() gives 0.
    // Exchanging one for the other turns a full gauge into an empty one.
    EXPECT_EQ(clampedPercent(kNaN), 100);
    EXPECT_EQ(clampedPercent(-kInf), 0);
    EXPECT_EQ(levelFraction(kNaN), 0);
    EXPECT_EQ(levelFraction(38.5), 0.385);
    // The share is rounded to the nearest segment with halves going up, unlike the printed
    // figures: 2.5 percent of 20 is 0.5 and lights one, 95.8 percent of 12 is 11.496 and lights
    // 11. A count of 0 gives 0.
    for (auto [percent, count, lit] : std::initializer_list<std::tuple<double, int, int>> {
             {58, 20, 12}, {2.5, 20, 1}, {2.4, 20, 0}, {50, 12, 6}, {85, 12, 10}, {95.8, 12, 11}, {85, 8, 7},
             {6.25, 8, 1}, {6.2, 8, 0}, {150, 8, 8}, {-5, 8, 0}, {50, 0, 0}})
        EXPECT_EQ(litCount(percent, count), lit) << percent << " of " << count;

    // Seconds become whole milliseconds between 0 and one hour. NaN and both infinities count as
    // one second, negative values as 0. The upper bound also keeps 1e300 from overflowing the
    // integer, and 0.6 ms rounds up to 1.
    for (auto [interval, ms] : std::initializer_list<std::pair<double, int64_t>> {
             {1, 1000}, {0.5, 500}, {0, 0}, {-3, 0}, {kNaN, 1000}, {kInf, 1000}, {-kInf, 1000}, {7200, 3600000},
             {1e300, 3600000}, {0.0004, 0}, {0.0006, 1}})
        EXPECT_EQ(intervalMilliseconds(interval), ms) << interval;
    EXPECT_DOUBLE_EQ(animationSeconds(2.5), 2.5);
}

TEST(GaugeDispatch, ChoosesOneLookPerRow)
{
    struct Case {
        const char* type;
        const char* format;
        GaugeLook look;
    } cases[] = {
        {"disk", "", GaugeLook::CrtRing},         {"disk", "default", GaugeLook::CrtRing},
        {"disk", "classic", GaugeLook::CrtRing},  {"disk", "vl_blue", GaugeLook::Brand},
        {"disk", "ring", GaugeLook::Ring},        {"disk", "text", GaugeLook::Text},
        {"cpu", "", GaugeLook::Ring},             {"cpu", "default", GaugeLook::Ring},
        {"cpu", "crt", GaugeLook::CrtRing},       {"cpu", "classic", GaugeLook::CrtRing},
        {"cpu", "ring", GaugeLook::Ring},         {"cpu", "sparkle", GaugeLook::Ring},
        {"cpu", "VL_BLACK", GaugeLook::Ring},     {"cpu", "vellmore", GaugeLook::Ring},
        {"cpu", "digital_vl_black", GaugeLook::Ring}, {"Disk", "", GaugeLook::Ring},
        {"cpu", "vl_black", GaugeLook::Brand},    {"cpu", "bh_silver", GaugeLook::Brand},
        {"clock", "bh_black", GaugeLook::Brand},  {"cpu_core", "eq_bars", GaugeLook::EqBars},
        {"cpu", "tachometer", GaugeLook::Tachometer}, {"mem", "linear_led", GaugeLook::LinearLed},
        {"wifi", "radar", GaugeLook::Radar},      {"bat", "power_cell", GaugeLook::PowerCell},
        {"cpu", "bignumber", GaugeLook::BigNumber}, {"cpu", "bar", GaugeLook::Bar},
        {"cpu", "dashboard", GaugeLook::Dashboard}, {"cpu", "dots", GaugeLook::Dots},
        {"cpu", "wave", GaugeLook::Wave},         {"cpu", "cyberpunk", GaugeLook::Cyberpunk},
        {"cpu", "minimal", GaugeLook::Minimal},   {"cpu", "Tachometer", GaugeLook::Ring},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gaugeLookFor(widget(c.type, 0, {}, c.format)), c.look) << c.type << " " << c.format;
}

TEST(GaugeDispatch, HardwareLooksGetClampedValues)
{
    // One widget is laid out in four formats to show that the value is held between 0 and 100
    // whichever record receives it. NaN becomes 100, as clampedPercent() has it.
    for (auto [value, held] : std::initializer_list<std::pair<double, double>> {{130, 100}, {-5, 0}, {kNaN, 100}, {42, 42}}) {
        SCOPED_TRACE(value);
        SystemMonitorWidgetView v = widget("cpu", value, "T", "tachometer", "cpu");
        v.interval = 2;
        const GaugeLayout tach = layoutGauge(v, {200, 120});
        // The record holds the inputs of the chosen look alone; asking for another type throws, so
        // this line also checks the dispatch.
        const auto& t = std::get<TachometerGaugeView>(tach.record);
        EXPECT_EQ(t.value, held);
        EXPECT_EQ(t.label, "CPU");
        EXPECT_EQ(t.minDim, 120);
        EXPECT_EQ(t.interval, 2);
        v.format = "linear_led";
        const auto led = std::get<LinearSegmentLEDView>(layoutGauge(v, {200, 120}).record);
        EXPECT_EQ(led.value, held);
        EXPECT_EQ(led.text, "T");
        EXPECT_EQ(led.segmentCount, 20);
        v.format = "radar";
        EXPECT_EQ(std::get<RadarScopeMeterView>(layoutGauge(v, {200, 120}).record).value, held);
        v.format = "power_cell";
        const auto cell = std::get<MilitaryBatteryCellView>(layoutGauge(v, {200, 120}).record);
        EXPECT_EQ(cell.value, held);
        EXPECT_EQ(cell.blockCount, 8);
        // The constructor holds the value too, so a gauge built without the layout step is
        // covered.
        EXPECT_EQ(TachometerGaugeView(value, {}, 0, 1).value, held);
    }
    SystemMonitorWidgetView eq = widget("cpu_core", 38.5, {}, "eq_bars");
    EXPECT_EQ(std::get<MultiCoreEQBarView>(layoutGauge(eq, {100, 100}).record).values, std::vector<double> {38.5})
        << "no per-core list: one bar at the value";
    // The layout passes the per-core list on as it is, 150 included; it is normalizedLoads() that
    // brings the bars into range.
    eq.values = std::vector<double> {10, 150};
    EXPECT_EQ(std::get<MultiCoreEQBarView>(layoutGauge(eq, {100, 100}).record).values, (std::vector<double> {10, 150}));
    SystemMonitorWidgetView odd = widget("cpu", 10, {}, "tachometer");
    // The interval follows the same rules as intervalMilliseconds(): NaN becomes one second and a
    // negative value becomes 0.
    odd.interval = kNaN;
    EXPECT_EQ(std::get<TachometerGaugeView>(layoutGauge(odd, {100, 100}).record).interval, 1);
    odd.interval = -4;
    EXPECT_EQ(std::get<TachometerGaugeView>(layoutGauge(odd, {100, 100}).record).interval, 0);
}

TEST(GaugeDispatch, BrandRowCarriesWhatTheSkinsTake)
{
    // Two steps meet in the text: the bolt is taken off, then the bare "85" gets its percent sign.
    // The skin receives "85%" and the fraction 0.85.
    SystemMonitorWidgetView battery = widget("battery", 85, kBolt + " 85", "vl_black");
    battery.interval = kInf;
    const auto meter = std::get<BrandMeterInputs>(layoutGauge(battery, {143.5, 120}).record);
    EXPECT_DOUBLE_EQ(meter.value, 0.85);
    EXPECT_EQ(meter.text, "85%");
    EXPECT_EQ(meter.label, "BATTERY");
    EXPECT_EQ(meter.theme, "vl_black");
    EXPECT_EQ(meter.style, MonitorItemGaugeRegistry::style("battery", "BATTERY"));
    EXPECT_EQ(meter.size, QSizeF(143.5, 120)) << "the whole widget";
    EXPECT_EQ(meter.interval, 1) << "guarded";
    EXPECT_EQ(brandOf(meter.theme), Brand::Vellmore);

    // The value comes from the dBm text, -60 giving 0.5, and not from the 79 beside it, because
    // the style of a wifi row has the dBm scale.
    const auto wifi = std::get<BrandMeterInputs>(layoutGauge(widget("wifi", 79, "-60 dBm", "bh_black", "den"), {100, 100}).record);
    EXPECT_DOUBLE_EQ(wifi.value, 0.5);
    EXPECT_EQ(wifi.label, "DEN");
    EXPECT_EQ(wifi.style.scaleType, S::wifiDbm);
    EXPECT_EQ(brandOf(wifi.theme), Brand::Brennhalt);

    EXPECT_EQ(std::get<BrandMeterInputs>(layoutGauge(widget("disk", 58.8, "FREE / TOTAL", "vl_blue"), {100, 100}).record).text,
              "59%");

    SystemMonitorWidgetView clock = widget("clock", 0, "09:41", "bh_silver");
    clock.timezoneId = "Asia/Tokyo";
    const auto c = std::get<BrandClockInputs>(layoutGauge(clock, {150, 100}).record);
    // The comparison covers the full clock record: caption, theme, size and time zone. The text
    // "09:41" has no place in it.
    EXPECT_EQ(c, (BrandClockInputs {"CLOCK", "bh_silver", QSizeF(150, 100), QStringLiteral("Asia/Tokyo")}));

    SystemMonitorWidgetView cores = widget("cpu_core", 38.5, "38.5%", "bh_silver");
    // Per-core skins get the value as a percentage, 38.5, where the meters get a fraction, and the
    // shorter side in place of the full size.
    EXPECT_EQ(std::get<BrandCoreInputs>(layoutGauge(cores, {150, 100}).record),
              (BrandCoreInputs {std::nullopt, 38.5, "bh_silver", 100}))
        << "absent values stay absent";
    // An empty list must arrive as a present, empty list. The skin can tell it from an absent one,
    // although the bar look below treats the two alike.
    cores.values = std::vector<double> {};
    EXPECT_EQ(std::get<BrandCoreInputs>(layoutGauge(cores, {150, 100}).record).values, std::vector<double> {});
}

TEST(GaugeDispatch, PlainRowsSizes)
{
    SystemMonitorWidgetView v = widget("cpu", 38.5, "38.5%");
    const GaugeLayout ring = layoutGauge(v, {200, 120});
    EXPECT_EQ(ring.look, GaugeLook::Ring);
    // Sizes derive from the shorter side, here 120: the line is 0.12 of it, 14.4. The box centre
    // still follows the full 200 by 120.
    EXPECT_DOUBLE_EQ(ring.m, 120);
    EXPECT_DOUBLE_EQ(ring.lineWidth, 14.4);
    EXPECT_DOUBLE_EQ(ring.size, 120);
    EXPECT_EQ(ring.box.center(), QPointF(100, 60));

    v.format = "bar";
    EXPECT_DOUBLE_EQ(layoutGauge(v, {100, 100}).boxWidth, 55);
    v.values = std::vector<double> {};
    EXPECT_DOUBLE_EQ(layoutGauge(v, {100, 100}).boxWidth, 55) << "an empty list counts as none";
    // One per-core value is enough to switch to the wider box, 82 in place of 55.
    v.values = std::vector<double> {1};
    EXPECT_DOUBLE_EQ(layoutGauge(v, {100, 100}).boxWidth, 82);
    EXPECT_DOUBLE_EQ(layoutGauge(v, {100, 100}).boxHeight, 45);
    v.format = "dashboard";
    EXPECT_DOUBLE_EQ(layoutGauge(v, {100, 100}).radius, 40);
    EXPECT_DOUBLE_EQ(layoutGauge(v, {100, 100}).offsetY, 8);
    v.format = "dots";
    // Ten cells share what remains of 55 after 27 is taken off, so one is 2.8 high.
    EXPECT_NEAR(layoutGauge(v, {100, 100}).cellHeight, (55 - 27) / 10.0, 1e-9);
    EXPECT_EQ(layoutGauge(v, {100, 100}).count, 10);
    v.format = "cyberpunk";
    // The panel is measured against the height of 100, the shorter side, so the extra width of the
    // cell does not widen it.
    EXPECT_DOUBLE_EQ(layoutGauge(v, {200, 100}).panelWidth, 95);
    EXPECT_DOUBLE_EQ(layoutGauge(v, {200, 100}).cornerCut, 12);
    v.format = "text";
    EXPECT_EQ(layoutGauge(v, {100, 100}).alignment, Qt::AlignRight | Qt::AlignBottom);
}

TEST(CrtRing, SplitsTheFigureIntoTwoLines)
{
    struct Case {
        const char* text;
        const char* first;
        const char* second;
    } cases[] = {
        {"FREE / TOTAL", "FREE", "TOTAL"}, {"a / b / c", "a", "c"}, {"10/20", "10/20", "N/A"},
        {"", "", "N/A"},                  {"38.5%", "38.5%", "N/A"}, {" / x", "", "x"}, {"x / ", "x", ""},
    };
    for (const Case& c : cases) {
        const CrtRingGeometry::Lines l = CrtRingGeometry::split(c.text);
        EXPECT_EQ(l.first, c.first) << c.text;
        EXPECT_EQ(l.second, c.second) << c.text;
    }
    EXPECT_FALSE(CrtRingGeometry::showsCaption(59.9));
    EXPECT_TRUE(CrtRingGeometry::showsCaption(60));
}

TEST(RingGauge, PerCoreRingWidthsAndDiameters)
{
    const double m = 100, lw = 12;
    for (auto [n, width] : std::initializer_list<std::pair<int, double>> {
             {1, 12}, {2, 12}, {3, 12}, {4, 6}, {5, 6}, {8, 3}, {16, 1.5}})
        EXPECT_DOUBLE_EQ(RingGaugeGeometry::coreRingWidth(lw, n), width) << n;
    // The outermost ring loses one width so that its stroke stays inside m: 100 - 12 = 88. Further
    // rings shrink by 1.5 widths per step, 18 here; for eight cores the last is 97 - 7 * 4.5 =
    // 65.5.
    EXPECT_DOUBLE_EQ(RingGaugeGeometry::coreRingDiameter(m, 12, 0), 88);
    EXPECT_DOUBLE_EQ(RingGaugeGeometry::coreRingDiameter(m, 12, 1), 70);
    EXPECT_DOUBLE_EQ(RingGaugeGeometry::coreRingDiameter(m, 12, 2), 52);
    EXPECT_DOUBLE_EQ(RingGaugeGeometry::coreRingDiameter(m, 3, 7), 65.5);
    EXPECT_DOUBLE_EQ(RingGaugeGeometry::coreRingDiameter(m, 1.5, 15), 64.75);
}

TEST(HardwareKit, BezelLampAndRowGeometry)
{
    struct Case {
        QSizeF size;
        double corner, r, ri;
    } cases[] = {
        {{200, 150}, 8, 8, 6.5}, {{100, 50}, 8, 6, 4.5}, {{100, 100}, 0, 2, 1}, {{100, 100}, -3, 2, 1},
        {{10, 300}, 8, 2, 1},
    };
    for (const Case& c : cases) {
        const auto g = HardwareBezelView::geometry(c.size, c.corner);
        EXPECT_DOUBLE_EQ(g.radius, c.r) << c.size.width() << "x" << c.size.height();
        EXPECT_DOUBLE_EQ(g.innerRadius, c.ri);
    }
    const PilotLEDIndicatorView lamp {true, LEDColor::red, QStringLiteral("ALERT"), 4.5};
    // Lamp parts follow the diameter of 4.5: the housing adds 2, the hot spot is 0.4 of it and the
    // glow 0.8.
    EXPECT_DOUBLE_EQ(lamp.housingDiameter(), 6.5);
    EXPECT_DOUBLE_EQ(lamp.hotSpotDiameter(), 1.8);
    EXPECT_DOUBLE_EQ(lamp.glowRadius(), 3.6);
    EXPECT_DOUBLE_EQ(paint::fontSize(lamp.captionFont()), 6);
    EXPECT_GT(lamp.extent().width(), 6.5 + 3) << "the caption follows 3 points on";
    EXPECT_DOUBLE_EQ((PilotLEDIndicatorView {true, LEDColor::red, {}, 4.5}.extent().width()), 6.5)
        << "no caption, no gap";
    EXPECT_EQ((PilotLEDIndicatorView {false, LEDColor::cyan, "X", 4}.captionColor()), paint::grey(1, 0.35));
    EXPECT_EQ(ledLampColor(LEDColor::amber), paint::rgbF(1.0, 0.7, 0.1));
    EXPECT_EQ((StencilLabelView {"cpu", 7, Qt::white}.text), "cpu") << "drawn as given";

    // The left item ends at 30 and the right one, 30 wide, starts at 80. The middle item is
    // centred in that gap, at 55, and gets its 50 points less 16 for spacing.
    const HeaderRow row = HeaderRow::layout(10, 110, 20, 30);
    EXPECT_DOUBLE_EQ(row.leftX, 10);
    EXPECT_DOUBLE_EQ(row.rightX, 80);
    EXPECT_DOUBLE_EQ(row.centreX, 55);
    EXPECT_DOUBLE_EQ(row.middleWidth, 34);
}

TEST(Tachometer, ScaleNeedleAndReadoutSizes)
{
    const auto g = TachometerGaugeView::geometry({200, 200});
    // The radius is 0.4 of the side, and the sizes below scale with it: the needle is 0.92 of 80 =
    // 73.6 and the readout 0.36 of 80 = 28.8. The pivot sits 4 below the centre.
    EXPECT_DOUBLE_EQ(g.radius, 80);
    EXPECT_EQ(g.pivot, QPointF(100, 104));
    EXPECT_DOUBLE_EQ(g.needleLength, 73.6);
    EXPECT_DOUBLE_EQ(g.needleBaseWidth, 6.4);
    EXPECT_DOUBLE_EQ(g.hubDiameter, 22.4);
    EXPECT_DOUBLE_EQ(g.readoutSize, 28.8);
    EXPECT_DOUBLE_EQ(g.captionSize, 14.4);
    EXPECT_DOUBLE_EQ(g.trackWidth, 4);
    EXPECT_DOUBLE_EQ(g.redZoneWidth, 5.6);
    // Tick 0 stands 120 degrees left of straight up: x is 100 - 80 * sin 120 = 30.72 and y is 104
    // + 40 = 144. The middle one, tick 10, is right above the pivot at 104 - 80 = 24.
    EXPECT_NEAR(g.ticks[0].outer.x(), 30.72, 0.01);
    EXPECT_NEAR(g.ticks[0].outer.y(), 144, 0.01);
    EXPECT_NEAR(g.ticks[10].outer.x(), 100, 1e-9);
    EXPECT_NEAR(g.ticks[10].outer.y(), 24, 1e-9);
    EXPECT_NEAR(QLineF(g.ticks[0].inner, g.ticks[0].outer).length(), 12.8, 1e-9) << "major";
    EXPECT_NEAR(QLineF(g.ticks[1].inner, g.ticks[1].outer).length(), 7.2, 1e-9) << "minor";
    EXPECT_EQ(g.ticks[1].width, 0.8);
    // The 21 ticks are 5 percent apart, so red begins at 17 * 5 = 85, the value from which
    // isAlert() holds. Moving one bound without the other would set the dial at odds with its
    // alert.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(g.ticks[size_t(i)].red, i >= 17) << i;

    // At radius 8 the proportions alone would give a track of 0.4 and a readout of 2.88, so lower
    // limits take over to keep lines visible and text readable.
    const auto tiny = TachometerGaugeView::geometry({20, 20});
    EXPECT_DOUBLE_EQ(tiny.radius, 8);
    EXPECT_DOUBLE_EQ(tiny.trackWidth, 2);
    EXPECT_DOUBLE_EQ(tiny.redZoneWidth, 3);
    EXPECT_DOUBLE_EQ(tiny.needleBaseWidth, 3);
    EXPECT_DOUBLE_EQ(tiny.readoutSize, 11);
    EXPECT_DOUBLE_EQ(tiny.captionSize, 7);

    // The needle turns 2.4 degrees per percent, from -120 to 120, with 0 pointing straight up.
    EXPECT_DOUBLE_EQ(TachometerGaugeView(0, {}, 0, 1).needleAngle(), -120);
    EXPECT_DOUBLE_EQ(TachometerGaugeView(50, {}, 0, 1).needleAngle(), 0);
    EXPECT_DOUBLE_EQ(TachometerGaugeView(100, {}, 0, 1).needleAngle(), 120);
    EXPECT_FALSE(TachometerGaugeView(84.9, {}, 0, 1).isAlert());
    EXPECT_TRUE(TachometerGaugeView(85, {}, 0, 1).isAlert());

    const QPainterPath needle = NeedlePointerShape {50, 8}.path(QRectF(0, 0, 100, 100));
    EXPECT_EQ(needle.boundingRect(), QRectF(46, 0, 8, 56)) << "tip 50 up, tail 0.75 x base down";
}

TEST(EqualiserBars, LoadsBarsPeakAndGaps)
{
    // An empty list still shows four bars at zero, so the look has something to draw, and they do
    // not count as a peak.
    EXPECT_EQ((MultiCoreEQBarView {{}, {}, 100}.normalizedLoads()), std::vector<double>(4, 0.0));
    EXPECT_FALSE((MultiCoreEQBarView {{}, {}, 100}.isPeak()));
    EXPECT_EQ((MultiCoreEQBarView {{150, -5, kNaN}, {}, 100}.normalizedLoads()), (std::vector<double> {100, 0, 100}));
    std::vector<double> twenty(20, 10);
    // Index 17 is the eighteenth core, past the sixteen that get a bar. The peak test has to read
    // the full list and not the drawn bars.
    twenty[17] = 90;
    const MultiCoreEQBarView many {twenty, {}, 100};
    EXPECT_EQ(many.barCount(), 16);
    EXPECT_TRUE(many.isPeak()) << "a core beyond the sixteenth still counts";
    EXPECT_TRUE((MultiCoreEQBarView {{85}, {}, 100}.isPeak()));
    EXPECT_FALSE((MultiCoreEQBarView {{84.9}, {}, 100}.isPeak()));
    // The gap narrows as bars are added, 4 points for four bars, 2.5 for eight and 1.5 for
    // sixteen, leaving more of the width to the bars.
    EXPECT_DOUBLE_EQ(MultiCoreEQBarView::barGap(100, 4), 4);
    EXPECT_DOUBLE_EQ(MultiCoreEQBarView::barGap(100, 16), 1.5);
    EXPECT_DOUBLE_EQ(MultiCoreEQBarView::barGap(100, 8), 2.5);

    EXPECT_EQ(colourCounts(EQSingleCoreBar::segmentColor, 12, paint::rgbF(0.2, 0.95, 0.4), paint::rgbF(1.0, 0.75, 0.1),
                           paint::rgbF(1.0, 0.2, 0.2)),
              std::tuple(9, 2, 1));
    EXPECT_EQ(EQSingleCoreBar::segmentColor(11, 12), paint::rgbF(1.0, 0.2, 0.2)) << "the top one is red";
    EXPECT_DOUBLE_EQ(EQSingleCoreBar::segmentHeight(30, 12), 2) << "a low bar keeps 2-point segments";
    const auto segs = EQSingleCoreBar {50, 12}.segments(QRectF(0, 0, 10, 100));
    // Y grows downwards, so a higher segment has the smaller top. Together the twelve must span
    // the full rectangle, from 100 at the bottom to 0 at the top.
    EXPECT_LT(segs[1].rect.top(), segs[0].rect.top()) << "index 0 at the bottom";
    EXPECT_NEAR(segs[0].rect.bottom(), 100, 1e-9);
    EXPECT_NEAR(segs[11].rect.top(), 0, 1e-9);
    // 50 percent of twelve is exactly six.
    EXPECT_EQ(std::count_if(segs.begin(), segs.end(), [](const LedSegment& s) { return s.lit; }), 6);
}

TEST(SegmentedLedBar, SegmentColoursAndHeat)
{
    EXPECT_EQ(colourCounts(LinearSegmentLEDView::segmentColor, 20, paint::rgbF(0.2, 0.95, 0.45),
                           paint::rgbF(1.0, 0.72, 0.1), paint::rgbF(1.0, 0.22, 0.22)),
              std::tuple(14, 3, 3));
    EXPECT_FALSE((LinearSegmentLEDView {84.9, {}, {}, 100, 20}.isHot()));
    EXPECT_TRUE((LinearSegmentLEDView {85, {}, {}, 100, 20}.isHot()));
    // 85 percent of 20 is 17, the green and amber segments together (14 + 3). The bar counts as
    // hot from this same value.
    EXPECT_EQ((LinearSegmentLEDView {85, {}, {}, 100, 20}.litSegments()), 17);
}

TEST(RadarScope, GeometryAndStatus)
{
    const auto wide = RadarScopeMeterView::geometry({300, 100});
    // The radius is 0.38 of the shorter side, so a wide cell gains nothing, and the centre lies 3
    // below the middle. In the tiny scope below, arc and text stop at their lower limits while the
    // radius goes on shrinking to 7.6.
    EXPECT_DOUBLE_EQ(wide.radius, 38);
    EXPECT_EQ(wide.centre, QPointF(150, 53));
    EXPECT_DOUBLE_EQ(wide.arcWidth, 3.8);
    EXPECT_DOUBLE_EQ(wide.percentSize, 15.96);
    const auto tiny = RadarScopeMeterView::geometry({20, 20});
    EXPECT_DOUBLE_EQ(tiny.radius, 7.6);
    EXPECT_DOUBLE_EQ(tiny.arcWidth, 3);
    EXPECT_DOUBLE_EQ(tiny.percentSize, 11);
    EXPECT_DOUBLE_EQ(tiny.statusSize, 6.5);
    // A reading above 0, however small, counts as a link. A supplied text replaces the status word
    // even at value 0.
    EXPECT_EQ((RadarScopeMeterView {0, {}, 100}.statusText()), "NO LINK");
    EXPECT_EQ((RadarScopeMeterView {0.5, {}, 100}.statusText()), "ONLINE");
    EXPECT_TRUE((RadarScopeMeterView {0.5, {}, 100}.isLocked()));
    EXPECT_EQ((RadarScopeMeterView {0, "-45 dBm", 100}.statusText()), "-45 dBm");
}

TEST(BatteryCell, MainsLevelsAndPowerLines)
{
    auto cell = [](double v, const QString& text = {}) { return MilitaryBatteryCellView {v, text, 100, 8}; };
    // Mains power is read from the text: the two-part bolt, or "AC" or "CHG" anywhere in it in any
    // case. That is a plain substring search, so "Track" matches through its "ac", while "a c"
    // does not.
    for (const char* text : {"\u26A1\uFE0F 85%", "AC", "ac", "Chg 80%", "CHG", "Track"})
        EXPECT_TRUE(cell(50, text).isOnMains()) << text;
    for (const char* text : {"", "85%", "\u26A1 85%", "a c"})
        EXPECT_FALSE(cell(50, text).isOnMains()) << text;

    const QColor red = paint::rgbF(1.0, 0.22, 0.22), amber = paint::rgbF(1.0, 0.72, 0.1),
                 green = paint::rgbF(0.25, 0.95, 0.5);
    // Both bounds belong to the lower band: 15 is still red and 30 still amber, and the next tenth
    // changes the colour.
    EXPECT_EQ(cell(15).levelColor(), red);
    EXPECT_EQ(cell(15.1).levelColor(), amber);
    EXPECT_EQ(cell(30).levelColor(), amber);
    EXPECT_EQ(cell(30.1).levelColor(), green);
    EXPECT_EQ(cell(15).powerState(), "BATTERY CRITICAL");
    EXPECT_EQ(cell(15).powerStateColor(), paint::palette::red());
    EXPECT_EQ(cell(15.1).powerState(), "DC DISCHARGE");
    EXPECT_EQ(cell(15.1).powerStateColor(), paint::grey(0.55));
    // Mains power comes before the critical level in the wording, so a charging cell at 10 percent
    // does not say critical, though it keeps the red.
    EXPECT_EQ(cell(10, "\u26A1\uFE0F").powerState(), "AC LINE ACTIVE");
    EXPECT_EQ(cell(10, "\u26A1\uFE0F").powerStateColor(), paint::palette::red()) << "the colour follows the level alone";
    // 10 percent of eight blocks is 0.8, which rounds to one lit block.
    EXPECT_EQ(cell(10, "\u26A1\uFE0F").litBlocks(), 1);
    EXPECT_EQ(cell(0).powerState(), "BATTERY CRITICAL");
}

// The rack markings and power states go through the translation function
// like every other caption the gauges print.
TEST(HardwareKit, MarkingsAndPowerStatesAreTranslated)
{
    // Puts brackets round what it is asked to translate, so a caption that bypasses translation
    // shows up without them.
    class Bracketing : public QTranslator {
    public:
        QString translate(const char* context, const char* source, const char*, int) const override
        {
            // Answers for the widget's own context alone. A null string means "no translation",
            // and the source text is used for the rest.
            return QLatin1String(context) == u"SystemMonitorWidgetView" ? u'[' + QString::fromUtf8(source) + u']'
                                                                         : QString();
        }
    } translator;
    QCoreApplication::installTranslator(&translator);
    auto cell = [](double v, const QString& text = {}) { return MilitaryBatteryCellView {v, text, 100, 8}; };
    EXPECT_EQ(LinearSegmentLEDView::plate(), "[SYS RACK]");
    EXPECT_EQ(MilitaryBatteryCellView::plate(), "[24V REG]");
    EXPECT_EQ(cell(80, "AC").powerState(), "[AC LINE ACTIVE]");
    EXPECT_EQ(cell(80).powerState(), "[DC DISCHARGE]");
    EXPECT_EQ(cell(10).powerState(), "[BATTERY CRITICAL]");
    // The translator is application-wide and would put brackets into the captions of later tests.
    // The check after it also shows that the text is looked up on each call and not kept from the
    // first.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(cell(10).powerState(), "BATTERY CRITICAL");
}
