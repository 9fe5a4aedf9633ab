#pragma once
#include <QString>
#include <QTimeZone>
#include <optional>

namespace kestrune {

// Where the zone files live; tests hand in a tree of their own.
QString defaultZoneInfoRoot();

// Whether id names a time zone. QTimeZone takes any bare word ("Tokyo")
// as a valid zone at UTC+0 and opens a file built from the name, so a
// name is checked before it gets there: it must look like a zone
// identifier (letters, digits, "_", "+", "-", parts joined by "/", no
// ".." and no leading "/"), and either be a regular file inside the zone
// database (links followed, the target still inside) or be a zone Qt
// lists. Old aliases ("Europe/Kiev", "US/Eastern", "GMT") are real zones
// that Qt's list leaves out; folders ("Asia") and bare words are not.
bool isTimeZoneId(const QString& id, const QString& zoneInfoRoot = defaultZoneInfoRoot());

// The zone id names, or the computer's zone when it names none.
QTimeZone timeZoneForId(const QString& id, const QString& zoneInfoRoot = defaultZoneInfoRoot());

// A PAD's time-zone text, as every clock, timer and the editor read it:
// absent or "Local" is the computer's zone, "UTC" the zone at offset 0,
// anything else timeZoneForId.
QTimeZone resolveTimeZone(const std::optional<QString>& timezoneId,
                          const QString& zoneInfoRoot = defaultZoneInfoRoot());

} // namespace kestrune
