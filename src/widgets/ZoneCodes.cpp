/*
 * Turns a zone identifier into a short place code by trying the caller's table, then the
 * identifier's last part, then the fallback; timeZoneCode settles which zone is meant through
 * zoneIdOrLocal and runs that same rule on the city table.
 */
#include "widgets/ZoneCodes.h"

#include "core/CFormat.h"
#include "core/TimeZones.h"

#include <QTimeZone>
#include <array>

namespace kestrune {

namespace {

// A row overrides what the name alone would give: without its row Asia/Tokyo would read TOK. The
// span from cityZoneCodes refers to this static array, so it stays valid for the whole run.
constexpr std::array<ZoneCodeRow, 23> kCities {{
    {"Asia/Tokyo", "TYO"},          {"America/New_York", "NYC"},      {"Europe/London", "LON"},
    {"Europe/Paris", "PAR"},        {"Asia/Dubai", "DXB"},            {"America/Los_Angeles", "LAX"},
    {"Asia/Singapore", "SIN"},      {"Australia/Sydney", "SYD"},      {"Asia/Hong_Kong", "HKG"},
    {"Asia/Seoul", "ICN"},          {"Asia/Shanghai", "SHA"},         {"Asia/Taipei", "TPE"},
    {"Asia/Bangkok", "BKK"},        {"America/Chicago", "ORD"},       {"America/Denver", "DEN"},
    {"America/Honolulu", "HNL"},    {"America/San_Francisco", "SFO"}, {"Europe/Berlin", "BER"},
    {"Europe/Rome", "ROM"},         {"Europe/Amsterdam", "AMS"},      {"Europe/Madrid", "MAD"},
    {"UTC", "UTC"},                 {"GMT", "GMT"},
}};

} // namespace

ZoneCodeTable cityZoneCodes()
{
    return kCities;
}

QString zoneCode(const QString& id, ZoneCodeTable table, ZoneCodeFallback fallback, const QDateTime& at)
{
    for (const ZoneCodeRow& row : table)
        if (id == QLatin1String(row.id))
            return QLatin1String(row.code);
    QString place = id.section(u'/', -1);
    place.remove(u'_');
    // A shorter name, such as "GB", goes on to the fallback.
    if (place.size() >= 3)
        return place.left(3).toUpper();
    if (fallback == ZoneCodeFallback::None)
        return {};
    // Whole-number division cuts towards zero: 19800 s gives GMT+5 and -12600 s gives GMT-3. Zero
    // keeps its sign, as GMT+0.
    const int hours = timeZoneForId(id).offsetFromUtc(at) / 3600;
    return cFormat("GMT%+d", hours);
}

QString zoneIdOrLocal(const std::optional<QString>& timezoneId)
{
    if (timezoneId && !timezoneId->isEmpty() && *timezoneId != u"Local")
        return *timezoneId;
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

QString timeZoneCode(const std::optional<QString>& timezoneId, const QDateTime& at)
{
    return zoneCode(zoneIdOrLocal(timezoneId), timeZoneCodeTable(), ZoneCodeFallback::GmtOffset, at);
}

} // namespace kestrune
