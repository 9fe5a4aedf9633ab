/*
 * Checks how action strings are sorted into modes, how dimmer targets and knob styles are read
 * from them, how web addresses lose tracking items, and how version texts fall back. Most tests
 * walk a table of input and expected output, calling plain functions with no shared state. Many
 * rows pin behaviour at text level, such as letter case, precedence and partial matches, so
 * replacing the matching with a general query parser can change results.
 */
#include "model/PadActionParser.h"

#include <gtest/gtest.h>

using namespace kestrune;

TEST(PadActionParser, ActionMode)
{
    struct Case {
        const char* url;
        const char* mode;
    } cases[] = {
        {"", "TRIGGER"},
        {"   \n", "TRIGGER"},
        {"  sys://trackpad?accel=1.5", "TRACKPAD"},
        {"SYS://TRACKPAD", "TRIGGER"},
        {"sys://workspace/restore?preset=a", "WORKSPACE"},
        {"sys://knob/volume?type=dj&x=1", "CONTROL"},
        {"sys://monitor/volume", "CONTROL"},
        {"sys://dimmer?target=2", "CONTROL"},
        {"sys://shortcut?keys=cmd+c", "CONTROL"},
        {"macro://x", "CONTROL"},
        {"sys://brightness", "CONTROL"},
        {"sys://monitor/cpu", "MONITOR"},
        {"sys://none", "TRIGGER"},
        {"sys://system?action=app_expose", "TRIGGER"},
        {"https://example.com", "TRIGGER"},
        {"/Applications/Safari.app", "TRIGGER"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(PadActionParser::actionMode(k.url), k.mode) << k.url;
}

TEST(PadActionParser, DimmerTarget)
{
    // Only a digit from 1 to 4 after a lower-case target= counts, and 0 stands for the rest. One
    // digit is read, so 12 gives 1. A value out of range does not end the search: 7 is passed over
    // and the later 3 is found. By contrast, all wins over a later 3.
    struct Case {
        const char* url;
        int target;
    } cases[] = {
        {"sys://dimmer?TARGET=ALL", 0},
        {"sys://dimmer?target=all&target=3", 0},
        {"sys://dimmer?target=0", 0},
        {"sys://dimmer?target=1", 1},
        {"sys://dimmer?target=4", 4},
        {"sys://dimmer?target=5", 0},
        {"sys://dimmer?target=9", 0},
        {"sys://dimmer?target=12", 1},
        {"sys://dimmer?target=7&target=3", 3},
        {"sys://dimmer?TARGET=3", 0},
        {"sys://dimmer", 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(PadActionParser::dimmerTarget(k.url), k.target) << k.url;
}

TEST(PadActionParser, KnobStyle)
{
    // type goes before theme wherever it stands in the query, so theme=bh_silver&type=minimal
    // gives rotary_minimal. An empty type is passed over and theme is used, but an unknown one
    // such as zzz ends at plain rotary.
    struct Case {
        const char* url;
        const char* style;
    } cases[] = {
        {"sys://volume?type=rotary_dj", "rotary_dj"},
        {"sys://knob/volume?theme=vl_blue&sensitivity=2", "rotary_vl_blue"},
        {"sys://volume", "rotary"},
        {"sys://volume?type=zzz", "rotary"},
        {"sys://knob/scroll?format=ILLUMINATED", "rotary2"},
        {"sys://knob/scroll?type=&theme=classic", "rotary_classic"},
        {"sys://knob/scroll?theme=bh_silver&type=minimal", "rotary_minimal"},
        {"sys://knob/scroll?x=1", "rotary"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(PadActionParser::knobStyle(k.url), k.style) << k.url;
}

TEST(PadActionParser, NormalizeKnobStyle)
{
    // Matching is by fragments, so the order of the checks matters. Silver has to be tested before
    // bare bh, which means black, and blue before bare vl, also black; otherwise bhsilver and
    // vlBlue would come out black. Absent, blank and unknown input all give rotary.
    struct Case {
        std::optional<QString> raw;
        const char* style;
    } cases[] = {
        {std::nullopt, "rotary"},
        {" \n", "rotary"},
        {"IllUMinated", "rotary2"},
        {"type=classic", "rotary_classic"},
        {"theme=vl_black", "rotary_vl_black"},
        {"format=dj", "rotary_dj"},
        {" vlBlue ", "rotary_vl_blue"},
        {"bhsilver", "rotary_bh_silver"},
        {"deep-blue", "rotary_vl_blue"},
        {"my_bh_silver_x", "rotary_bh_silver"},
        {"silvery", "rotary_bh_silver"},
        {"bh_x", "rotary_bh_black"},
        {"vl", "rotary_vl_black"},
        {"other", "rotary"},
        {"rotary_bh_black", "rotary_bh_black"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(PadActionParser::normalizeKnobStyle(k.raw), k.style) << k.raw.value_or("(absent)").toStdString();
}

TEST(CleanWebURL, DropsTrackingItems)
{
    // Names starting with utm_ go in any letter case, while ref and ref_ must match as a whole, so
    // refx stays. On the YouTube hosts feature, si and index go too, but v, t and list stay. If no
    // item is left the question mark goes as well, yet a fragment and escapes such as %20 are
    // kept. Text that is no address is only trimmed.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"https://example.com/a?utm_source=x&id=5", "https://example.com/a?id=5"},
        {"  https://example.com/a?utm_source=x&UTM_Medium=y&ref=z#top \n", "https://example.com/a#top"},
        {"https://example.com/a?ref_=1&refx=2&b=%20c", "https://example.com/a?refx=2&b=%20c"},
        {"https://www.youtube.com/watch?v=abc&t=42&feature=share&si=xyz", "https://www.youtube.com/watch?v=abc&t=42"},
        {"https://youtu.be/abc?si=xyz", "https://youtu.be/abc"},
        {"https://m.YouTube.com/playlist?list=PL1&index=2", "https://m.YouTube.com/playlist?list=PL1"},
        {"https://example.com/?utm_source=x", "https://example.com/"},
        {"https://example.com/path", "https://example.com/path"},
        {"https://example.com/?", "https://example.com/?"},
        {"  not a url at all  ", "not a url at all"},
        {"", ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(cleanWebURL(QString::fromUtf8(k.in)), k.out) << k.in;
}

TEST(VersionStrings, FallbacksAndFullText)
{
    EXPECT_EQ(appVersionString(QVariantMap{}), "v1.0.0");
    EXPECT_EQ(buildNumberString(QVariantMap{}), "7");
    EXPECT_EQ(fullVersionString(QVariantMap{}), "v1.0.0 Build 7 [2026-10-23 08:56:00]");
    // Numbers under the right keys count as missing: 2 must not turn into v2.
    const QVariantMap wrongTypes{{"CFBundleShortVersionString", 2}, {"CFBundleVersion", 3.5}};
    EXPECT_EQ(fullVersionString(wrongTypes), "v1.0.0 Build 7 [2026-10-23 08:56:00]");
    // The leading v is added to the stored text, and the bracketed part does not depend on the
    // map.
    const QVariantMap info{{"CFBundleShortVersionString", QString("2.3.1")}, {"CFBundleVersion", QString("41")}};
    EXPECT_EQ(fullVersionString(info), "v2.3.1 Build 41 [2026-10-23 08:56:00]");
}
