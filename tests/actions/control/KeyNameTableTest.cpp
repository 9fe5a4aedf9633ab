/*
 * Checks the text parsing behind the control actions: key names, macro lines and whole scripts,
 * shortcut modifiers and the form of action URLs. Most tests loop over a table of inputs and
 * expected results, and print the input of a failing row. The helpers press, turbo and wait build
 * the expected macro steps. Only return values are compared, so no X server or event loop is
 * needed.
 */
#include "actions/control/ActionUrl.h"
#include "actions/control/MacroScript.h"
#include "actions/control/VirtualKeyCode.h"

#include <gtest/gtest.h>

using namespace kestrune;

namespace {

struct NameCase {
    const char* name;
    int code; // -1: absent
};

TEST(VirtualKeyCode, EveryNameOfTheTable)
{
    const NameCase cases[] = {
        {"a", 0}, {"s", 1}, {"d", 2}, {"f", 3}, {"h", 4}, {"g", 5}, {"z", 6}, {"x", 7}, {"c", 8},
        {"v", 9}, {"b", 11}, {"q", 12}, {"w", 13}, {"e", 14}, {"r", 15}, {"y", 16}, {"t", 17},
        {"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"6", 22}, {"5", 23}, {"=", 24}, {"9", 25},
        {"7", 26}, {"-", 27}, {"8", 28}, {"0", 29}, {"]", 30}, {"o", 31}, {"u", 32}, {"[", 33},
        {"i", 34}, {"p", 35}, {"l", 37}, {"j", 38}, {"'", 39}, {"k", 40}, {";", 41}, {"\\", 42},
        {",", 43}, {"/", 44}, {"n", 45}, {"m", 46}, {".", 47}, {"`", 50},
        {"enter", 36}, {"return", 36}, {"tab", 48}, {"space", 49}, {"delete", 51}, {"backspace", 51},
        {"esc", 53}, {"escape", 53}, {"numpad_+", 69}, {"numpad_-", 78}, {"f11", 103},
        {"left", 123}, {"right", 124}, {"down", 125}, {"up", 126},
    };
    // Pins the number of rows, so one lost in an edit fails here instead of going untested.
    EXPECT_EQ(std::size(cases), 62u);
    for (const auto& c : cases) {
        const auto code = virtualKeyCode(QString::fromUtf8(c.name));
        // Stops at the first unknown name, because the next line reads the value of the optional.
        ASSERT_TRUE(code.has_value()) << c.name;
        EXPECT_EQ(*code, c.code) << c.name;
    }
}

TEST(VirtualKeyCode, CaseIsIgnoredAndNothingElseIsForgiven)
{
    const NameCase cases[] = {
        {"SPACE", 49}, {"Escape", 53}, {"F11", 103}, {"NUMPAD_+", 69}, {"Enter", 36}, {"Backspace", 51},
        {"Esc", 53}, {"Left", 123}, {"C", 8},
        {"\u212A", 40}, // the Kelvin sign lower-cases to "k"
        {" space", -1}, {"space ", -1}, {"", -1}, {"f1", -1}, {"f12", -1}, {"+", -1}, {"home", -1},
        {"keypad_enter", -1}, {"cmd", -1}, {"ctrl", -1}, {"spacebar", -1}, {"\u00e9", -1},
    };
    for (const auto& c : cases) {
        const auto code = virtualKeyCode(QString::fromUtf8(c.name));
        // A negative code marks a name that must be refused. In the other rows a missing result
        // turns into 9999, which no row expects, so it counts as a mismatch and the loop goes on.
        if (c.code < 0)
            EXPECT_FALSE(code.has_value()) << c.name;
        else
            EXPECT_EQ(code.value_or(9999), c.code) << c.name;
    }
}

struct LineCase {
    const char* line;
    std::optional<MacroStep> step;
};

// Takes the key first for easy reading, while MacroStep wants the hold time before the key.
// Strokes and gap keep their defaults, so a parsed press must leave them alone too.
MacroStep press(uint16_t key, uint64_t flags = 0, int64_t holdMs = 0)
{
    return MacroStep{MacroStep::Kind::Press, holdMs, key, flags};
}
// The burst's duration goes in the same field as a press's hold time and a wait's length.
MacroStep turbo(uint16_t key, uint64_t flags, int64_t durationMs, int64_t strokes, int64_t gapNs)
{
    return MacroStep{MacroStep::Kind::Turbo, durationMs, key, flags, strokes, gapNs};
}
MacroStep wait(int64_t ms) { return MacroStep{MacroStep::Kind::Wait, ms}; }

// In the turbo rows a "d" marks the duration and the other number is the rate per second; without
// it the duration comes first. "a (10/d2000)" is 10 a second for 2000 ms, so 20 strokes with a gap
// of 1000000000 / 10 = 100000000 ns. "a (5/3)" works out at 0.015 strokes and is raised to one.
TEST(MacroGrammar, LinesOfEveryKind)
{
    const uint64_t cmd = KeyFlagCommand, shift = KeyFlagShift, opt = KeyFlagOption, ctrl = KeyFlagControl;
    const LineCase cases[] = {
        {"500", wait(500)},
        {"+20", wait(20)},
        {"-5", wait(-5)},
        {"a", press(0)},
        {"cmd+shift+4", press(21, cmd | shift)},
        {"Command + Shift + 4", press(21, cmd | shift)},
        {"OPTION+control+x", press(7, opt | ctrl)},
        {"opt+ctrl+left", press(123, opt | ctrl)},
        {"hyper+c", press(8)},               // unknown words are ignored
        {"cmd+\tc", press(8, cmd)},           // tabs are blanks
        {"space (200)", press(49, 0, 200)},
        {"space (d200)", press(49, 0, 200)},
        {"space (0)", press(49, 0, 0)},
        {"space(200)", press(49, 0, 200)},
        {"cmd+a ( 150 )", press(0, cmd, 150)},
        {"a (10/d2000)", turbo(0, 0, 2000, 20, 100000000)},
        {"a (2000/10)", turbo(0, 0, 2000, 20, 100000000)},
        {"a (5/3)", turbo(0, 0, 5, 1, 333333333)}, // rate 3 for 5 ms: one stroke
        {"shift+b (4/d1000)", turbo(11, shift, 1000, 4, 250000000)},
        // The last pair of parentheses holds; earlier ones belong to the key name.
        {"a (x) (300)", std::nullopt},
        {"a (300) (x)", std::nullopt}, // the parameter does not parse: the parentheses stay in the name
        {"a )300(", std::nullopt},
        {"cmd", std::nullopt},            // a modifier alone is a key name nobody knows
        {"cmd+", std::nullopt},
        {"1.5", std::nullopt},
        {"500ms", std::nullopt},
        {"space (abc)", std::nullopt},
        {"numpad_+", std::nullopt},       // "+" splits the name
    };
    for (const auto& c : cases) {
        // Optionals are compared whole: a nullopt row passes only when the line is refused, and
        // any other row needs each field to match.
        const auto step = parseMacroLine(QString::fromUtf8(c.line));
        EXPECT_EQ(step, c.step) << c.line;
    }
}

TEST(MacroGrammar, ScriptLinesAreTrimmedAndEmptyOnesDropped)
{
    // Three of the lines give steps. The "\r" and the blanks around "200" are trimmed away, empty
    // and blank lines vanish, and "bogus" is left out without making the rest of the script fail.
    const auto steps = parseMacroScript(QStringLiteral("cmd+c\r\n\n   \n 200 \ncmd+v\n\nbogus\n"));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], press(8, KeyFlagCommand));
    EXPECT_EQ(steps[1], wait(200));
    EXPECT_EQ(steps[2], press(9, KeyFlagCommand));
    EXPECT_TRUE(parseMacroScript(QString()).empty());
    EXPECT_TRUE(parseMacroScript(QStringLiteral("\n\n\n")).empty());
}

TEST(MacroGrammar, AbsurdTurboNumbersTypeOneStroke)
{
    const auto step = parseMacroLine(u"a (1e300/d1e20)");
    // The duration does not fit: the parameter is refused and the line names no key.
    EXPECT_FALSE(step.has_value());
    // With a duration that fits, the line is accepted, but 1e300 a second for 5 s is far beyond
    // what an int64_t count can hold. The result is a single stroke, not a huge or negative
    // number.
    const auto fast = parseMacroLine(u"a (1e300/d5000)");
    ASSERT_TRUE(fast.has_value());
    EXPECT_EQ(fast->kind, MacroStep::Kind::Turbo);
    EXPECT_EQ(fast->strokes, 1);
}

TEST(ShortcutMods, OnlyExactLowerCaseWords)
{
    // Stricter than the macro lines, which take "Command" in any case. Words are split at commas
    // and not trimmed, so in "cmd, shift" the second word is " shift" and adds no flag. Unknown
    // and empty words are skipped without spoiling the others.
    struct {
        const char* mods;
        uint64_t flags;
    } cases[] = {
        {"cmd", KeyFlagCommand},
        {"cmd,opt,shift", KeyFlagCommand | KeyFlagOption | KeyFlagShift},
        {"ctrl", KeyFlagControl},
        {"cmd, shift", KeyFlagCommand},
        {"CMD", 0},
        {"command,option,control", 0},
        {",,cmd,,", KeyFlagCommand},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortcutModifierFlags(QString::fromUtf8(c.mods)), c.flags) << c.mods;
}

TEST(ActionUrl, WellFormedTexts)
{
    // Only the form of the text is judged, so the empty string passes although it names no action.
    // A raw "[" is accepted just like "%5B". Refused are a raw blank, newline, quote or non-ASCII
    // letter, a "%" without two hex digits after it, and a second "#".
    struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"sys://shortcut?key=c&mods=cmd", true},
        {"sys://macro?custom=true&script=cmd%2Bc%0A200%0Acmd+v", true},
        {"sys://macro?custom=true&script=space%20(200)", true},
        {"sys://shortcut?key=%5B", true},
        {"sys://shortcut?key=[", true},
        {"sys://volume?action=toggle_mute#x", true},
        {"", true},
        {"sys://shortcut?key=a b", false},
        {"sys://shortcut?key=%zz", false},
        {"sys://shortcut?key=%4", false},
        {"sys://shortcut?key=\"", false},
        {"sys://shortcut?key=\xc3\xa9", false},
        {"sys://a#b#c", false},
        {"sys://shortcut?key=a\nb", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isWellFormedActionUrl(QString::fromUtf8(c.url)), c.ok) << c.url;
}

} // namespace
