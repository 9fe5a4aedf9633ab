/*
 * Translates key names to virtual key codes, and key event flags to the modifier set of the input
 * service. A name is lower-cased into a small stack buffer and then searched for in a constant
 * table; no state is kept. Since 0 is the valid code of "a", callers must test whether a result
 * holds a value, not whether it is zero.
 */
#include "actions/control/VirtualKeyCode.h"

#include "platform/InputSynth.h"

#include <array>
#include <cstring>
#include <string>

namespace kestrune {

namespace {

struct KeyName {
    const char* name;
    uint16_t code;
    // Worked out from the name for each row, so rows give only a name and a code.
    size_t length = std::char_traits<char>::length(name);
};

// Names are lower case; several share one code.
constexpr std::array<KeyName, 62> keyNames{{
    {"a", 0}, {"s", 1}, {"d", 2}, {"f", 3}, {"h", 4}, {"g", 5}, {"z", 6}, {"x", 7}, {"c", 8},
    {"v", 9}, {"b", 11}, {"q", 12}, {"w", 13}, {"e", 14}, {"r", 15}, {"y", 16}, {"t", 17},
    {"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"6", 22}, {"5", 23}, {"=", 24}, {"9", 25},
    {"7", 26}, {"-", 27}, {"8", 28}, {"0", 29}, {"]", 30}, {"o", 31}, {"u", 32}, {"[", 33},
    {"i", 34}, {"p", 35}, {"l", 37}, {"j", 38}, {"'", 39}, {"k", 40}, {";", 41}, {"\\", 42},
    {",", 43}, {"/", 44}, {"n", 45}, {"m", 46}, {".", 47}, {"`", 50},
    {"return", 36}, {"enter", 36}, {"tab", 48}, {"space", 49}, {"delete", 51},
    {"backspace", 51}, {"escape", 53}, {"esc", 53}, {"numpad_+", 69}, {"numpad_-", 78},
    {"f11", 103}, {"left", 123}, {"right", 124}, {"down", 125}, {"up", 126},
}};

// The length of "backspace", the longest name in the table. It sizes the stack buffer and rejects
// longer input, so adding a longer name means raising it.
constexpr size_t longestName = 9;

std::optional<uint16_t> lookup(const char* lower, size_t length)
{
    // The buffer has no terminating zero, hence the explicit length. Comparing lengths first also
    // keeps "esc" from matching the start of "escape".
    for (const auto& k : keyNames)
        if (k.length == length && std::memcmp(k.name, lower, length) == 0)
            return k.code;
    return std::nullopt;
}

} // namespace

std::optional<uint16_t> virtualKeyCode(const QString& name)
{
    return virtualKeyCode(QStringView(name));
}

std::optional<uint16_t> virtualKeyCode(QStringView name)
{
    // Plain ASCII is lowered in place; anything else goes through full Unicode
    // lower-casing, which can turn a non-ASCII letter (the Kelvin sign) into "k".
    char buffer[longestName];
    bool ascii = true;
    for (QChar ch : name) {
        if (ch.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        // Keeps the loop below inside the buffer.
        if (name.size() > qsizetype(longestName) || name.isEmpty())
            return std::nullopt;
        for (qsizetype i = 0; i < name.size(); ++i) {
            char c = char(name[i].unicode());
            buffer[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        }
        return lookup(buffer, size_t(name.size()));
    }
    const QString lower = name.toString().toLower();
    // Measured after lower-casing, which can change the number of characters.
    if (lower.size() > qsizetype(longestName))
        return std::nullopt;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        if (lower[i].unicode() >= 0x80)
            return std::nullopt;
        buffer[i] = char(lower[i].unicode());
    }
    return lookup(buffer, size_t(lower.size()));
}

// Each flag is tested by itself and other bits are dropped: 0x120000 is Shift plus Command and
// gives ModShift and ModCommand.
uint32_t modifiersForKeyFlags(uint64_t flags)
{
    uint32_t mods = 0;
    if (flags & KeyFlagShift)
        mods |= ModShift;
    if (flags & KeyFlagControl)
        mods |= ModControl;
    if (flags & KeyFlagOption)
        mods |= ModOption;
    if (flags & KeyFlagCommand)
        mods |= ModCommand;
    return mods;
}

} // namespace kestrune
