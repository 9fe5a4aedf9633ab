#pragma once
#include <QDateTime>
#include <QString>
#include <optional>
#include <span>

namespace kestrune {

// Short place codes of time zones ("TYO", "SFO", "GMT+9"), as the clock
// previews, the brand clocks and the digital clock faces show them. One
// rule, each caller with its own table and its own last resort.
struct ZoneCodeRow {
    const char* id;  // a zone identifier, compared exactly
    const char* code;
};
using ZoneCodeTable = std::span<const ZoneCodeRow>;

// The 23 cities of the clock previews and the brand clocks.
ZoneCodeTable cityZoneCodes();

// What is left when neither the table nor the zone's own name gives a code.
enum class ZoneCodeFallback {
    GmtOffset,  // "GMT%+d" of the zone's whole hours from GMT, truncated
    None,       // the empty text
};

// The code of zone id: its row of table; else the part after the last "/"
// with every "_" removed, its first three characters upper-cased when it
// has at least three ("America/Sao_Paulo" SAO, "Etc/GMT+5" GMT); else the
// fallback, for which an id no zone has stands for the computer's zone.
QString zoneCode(const QString& id, ZoneCodeTable table, ZoneCodeFallback fallback,
                 const QDateTime& at = QDateTime::currentDateTimeUtc());

// The zone a PAD's time-zone text is coded by: the text when it is present,
// not empty and not "Local", else the computer's zone identifier.
QString zoneIdOrLocal(const std::optional<QString>& timezoneId);

// The brand clocks' place code of a PAD's zone text, which the editor's
// clock badge shows too: the code of zoneIdOrLocal(timezoneId) in the city
// table, its GMT offset as the last resort. Every input gives a code.
QString timeZoneCode(const std::optional<QString>& timezoneId,
                     const QDateTime& at = QDateTime::currentDateTimeUtc());
// The table timeZoneCode reads: the 23 cities.
inline ZoneCodeTable timeZoneCodeTable() { return cityZoneCodes(); }

} // namespace kestrune
