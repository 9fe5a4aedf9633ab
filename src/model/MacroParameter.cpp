/*
 * Turns the text of a macro parameter into a hold time or a turbo burst. Text without a slash must
 * be a whole integer after at most one leading d. Slash text needs exactly two non-empty pieces,
 * which go through decimalOrZero, a finiteness check, the choice of which one is the duration, and
 * toInt64.
 */
#include "model/MacroParameter.h"

#include "model/NumberText.h"

#include <QStringList>
#include <cmath>

namespace kestrune {

namespace {

// An unreadable piece counts as 0.0 instead of failing, so "x/2000" gives rate 0.0 and 2000 ms.
double decimalOrZero(const QString& piece)
{
    QString s = piece;
    s.remove(u'd');
    return parseCDouble(trimmedBlanks(s)).value_or(0.0);
}

// Truncates toward zero; nothing when the value has no int64 counterpart.
std::optional<int64_t> toInt64(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double t = std::trunc(v);
    // 2^63 is exact as a double but one more than INT64_MAX, so the upper bound must exclude it.
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0)
        return std::nullopt;
    return int64_t(t);
}

} // namespace

std::optional<MacroParameter> parseMacroParameter(const QString& text)
{
    const QString s = trimmedWhitespaceAndNewlines(text);
    if (!s.contains(u'/')) {
        if (s.startsWith(u'd') && s.size() > 1) {
            if (const auto ms = parseWholeInt64(QStringView(s).mid(1)))
                return MacroParameter{0.0, *ms};
        }
        if (const auto ms = parseWholeInt64(s))
            return MacroParameter{0.0, *ms};
        return std::nullopt;
    }

    const QStringList raw = s.split(u'/', Qt::SkipEmptyParts);
    if (raw.size() != 2)
        return std::nullopt;
    const QString first = trimmedBlanks(raw[0]);
    const QString second = trimmedBlanks(raw[1]);
    const bool firstMarked = first.startsWith(u'd');
    const bool secondMarked = second.startsWith(u'd');
    const double x = decimalOrZero(first);
    const double y = decimalOrZero(second);
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;

    double rate, duration;
    // A d on the second piece alone settles the order. Otherwise the larger number is the
    // duration: "2000/10" and "10/2000" both give rate 10.
    if (secondMarked && !firstMarked) {
        rate = x;
        duration = y;
    } else if (x >= y) {
        rate = y;
        duration = x;
    } else {
        rate = x;
        duration = y;
    }
    const auto ms = toInt64(duration);
    if (!ms)
        return std::nullopt;
    return MacroParameter{rate, *ms};
}

} // namespace kestrune
