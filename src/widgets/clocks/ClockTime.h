#pragma once
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace kestrune {

// The moment a clock shows, seen in the clock's zone: what every clock and
// timer face reads its hands, digits and date texts from. A value; it reads
// no clock of its own.
class ClockTime {
public:
    // The PAD's zone text as resolveTimeZone reads it: absent or "Local" is
    // the computer's zone, "UTC" offset 0, a zone identifier that zone, and
    // anything else (bare words, folders, paths) the computer's zone.
    ClockTime(const QDateTime& date, const std::optional<QString>& timezoneId);
    ClockTime(const QDateTime& date, const QTimeZone& zone);

    const QDateTime& date() const { return date_; }
    const QTimeZone& zone() const { return zone_; }
    // The moment in the zone; invalid when the moment is.
    const QDateTime& local() const { return local_; }
    bool isValid() const { return local_.isValid(); }

    // Calendar fields in the zone. An invalid moment reads 0 throughout (its
    // hands stand at 12), so a broken input draws a still clock.
    int year() const;
    int month() const;   // 1 to 12
    int day() const;     // 1 to 31
    int hour() const;    // 0 to 23
    int minute() const;
    int second() const;
    int millisecond() const;
    int offsetFromUtc() const;  // seconds

    // Hand angles in degrees, clockwise from 12 o'clock, not reduced:
    // 13:30 gives an hour angle of 405. The hour hand moves once a minute;
    // the other two sweep with the milliseconds.
    double hourAngle() const;    // (hour + minute / 60) x 30
    double minuteAngle() const;  // (minute + (second + ms / 1000) / 60) x 6
    double secondAngle() const;  // (second + ms / 1000) x 6

    // The moment in the zone as text. Patterns are Qt's date format, which
    // agrees with the Unicode one for those the clocks use ("MMM d", "d",
    // "MM.dd", "HH:mm", "ss"); the C locale gives English month names and a
    // 24-hour clock whatever the computer's language. Empty when invalid.
    QString text(const QString& pattern) const;
    // The same, upper-cased ("JAN 5").
    QString upperText(const QString& pattern) const;

private:
    QDateTime date_;
    QTimeZone zone_;
    QDateTime local_;
};

} // namespace kestrune
