/*
 * Checks that a key press, given as a keysym and modifier bits, becomes text which the macro
 * parser reads back as the same key. The first test sends a table of presses through
 * keyComboString() and, where a name comes back, parses that name again to recover the modifiers.
 * The second takes finished names through macroKeyLine() and parseMacroScript(), because a line
 * holding nothing but a number would otherwise be taken for a wait. The two tests share no state.
 */
#include "actions/control/MacroScript.h"
#include "actions/control/VirtualKeyCode.h"
#include "panel/KeyComboString.h"
#include "platform/InputSynth.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

using namespace kestrune;

namespace {

struct ComboCase {
    uint32_t keysym;
    uint32_t modifiers;
    // Empty where the key has no name; the parse check below is then skipped, as there is nothing
    // to read back.
    const char* expected;
};

TEST(KeyComboString, NamesKeysAsTheMacroRunnerReadsThem)
{
    const ComboCase cases[] = {
        {XK_t, ModShift | ModCommand, "Shift + Cmd + T"},
        {XK_a, ModCommand | ModShift | ModOption | ModControl, "Ctrl + Opt + Shift + Cmd + A"},
        {XK_space, 0, "Space"},
        {XK_Return, 0, "Enter"},
        {XK_KP_Enter, ModControl, "Ctrl + Enter"},
        {XK_Tab, 0, "Tab"},
        {XK_BackSpace, 0, "Backspace"},
        {XK_Escape, 0, "Esc"},
        {XK_Left, 0, "Left"},
        {XK_Right, 0, "Right"},
        {XK_Down, 0, "Down"},
        {XK_Up, ModOption, "Opt + Up"},
        // The base level: Shift+1 stays a key the runner can press.
        {XK_1, ModShift, "Shift + 1"},
        {XK_slash, 0, "/"},
        {XK_grave, 0, "`"},
        {XK_equal, ModCommand, "Cmd + ="},
        {0x01000061, 0, "A"}, // a Unicode keysym of an ASCII letter
        // Modifier keys and keys the runner cannot press have no name.
        {XK_Shift_L, ModShift, ""},
        {XK_Control_R, ModControl, ""},
        {XK_Super_L, 0, ""},
        {XK_Alt_L, ModOption, ""},
        {XK_Caps_Lock, 0, ""},
        {XK_ISO_Level3_Shift, 0, ""},
        {XK_F5, ModCommand, ""},
        {XK_Home, 0, ""},
        {XK_eacute, 0, ""},
        {XK_plus, ModShift, ""},
        {0, 0, ""},
    };
    for (const auto& c : cases) {
        const QString combo = keyComboString({c.keysym, c.modifiers});
        EXPECT_EQ(combo, QString::fromUtf8(c.expected)) << std::hex << c.keysym;
        // Every name written is one the CONTROL processor presses, with the same modifiers.
        if (!combo.isEmpty()) {
            const KeyCombination parsed = parseKeyCombination(combo);
            ASSERT_TRUE(parsed.keyCode) << c.expected;
            EXPECT_EQ(modifiersForKeyFlags(parsed.flags), c.modifiers) << c.expected;
        }
    }
}

TEST(KeyComboString, ABareDigitIsWrittenAsOnePressNotAWait)
{
    // The suffix in parentheses is what turns a number into a key line: "5 (0)" parses to a press
    // of 5 with 0 milliseconds. With a modifier in front, the line is no longer a plain number and
    // needs no suffix.
    EXPECT_EQ(macroKeyLine("5"), "5 (0)");
    EXPECT_EQ(macroKeyLine("0"), "0 (0)");
    EXPECT_EQ(macroKeyLine("Shift + 5"), "Shift + 5");
    EXPECT_EQ(macroKeyLine("Space"), "Space");

    const auto steps = parseMacroScript(macroKeyLine("5") + "\n" + macroKeyLine("Shift + 1"));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, MacroStep::Kind::Press);
    EXPECT_EQ(steps[0].keyCode, *virtualKeyCode("5"));
    EXPECT_EQ(steps[0].milliseconds, 0);
    EXPECT_EQ(steps[1].keyCode, *virtualKeyCode("1"));
    EXPECT_EQ(steps[1].flags, uint64_t(KeyFlagShift));
}

} // namespace
