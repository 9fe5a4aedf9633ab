/*
 * Table-driven checks of three pure functions, from the lowest level up: strict number parsing and
 * formatting, the reading of a step's bracketed parameter, and the default feedback timing worked
 * out from an action URL with an optional repeat count and interval. The timing comes back as
 * text, total milliseconds, a colon, then a rate per second, or as nothing. No fixture or shared
 * state is involved, so rows can be added or reordered freely.
 */
#include "model/FeedbackTiming.h"
#include "model/MacroParameter.h"
#include "model/NumberText.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {
// Percent-encoding keeps line breaks, plus signs and brackets of the script inside the one query
// value; the encoded bytes are plain ASCII, so Latin-1 loses nothing.
QString scriptURL(const QString& script)
{
    return "sys://macro?script=" + QString::fromLatin1(QUrl::toPercentEncoding(script));
}
} // namespace

// A lone value must be a whole integer with at most one leading lowercase d, and yields rate 0. A
// pair is looser: empty pieces between slashes drop out, an unreadable number counts as 0, and
// fractions of the duration are cut toward zero, so -2.9 gives -2. Exactly two pieces must remain,
// and a duration too large for an integer gives nothing.
TEST(MacroParameter, TableOfReadings)
{
    using P = std::optional<MacroParameter>;
    // A d on the second piece alone fixes the order, so 3000/d20 stays rate 3000 and duration 20.
    // Otherwise the smaller number is the rate: 2000/10 and d2000/10 both give 10 and 2000, and
    // d5/10 gives 5 and 10.
    struct Case {
        const char* text;
        P expected;
    } cases[] = {
        {"200", MacroParameter{0.0, 200}},
        {"+200", MacroParameter{0.0, 200}},
        {"d200", MacroParameter{0.0, 200}},
        {" d200 ", MacroParameter{0.0, 200}},
        {"\n200\t", MacroParameter{0.0, 200}},
        {"-5", MacroParameter{0.0, -5}},
        {"d-5", MacroParameter{0.0, -5}},
        {"", std::nullopt},
        {"d", std::nullopt},
        {"abc", std::nullopt},
        {"2.5", std::nullopt},
        {"dd5", std::nullopt},
        {"2 00", std::nullopt},
        {"D200", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"10/d2000", MacroParameter{10.0, 2000}},
        {"10/2000", MacroParameter{10.0, 2000}},
        {"2000/10", MacroParameter{10.0, 2000}},
        {"d10/d2000", MacroParameter{10.0, 2000}},
        {"d2000/10", MacroParameter{10.0, 2000}},
        {"d5/10", MacroParameter{5.0, 10}},
        {"20/d5", MacroParameter{20.0, 5}},
        {"2.5/d1000.9", MacroParameter{2.5, 1000}},
        {"10//2000", MacroParameter{10.0, 2000}},
        {" 10 / d2000 ", MacroParameter{10.0, 2000}},
        {"a/b", MacroParameter{0.0, 0}},
        {"d/d", MacroParameter{0.0, 0}},
        {"D10/20", MacroParameter{0.0, 20}},
        {"1d0/d500", MacroParameter{10.0, 500}},
        {"3000/d20", MacroParameter{3000.0, 20}},
        {"-2.9/d-2.9", MacroParameter{-2.9, -2}},
        {".5/1e3", MacroParameter{0.5, 1000}},
        {"10/ 5x", MacroParameter{0.0, 10}},
        {"10/", std::nullopt},
        {"/10", std::nullopt},
        {"1/2/3", std::nullopt},
        {"1e30/5", std::nullopt},
        {"nan/5", std::nullopt},
        {"inf/d5", std::nullopt},
        {"5/d1e300", std::nullopt},
    };
    for (const auto& k : cases)
        EXPECT_EQ(parseMacroParameter(QString::fromUtf8(k.text)), k.expected) << k.text;
}

TEST(NumberText, WholeIntegersAndShortestDoubles)
{
    // Both ends of the 64-bit range must parse, and one past the top must fail instead of
    // wrapping.
    EXPECT_EQ(parseWholeInt64(u"9223372036854775807"), INT64_MAX);
    EXPECT_EQ(parseWholeInt64(u"-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parseWholeInt64(u"9223372036854775808"), std::nullopt);
    EXPECT_EQ(parseWholeInt64(u"+"), std::nullopt);
    EXPECT_EQ(parseWholeInt64(u"١٢"), std::nullopt); // non-ASCII digits
    EXPECT_EQ(parseCDouble(u" 1"), std::nullopt);
    EXPECT_EQ(parseCDouble(u"1 "), std::nullopt);
    EXPECT_EQ(parseCDouble(u"1e3"), 1000.0);

    // Whole values keep a trailing .0, and very large or small ones switch to an exponent of at
    // least two digits.
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0.0, "0.0"}, {20.0, "20.0"}, {1000.0, "1000.0"}, {100000.0, "100000.0"},
        {1000.0 / 30, "33.333333333333336"}, {1000.0 / 60, "16.666666666666668"}, {0.1, "0.1"},
        {-2.5, "-2.5"}, {1e16, "1.0e+16"}, {1e-5, "1.0e-05"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(shortestDecimalText(k.v), k.text);
    // Extremes, including the smallest subnormal and the largest finite double, must survive
    // formatting and parsing unchanged.
    for (double v : {1e-300, 5e-324, 1.7976931348623157e308, 9007199254740993.0, 0.00012345678901234567})
        EXPECT_EQ(parseCDouble(shortestDecimalText(v)), v) << shortestDecimalText(v).toStdString();
}

// In scripts a number line adds its milliseconds and a plain step adds 50, so cmd+c, 300, cmd+v
// takes 400. Three runs 100 apart take 3 * 400 + 2 * 100 = 1400. The floor of 100 applies after
// repeating: an empty script run 3 times 200 apart gives 400, not 700.
TEST(FeedbackTiming, Cases)
{
    using T = std::optional<int64_t>;
    // Empty braces mean that no count or interval is given. Without a script, 5 repeats at 50 give
    // 5 * 50 = 250 and 1000 / 50 = 20.0.
    struct Case {
        QString url;
        T count, interval;
        std::optional<QString> expected;
    } cases[] = {
        {"", 5, 50, std::nullopt},
        {" \n\t ", 5, 50, std::nullopt},
        {"sys://macro?id=win_capture", {}, {}, "250:0.0"},
        {"sys://macro?id=win_capture_clip", {}, {}, "250:0.0"},
        {"  sys://macro?id=win_capture\n", {}, {}, "250:0.0"},
        {"sys://macro?id=other", {}, {}, "200:0.0"},
        {"sys://macro", {}, {}, "200:0.0"},
        {"sys://macro?x=1", {}, {}, "200:0.0"},
        {"sys://macro?id", {}, {}, "200:0.0"},
        {"sys://macro?id=win_capture", 5, 50, "250:0.0"},
        {"https://example.com", 5, 50, "250:20.0"},
        {"https://example.com", 3, 30, "90:33.333333333333336"},
        {"https://example.com", 1, 50, std::nullopt},
        {"https://example.com", 5, 0, std::nullopt},
        {"https://example.com", {}, {}, std::nullopt},
        {"https://example.com", 5, {}, std::nullopt},
        {"sys://shortcut?keys=cmd+c", {}, {}, std::nullopt},
        {"sys://shortcut?keys=cmd+c", 2, 100, "200:10.0"},
        {scriptURL("cmd+c\n300\ncmd+v"), {}, {}, "400:0.0"},
        {scriptURL("cmd+c\n300\ncmd+v"), 3, 100, "1400:0.0"},
        {scriptURL("cmd+c\n200\ncmd+v"), {}, {}, "300:0.0"},
        {scriptURL("a (10/d2000)"), {}, {}, "2000:10.0"},
        {scriptURL("a"), {}, {}, "100:0.0"},
        {scriptURL(""), {}, {}, "100:0.0"},
        {scriptURL(" \n \r\n"), {}, {}, "100:0.0"},
        {scriptURL(""), 3, 200, "400:0.0"},
        {scriptURL("a (5/d100) b (d300)"), {}, {}, "300:0.0"},
        {scriptURL("a )x( "), {}, {}, "100:0.0"},
        {scriptURL("a (20/d500)\nb (40/d500)\nc (30/d500)"), {}, {}, "1500:40.0"},
        {scriptURL("-500\n200"), {}, {}, "100:0.0"},
        {scriptURL("99999999999999999999\n80"), {}, {}, "130:0.0"},
        {scriptURL("cmd+c\n200"), 2, -100, "400:0.0"},
        {"https://x.com/?script=" + QString::fromLatin1(QUrl::toPercentEncoding("200\n200")), {}, {}, "400:0.0"},
        {"sys://shortcut?keys=a(10/d2000)", {}, {}, "2000:10.0"},
        {"sys://shortcut?keys=a(500)", 2, 100, "200:10.0"},
        {"sys://macro?script", {}, {}, "200:0.0"},
        {"sys://macro?script&script=100", {}, {}, "200:0.0"},
        {"sys://macro?name=(x/1)", {}, {}, "200:0.0"},
        // Overflowing arithmetic gives nothing rather than a wrapped number.
        {scriptURL("9223372036854775807\n9223372036854775807"), {}, {}, std::nullopt},
        {"https://example.com", INT64_MAX, 2, std::nullopt},
        {scriptURL("10"), INT64_MAX, INT64_MAX, std::nullopt},
    };
    for (const auto& k : cases)
        EXPECT_EQ(defaultFeedbackTiming(k.url, k.count, k.interval), k.expected) << k.url.toStdString();
}
