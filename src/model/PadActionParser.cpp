/*
 * Classifies action URLs by plain text matching, strips tracking items from web addresses and
 * builds the version texts. The classifiers never fail: what they do not recognise falls back to
 * "TRIGGER", display 0 or "rotary". knobStyle finds the raw value in a URL and leaves its meaning
 * to normalizeKnobStyle, which also accepts raw values directly. The version functions read a map
 * such as the one from mainBundleInfo and supply defaults for entries that are missing or not
 * text.
 */
#include "model/PadActionParser.h"

#include "model/UrlQuery.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>
#include <initializer_list>

namespace kestrune {

bool PadActionParser::startsWithAny(const QString& url, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (url.startsWith(QLatin1String(p)))
            return true;
    return false;
}

QString PadActionParser::actionMode(const QString& url)
{
    const QString s = url.trimmed();
    if (s.isEmpty())
        return QStringLiteral("TRIGGER");
    if (s.startsWith(QLatin1String("sys://trackpad")))
        return QStringLiteral("TRACKPAD");
    if (s.startsWith(QLatin1String("sys://workspace")))
        return QStringLiteral("WORKSPACE");
    if (startsWithAny(s, {"sys://dimmer", "sys://knob/dimmer", "sys://volume", "sys://monitor/volume",
                          "sys://knob/volume", "sys://scroll", "sys://knob/scroll", "sys://control",
                          "sys://shortcut", "sys://macro", "sys://brightness", "macro://"}))
        return QStringLiteral("CONTROL");
    if (s.startsWith(QLatin1String("sys://monitor")))
        return QStringLiteral("MONITOR");
    return QStringLiteral("TRIGGER");
}

uint8_t PadActionParser::dimmerTarget(const QString& url)
{
    // This check ignores case and wins over any digit elsewhere in the URL; the search below is
    // case-sensitive.
    if (url.toLower().contains(QLatin1String("target=all")))
        return 0;
    const QLatin1String key("target=");
    // Moves on to the next "target=" when the character after one is not 0 to 4, so
    // "target=x&target=3" gives 3 and a lone "target=7" ends at 0.
    for (qsizetype at = url.indexOf(key); at >= 0; at = url.indexOf(key, at + 1)) {
        const qsizetype d = at + key.size();
        if (d < url.size() && url[d] >= u'0' && url[d] <= u'4')
            return uint8_t(url[d].unicode() - u'0');
    }
    return 0;
}

QString PadActionParser::knobStyle(const QString& url)
{
    const qsizetype q = url.indexOf(u'?');
    if (q < 0)
        return QStringLiteral("rotary");
    const QString query = url.mid(q);
    // The order of the keys is their rank: a match for "type=" is used even when "theme=" stands
    // earlier in the query.
    for (const char* k : {"type=", "theme=", "format="}) {
        const QString key = QLatin1String(k);
        if (auto match = firstKeyMatch(query, key))
            return normalizeKnobStyle(match->remove(key));
    }
    return QStringLiteral("rotary");
}

QString PadActionParser::normalizeKnobStyle(const std::optional<QString>& raw)
{
    if (!raw)
        return QStringLiteral("rotary");
    QString s = raw->toLower().trimmed();
    if (s.isEmpty())
        return QStringLiteral("rotary");
    // Raw values may still carry their key: "type=DJ" is lowered to "type=dj", cut to "dj" and
    // found in the table as "rotary_dj".
    for (const char* k : {"type=", "theme=", "format="}) {
        const QLatin1String key(k);
        if (s.startsWith(key))
            s.remove(key);
    }
    static const struct {
        const char* name;
        const char* style;
    } exact[] = {
        {"rotary2", "rotary2"}, {"illuminated", "rotary2"},
        {"rotary_classic", "rotary_classic"}, {"classic", "rotary_classic"},
        {"rotary_minimal", "rotary_minimal"}, {"minimal", "rotary_minimal"},
        {"rotary_dj", "rotary_dj"}, {"dj", "rotary_dj"},
        {"rotary_vl_black", "rotary_vl_black"}, {"vl_black", "rotary_vl_black"}, {"vlblack", "rotary_vl_black"},
        {"rotary_vl_blue", "rotary_vl_blue"}, {"vl_blue", "rotary_vl_blue"}, {"vlblue", "rotary_vl_blue"},
        {"rotary_bh_black", "rotary_bh_black"}, {"bh_black", "rotary_bh_black"}, {"bhblack", "rotary_bh_black"},
        {"rotary_bh_silver", "rotary_bh_silver"}, {"bh_silver", "rotary_bh_silver"}, {"bhsilver", "rotary_bh_silver"},
    };
    for (const auto& row : exact)
        if (s == QLatin1String(row.name))
            return QLatin1String(row.style);
    // The order decides between overlapping words. "blue" comes first, and "silver" is tested
    // before "bh", so "bh-silver" becomes "rotary_bh_silver" and not the black style.
    if (s.contains(QLatin1String("blue")))
        return QStringLiteral("rotary_vl_blue");
    if (s.contains(QLatin1String("bh_silver")) || s.contains(QLatin1String("silver")))
        return QStringLiteral("rotary_bh_silver");
    if (s.contains(QLatin1String("bh")))
        return QStringLiteral("rotary_bh_black");
    if (s.contains(QLatin1String("vl")))
        return QStringLiteral("rotary_vl_black");
    return QStringLiteral("rotary");
}

// Drops unwanted query items and leaves the rest as typed, so a query "?utm_source=x&id=5#top"
// becomes "?id=5#top". Input that is empty, invalid or without query items is only trimmed.
QString cleanWebURL(const QString& url)
{
    const QString trimmed = url.trimmed();
    const QUrl parsed(trimmed, QUrl::StrictMode);
    if (trimmed.isEmpty() || !parsed.isValid())
        return trimmed;
    const auto items = urlQueryItems(trimmed);
    if (!items || items->isEmpty())
        return trimmed;

    // Filter the query text itself so the rest of the address keeps its exact spelling.
    const qsizetype q = trimmed.indexOf(u'?');
    // The fragment is cut off before splitting, so that it does not stick to the last item, and is
    // put back at the end.
    const qsizetype hash = trimmed.indexOf(u'#', q);
    const qsizetype end = hash >= 0 ? hash : trimmed.size();
    const QStringList pieces = trimmed.mid(q + 1, end - q - 1).split(u'&');

    const QString host = parsed.host(QUrl::FullyEncoded).toLower();
    const bool videoSite = host.contains(QLatin1String("youtube.com"))
        || host.contains(QLatin1String("youtu.be"));
    static const QStringList videoKeep = {"v", "list", "t", "channel", "c"};
    static const QStringList tracking = {"utm_source", "utm_medium", "utm_campaign", "utm_term",
                                         "utm_content", "ref", "ref_"};
    QStringList kept;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // The name comes from the parsed items and the text from pieces, matched by index. This
        // relies on urlQueryItems giving one item for each piece between ampersands, in the same
        // order.
        const QString name = (*items)[i].name.toLower();
        // The video site has a list of names to keep, so unknown items go; elsewhere there is a
        // list of names to drop, so unknown items stay. Names are compared in lower case.
        const bool keep = videoSite ? videoKeep.contains(name) : !tracking.contains(name);
        if (keep)
            kept.append(pieces[i]);
    }
    QString out = trimmed.left(q);
    // The question mark is added only with surviving items, so a query of nothing but tracking
    // items disappears completely.
    if (!kept.isEmpty())
        out += u'?' + kept.join(u'&');
    out += QStringView(trimmed).mid(end);
    return out;
}

QVariantMap mainBundleInfo()
{
    QVariantMap info;
    const QString version = QCoreApplication::applicationVersion();
    // An empty version is left out, not stored, because an empty string would count as text and
    // keep appVersionString from using its default.
    if (!version.isEmpty())
        info.insert(QStringLiteral("CFBundleShortVersionString"), version);
#ifdef KESTRUNE_BUILD_NUMBER
    info.insert(QStringLiteral("CFBundleVersion"), QStringLiteral(KESTRUNE_BUILD_NUMBER));
#endif
    return info;
}

namespace {
// The type must be QString exactly and nothing is converted: a version stored as the number 2
// counts as missing and shows as "v1.0.0".
std::optional<QString> textValue(const QVariantMap& info, const char* key)
{
    const auto it = info.constFind(QLatin1String(key));
    if (it == info.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}
} // namespace

QString appVersionString(const QVariantMap& info)
{
    return u'v' + textValue(info, "CFBundleShortVersionString").value_or(QStringLiteral("1.0.0"));
}

QString buildNumberString(const QVariantMap& info)
{
    return textValue(info, "CFBundleVersion").value_or(QStringLiteral("7"));
}

QString fullVersionString(const QVariantMap& info)
{
    return appVersionString(info) + QStringLiteral(" Build ") + buildNumberString(info)
        + QStringLiteral(" [2026-10-23 08:56:00]");
}

} // namespace kestrune
