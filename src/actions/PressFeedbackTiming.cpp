/*
 * Works out how long a press runs, in milliseconds, and its peak repeat rate, from the target text
 * and the PAD's turbo fields. The first case that fits wins: a script in the query, added up line
 * by line; a "(d<rate>/<ms>)" mark in the target; fixed times for other macros; then turbo count
 * times interval. The text form is built from the same pair.
 */
#include "actions/PressFeedbackTiming.h"

#include "model/NumberText.h"
#include "model/UrlQuery.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace kestrune {

namespace {
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// Saturating arithmetic: absurd waits must not wrap into a negative duration.
int64_t addSat(int64_t a, int64_t b)
{
    int64_t r;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which
    // limit to take.
    if (__builtin_add_overflow(a, b, &r))
        return (b > 0) ? kInt64Max : std::numeric_limits<int64_t>::min();
    return r;
}
int64_t mulSat(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        return ((a < 0) != (b < 0)) ? std::numeric_limits<int64_t>::min() : kInt64Max;
    return r;
}

QStringList splitDroppingEmpty(const QString& text, QChar sep)
{
    return text.split(sep, Qt::SkipEmptyParts);
}

// Returns nothing without a script value, leaving the later cases to decide. A whole number counts
// as its own milliseconds, a plain line as 50: cmd+c, 200, cmd+v give 300.
std::optional<std::pair<int64_t, double>> scriptCase(const QString& target, const ButtonConfig* config)
{
    const auto items = urlQueryItems(target);
    if (!items || items->isEmpty())
        return std::nullopt;
    const auto script = firstQueryValue(*items, "script");
    if (!script)
        return std::nullopt;
    int64_t total = 0;
    double peak = 0.0;
    for (const QString& raw : script->split('\n')) {
        const QString line = trimmedWhitespaceAndNewlines(raw);
        if (line.isEmpty())
            continue;
        if (auto whole = parseWholeInt64(line)) {
            total = addSat(total, *whole);
            continue;
        }
        // The last pair of brackets counts; a line without a proper pair is a plain 50 ms stroke.
        const qsizetype open = line.lastIndexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < 0 || open >= close) {
            total = addSat(total, 50);
            continue;
        }
        const QString inner = line.mid(open + 1, close - open - 1).trimmed();
        if (!inner.startsWith('d')) {
            const auto v = parseWholeInt64(inner);
            total = addSat(total, v ? *v : 50);
            continue;
        }
        const QString rest = inner.mid(1);
        // For "(d20/500)" the pieces are 20 and 500: 500 ms at rate 20. The peak keeps the highest
        // rate of all lines.
        const QStringList pieces = splitDroppingEmpty(rest, '/');
        std::optional<double> rate;
        std::optional<int64_t> ms;
        if (pieces.size() == 2) {
            rate = parseCDouble(pieces[0]);
            ms = parseWholeInt64(pieces[1]);
        }
        if (rate && ms) {
            total = addSat(total, *ms);
            peak = std::max(peak, *rate);
        } else {
            // An incomplete hold such as "(d20)" costs 50 ms, yet its rate still counts.
            total = addSat(total, 50);
            if (auto bare = parseCDouble(rest))
                peak = std::max(peak, *bare);
        }
    }
    int64_t count = 1, gap = 0;
    if (config) {
        if (config->turboCount && *config->turboCount >= 2)
            count = *config->turboCount;
        if (config->turboIntervalMs)
            gap = *config->turboIntervalMs;
    }
    // Gaps fall only between runs: 300 ms three times with a gap of 100 gives 900 + 200 = 1100. An
    // empty script ends at the floor of 100.
    int64_t duration = addSat(mulSat(total, count), mulSat(count - 1, gap));
    if (duration <= 100)
        duration = 100;
    return std::make_pair(duration, peak);
}
} // namespace

std::pair<int64_t, double> pressFeedbackTiming(const QString& target, const ButtonConfig* config)
{
    if (auto s = scriptCase(target, config))
        return *s;

    static const QRegularExpression pattern(QStringLiteral("\\(d([0-9.]+)/([0-9]+)\\)"));
    const auto match = pattern.match(target);
    if (match.hasMatch()) {
        // Strips both brackets and the d: "(d20/500)" becomes "20/500".
        const QString inner = match.captured(0).mid(1).chopped(1).mid(1);
        const QStringList pieces = splitDroppingEmpty(inner, '/');
        if (pieces.size() == 2) {
            const auto rate = parseCDouble(pieces[0]);
            const auto ms = parseWholeInt64(pieces[1]);
            // The pattern also admits text like "1.2.3"; if a piece does not parse, the cases
            // below decide.
            if (rate && ms)
                return {*ms, *rate};
        }
    }

    if (target.startsWith("sys://macro")) {
        const auto items = urlQueryItems(target);
        const auto id = items ? firstQueryValue(*items, "id") : std::nullopt;
        if (id && (*id == "win_capture" || *id == "win_capture_clip"))
            return {250, 0.0};
        return {200, 0.0};
    }

    // Turbo needs at least two presses and an interval of 1 ms or more, which also rules out
    // dividing by zero below. Five presses at 50 ms give 250 ms at rate 20.
    if (!config || !config->turboCount || *config->turboCount < 2 || !config->turboIntervalMs
        || *config->turboIntervalMs < 1)
        return {0, 0.0};
    return {mulSat(*config->turboCount, *config->turboIntervalMs), 1000.0 / double(*config->turboIntervalMs)};
}

std::optional<QString> pressFeedbackTimingText(const QString& target, const ButtonConfig* config)
{
    const auto [duration, rate] = pressFeedbackTiming(target, config);
    if (duration < 1)
        return std::nullopt;
    return QString::number(duration) + ':' + shortestDecimalText(rate);
}

} // namespace kestrune
