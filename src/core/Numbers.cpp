#include "core/Numbers.h"

#include <charconv>
#include <cmath>

namespace kestrune {

QString shortestDoubleText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString text = QString::fromLatin1(buf, int(res.ptr - buf));
    if (!text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

} // namespace kestrune
