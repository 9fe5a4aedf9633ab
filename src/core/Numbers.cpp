/*
 * Picks fixed or scientific notation by magnitude, lets std::to_chars find the shortest digits,
 * then adds the decimal point that to_chars omits when there is no fraction.
 */
#include "core/Numbers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kestrune {

QString shortestDoubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buf[400];
    const double mag = std::fabs(value);
    // Zero is named separately because it lies below 1e-4 yet must read "0.0". For example, 5 is
    // fixed, "5" then "5.0", while 0.00005 is scientific, "5e-05" then "5.0e-05".
    const bool fixed = mag == 0.0 || (mag >= 1e-4 && mag < 9007199254740992.0);
    const auto res = std::to_chars(buf, buf + sizeof buf, value,
                                   fixed ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buf, res.ptr);
    if (fixed) {
        if (text.find('.') == std::string::npos)
            text += ".0";
    } else {
        // "1e+16" -> "1.0e+16", so the text always shows a decimal point.
        const auto e = text.find('e');
        if (text.find('.') == std::string::npos && e != std::string::npos)
            text.insert(e, ".0");
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace kestrune
