#pragma once
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrune {

// The text of a custom macro as a PAD carries it: lines separated by line
// feeds, a whole number waiting that many milliseconds, any other line a
// key line ("Shift + Cmd + T", "Space (500)"). The action URL holds it
// percent-encoded in its "script" query item.

inline constexpr const char* customMacroURLPrefix = "sys://macro?custom=true&script=";

// The script percent-encoded for a URL query: letters, digits and
// ! $ ' ( ) * + , - . / : ; = ? @ _ ~ stay, every other character becomes
// %XX of its UTF-8 bytes (blanks, line feeds, "&" as %26, "%" as %25).
QString encodeMacroScript(const QString& script);
// "sys://macro?custom=true&script=" and the encoded script.
QString customMacroActionURL(const QString& script);

// Whether the action URL begins with "sys://macro?custom=true" or
// "sys://shortcut?custom=true".
bool carriesCustomScript(const QString& actionURL);
// The decoded value of the first "script" query item of such a URL. Nothing
// for any other URL, a URL without a query, without a "script" item or whose
// first one has no value, and for one that does not decode ("%" without two
// hexadecimal digits, bytes that are no UTF-8). Items split at "&", name and
// value at the first "="; "+" stays "+".
std::optional<QString> customScriptOf(const QString& actionURL);

// The shortest debounce the panel offers for an action: for a custom script,
// its waits (a negative one counts 0) plus 20 ms for every other non-empty
// line, capped at the largest 64-bit number; 0 for every other action.
int64_t minimumDebounceMs(const QString& actionURL);

} // namespace kestrune
