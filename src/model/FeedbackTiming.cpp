/*
 * Works out how long a PAD's feedback lasts and at which rate it repeats. The action URL is tried
 * first, as a script, a slash parameter or a macro, and the turbo values alone decide when none of
 * these fits. Script durations are summed line by line, and arithmetic that would overflow gives
 * no timing instead of a wrapped number.
 */
#include "model/FeedbackTiming.h"

#include "model/MacroParameter.h"
#include "model/NumberText.h"
#include "model/UrlQuery.h"

namespace kestrune {

namespace {

QString timingText(int64_t ms, double rate)
{
    return QString::number(ms) + u':' + shortestDecimalText(rate);
}

bool isParamChar(QChar c)
{
    return c == u'd' || c == u'.' || (c >= u'0' && c <= u'9');
}

// First match of \(([d0-9.]+)/([d0-9.]+)\), without the parentheses.
std::optional<QString> firstSlashParameter(const QString& s)
{
    const qsizetype n = s.size();
    // A failed attempt resumes at the next "(", so in "a(b)(0.5/20)" the group "(b)" is passed
    // over and "0.5/20" is returned. Both sides of the slash need at least one character.
    for (qsizetype open = s.indexOf(u'('); open >= 0; open = s.indexOf(u'(', open + 1)) {
        qsizetype i = open + 1;
        const qsizetype a = i;
        while (i < n && isParamChar(s[i]))
            ++i;
        if (i == a || i >= n || s[i] != u'/')
            continue;
        const qsizetype b = ++i;
        while (i < n && isParamChar(s[i]))
            ++i;
        if (i == b || i >= n || s[i] != u')')
            continue;
        return s.mid(open + 1, i - open - 1);
    }
    return std::nullopt;
}

std::optional<QString> scriptTiming(const QString& script, std::optional<int64_t> turboCount,
                                    std::optional<int64_t> turboIntervalMs)
{
    int64_t total = 0;
    double peak = 0.0;
    for (const QString& rawLine : script.split(u'\n')) {
        const QString line = trimmedWhitespaceAndNewlines(rawLine);
        if (line.isEmpty())
            continue;
        // A line counts 50 ms unless it is a whole number, taken as a wait, or its last
        // parentheses hold a valid parameter. The lines "x", "200" and "x" make 50 + 200 + 50 =
        // 300.
        int64_t add = 50;
        if (const auto wait = parseWholeInt64(line)) {
            add = *wait;
        } else {
            const qsizetype open = line.lastIndexOf(u'(');
            const qsizetype close = line.lastIndexOf(u')');
            if (open >= 0 && close >= 0 && open < close) {
                const QString inner = trimmedWhitespaceAndNewlines(
                    QStringView(line).mid(open + 1, close - open - 1));
                if (const auto p = parseMacroParameter(inner)) {
                    add = p->milliseconds;
                    // The timing carries a single rate, so the fastest one in the script is used.
                    if (p->strokesPerSecond > peak)
                        peak = p->strokesPerSecond;
                }
            }
        }
        if (__builtin_add_overflow(total, add, &total))
            return std::nullopt;
    }
    // The gap lies between runs, hence count - 1: a 300 ms script run 3 times with a gap of 100
    // lasts 300 * 3 + 2 * 100 = 1100 ms. A count below 2 means one run and no gap.
    const int64_t count = (turboCount && *turboCount >= 2) ? *turboCount : 1;
    const int64_t gap = turboIntervalMs.value_or(0);
    int64_t duration, gaps;
    if (__builtin_mul_overflow(total, count, &duration)
        || __builtin_mul_overflow(count - 1, gap, &gaps)
        || __builtin_add_overflow(duration, gaps, &duration))
        return std::nullopt;
    // A script lasts at least 100 ms, so a lone 50 ms line is reported as 100.
    if (duration <= 100)
        duration = 100;
    return timingText(duration, peak);
}

} // namespace

std::optional<QString> defaultFeedbackTiming(const QString& actionURL,
                                             std::optional<int64_t> turboCount,
                                             std::optional<int64_t> turboIntervalMs)
{
    const QString url = trimmedWhitespaceAndNewlines(actionURL);
    if (url.isEmpty())
        return std::nullopt;

    const auto items = urlQueryItems(url);
    if (items && !items->isEmpty()) {
        // A script settles the matter: if its sum overflows, the result is empty and the later
        // cases are not tried.
        if (const auto script = firstQueryValue(*items, QStringLiteral("script")))
            return scriptTiming(*script, turboCount, turboIntervalMs);
    }

    if (const auto param = firstSlashParameter(url)) {
        // A parameter that does not parse is no failure; the macro and turbo cases still get their
        // turn.
        if (const auto p = parseMacroParameter(*param))
            return timingText(p->milliseconds, p->strokesPerSecond);
    }

    if (url.startsWith(QLatin1String("sys://macro"))) {
        if (items) {
            const auto id = firstQueryValue(*items, QStringLiteral("id"));
            if (id && (*id == QLatin1String("win_capture") || *id == QLatin1String("win_capture_clip")))
                return QStringLiteral("250:0.0");
        }
        return QStringLiteral("200:0.0");
    }

    // An interval of at least 1 also keeps the division below from dividing by zero.
    if (!turboCount || *turboCount < 2 || !turboIntervalMs || *turboIntervalMs < 1)
        return std::nullopt;
    int64_t duration;
    if (__builtin_mul_overflow(*turboCount, *turboIntervalMs, &duration))
        return std::nullopt;
    // With 5 repeats every 40 ms the feedback lasts 200 ms at 1000 / 40 = 25 per second.
    return timingText(duration, 1000.0 / double(*turboIntervalMs));
}

} // namespace kestrune
