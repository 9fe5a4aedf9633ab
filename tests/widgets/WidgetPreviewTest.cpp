// Which widget a PAD's cell previews, and what the widget is built with.
#include "core/PreviewDate.h"
#include "widgets/preview/ColorTokens.h"
#include "widgets/preview/PreviewSamples.h"
#include "widgets/preview/WidgetPreview.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

// Page and index are set to values of their own, so that comparing whole pads shows the pad
// reached the widget's inputs unchanged.
ButtonConfig padFor(QString url, QString label = "Label")
{
    ButtonConfig pad;
    pad.page = 2;
    pad.index = 7;
    pad.actionURL = std::move(url);
    pad.label = std::move(label);
    return pad;
}

} // namespace

TEST(WidgetPreview, TheTwelveRows)
{
    // Many rows are near misses that fix the order of the choice: the first of two types wins, an
    // unknown type falls through to the monitor gauge, and "knob/volume" is not a volume knob even
    // with a rotary type. The format column holds what the URL says, "text" when it says nothing,
    // for knobs as well.
    struct Case {
        QString url;
        QString view;
        PreviewFit fit;
        QString format;
    } cases[] = {
        {"sys://monitor/clock?format=analog3", views::AnalogClock, PreviewFit::Fill, "analog3"},
        {"sys://monitor/clock?format=avionics", views::AnalogClock, PreviewFit::Fill, "avionics"},
        {"sys://monitor/clock", views::DigitalClock, PreviewFit::Fill, "text"},
        {"sys://monitor/clock?format=digital_bh_black", views::UnifiedDigitalClock, PreviewFit::Fill,
         "digital_bh_black"},
        {"sys://monitor/clock?format=vl_blue", views::SystemMonitorWidget, PreviewFit::EdgeToEdge, "vl_blue"},
        {"sys://monitor/vexortimer?format=neon", views::VexorTimer, PreviewFit::OwnSize, "neon"},
        {"sys://monitor/kitchentimer", views::KitchenTimerPad, PreviewFit::OwnSize, "text"},
        {"sys://monitor/vumeter", views::AnalogVUMeter, PreviewFit::OwnSize, "text"},
        {"sys://volume?type=rotary", views::RotaryEncoderWidget, PreviewFit::OwnSize, "text"},
        {"sys://monitor/volume?type=rotary", views::RotaryEncoderWidget, PreviewFit::OwnSize, "text"},
        {"sys://monitor/vol?type=rotary", views::RotaryEncoderWidget, PreviewFit::OwnSize, "text"},
        {"sys://volume?type=rotary2", views::IlluminatedEncoderWidget, PreviewFit::OwnSize, "text"},
        {"sys://volume?type=rotary_classic", views::ClassicAudioEncoderWidget, PreviewFit::OwnSize, "text"},
        {"sys://volume?type=rotary_minimal", views::MinimalEncoderWidget, PreviewFit::OwnSize, "text"},
        {"sys://volume?type=rotary_dj", views::DJMixerEncoderWidget, PreviewFit::OwnSize, "text"},
        {"sys://volume?type=rotary&type=rotary2", views::RotaryEncoderWidget, PreviewFit::OwnSize, "text"},
        {"sys://volume?type=rotary_bh_silver", views::MachinedMasterKnob, PreviewFit::OwnSize, "text"},
        {"sys://monitor/cpu?format=ring", views::SystemMonitorWidget, PreviewFit::Inset, "ring"},
        {"sys://monitor/cpu?format=tachometer", views::SystemMonitorWidget, PreviewFit::EdgeToEdge, "tachometer"},
        {"sys://monitor/cpu?format=vl_black", views::SystemMonitorWidget, PreviewFit::EdgeToEdge, "vl_black"},
        {"sys://monitor/mem?format=power_cell", views::SystemMonitorWidget, PreviewFit::EdgeToEdge, "power_cell"},
        {"sys://volume", views::SystemMonitorWidget, PreviewFit::Inset, "text"},
        {"sys://volume?type=unknown&format=eq_bars", views::SystemMonitorWidget, PreviewFit::EdgeToEdge, "eq_bars"},
        {"sys://knob/volume?type=rotary", views::SystemMonitorWidget, PreviewFit::Inset, "text"},
        {"sys://monitor?format=x", views::SystemMonitorWidget, PreviewFit::Inset, "x"},
    };
    for (const Case& c : cases) {
        const PreviewSpec s = widgetPreview(padFor(c.url));
        EXPECT_EQ(s.view, c.view) << c.url.toStdString();
        // Compared as integers, so that a failure prints readable numbers for the fit.
        EXPECT_EQ(int(s.fit), int(c.fit)) << c.url.toStdString();
        EXPECT_EQ(s.inputs.format, c.format) << c.url.toStdString();
        // The expected pad is built afresh from the same URL, so the comparison covers the label,
        // page and index as well.
        EXPECT_EQ(s.inputs.pad, padFor(c.url)) << c.url.toStdString();
    }
}

TEST(WidgetPreview, MonitorGaugesCarryTheirSample)
{
    // The pad sets a colour, a zone and an interval, so that each can be followed into the inputs.
    ButtonConfig pad = padFor("sys://monitor/cpu?format=ring&interval=0.5");
    pad.iconColor = "ocean-blue";
    pad.timezoneId = "Asia/Tokyo";
    const PreviewSpec cpu = widgetPreview(pad);
    EXPECT_EQ(cpu.inputs.kind, "cpu");
    EXPECT_EQ(cpu.inputs.value, 38.5);
    EXPECT_EQ(cpu.inputs.text, "38.5%");
    EXPECT_EQ(cpu.inputs.label, "Label");
    // The inputs carry the resolved colour, not the token's name.
    EXPECT_EQ(cpu.inputs.themeColor, colorFromToken(QString("ocean-blue")));
    EXPECT_EQ(cpu.inputs.timezoneId, pad.timezoneId);
    EXPECT_EQ(cpu.inputs.interval, 0.5);

    // An unknown type makes this a gauge of kind "volume". With no label on the pad, the sample's
    // own caption stays.
    const PreviewSpec volume = widgetPreview(padFor("sys://volume?type=unknown", ""));
    EXPECT_EQ(volume.inputs.kind, "volume");
    EXPECT_EQ(volume.inputs.text, "70%");
    EXPECT_EQ(volume.inputs.label, "VOLUME");

    // The kind keeps its "knob/" part, and the samples know no such kind, so value, text and label
    // all come back empty or zero.
    const PreviewSpec knobGauge = widgetPreview(padFor("sys://knob/volume?type=rotary"));
    EXPECT_EQ(knobGauge.inputs.kind, "knob/volume");
    EXPECT_EQ(knobGauge.inputs.value, 0);
    EXPECT_EQ(knobGauge.inputs.text, "");
    EXPECT_EQ(knobGauge.inputs.label, "") << "the empty sample, not the PAD label";

    const PreviewSpec cores = widgetPreview(padFor("sys://monitor/cpu_core?format=bars", ""));
    // Both sides count the processors of the machine at hand, so the test holds whatever their
    // number is.
    EXPECT_EQ(cores.inputs.values, previewCoreLoads());
    EXPECT_EQ(cores.inputs.label, "CORES");

    // A brand format sends the clock to the monitor gauge, which shows a ready text. That text
    // must agree with the clock sample, while the date is passed along besides.
    const PreviewSpec brandClock = widgetPreview(padFor("sys://monitor/clock?format=vl_blue"));
    EXPECT_EQ(brandClock.inputs.text, sampleMonitorText("clock", "", padFor("")).text);
    EXPECT_EQ(brandClock.inputs.date, previewReferenceDate());

    // The whole value has to be a number: "2x" is not read as 2, and a space on either side is not
    // trimmed off. What fails this leaves the interval at 1 second.
    for (const char* bad : {"abc", "2x", "", " 2", "2 "}) {
        const QString url = QString("sys://monitor/cpu?interval=") + bad;
        EXPECT_EQ(widgetPreview(padFor(url)).inputs.interval, 1.0) << bad;
    }
    // A key with no "=" counts as absent.
    EXPECT_EQ(widgetPreview(padFor("sys://monitor/cpu?interval")).inputs.interval, 1.0);
}

TEST(WidgetPreview, ClocksTimersMetersAndKnobs)
{
    // The theme is the format without its "digital_" part.
    const PreviewSpec unified = widgetPreview(padFor("sys://monitor/clock?format=digital_bh_black"));
    EXPECT_EQ(unified.inputs.theme, "bh_black");
    EXPECT_EQ(unified.inputs.minDim, 100);
    EXPECT_EQ(unified.inputs.date, previewReferenceDate());
    EXPECT_FALSE(unified.badge);

    // A zone other than the computer's is what calls for a badge, unless the computer itself is in
    // Tokyo.
    ButtonConfig zoned = padFor("sys://monitor/clock?format=analog11");
    zoned.timezoneId = "Asia/Tokyo";
    zoned.iconColor = "go-green";
    const PreviewSpec analog = widgetPreview(zoned);
    EXPECT_EQ(analog.scale, 0.95);
    // The badge is dereferenced next, so its absence must end the test here.
    ASSERT_TRUE(analog.badge);
    EXPECT_EQ(analog.badge->caption, "TYO");
    // The product is 0.34. The tolerance covers the rounding of an alpha kept as an integer.
    EXPECT_NEAR(analog.badge->color.alphaF(), 0.85 * 0.4, 0.01);
    // rgb() leaves the alpha out, so this compares the hue apart from the fading checked above.
    EXPECT_EQ(analog.badge->color.rgb(), colorFromToken(QString("go-green")).rgb());
    zoned.actionURL = "sys://monitor/clock?format=avionics";
    EXPECT_FALSE(widgetPreview(zoned).badge) << "only analog formats carry the badge";

    // The zone is compared as an id, in text. None, empty and the computer's own id give no badge,
    // while "Local" differs as text and gets one, although it is captioned with the computer's
    // code.
    EXPECT_FALSE(clockZoneBadge(std::nullopt, zoned));
    EXPECT_FALSE(clockZoneBadge(QString(""), zoned));
    EXPECT_FALSE(clockZoneBadge(QString::fromUtf8(QTimeZone::systemTimeZoneId()), zoned));
    ASSERT_TRUE(clockZoneBadge(QString("Local"), zoned)) << "Local is not the zone's own identifier";
    EXPECT_EQ(clockZoneBadge(QString("Local"), zoned)->caption, timeZoneLabel(std::nullopt));

    // Called directly, past the URL. A "digital" format is not enough for the unified clock:
    // "digital4" stays with the plain one, "digital_vl_black" gives a theme.
    EXPECT_EQ(clockPreview("digital4", "x", zoned).view, views::DigitalClock);
    EXPECT_EQ(clockPreview("analog11", "x", zoned).view, views::AnalogClock);
    EXPECT_EQ(clockPreview("digital_vl_black", "x", zoned).inputs.theme, "vl_black");

    const PreviewSpec vu = widgetPreview(padFor("sys://monitor/vumeter"));
    // Without parameters the meter shows both channels in the vintage theme, at fixed levels so
    // that the preview stands still.
    EXPECT_EQ(vu.inputs.channel, "lr");
    EXPECT_EQ(vu.inputs.theme, "vintage");
    EXPECT_EQ(vu.inputs.levelL, 0.62);
    EXPECT_EQ(vu.inputs.levelR, 0.58);
    const PreviewSpec vuR = widgetPreview(padFor("sys://monitor/vumeter?channel=R&theme=Modern"));
    // Channel and theme are lower-cased on the way in, so "R" and "Modern" work as "r" and
    // "modern".
    EXPECT_EQ(vuR.inputs.channel, "r");
    EXPECT_EQ(vuR.inputs.theme, "modern");

    const PreviewSpec timer = widgetPreview(padFor("sys://monitor/vexortimer"));
    // A preview timer is one that was not started: no start time and nothing stored.
    EXPECT_FALSE(timer.inputs.startTime);
    EXPECT_EQ(timer.inputs.storedTime, 0);

    // The last row shows that "type=" is found even inside another parameter's value. "machined"
    // names the knob but no skin, so its theme is "vl_black".
    for (const auto& [url, theme] : std::initializer_list<std::pair<const char*, const char*>> {
             {"sys://volume?type=rotary_bh_silver", "bh_silver"}, {"sys://volume?type=machined", "vl_black"},
             {"sys://volume?type=rotary_vl_blue", "vl_blue"}, {"sys://vol?type=rotary_machined", "vl_black"},
             {"sys://volume?x=type=rotary_bh_black", "bh_black"}}) {
        const PreviewSpec knob = widgetPreview(padFor(url));
        EXPECT_EQ(knob.view, views::MachinedMasterKnob) << url;
        EXPECT_EQ(knob.inputs.theme, theme) << url;
        // The same 70 as the volume sample, for "vol" as for "volume".
        EXPECT_EQ(knob.inputs.value, 70) << url;
    }
    EXPECT_EQ(widgetPreview(padFor("sys://volume?type=rotary")).inputs.value, 70);
}

TEST(WidgetPreview, TheCellsChoiceAndTheDimmerAndScrollKnobs)
{
    EXPECT_FALSE(cellPreview(padFor("sys://monitor")));
    EXPECT_FALSE(cellPreview(padFor("")));
    EXPECT_FALSE(cellPreview(padFor("https://example.com")));
    EXPECT_FALSE(cellPreview(padFor("SYS://monitor/cpu"))) << "prefixes are case-sensitive";
    // Dereferenced unchecked; these URLs must produce a preview.
    EXPECT_EQ(cellPreview(padFor("sys://monitor/cpu?format=bar"))->view, views::SystemMonitorWidget);
    EXPECT_EQ(cellPreview(padFor("sys://volume?type=rotary"))->view, views::RotaryEncoderWidget);

    // Dimmer and scroll knobs are chosen by cellPreview, from their path, before a rotary type
    // could make them volume knobs.
    const std::optional<PreviewSpec> dimmer = cellPreview(padFor("sys://knob/dimmer?target=2&type=rotary"));
    ASSERT_TRUE(dimmer);
    EXPECT_EQ(dimmer->view, views::DisplayDimmerWidget);
    // The target is a display number; "all", checked below, becomes 0.
    EXPECT_EQ(dimmer->inputs.targetDisplay, 2);
    EXPECT_EQ(dimmer->inputs.value, 100);
    EXPECT_FALSE(dimmer->inputs.isBlackout);
    EXPECT_EQ(dimmer->inputs.style, "rotary");
    EXPECT_EQ(cellPreview(padFor("sys://dimmer?target=all&theme=vl_blue"))->inputs.targetDisplay, 0);
    // A theme in place of a type gets the "rotary_" prefix, so both spellings end as one kind of
    // style name.
    EXPECT_EQ(cellPreview(padFor("sys://dimmer?target=all&theme=vl_blue"))->inputs.style, "rotary_vl_blue");

    // A parameter that cannot be read falls back by itself, as "dpi=abc" does. The last row
    // differs: the space spoils the whole URL, so even its valid "axis=y" is lost.
    struct ScrollCase {
        QString url;
        QString axis, direction;
        double dpi;
    } scrolls[] = {
        {"sys://scroll", "x", "cw_plus", 1.0},
        {"sys://scroll?dpi=abc", "x", "cw_plus", 1.0},
        {"sys://knob/scroll?axis=y&dir=ccw_plus&dpi=2.5", "y", "ccw_plus", 2.5},
        {"sys://scroll?direction=ccw_plus&axis", "x", "cw_plus", 1.0},  // only "dir"; "axis" without a value
        {"sys://scroll?axis=y&dpi=3 x", "x", "cw_plus", 1.0},            // no URL: every default
    };
    for (const ScrollCase& c : scrolls) {
        const std::optional<PreviewSpec> s = cellPreview(padFor(c.url));
        // Must hold before the preview is dereferenced below.
        ASSERT_TRUE(s) << c.url.toStdString();
        EXPECT_EQ(s->view, views::ScrollEncoderWidget);
        EXPECT_EQ(s->inputs.axis, c.axis) << c.url.toStdString();
        EXPECT_EQ(s->inputs.direction, c.direction) << c.url.toStdString();
        EXPECT_EQ(s->inputs.dpi, c.dpi) << c.url.toStdString();
        EXPECT_EQ(s->inputs.value, 50);
        // The pad is labelled "Label", yet the scroll knob shows no caption.
        EXPECT_EQ(s->inputs.label, "");
    }
}
