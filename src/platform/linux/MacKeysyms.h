#pragma once
#include "platform/InputSynth.h"

#include <cstdint>

namespace kestrune {

// The keysym of a virtual key code of the model; 0 for a code with no key.
uint32_t keysymForMacKeyCode(uint16_t code);

// Modifier words in the order they go down; they come up in reverse.
struct ModifierKey {
    uint32_t flag;
    uint32_t keysym;
};
inline constexpr ModifierKey modifierKeys[] = {
    {ModControl, 0xffe3}, // Control_L
    {ModOption, 0xffe9}, // Alt_L
    {ModShift, 0xffe1}, // Shift_L
    {ModCommand, 0xffeb}, // Super_L
};

// One wheel notch, in the pixels InputSynth::postScroll counts.
inline constexpr int pixelsPerNotch = 12;

} // namespace kestrune
