/*
 * Converts a moment into its zone once, in the constructor, and answers fields, angles and texts
 * from that stored result. Both constructors end in the same conversion, which is left out for an
 * invalid moment so that local_ stays invalid. The field methods and text() check for that, and
 * the angles inherit the check by reading the fields.
 */
#include "widgets/clocks/ClockTime.h"

#include "core/TimeZones.h"

#include <QLocale>

namespace kestrune {

ClockTime::ClockTime(const QDateTime& date, const std::optional<QString>& timezoneId)
    : ClockTime(date, resolveTimeZone(timezoneId))
{
}

ClockTime::ClockTime(const QDateTime& date, const QTimeZone& zone)
    : date_(date)
    , zone_(zone)
    , local_(date.isValid() ? date.toTimeZone(zone) : QDateTime())
{
}

int ClockTime::year() const { return isValid() ? local_.date().year() : 0; }
int ClockTime::month() const { return isValid() ? local_.date().month() : 0; }
int ClockTime::day() const { return isValid() ? local_.date().day() : 0; }
int ClockTime::hour() const { return isValid() ? local_.time().hour() : 0; }
int ClockTime::minute() const { return isValid() ? local_.time().minute() : 0; }
int ClockTime::second() const { return isValid() ? local_.time().second() : 0; }
int ClockTime::millisecond() const { return isValid() ? local_.time().msec() : 0; }
int ClockTime::offsetFromUtc() const { return isValid() ? local_.offsetFromUtc() : 0; }

// The 60.0 keeps the division fractional: with whole numbers 13:30 would give 390 instead of 405.
double ClockTime::hourAngle() const { return (hour() + minute() / 60.0) * 30.0; }

// At 30 min 15 s this is (30 + 0.25) x 6 = 181.5.
double ClockTime::minuteAngle() const { return (minute() + (second() + millisecond() / 1000.0) / 60.0) * 6.0; }

double ClockTime::secondAngle() const { return (second() + millisecond() / 1000.0) * 6.0; }

QString ClockTime::text(const QString& pattern) const
{
    return isValid() ? QLocale::c().toString(local_, pattern) : QString();
}

QString ClockTime::upperText(const QString& pattern) const { return text(pattern).toUpper(); }

} // namespace kestrune
