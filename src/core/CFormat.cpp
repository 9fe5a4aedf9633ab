#include "core/CFormat.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <locale.h>
#include <vector>

namespace kestrune {

namespace {
locale_t cNumericLocale()
{
    // The application object adopts the environment's locale; a decimal
    // comma must not reach the faces.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}
} // namespace

QString cFormat(const char* format, ...)
{
    const locale_t previous = uselocale(cNumericLocale());
    char stack[128];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(stack, sizeof stack, format, args);
    va_end(args);
    QString out;
    if (n >= 0 && size_t(n) < sizeof stack) {
        out = QString::fromUtf8(stack, n);
    } else if (n >= 0) {
        std::vector<char> heap(size_t(n) + 1);
        std::vsnprintf(heap.data(), heap.size(), format, again);
        out = QString::fromUtf8(heap.data(), n);
    }
    va_end(again);
    uselocale(previous);
    return out;
}

long long truncatedInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact in a double; every double below it converts safely.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<long long>::max();
    if (value < -limit)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

} // namespace kestrune
