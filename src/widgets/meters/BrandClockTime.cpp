#include "widgets/meters/BrandClockTime.h"

#include "core/TimeZones.h"

namespace kestrune {

BrandClockTime BrandClockTime::of(const QDateTime& instant, const std::optional<QString>& timezoneId)
{
    return of(instant, resolveTimeZone(timezoneId));
}

BrandClockTime BrandClockTime::of(const QDateTime& instant, const QTimeZone& zone)
{
    if (!instant.isValid())
        return {};
    const QTime t = instant.toTimeZone(zone).time();
    if (!t.isValid())
        return {};
    return {t.hour(), t.minute(), t.second(), qint64(t.msec()) * 1000000};
}

double BrandClockTime::hourFraction() const { return ((hour % 12) + minute / 60.0 + second / 3600.0) / 12; }

} // namespace kestrune
