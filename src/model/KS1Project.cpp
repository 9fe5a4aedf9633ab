/*
 * Reads and writes the project export file as JSON. Reading goes from bytes to a JSON tree to the
 * struct, and the first problem stops it with an empty result and a message. The small read
 * helpers pass their verdict up as a bool and their message through fail(), so fromJson() only has
 * to return on false. Writing goes the other way, from the struct to a tree to text.
 */
#include "model/KS1Project.h"

namespace kestrune {

using json::ordered_json;

namespace {

// Returns false in every case so that a caller can report and leave in one statement; a null error
// simply drops the text.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool readString(const ordered_json& object, const char* key, QString& out, QString* error)
{
    const ordered_json* v = json::present(object, key);
    if (!v)
        return fail(error, QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
    auto s = json::asString(*v);
    if (!s)
        return fail(error, QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key)));
    out = std::move(*s);
    return true;
}

// Adds entries as it goes, so after a failure out may be partly filled; the callers pass a local
// map and drop it.
bool readMap(const ordered_json& v, KS1Project::StringMap& out, const QString& where, QString* error)
{
    if (!v.is_object())
        return fail(error, QStringLiteral("%1 is not an object").arg(where));
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!it.value().is_string())
            return fail(error, QStringLiteral("%1 holds a value that is not a string").arg(where));
        out[QString::fromStdString(it.key())] = *json::asString(it.value());
    }
    return true;
}

bool readOptionalMap(const ordered_json& object, const char* key,
                     std::optional<KS1Project::StringMap>& out, QString* error)
{
    const ordered_json* v = json::present(object, key);
    // An absent key counts as success and leaves out unset, which differs from {} in the file:
    // that gives a map with no entries.
    if (!v)
        return true;
    KS1Project::StringMap map;
    if (!readMap(*v, map, QStringLiteral("\"%1\"").arg(QLatin1String(key)), error))
        return false;
    out = std::move(map);
    return true;
}

bool readOptionalMapList(const ordered_json& object, const char* key,
                         std::optional<std::vector<KS1Project::StringMap>>& out, QString* error)
{
    const ordered_json* v = json::present(object, key);
    if (!v)
        return true;
    const QString where = QStringLiteral("\"%1\"").arg(QLatin1String(key));
    if (!v->is_array())
        return fail(error, where + QStringLiteral(" is not an array"));
    std::vector<KS1Project::StringMap> list;
    for (const auto& item : *v) {
        KS1Project::StringMap map;
        if (!readMap(item, map, where + QStringLiteral(" entry"), error))
            return false;
        list.push_back(std::move(map));
    }
    out = std::move(list);
    return true;
}

// std::map iterates in key order, so the output does not depend on the order in which entries were
// added.
ordered_json mapJson(const KS1Project::StringMap& map)
{
    ordered_json o = ordered_json::object();
    for (const auto& [key, value] : map)
        o[key.toStdString()] = json::toJson(value);
    return o;
}

} // namespace

std::optional<KS1Project> KS1Project::fromJson(const ordered_json& doc, QString* error)
{
    if (!doc.is_object()) {
        fail(error, QStringLiteral("the file does not hold a JSON object"));
        return std::nullopt;
    }
    KS1Project p;
    if (!readString(doc, "version", p.version, error))
        return std::nullopt;
    // Metadata may be absent, but once present it needs all three strings.
    if (const ordered_json* m = json::present(doc, "metadata")) {
        if (!m->is_object()) {
            fail(error, QStringLiteral("\"metadata\" is not an object"));
            return std::nullopt;
        }
        KS1Metadata meta;
        if (!readString(*m, "createdAt", meta.createdAt, error) || !readString(*m, "author", meta.author, error)
            || !readString(*m, "description", meta.description, error))
            return std::nullopt;
        p.metadata = std::move(meta);
    }
    if (!readOptionalMap(doc, "settings", p.settings, error))
        return std::nullopt;

    const ordered_json* pads = json::present(doc, "pads");
    if (!pads) {
        fail(error, QStringLiteral("\"pads\" is missing"));
        return std::nullopt;
    }
    if (!pads->is_array()) {
        fail(error, QStringLiteral("\"pads\" is not an array"));
        return std::nullopt;
    }
    p.pads.reserve(qsizetype(pads->size()));
    for (size_t i = 0; i < pads->size(); ++i) {
        // Collects the PAD's own message so it can be wrapped with its index, which counts from 0.
        QString why;
        auto pad = ButtonConfig::fromJson((*pads)[i], &why);
        if (!pad) {
            fail(error, QStringLiteral("PAD %1 of \"pads\" is unreadable: %2").arg(i).arg(why));
            return std::nullopt;
        }
        p.pads.push_back(std::move(*pad));
    }
    if (!readOptionalMap(doc, "icons", p.icons, error) || !readOptionalMap(doc, "workspaces", p.workspaces, error)
        || !readOptionalMapList(doc, "sliders", p.sliders, error)
        || !readOptionalMapList(doc, "knobs", p.knobs, error))
        return std::nullopt;
    return p;
}

std::optional<KS1Project> KS1Project::fromJsonBytes(const QByteArray& bytes, QString* error)
{
    QString why;
    const auto doc = json::parse(bytes, &why);
    if (!doc) {
        fail(error, QStringLiteral("not valid JSON: ") + why);
        return std::nullopt;
    }
    return fromJson(*doc, error);
}

// The order of these assignments is the key order in the file, since ordered_json keeps insertion
// order.
ordered_json KS1Project::toJson() const
{
    ordered_json o = ordered_json::object();
    o["version"] = json::toJson(version);
    if (metadata) {
        ordered_json m = ordered_json::object();
        m["createdAt"] = json::toJson(metadata->createdAt);
        m["author"] = json::toJson(metadata->author);
        m["description"] = json::toJson(metadata->description);
        o["metadata"] = std::move(m);
    }
    if (settings && !settings->empty())
        o["settings"] = mapJson(*settings);
    ordered_json list = ordered_json::array();
    for (const auto& pad : pads)
        list.push_back(pad.toJson());
    o["pads"] = std::move(list);
    if (icons && !icons->empty())
        o["icons"] = mapJson(*icons);
    if (workspaces && !workspaces->empty())
        o["workspaces"] = mapJson(*workspaces);
    // Walks both lists through pointers to the optionals: *value asks whether one is set and
    // **value is the vector. An unset list is written as [], so it reads back as set but empty.
    for (const auto& [key, value] : {std::pair{"sliders", &sliders}, std::pair{"knobs", &knobs}}) {
        ordered_json arr = ordered_json::array();
        if (*value)
            for (const auto& map : **value)
                arr.push_back(mapJson(map));
        o[key] = std::move(arr);
    }
    return o;
}

QByteArray KS1Project::toJsonBytes() const
{
    // The replacement works on finished JSON bytes. It can't hit part of a longer character, as
    // UTF-8 uses bytes from 80 up for those, and the parser turns "\/" back into '/'. A text of a
    // backslash and a slash is first written as \\/ and then becomes \\\/, which still reads as
    // the same two characters.
    QByteArray text = json::dump(toJson(), true);
    // Outside strings JSON has no '/', so every one of them sits in a string.
    return text.replace("/", "\\/");
}

} // namespace kestrune
