/*
 * Reads a moment's clock fields through ClockTime and works out how far round the hour hand
 * stands.
 */
#include "widgets/meters/BrandClockTime.h"

#include "widgets/clocks/ClockTime.h"

namespace kestrune {

namespace {

BrandClockTime fieldsOf(const ClockTime& t)
{
    return {t.hour(), t.minute(), t.second(), qint64(t.millisecond()) * 1000000};
}

} // namespace

BrandClockTime BrandClockTime::of(const QDateTime& instant, const std::optional<QString>& timezoneId)
{
    return fieldsOf(ClockTime(instant, timezoneId));
}

BrandClockTime BrandClockTime::of(const QDateTime& instant, const QTimeZone& zone)
{
    return fieldsOf(ClockTime(instant, zone));
}

// At 15:30:00 this is (3 + 0.5) / 12, about 0.292, or 105 degrees.
double BrandClockTime::hourFraction() const { return ((hour % 12) + minute / 60.0 + second / 3600.0) / 12; }

} // namespace kestrune
