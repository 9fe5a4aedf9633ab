#pragma once
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace kestrune {

// The whole text as a decimal integer: optional '+' or '-', then ASCII digits,
// nothing else, within the signed 64-bit range.
std::optional<int64_t> parseWholeInt64(QStringView text);

// The whole text as a C-locale decimal (as strtod reads it in the "C" locale);
// refused when empty, when it begins with white space or when anything is left over.
std::optional<double> parseCDouble(QStringView text);

// Shortest text that reads back as the same double, always with a decimal point
// ("0.0", "20.0", "33.333333333333336"); exponent form outside [1e-4, 2^53).
QString shortestDecimalText(double value);

// Trims Unicode white space and line breaks from both ends.
QString trimmedWhitespaceAndNewlines(QStringView text);

// Trims blanks (spaces, including Unicode space separators, and tabs) from both ends.
QString trimmedBlanks(QStringView text);

} // namespace kestrune
