#pragma once
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace kestrune {

// What the brand clock skins show of a moment: its hour (0 to 23), minute,
// second and nanosecond in the clock's zone (as ClockTime reads them), and
// the angles their hands and needle take: unlike ClockTime's, the hour
// hand moves with the seconds and the minute hand only with whole ones.
// A value; it reads no clock of its own.
struct BrandClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    qint64 nanosecond = 0;

    // The zone as resolveTimeZone reads a PAD's: absent or "Local" the
    // computer's, "UTC" offset 0, a zone identifier that zone, anything
    // else the computer's. An invalid moment reads midnight.
    static BrandClockTime of(const QDateTime& instant, const std::optional<QString>& timezoneId);
    static BrandClockTime of(const QDateTime& instant, const QTimeZone& zone);

    // ((hour mod 12) + minute / 60 + second / 3600) / 12: 0 up to 1.
    double hourFraction() const;
    // Degrees clockwise from 12 o'clock; the hour and minute move
    // continuously between their marks.
    double hourAngle() const { return hourFraction() * 360; }
    double minuteAngle() const { return (minute + second / 60.0) * 6; }
    double secondAngle() const { return (second + double(nanosecond) / 1e9) * 6; }

    bool operator==(const BrandClockTime&) const = default;
};

inline constexpr double kDegreesToRadians = 0.017453292519943295;

} // namespace kestrune
