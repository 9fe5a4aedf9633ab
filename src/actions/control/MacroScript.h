#pragma once
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrune {

// One line of a key macro, read and ready to type.
struct MacroStep {
    enum class Kind {
        Wait,  // milliseconds
        Press, // one stroke, the key down for holdMs (no hold below 1)
        Turbo, // strokes strokes, gapNs apart
    };
    Kind kind = Kind::Press;
    int64_t milliseconds = 0; // Wait: the pause; Press: the hold
    uint16_t keyCode = 0;
    uint64_t flags = 0; // KeyEventFlag bits
    int64_t strokes = 0;
    int64_t gapNs = 0;
    bool operator==(const MacroStep&) const = default;
};

// A key combination of a macro line or a shortcut: "cmd+shift+4".
struct KeyCombination {
    std::optional<uint16_t> keyCode; // nothing: unknown key name
    uint64_t flags = 0;
};

// Pieces split at "+" and trimmed of blanks; the last is the key name, the
// others modifier words ("cmd"/"command", "shift", "opt"/"option",
// "ctrl"/"control", any case); other words are ignored.
KeyCombination parseKeyCombination(QStringView text);

// One line (already trimmed); nothing for a line that types nothing.
std::optional<MacroStep> parseMacroLine(QStringView line);

// Every line of a script, in order; lines that type nothing are left out.
std::vector<MacroStep> parseMacroScript(const QString& script);

// The modifier flags of a shortcut's "mods" list: exact lower-case words
// "cmd", "shift", "opt", "ctrl" separated by ","; other pieces are ignored.
uint64_t shortcutModifierFlags(QStringView mods);

} // namespace kestrune
