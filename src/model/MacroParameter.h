#pragma once
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrune {

// The parameter in parentheses at the end of a macro key line: a hold time, or a
// turbo burst of strokesPerSecond for milliseconds.
struct MacroParameter {
    double strokesPerSecond = 0.0; // 0.0 or less: no turbo
    int64_t milliseconds = 0;      // hold time, or the length of the burst
    bool operator==(const MacroParameter&) const = default;
};

// Reads "200", "d200", "10/d2000" and the like; nothing when the text is no
// parameter (also for non-finite or out-of-range numbers in the slash form).
std::optional<MacroParameter> parseMacroParameter(const QString& text);

} // namespace kestrune
