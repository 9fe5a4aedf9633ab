/*
 * Reads numbers strictly from text, writes doubles through shortestDoubleText, and trims text. The
 * integer parser works digit by digit, while the decimal parser hands the text to strtod_l with a
 * fixed C locale. Neither parser trims, apart from refusing what it cannot use, so callers trim
 * first.
 */
#include "model/NumberText.h"

#include "core/Numbers.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace kestrune {

std::optional<int64_t> parseWholeInt64(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n)
        return std::nullopt;
    // Accumulate as a negative number so INT64_MIN fits.
    int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Both steps are checked, so a number with too many digits is refused instead of wrapping.
        if (__builtin_mul_overflow(value, int64_t(10), &value)
            || __builtin_sub_overflow(value, int64_t(c - u'0'), &value))
            return std::nullopt;
    }
    if (!negative) {
        // INT64_MIN has no positive counterpart: "-9223372036854775808" is accepted, but the same
        // digits without the minus are refused here.
        if (value == INT64_MIN)
            return std::nullopt;
        value = -value;
    }
    return value;
}

namespace {
locale_t cLocale()
{
    // Qt sets the process locale from the environment; decimals must not follow it.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}
} // namespace

std::optional<double> parseCDouble(QStringView text)
{
    // strtod skips leading white space by itself, so it has to be refused beforehand.
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    const std::string bytes = text.toString().toStdString();
    if (bytes.find('\0') != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    // Infinity and NaN can come back, from "inf", "nan" or an overflow such as "1e999"; callers
    // that need a finite number must check.
    const double v = strtod_l(bytes.c_str(), &end, cLocale());
    if (end != bytes.c_str() + bytes.size())
        return std::nullopt;
    return v;
}

QString shortestDecimalText(double value)
{
    return shortestDoubleText(value);
}

QString trimmedWhitespaceAndNewlines(QStringView text)
{
    return text.trimmed().toString();
}

namespace {
bool isBlank(QChar c)
{
    // Line breaks are not blanks here, so trimmedBlanks stops at them.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}
} // namespace

QString trimmedBlanks(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b).toString();
}

} // namespace kestrune
