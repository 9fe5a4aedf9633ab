/*
 * Supplies the fixed readings that previews show in place of live ones, and reads the URL parts
 * that choose them. parseMonitorURL() splits a monitor text, and sampleMonitorText() turns a kind
 * into a value, its text and a label. The clock takes its time from the preview's reference date
 * in the PAD's zone. The number of core loads follows the machine's processors unless the caller
 * passes its own count.
 */
#include "widgets/preview/PreviewSamples.h"

#include "core/CFormat.h"
#include "core/PercentEncoding.h"
#include "core/PreviewDate.h"
#include "core/TimeZones.h"
#include "model/UrlQuery.h"
#include "widgets/ZoneCodes.h"

#include <QLocale>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <unistd.h>

namespace kestrune {

namespace {

constexpr std::array<double, 16> kCoreLoads {42, 28.5, 54, 33, 18.5, 45, 39, 22, 48, 31, 52, 26, 40, 35, 20, 47};

// A value as percent-decoded UTF-8, or as it stands when it is not that.
QString percentDecodedOrAsIs(const QString& raw)
{
    const std::optional<QByteArray> bytes = percentDecodeStrict(raw.toUtf8());
    if (!bytes)
        return raw;
    // Stateless makes a sequence cut short at the end an error instead of holding it for more
    // input. "%41" thus gives "A", while "%FF", which is no UTF-8, stays as written.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(*bytes);
    return utf8.hasError() ? raw : decoded;
}

// The match of key + "([^&]+)" with every key removed from it.
std::optional<QString> keyValue(const QString& query, const QString& key)
{
    std::optional<QString> m = firstKeyMatch(query, key);
    if (m)
        m->remove(key);
    return m;
}

} // namespace

// "monitor/cpu?format=ring&name=A%20B" gives "cpu", "ring" and "A B". Only the name is
// percent-decoded; the format is taken as written.
MonitorURLParts parseMonitorURL(const QString& text)
{
    QString s = text;
    if (s.startsWith(QLatin1String("monitor/")))
        s.remove(QStringLiteral("monitor/"));
    const qsizetype q = s.indexOf(u'?');
    if (q < 0)
        return {s, QStringLiteral("text"), {}};
    const QString query = s.mid(q);
    MonitorURLParts parts {s.left(q), keyValue(query, QStringLiteral("format=")).value_or(QStringLiteral("text")), {}};
    if (const std::optional<QString> name = keyValue(query, QStringLiteral("name=")))
        parts.name = percentDecodedOrAsIs(*name);
    return parts;
}

QString resolveKnobTheme(const QString& typeParam, const ButtonConfig& pad)
{
    if (!typeParam.isEmpty())
        return typeParam;
    const qsizetype q = pad.actionURL.indexOf(u'?');
    if (q >= 0)
        if (const std::optional<QString> type = keyValue(pad.actionURL.mid(q), QStringLiteral("type=")))
            return *type;
    return QStringLiteral("rotary_vl_black");
}

QString meterSkinForTheme(const QString& theme)
{
    // The order decides between overlapping names: "blue" wins over "bh", and "bh_silver" must be
    // tested before the "bh" it contains.
    if (theme.contains(QLatin1String("blue")))
        return QStringLiteral("vl_blue");
    if (theme.contains(QLatin1String("bh_silver")))
        return QStringLiteral("bh_silver");
    if (theme.contains(QLatin1String("bh")))
        return QStringLiteral("bh_black");
    return QStringLiteral("vl_black");
}

int onlineProcessorCount()
{
    // sysconf returns -1 when it cannot tell, which becomes one processor.
    return int(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

std::vector<double> previewCoreLoads(const ProcessorCount& processorCount)
{
    // An empty function means the machine's own count, and a count below one is raised to one, so
    // the result has at least one load.
    const int n = std::max(1, processorCount ? processorCount() : onlineProcessorCount());
    std::vector<double> loads(static_cast<size_t>(n));
    // The table repeats when it runs out: with 18 processors the last two loads are 42 and 28.5
    // again.
    for (int i = 0; i < n; ++i)
        loads[size_t(i)] = kCoreLoads[size_t(i) % kCoreLoads.size()];
    return loads;
}

MonitorSample sampleMonitorText(const QString& kind, const QString& name, const ButtonConfig& pad,
                                const ProcessorCount& processorCount)
{
    auto orDefault = [](const QString& label, const QString& fallback) {
        return label.isEmpty() ? fallback : label;
    };
    // Value and text come from the same number, so percent(24) reads "24.0%".
    auto percent = [&](double v) { return MonitorSample {v, cFormat("%.1f%%", v), pad.label, std::nullopt}; };

    if (kind == u"clock") {
        const QDateTime shown = previewReferenceDate().toTimeZone(previewTimeZone(pad));
        // The value is the second as a share of the minute, so 45 s gives 75. The C locale keeps
        // the time's digits the same whatever the user's locale.
        return {shown.time().second() / 60.0 * 100.0, QLocale::c().toString(shown, QStringLiteral("HH:mm")),
                orDefault(pad.label, timeZoneLabel(pad.timezoneId)), std::nullopt};
    }
    if (kind == u"cpu")
        return percent(38.5);
    if (kind == u"cpu_core") {
        MonitorSample s = percent(38.5);
        s.label = orDefault(pad.label, QStringLiteral("CORES"));
        s.values = previewCoreLoads(processorCount);
        return s;
    }
    if (kind == u"gpu")
        return percent(24);
    if (kind == u"mem")
        return percent(58);
    if (kind == u"wifi")
        return {79, QStringLiteral("-45 dBm"), pad.label, std::nullopt};
    if (kind == u"battery" || kind == u"bat")
        return {85, QStringLiteral("85%"), pad.label, std::nullopt};
    // The label comes from the name argument here, not from the PAD's label.
    if (kind == u"disk")
        return {58.8, QStringLiteral("FREE / TOTAL"), orDefault(name, QStringLiteral("Macintosh HD")), std::nullopt};
    if (kind == u"volume" || kind == u"vol")
        return {70, cFormat("%.0f%%", 70.0), orDefault(pad.label, QStringLiteral("VOLUME")), std::nullopt};
    // An unknown kind yields a default-made sample, without even the PAD's label.
    return {};
}

QTimeZone previewTimeZone(const ButtonConfig& pad)
{
    return resolveTimeZone(pad.timezoneId);
}

QString timeZoneLabel(const std::optional<QString>& timezoneId)
{
    return timeZoneCode(timezoneId);
}

} // namespace kestrune
