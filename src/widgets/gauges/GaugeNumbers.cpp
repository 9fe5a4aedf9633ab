/*
 * Brings percentages, fractions and intervals into fixed ranges, settling NaN before each clamp
 * because std::clamp would pass it through.
 */
#include "widgets/gauges/GaugeNumbers.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {
constexpr int64_t kHourMs = 3600LL * 1000;
}

double clampedPercent(double value) { return std::isnan(value) ? 100.0 : std::clamp(value, 0.0, 100.0); }

double clampedUnit(double value) { return std::isnan(value) ? 1.0 : std::clamp(value, 0.0, 1.0); }

double levelFraction(double percent)
{
    const double f = percent / 100.0;
    return std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
}

int litCount(double percent, int count)
{
    if (count <= 0)
        return 0;
    // Half of 5 segments is 2.5, which lights 3.
    return int(std::lround(levelFraction(percent) * count));
}

int64_t intervalMilliseconds(double intervalSeconds)
{
    // Infinity lands here too and gives 1 s, not the one-hour limit.
    if (!std::isfinite(intervalSeconds))
        return 1000;
    if (intervalSeconds <= 0)
        return 0;
    // Capping before the multiplication keeps llround within range: 7200 becomes 3600, then
    // 3600000 ms.
    return std::min<int64_t>(std::llround(std::min(intervalSeconds, 3600.0) * 1000.0), kHourMs);
}

double animationSeconds(double intervalSeconds) { return double(intervalMilliseconds(intervalSeconds)) / 1000.0; }

} // namespace kestrune
