/*
 * Turns the parsed configuration into the bytes sent to a remote, with addresses cut down to what
 * it needs for display. stamp writes the common fields into the shared base and has to run before
 * encodeFor, which adds none of them. encodeFor reduces a copy, pad by pad, so the base keeps its
 * full addresses and serves every target.
 */
#include "link/wifi/SyncEnvelope.h"

#include "model/NumberText.h"

namespace kestrune {

using json::ordered_json;

QString SyncEnvelope::reducedAddress(const QString& address)
{
    const QString trimmed = trimmedWhitespaceAndNewlines(address);
    if (trimmed.isEmpty())
        return {};
    // Widgets and knobs need their whole query to draw themselves.
    for (const char* whole : {"sys://monitor", "sys://workspace", "sys://trackpad", "sys://volume", "sys://dimmer",
                              "sys://scroll"})
        if (trimmed.startsWith(QLatin1String(whole)))
            return trimmed;
    if (trimmed.startsWith(QLatin1String("sys://"))) {
        const qsizetype q = trimmed.indexOf(u'?');
        return q < 0 ? trimmed : trimmed.left(q);
    }
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")))
        return QStringLiteral("url");
    if (trimmed.startsWith(QLatin1String("file://")) || trimmed.startsWith(u'/'))
        return QStringLiteral("file");
    return QStringLiteral("app");
}

void SyncEnvelope::reducePad(ordered_json& pad)
{
    if (!pad.is_object())
        return;
    const ordered_json* source = nullptr;
    // The first key in this order that holds a string wins; one of another type is passed over.
    for (const char* key : {"actionURL", "actionUrl", "url", "targetUrl"}) {
        const auto it = pad.find(key);
        if (it != pad.end() && it->is_string()) {
            source = &*it;
            break;
        }
    }
    if (source) {
        // source points into pad, so it is read before the assignment and the erasures, which can
        // invalidate it.
        const QString reduced = reducedAddress(QString::fromStdString(source->get_ref<const std::string&>()));
        pad["actionURL"] = reduced.toStdString();
        pad.erase("targetUrl");
        pad.erase("actionUrl");
        pad.erase("url");
    }
    // An application given by its path goes out as its bundle's name.
    const auto app = pad.find("targetApp");
    if (app != pad.end() && app->is_string()) {
        const QString text = QString::fromStdString(app->get_ref<const std::string&>());
        if (text.contains(u'/')) {
            QString name = text;
            // Without this a trailing slash would yield an empty name: "/Applications/Tool.app/"
            // becomes "Tool.app".
            while (name.endsWith(u'/'))
                name.chop(1);
            *app = name.section(u'/', -1).toStdString();
        }
    }
}

void SyncEnvelope::reducePads(ordered_json& envelope)
{
    if (!envelope.is_object())
        return;
    // "pads" wins over "buttons" even when it is not an array, in which case neither is sent.
    const bool hasPads = envelope.contains("pads");
    const char* chosen = hasPads ? "pads" : "buttons";
    if (hasPads)
        envelope.erase("buttons");
    const auto it = envelope.find(chosen);
    if (it == envelope.end())
        return;
    if (!it->is_array()) {
        envelope.erase(it);
        return;
    }
    ordered_json reduced = ordered_json::array();
    for (auto& pad : *it) {
        // Entries that are not objects are dropped, so later pads move up.
        if (!pad.is_object())
            continue;
        reducePad(pad);
        reduced.push_back(std::move(pad));
    }
    *it = std::move(reduced);
}

void SyncEnvelope::stamp(ordered_json& object, const QString& updatedAt, const QString& hostIP, int hostPort)
{
    object["type"] = "sync";
    object["updatedAt"] = updatedAt.toStdString();
    object["hostIP"] = hostIP.toStdString();
    object["hostPort"] = hostPort;
}

QByteArray SyncEnvelope::encodeFor(const ordered_json& base)
{
    ordered_json envelope = base; // every target gets its own, made afresh
    reducePads(envelope);
    return json::dump(envelope);
}

} // namespace kestrune
