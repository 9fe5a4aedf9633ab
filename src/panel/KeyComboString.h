#pragma once
#include "platform/KeyCapture.h"

#include <QString>

namespace kestrune {

// The key line of one recorded key: the modifier names held, in the order
// "Ctrl", "Opt", "Shift", "Cmd", then the key name, joined by " + "
// ("Shift + Cmd + T"). Return, Tab, Space, BackSpace, Escape and the arrows
// have names of their own ("Enter", "Esc", "Left", ...); another key is named
// by the character of its base-level keysym, upper-cased, so Shift+1 reads
// "Shift + 1". Empty for a modifier key and for a key without a name the
// macro runner can press: recording then goes on.
QString keyComboString(const KeyStroke& key);

// Shift, Control, Alt, Super and the lock and level keys: pressing one alone
// only changes the modifiers.
bool isModifierKeysym(uint32_t keysym);

// A key line as it goes into a macro script. A bare digit gets " (0)", one
// stroke without hold, since the runner takes a whole number for a wait.
QString macroKeyLine(const QString& keyCombo);

} // namespace kestrune
