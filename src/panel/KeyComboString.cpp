/*
 * Writes a recorded key stroke as text the macro runner can press again. keyComboString rejects
 * modifier keys, takes the name from tableName or else characterName, and puts the held modifiers
 * in front. macroKeyLine then adjusts that text for a script.
 */
#include "panel/KeyComboString.h"

#include "actions/control/VirtualKeyCode.h"
#include "model/NumberText.h"
#include "platform/InputSynth.h"

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

#include <QStringList>

namespace kestrune {

namespace {

QString tableName(uint32_t keysym)
{
    switch (keysym) {
    case XK_Return:
    case XK_KP_Enter: return QStringLiteral("Enter");
    case XK_Tab: return QStringLiteral("Tab");
    case XK_space: return QStringLiteral("Space");
    case XK_BackSpace: return QStringLiteral("Backspace");
    case XK_Escape: return QStringLiteral("Esc");
    case XK_Left: return QStringLiteral("Left");
    case XK_Right: return QStringLiteral("Right");
    case XK_Down: return QStringLiteral("Down");
    case XK_Up: return QStringLiteral("Up");
    default: return {};
    }
}

// Printable ASCII only: the runner knows no other key names.
QString characterName(uint32_t keysym)
{
    // Latin-1 keysyms equal their character codes, and Unicode keysyms add 0x01000000: 0x61 and
    // 0x01000061 both give "A". Space, 0x20, is left out because tableName has it.
    uint32_t c = keysym;
    if (keysym >= 0x01000000u)
        c = keysym - 0x01000000u; // a Unicode keysym
    if (c < 0x21 || c > 0x7e)
        return {};
    return QString(QChar(char16_t(c))).toUpper();
}

} // namespace

bool isModifierKeysym(uint32_t keysym)
{
    // The range runs over Shift, Control, Caps Lock, Shift Lock, Meta, Alt, Super and Hyper; the
    // other keys lie outside it.
    return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_Mode_switch || keysym == XK_Num_Lock
        || (keysym >= 0xfe01 && keysym <= 0xfe13); // ISO_Lock to ISO_Level5_Lock
}

QString keyComboString(const KeyStroke& key)
{
    if (isModifierKeysym(key.keysym))
        return {};
    QString name = tableName(key.keysym);
    if (name.isEmpty())
        name = characterName(key.keysym);
    if (name.isEmpty() || !virtualKeyCode(name))
        return {};
    QStringList parts;
    // The order is fixed here, whatever order the keys were pressed in, so one combination has one
    // spelling.
    if (key.modifiers & ModControl)
        parts << QStringLiteral("Ctrl");
    if (key.modifiers & ModOption)
        parts << QStringLiteral("Opt");
    if (key.modifiers & ModShift)
        parts << QStringLiteral("Shift");
    if (key.modifiers & ModCommand)
        parts << QStringLiteral("Cmd");
    parts << name;
    return parts.join(QStringLiteral(" + "));
}

QString macroKeyLine(const QString& keyCombo)
{
    // "5" becomes "5 (0)", while "Shift + 5" is no whole number and stays.
    if (parseWholeInt64(QStringView(keyCombo).trimmed()))
        return keyCombo + QStringLiteral(" (0)");
    return keyCombo;
}

} // namespace kestrune
