#pragma once
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrune {

// Modifier flags of a key event as the host's model carries them (the values
// of the desktop it was designed on, kept so stored macros keep their meaning).
enum KeyEventFlag : uint64_t {
    KeyFlagShift = 0x20000,
    KeyFlagControl = 0x40000,
    KeyFlagOption = 0x80000,
    KeyFlagCommand = 0x100000,
};

// The virtual key code for a key name ("a", "4", "space", "numpad_+", ...),
// compared after lower-casing; nothing for a name the table does not hold.
// Codes number the keys by their place on the ANSI layout. Pure.
std::optional<uint16_t> virtualKeyCode(const QString& name);
std::optional<uint16_t> virtualKeyCode(QStringView name);

// The event flags above as the input service's modifier set.
uint32_t modifiersForKeyFlags(uint64_t flags);

} // namespace kestrune
