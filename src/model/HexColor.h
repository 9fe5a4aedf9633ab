#pragma once
#include <QColor>
#include <QString>
#include <optional>

namespace kestrune {

// "#RRGGBB" or "#RRGGBBAA" (blanks around and any '#' ignored) as an sRGB colour;
// nothing unless exactly 6 or 8 hexadecimal digits remain.
std::optional<QColor> colorFromHex(const QString& text);

} // namespace kestrune
