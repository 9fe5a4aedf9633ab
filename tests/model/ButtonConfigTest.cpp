/*
 * Checks how a ButtonConfig is read from JSON, written back, numbered, compared, copied and
 * pointed at a renamed icon. The JSON tests feed literal texts through parse() and read(), then
 * look at the fields or at the keys that toJson() writes. They cover defaults derived from other
 * fields, older key names, and which wrong types make a record unreadable. The model tests work on
 * the object in memory, mostly through tables of inputs and expected results. One field,
 * scrollAccelRatio, exists only in memory, which is why several tests treat it apart.
 */
#include "model/ButtonConfig.h"

#include "JsonKeys.h"

#include <gtest/gtest.h>

using namespace kestrune;
using nlohmann::ordered_json;
using test::keys;

namespace {

// Throws on malformed text, so the texts passed here must be valid JSON even where the test
// expects fromJson() to refuse them. The ordered type keeps keys in the order written, which the
// key list comparisons rely on.
ordered_json parse(const char* text)
{
    return ordered_json::parse(text);
}

// For texts that must be readable. A failure is recorded with the text and the error, and a
// default object is returned so that the caller's remaining checks still run instead of touching
// an empty optional.
ButtonConfig read(const char* text)
{
    QString error;
    auto c = ButtonConfig::fromJson(parse(text), &error);
    EXPECT_TRUE(c.has_value()) << text << " -> " << error.toStdString();
    return c.value_or(ButtonConfig{});
}

} // namespace

TEST(ButtonConfigJson, MinimalObjectReadsWithDerivedLookAndWritesItsNineKeys)
{
    const ButtonConfig c = read(R"({"page": 3, "index": 7})");
    EXPECT_EQ(c.label, "");
    EXPECT_EQ(c.emoji, "");
    EXPECT_EQ(c.colorClass, "standby-gray");
    EXPECT_EQ(c.style, "filled");
    // No colour is given, so colorClass falls back to "standby-gray" and the filled style passes
    // it on as the fill.
    EXPECT_EQ(c.fillColor, "standby-gray");
    EXPECT_EQ(c.borderColor, "clear");
    EXPECT_EQ(c.actionURL, "");
    EXPECT_FALSE(c.feedbackTiming);
    // Tests for presence, not value: an optional holding 0 or an empty string would fail here too.
    EXPECT_FALSE(c.debounceMs || c.iconPath || c.iconColor || c.targetApp || c.turboCount
                 || c.turboIntervalMs || c.presetFillId || c.presetBorderId || c.presetIconId
                 || c.timezoneId || c.scrollAccelRatio);
    // Thirty slots to a page, pages counted from 1: (3 - 1) * 30 + 7 = 67.
    EXPECT_EQ(c.id(), "btn_67");
    // Absent optionals are left out rather than written as null, which leaves these nine keys.
    EXPECT_EQ(keys(c.toJson()), (std::vector<std::string>{"page", "index", "label", "emoji", "colorClass",
                                                           "style", "fillColor", "borderColor", "actionURL"}));
}

TEST(ButtonConfigJson, FullRecordWritesEveryKeyInOrderAndReadsBackEqual)
{
    // scrollAccelRatio stays unset on purpose: it is not written, so setting it would make the
    // object read back unequal.
    ButtonConfig c;
    c.page = 2;
    c.index = 5;
    c.label = "Ünïcode \"quoted\"";
    c.actionURL = "https://example.com/?q=1";
    c.emoji = "🎛️";
    c.colorClass = "#FF3B30";
    c.debounceMs = 900;
    c.iconPath = "uploads/icons/btn_35.png";
    c.style = "outline";
    c.fillColor = "clear";
    c.borderColor = "#00FF00";
    c.iconColor = "#FFFFFF";
    c.targetApp = "Finder.app";
    c.turboCount = 5;
    c.turboIntervalMs = 50;
    c.presetFillId = "p1";
    c.presetBorderId = "p2";
    c.presetIconId = "p3";
    c.timezoneId = "Asia/Tokyo";
    c.feedbackTiming = "250:20.0";
    const ordered_json j = c.toJson();
    EXPECT_EQ(keys(j), (std::vector<std::string>{
                           "page", "index", "label", "emoji", "colorClass", "debounceMs", "iconPath", "style",
                           "fillColor", "borderColor", "iconColor", "actionURL", "targetApp", "turboCount",
                           "turboIntervalMs", "presetFillId", "presetBorderId", "presetIconId", "timezoneId",
                           "feedbackTiming"}));
    EXPECT_TRUE(j["debounceMs"].is_number_integer());
    const auto back = ButtonConfig::fromJsonBytes(c.toJsonBytes());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
}

// "outline" clears the fill and gives the border the colorClass; "none" clears both; a missing,
// null or empty style fills with the colorClass and clears the border. A null fillColor counts as
// missing and is derived, while an empty one is kept as given. A colorClass of the wrong type
// falls back to "standby-gray" before the derivation.
TEST(ButtonConfigJson, StyleDerivesFillAndBorder)
{
    struct Case {
        const char* json;
        const char* fill;
        const char* border;
    } cases[] = {
        {R"({"page":1,"index":0,"style":"outline"})", "clear", "standby-gray"},
        {R"({"page":1,"index":0,"style":"none"})", "clear", "clear"},
        {R"({"page":1,"index":0,"style":""})", "standby-gray", "clear"},
        {R"({"page":1,"index":0,"style":null,"colorClass":"#123456"})", "#123456", "clear"},
        {R"({"page":1,"index":0,"fillColor":null})", "standby-gray", "clear"},
        {R"({"page":1,"index":0,"fillColor":"","style":"outline"})", "", "standby-gray"},
        {R"({"page":1,"index":0,"colorClass":7,"style":"outline"})", "clear", "standby-gray"},
    };
    for (const auto& k : cases) {
        const ButtonConfig c = read(k.json);
        EXPECT_EQ(c.fillColor, k.fill) << k.json;
        EXPECT_EQ(c.borderColor, k.border) << k.json;
    }
}

// "targetUrl" wins over "actionURL" and "url", and "actionUrl" wins over those two as well. Null
// passes the choice on to the next key, but an empty string is an answer and ends the search. Keys
// behind the winner are not type-checked: "url":42 does no harm once "targetUrl" has given "f".
TEST(ButtonConfigJson, LegacyUrlKeysInPriorityOrder)
{
    struct Case {
        const char* json;
        const char* url;
    } cases[] = {
        {R"({"page":1,"index":0,"url":"a"})", "a"},
        {R"({"page":1,"index":0,"actionURL":"b","actionUrl":"c"})", "c"},
        {R"({"page":1,"index":0,"targetUrl":null,"actionUrl":"d","url":"e"})", "d"},
        {R"({"page":1,"index":0,"targetUrl":"","actionURL":"filled"})", ""},
        {R"({"page":1,"index":0,"targetUrl":"f","url":42})", "f"},
    };
    for (const auto& k : cases) {
        const ButtonConfig c = read(k.json);
        EXPECT_EQ(c.actionURL, k.url) << k.json;
        const ordered_json out = c.toJson();
        EXPECT_EQ(out["actionURL"], k.url);
        // Whatever key the address came from, it is written under "actionURL" alone.
        EXPECT_FALSE(out.contains("url") || out.contains("targetUrl") || out.contains("actionUrl"));
    }
}

// Page and index must be integers that fit 64 signed bits: 1.5, true and "1" are refused, and so
// are 1e30 and 18446744073709551615. A numeric "targetUrl" fails the record instead of falling
// through to "actionURL", because it is the key that is read first.
TEST(ButtonConfigJson, StrictAndLenientKeys)
{
    // Unreadable: bad page/index, or a read key of the wrong JSON type.
    const char* unreadable[] = {
        R"({"index":0})",
        R"({"page":1})",
        R"({"page":null,"index":0})",
        R"({"page":"1","index":0})",
        R"({"page":1.5,"index":0})",
        R"({"page":true,"index":0})",
        R"({"page":1,"index":1e30})",
        R"({"page":1,"index":18446744073709551615})",
        R"({"page":1,"index":0,"debounceMs":"100"})",
        R"({"page":1,"index":0,"turboCount":"3"})",
        R"({"page":1,"index":0,"targetUrl":5,"actionURL":"x"})",
        R"({"page":1,"index":0,"style":1})",
        R"({"page":1,"index":0,"timezoneId":[]})",
        R"({"page":1,"index":0,"feedbackTiming":200})",
        R"([{"page":1,"index":0}])",
        R"("btn")",
    };
    for (const char* text : unreadable) {
        QString error;
        EXPECT_FALSE(ButtonConfig::fromJson(parse(text), &error)) << text;
        // Callers show this text, so a refusal without a message counts as a failure too.
        EXPECT_FALSE(error.isEmpty()) << text;
    }
    // Readable: label/emoji/colorClass never fail, scrollAccelRatio is ignored,
    // unknown keys are ignored, integral floats are integers.
    const ButtonConfig c = read(R"({"page":3.0,"index":-0.0,"label":12,"emoji":{},"colorClass":null,
        "scrollAccelRatio":"fast","unknown":[1,2],"debounceMs":1e3})");
    // The floats hold whole numbers, so 3.0 becomes 3, -0.0 becomes 0 and 1e3 becomes 1000.
    EXPECT_EQ(c.page, 3);
    EXPECT_EQ(c.index, 0);
    EXPECT_EQ(c.label, "");
    EXPECT_EQ(c.emoji, "");
    EXPECT_EQ(c.colorClass, "standby-gray");
    EXPECT_EQ(c.debounceMs, 1000);
    EXPECT_FALSE(c.scrollAccelRatio);
    // The largest 64-bit value must come through exactly. A detour through double would round it
    // up to 2^63, which no longer fits.
    EXPECT_EQ(ButtonConfig::fromJson(parse(R"({"page":1,"index":9223372036854775807})"))->index, INT64_MAX);
}

// A given value is kept as it is, even "x", which does not have the usual form. Only when the key
// is missing is one made from the other fields: the same macro address gives "250:0.0", and the
// turbo pair 5 and 50 gives "250:20.0".
TEST(ButtonConfigJson, FeedbackTimingDerivedOnlyWhenMissing)
{
    EXPECT_EQ(read(R"({"page":1,"index":0,"actionURL":"sys://macro?id=win_capture"})").feedbackTiming, "250:0.0");
    EXPECT_EQ(read(R"({"page":1,"index":0,"actionURL":"sys://macro?id=win_capture","feedbackTiming":"x"})")
                  .feedbackTiming,
              "x");
    EXPECT_EQ(read(R"({"page":1,"index":0,"url":"https://a.b","turboCount":5,"turboIntervalMs":50})").feedbackTiming,
              "250:20.0");
}

TEST(ButtonConfigJson, ScrollAccelRatioStaysInMemory)
{
    ButtonConfig c = read(R"({"page":1,"index":0,"scrollAccelRatio":2.5})");
    EXPECT_FALSE(c.scrollAccelRatio);
    c.scrollAccelRatio = 2.5;
    EXPECT_FALSE(c.toJson().contains("scrollAccelRatio"));
    const auto back = ButtonConfig::fromJson(c.toJson());
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->scrollAccelRatio);
    // Equality does count the ratio, so an object that has one differs from its own round trip.
    EXPECT_NE(*back, c);
}

// The number is (page - 1) * 30 + index, so page 10, index 29 gives 299 and page 0, index 5 gives
// -25. The extreme rows need more than 64 bits: for INT64_MAX twice the result is 31 * 2^63 - 61,
// which must not wrap.
TEST(ButtonConfigModel, Identifier)
{
    struct Case {
        int64_t page, index;
        const char* id;
    } cases[] = {
        {1, 0, "btn_0"},
        {2, 5, "btn_35"},
        {10, 29, "btn_299"},
        {0, 5, "btn_-25"},
        {INT64_MAX, INT64_MAX, "btn_285924533142498049987"},
        {INT64_MIN, INT64_MIN, "btn_-285924533142498050078"},
    };
    for (const auto& k : cases) {
        ButtonConfig c;
        c.page = k.page;
        c.index = k.index;
        EXPECT_EQ(c.id(), k.id);
    }
}

TEST(ButtonConfigModel, EqualityCoversEveryField)
{
    const ButtonConfig base = read(R"({"page":1,"index":0})");
    ButtonConfig other = base;
    EXPECT_EQ(base, other);
    // An optional holding an empty string differs from an absent one. `other` is reset to `base`
    // before each later change, so each inequality rests on a single field.
    other.timezoneId = "";
    EXPECT_NE(base, other);
    other = base;
    other.scrollAccelRatio = 0.8;
    EXPECT_NE(base, other);
    other = base;
    other.feedbackTiming = "200:0.0";
    EXPECT_NE(base, other);
}

// Copying replaces everything except page, index and scrollAccelRatio. Optionals the source lacks
// are cleared in the target, so the old icon path and turbo count go away instead of mixing with
// the new content.
TEST(ButtonConfigModel, CopyContentKeepsSlotAndRatio)
{
    ButtonConfig target = read(R"({"page":4,"index":9,"label":"old","iconPath":"x.png","turboCount":3})");
    target.scrollAccelRatio = 1.5;
    ButtonConfig source = read(R"({"page":1,"index":2,"label":"new","url":"sys://none","emoji":"⭐"})");
    source.scrollAccelRatio = 0.5;
    target.copyContent(source);
    EXPECT_EQ(target.page, 4);
    EXPECT_EQ(target.index, 9);
    EXPECT_EQ(target.scrollAccelRatio, 1.5);
    EXPECT_EQ(target.label, "new");
    EXPECT_EQ(target.emoji, "⭐");
    EXPECT_EQ(target.actionURL, "sys://none");
    EXPECT_FALSE(target.iconPath);
    EXPECT_FALSE(target.turboCount);
    // Comparing with the source, patched in the three kept fields, also catches a field that
    // copyContent() misses and that has no check of its own above.
    ButtonConfig expected = source;
    expected.page = 4;
    expected.index = 9;
    expected.scrollAccelRatio = 1.5;
    EXPECT_EQ(target, expected);
}

// The identifier counts only at the start of a path segment and when the number ends there:
// "btn_3" matches "btn_3.png" and "btn_3_a", but not "btn_35" or "xbtn_3". Each segment is looked
// at, so "btn_3_a/btn_3_b.png" changes twice, while the second "btn_3" in "btn_3_auto_btn_3.png"
// stays. An empty identifier to search for changes nothing, and an absent path stays absent.
TEST(ButtonConfigModel, RemapIconPathReplacesWholeIdentifiersOnly)
{
    struct Case {
        std::optional<QString> before;
        const char* from;
        const char* to;
        std::optional<QString> after;
    } cases[] = {
        {"uploads/icons/btn_3_base_1700000000.png", "btn_3", "btn_40", "uploads/icons/btn_40_base_1700000000.png"},
        {"uploads/icons/btn_3.png", "btn_3", "btn_40", "uploads/icons/btn_40.png"},
        {"uploads/icons/btn_35.png", "btn_3", "btn_40", "uploads/icons/btn_35.png"},
        {"uploads/icons/btn_35_base_1.png", "btn_3", "btn_40", "uploads/icons/btn_35_base_1.png"},
        {"uploads/icons/btn_13.png", "btn_1", "btn_2", "uploads/icons/btn_13.png"},
        {"uploads/icons/btn_3_auto_btn_3.png", "btn_3", "btn_7", "uploads/icons/btn_7_auto_btn_3.png"},
        {"uploads/icons/btn_3_a/btn_3_b.png", "btn_3", "btn_7", "uploads/icons/btn_7_a/btn_7_b.png"},
        {"uploads/icons/btn_35_x/btn_3.png", "btn_3", "btn_7", "uploads/icons/btn_35_x/btn_7.png"},
        {"uploads/icons/xbtn_3.png", "btn_3", "btn_7", "uploads/icons/xbtn_3.png"},
        {"", "btn_3", "btn_40", ""},
        {std::nullopt, "btn_3", "btn_40", std::nullopt},
        {"uploads/icons/btn_3.png", "", "btn_40", "uploads/icons/btn_3.png"},
    };
    for (const auto& k : cases) {
        ButtonConfig c;
        c.iconPath = k.before;
        c.remapIconPath(k.from, k.to);
        EXPECT_EQ(c.iconPath, k.after) << k.before.value_or("(absent)").toStdString();
    }
}

TEST(ButtonConfigModel, UrlPredicatesArePlainPrefixTests)
{
    struct Case {
        const char* url;
        bool dimmer, volume, scroll;
    } cases[] = {
        {"sys://dimmer?target=1", true, false, false},
        {"sys://knob/dimmer", true, false, false},
        {"SYS://dimmer", false, false, false},
        {"sys://volume?type=rotary_dj", false, true, false},
        {"sys://monitor/volume", false, true, false},
        {"sys://knob/volume", false, true, false},
        {"sys://monitor/cpu", false, false, false},
        {"sys://scroll?axis=y", false, false, true},
        {"sys://knob/scroll", false, false, true},
        {" sys://scroll", false, false, false},
        {"", false, false, false},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(isDimmerURL(k.url), k.dimmer) << k.url;
        EXPECT_EQ(isVolumeURL(k.url), k.volume) << k.url;
        EXPECT_EQ(isScrollURL(k.url), k.scroll) << k.url;
    }
}
