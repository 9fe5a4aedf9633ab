#pragma once
#include <QString>

namespace kestrune {

// A text exactly as C's printf writes it, in the "C" locale whatever the
// user's settings: "%.0f" of 84.5 is "84" and "%.1f" of 38.25 is "38.2"
// (binary ties round to even), where QString::number and asprintf may
// differ. The compiler checks the arguments against a literal format.
QString cFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A double as "%lld" receives it: truncated toward zero, NaN as 0, and
// values beyond the 64-bit range held at its limits (a plain cast is
// undefined there).
long long truncatedInt64(double value);

} // namespace kestrune
