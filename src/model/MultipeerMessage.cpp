/*
 * Converts messages between their struct and JSON. Incoming bytes pass from decode through
 * json::parse to fromJson, which fills one optional for each key it knows and gives up at the
 * first bad one. Outgoing messages are built by toJson and turned into bytes by encode. The key
 * names are spelled out in both fromJson and toJson, so a new field needs a line in each. The
 * error string is written only on failure, so after a success it still holds whatever the caller
 * had in it.
 */
#include "model/MultipeerMessage.h"

namespace kestrune {

using json::ordered_json;

namespace {

// Failure is decided by the ok flag, not by the value: an empty value with ok set is passed on as
// an absent field. On failure out stays untouched and the error names the key.
template <typename T, typename Reader>
bool read(const ordered_json& o, const char* key, Reader reader, std::optional<T>& out,
          QString* error)
{
    auto f = json::optionalField<T>(o, key, reader);
    if (!f.ok) {
        if (error)
            *error = QStringLiteral("\"%1\": wrong JSON type").arg(QLatin1String(key));
        return false;
    }
    out = std::move(f.value);
    return true;
}

// One element that is not a string rejects the whole list, so a list is never passed on with
// entries missing.
std::optional<QStringList> asStringList(const ordered_json& v)
{
    if (!v.is_array())
        return std::nullopt;
    QStringList out;
    out.reserve(qsizetype(v.size()));
    for (const auto& e : v) {
        auto s = json::asString(e);
        if (!s)
            return std::nullopt;
        out.append(std::move(*s));
    }
    return out;
}

// For the string keys that toJson writes even when they are absent; the other strings are left out
// instead.
ordered_json orNull(const std::optional<QString>& v)
{
    return v ? json::toJson(*v) : ordered_json(nullptr);
}

} // namespace

// Passing the result straight to toJson gives six keys: "type" and five nulls.
MultipeerMessage MultipeerMessage::ofType(const QString& type)
{
    MultipeerMessage m;
    m.type = type;
    return m;
}

std::optional<MultipeerMessage> MultipeerMessage::fromJson(const ordered_json& o, QString* error)
{
    if (!o.is_object()) {
        if (error)
            *error = QStringLiteral("a message must be a JSON object");
        return std::nullopt;
    }
    MultipeerMessage m;
    // "type" is the one mandatory key, so it is checked here rather than through read, and the
    // error tells a missing key from one of the wrong type.
    const ordered_json* type = json::present(o, "type");
    if (!type || !type->is_string()) {
        if (error)
            *error = QStringLiteral("\"type\": %1").arg(type ? QStringLiteral("not a string")
                                                              : QStringLiteral("missing"));
        return std::nullopt;
    }
    // Dereferencing without a test relies on the is_string check just above.
    m.type = *json::asString(*type);

    // The chain stops at the first failing read, so the error names the first bad key in this
    // order, not in the order of the incoming object.
    if (!read(o, "buttonId", json::asString, m.buttonId, error)
        || !read(o, "targetUrl", json::asString, m.targetUrl, error)
        || !read(o, "debounceMs", json::asInt64, m.debounceMs, error)
        || !read(o, "updatedAt", json::asString, m.updatedAt, error)
        || !read(o, "dx", json::asDouble, m.dx, error)
        || !read(o, "dy", json::asDouble, m.dy, error)
        || !read(o, "clickButton", json::asString, m.clickButton, error)
        || !read(o, "controlCC", json::asInt64, m.controlCC, error)
        || !read(o, "controlValue", json::asDouble, m.controlValue, error)
        || !read(o, "workspaceName", json::asString, m.workspaceName, error)
        || !read(o, "sentAt", json::asDouble, m.sentAt, error)
        || !read(o, "cachedIcons", asStringList, m.cachedIcons, error)
        || !read(o, "isAllowed", json::asBool, m.isAllowed, error)
        || !read(o, "timing", json::asString, m.timing, error)
        || !read(o, "iconPath", json::asString, m.iconPath, error)
        || !read(o, "iconData", json::asString, m.iconData, error)
        || !read(o, "targetDisplay", json::asUInt8, m.targetDisplay, error)
        || !read(o, "brightnessValue", json::asUInt8, m.brightnessValue, error))
        return std::nullopt;

    if (const ordered_json* buttons = json::present(o, "buttons")) {
        if (!buttons->is_array()) {
            if (error)
                *error = QStringLiteral("\"buttons\": wrong JSON type");
            return std::nullopt;
        }
        std::vector<ButtonConfig> pads;
        pads.reserve(buttons->size());
        for (const auto& element : *buttons) {
            QString why;
            auto pad = ButtonConfig::fromJson(element, &why);
            if (!pad) {
                // pads holds just the elements accepted so far, so its size is the zero-based
                // index of the failing one: if the third PAD is unreadable, the text starts with
                // "buttons"[2].
                if (error)
                    *error = QStringLiteral("\"buttons\"[%1]: %2").arg(pads.size()).arg(why);
                return std::nullopt;
            }
            pads.push_back(std::move(*pad));
        }
        // An empty array still sets the optional, which keeps "no PADs" distinct from "not given";
        // toJson writes [] for the first and null for the second.
        m.buttons = std::move(pads);
    }
    return m;
}

std::optional<MultipeerMessage> MultipeerMessage::decode(const QByteArray& bytes, QString* error)
{
    // The parser's reason is kept apart so that it can be prefixed; errors from fromJson reach the
    // caller unchanged.
    QString why;
    const auto doc = json::parse(bytes, &why);
    if (!doc) {
        if (error)
            *error = QStringLiteral("not valid JSON: ") + why;
        return std::nullopt;
    }
    return fromJson(*doc, error);
}

ordered_json MultipeerMessage::toJson() const
{
    // ordered_json keeps insertion order, so the order of the assignments below is the order of
    // the keys in the encoded bytes.
    ordered_json o = ordered_json::object();
    o["type"] = json::toJson(type);
    o["buttonId"] = orNull(buttonId);
    o["targetUrl"] = orNull(targetUrl);
    o["debounceMs"] = debounceMs ? ordered_json(*debounceMs) : ordered_json(nullptr);
    o["updatedAt"] = orNull(updatedAt);
    if (buttons) {
        ordered_json arr = ordered_json::array();
        for (const auto& b : *buttons)
            arr.push_back(b.toJson());
        o["buttons"] = std::move(arr);
    } else {
        o["buttons"] = nullptr;
    }
    // From here on an absent field leaves its key out, unlike the five nullable keys above.
    if (dx)
        o["dx"] = *dx;
    if (dy)
        o["dy"] = *dy;
    if (clickButton)
        o["clickButton"] = json::toJson(*clickButton);
    if (controlCC)
        o["controlCC"] = *controlCC;
    if (controlValue)
        o["controlValue"] = *controlValue;
    if (workspaceName)
        o["workspaceName"] = json::toJson(*workspaceName);
    if (sentAt)
        o["sentAt"] = *sentAt;
    if (cachedIcons) {
        ordered_json arr = ordered_json::array();
        for (const auto& s : *cachedIcons)
            arr.push_back(json::toJson(s));
        o["cachedIcons"] = std::move(arr);
    }
    if (isAllowed)
        o["isAllowed"] = *isAllowed;
    if (timing)
        o["timing"] = json::toJson(*timing);
    if (iconPath)
        o["iconPath"] = json::toJson(*iconPath);
    if (iconData)
        o["iconData"] = json::toJson(*iconData);
    if (targetDisplay)
        o["targetDisplay"] = int(*targetDisplay);
    if (brightnessValue)
        o["brightnessValue"] = int(*brightnessValue);
    return o;
}

QByteArray MultipeerMessage::encode() const
{
    return json::dump(toJson());
}

} // namespace kestrune
