/*
 * Turns one PAD between its JSON object and a ButtonConfig, derives its id, and sorts action
 * addresses into dimmer, volume and scroll kinds by prefix. Reading files the object's values into
 * Slots in one pass, then takes them out in an order that matters, because later defaults are
 * computed from fields read earlier. The first value that cannot be accepted ends the read with an
 * error text and no PAD. Writing appends members in a fixed order and leaves out optional fields
 * that are not set. Id text also appears in icon paths, so the remapping matches whole ids instead
 * of bare substrings.
 */
#include "model/ButtonConfig.h"

#include "model/FeedbackTiming.h"

#include <array>
#include <string_view>

namespace kestrune {

using json::ordered_json;

namespace {

// Digits are written backwards from the end of the buffer; 48 characters hold the longest case, 39
// digits and a sign.
QString int128Text(__int128 v)
{
    const bool negative = v < 0;
    // Negating after the cast to unsigned keeps the lowest __int128 value defined, since its
    // magnitude does not fit the signed type.
    unsigned __int128 u = negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
    char buf[48];
    char* p = buf + sizeof buf;
    // The body runs once even for zero, which gives "0" and not an empty text.
    do {
        *--p = char('0' + int(u % 10));
        u /= 10;
    } while (u != 0);
    if (negative)
        *--p = '-';
    return QString::fromLatin1(p, qsizetype(buf + sizeof buf - p));
}

// Only ASCII letters and digits count, so an accented letter before an id does not stop it from
// matching.
bool isIdentChar(QChar c)
{
    return c == u'_' || (c.unicode() < 128 && c.isLetterOrNumber());
}

// Replaces each occurrence of needle that stands alone as an identifier: not after an
// identifier character and, when the needle ends in a digit, not before another digit.
QString replaceWhole(const QString& text, const QString& needle, const QString& replacement)
{
    // The needle must not be empty: back() has no character to read then.
    const bool endsInDigit = needle.back().isDigit();
    QString out;
    qsizetype from = 0;
    // The search moves on by one character, not by the needle's length, so a rejected hit cannot
    // hide an overlapping one; hits inside text already replaced are skipped through from.
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
        if (at < from)
            continue;
        const qsizetype after = at + needle.size();
        if (at > 0 && isIdentChar(text[at - 1]))
            continue;
        // Keeps "btn_3" from matching the start of "btn_35".
        if (endsInDigit && after < text.size() && text[after].isDigit())
            continue;
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        from = after;
    }
    // A replacement leaves from at 1 or more, as the needle has some length, so 0 means that
    // nothing matched.
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

// Removing a match always shortens the text, so any difference proves that there was one.
bool containsWhole(const QString& text, const QString& needle)
{
    return replaceWhole(text, needle, QString()) != text;
}

void setError(QString* error, const char* key, const char* what)
{
    if (error)
        *error = QStringLiteral("\"%1\": %2").arg(QLatin1String(key), QLatin1String(what));
}

// The keys the reader knows; one pass over the object files each value in its slot.
enum Key {
    kPage, kIndex, kLabel, kEmoji, kColorClass, kDebounceMs, kIconPath, kStyle, kFillColor,
    kBorderColor, kIconColor, kTargetApp, kTurboCount, kTurboIntervalMs, kPresetFillId,
    kPresetBorderId, kPresetIconId, kTimezoneId, kTargetUrl, kActionUrl, kActionURL, kUrl,
    kFeedbackTiming, kKeyCount
};

// Indexed by Key: the names must stay in the enum's order, or values land in the wrong slots.
constexpr const char* kKeyNames[kKeyCount] = {
    "page", "index", "label", "emoji", "colorClass", "debounceMs", "iconPath", "style", "fillColor",
    "borderColor", "iconColor", "targetApp", "turboCount", "turboIntervalMs", "presetFillId",
    "presetBorderId", "presetIconId", "timezoneId", "targetUrl", "actionUrl", "actionURL", "url",
    "feedbackTiming"};

int keyOf(const std::string& k)
{
    static const auto names = [] {
        std::array<std::string_view, kKeyCount> out;
        for (int i = 0; i < kKeyCount; ++i)
            out[size_t(i)] = kKeyNames[i];
        return out;
    }();
    const std::string_view key(k);
    for (int i = 0; i < kKeyCount; ++i)
        if (names[size_t(i)].size() == key.size() && names[size_t(i)] == key)
            return i;
    return -1;
}

// Holds pointers into the object it was built from, so that object must outlive it and stay
// unchanged. It must be a JSON object, which fromJson checks first.
struct Slots {
    const ordered_json* v[kKeyCount] = {};

    explicit Slots(const ordered_json& o)
    {
        for (const auto& [key, value] : o.get_ref<const ordered_json::object_t&>()) {
            const int k = keyOf(key);
            if (k >= 0)
                v[k] = value.is_null() ? nullptr : &value; // null counts as missing
        }
    }
};

// A missing value succeeds with out empty; only a value that read turns down fails, with the key
// named in the error.
template <typename T, typename Reader>
bool readOptional(const Slots& found, Key key, Reader read, std::optional<T>& out, QString* error)
{
    const ordered_json* v = found.v[key];
    if (!v) {
        out.reset();
        return true;
    }
    auto got = read(*v);
    if (!got) {
        setError(error, kKeyNames[key], "wrong JSON type");
        return false;
    }
    out = std::move(got);
    return true;
}

// The writer's keys are distinct, so members are appended without a look-up.
void put(ordered_json::object_t& o, const char* key, ordered_json value)
{
    o.emplace_back(key, std::move(value));
}

void putOptional(ordered_json::object_t& o, const char* key, const std::optional<QString>& v)
{
    if (v)
        put(o, key, json::toJson(*v));
}

void putOptional(ordered_json::object_t& o, const char* key, const std::optional<int64_t>& v)
{
    if (v)
        put(o, key, *v);
}

} // namespace

// Page 2, index 5 gives (2 - 1) * 30 + 5, so "btn_35". The sum is done in 128 bits because page
// and index may be any 64-bit values a file holds, and page * 30 could overflow.
QString ButtonConfig::id() const
{
    const __int128 n = (__int128(page) - 1) * 30 + __int128(index);
    return QStringLiteral("btn_") + int128Text(n);
}

// Takes over everything except the PAD's place and its scroll ratio, so the id stays the same.
void ButtonConfig::copyContent(const ButtonConfig& other)
{
    const int64_t keepPage = page, keepIndex = index;
    const auto keepRatio = scrollAccelRatio;
    *this = other;
    page = keepPage;
    index = keepIndex;
    scrollAccelRatio = keepRatio;
}

void ButtonConfig::remapIconPath(const QString& from, const QString& to)
{
    if (!iconPath || iconPath->isEmpty() || from.isEmpty())
        return;
    // The form with an underscore goes first, and when it is found only that form changes: from
    // "btn_3" to "btn_7", "btn_3/btn_3_a.png" becomes "btn_3/btn_7_a.png". Without it the bare id
    // is replaced, so "btn_3.png" becomes "btn_7.png".
    const QString fromUnderscore = from + u'_';
    if (containsWhole(*iconPath, fromUnderscore))
        iconPath = replaceWhole(*iconPath, fromUnderscore, to + u'_');
    else
        iconPath = replaceWhole(*iconPath, from, to);
}

// Page and index are required. A label, emoji or colorClass of the wrong type falls back to its
// default, while a wrong type in an optional field rejects the whole PAD.
std::optional<ButtonConfig> ButtonConfig::fromJson(const ordered_json& object, QString* error)
{
    if (!object.is_object()) {
        if (error)
            *error = QStringLiteral("a PAD must be a JSON object");
        return std::nullopt;
    }
    const Slots o(object);
    ButtonConfig c;
    const ordered_json* page = o.v[kPage];
    const auto pageValue = page ? json::asInt64(*page) : std::nullopt;
    if (!pageValue) {
        setError(error, "page", page ? "not an integer" : "missing");
        return std::nullopt;
    }
    const ordered_json* index = o.v[kIndex];
    const auto indexValue = index ? json::asInt64(*index) : std::nullopt;
    if (!indexValue) {
        setError(error, "index", index ? "not an integer" : "missing");
        return std::nullopt;
    }
    c.page = *pageValue;
    c.index = *indexValue;

    auto lenientString = [&](Key key, QString fallback) {
        const ordered_json* v = o.v[key];
        return v && v->is_string() ? *json::asString(*v) : fallback;
    };
    c.label = lenientString(kLabel, QString());
    c.emoji = lenientString(kEmoji, QString());
    c.colorClass = lenientString(kColorClass, QStringLiteral("standby-gray"));

    if (!readOptional(o, kDebounceMs, json::asInt64, c.debounceMs, error)
        || !readOptional(o, kIconPath, json::asString, c.iconPath, error)
        || !readOptional(o, kStyle, json::asString, c.style, error)
        || !readOptional(o, kFillColor, json::asString, c.fillColor, error)
        || !readOptional(o, kBorderColor, json::asString, c.borderColor, error))
        return std::nullopt;

    // The colours left out follow from style and colorClass, so both must be settled by now. Style
    // "outline" with "standby-gray" gives fill "clear" and border "standby-gray"; an unknown style
    // is treated like "filled".
    if (!c.style)
        c.style = QStringLiteral("filled");
    const bool outline = *c.style == QLatin1String("outline");
    const bool faceless = outline || *c.style == QLatin1String("none");
    if (!c.fillColor)
        c.fillColor = faceless ? QStringLiteral("clear") : c.colorClass;
    if (!c.borderColor)
        c.borderColor = outline ? c.colorClass : QStringLiteral("clear");

    if (!readOptional(o, kIconColor, json::asString, c.iconColor, error)
        || !readOptional(o, kTargetApp, json::asString, c.targetApp, error)
        || !readOptional(o, kTurboCount, json::asInt64, c.turboCount, error)
        || !readOptional(o, kTurboIntervalMs, json::asInt64, c.turboIntervalMs, error)
        || !readOptional(o, kPresetFillId, json::asString, c.presetFillId, error)
        || !readOptional(o, kPresetBorderId, json::asString, c.presetBorderId, error)
        || !readOptional(o, kPresetIconId, json::asString, c.presetIconId, error)
        || !readOptional(o, kTimezoneId, json::asString, c.timezoneId, error))
        return std::nullopt;

    // Older files name the URL differently; the first present key wins, even when empty.
    for (Key key : {kTargetUrl, kActionUrl, kActionURL, kUrl}) {
        std::optional<QString> url;
        if (!readOptional(o, key, json::asString, url, error))
            return std::nullopt;
        // Keys after the winner are not read, so a wrong type in one of them goes unnoticed.
        if (url) {
            c.actionURL = std::move(*url);
            break;
        }
    }

    // Comes last because the default depends on the action address and both turbo values.
    if (!readOptional(o, kFeedbackTiming, json::asString, c.feedbackTiming, error))
        return std::nullopt;
    if (!c.feedbackTiming)
        c.feedbackTiming = defaultFeedbackTiming(c.actionURL, c.turboCount, c.turboIntervalMs);
    return c;
}

std::optional<ButtonConfig> ButtonConfig::fromJsonBytes(const QByteArray& bytes, QString* error)
{
    QString why;
    const auto doc = json::parse(bytes, &why);
    if (!doc) {
        if (error)
            *error = QStringLiteral("not valid JSON: ") + why;
        return std::nullopt;
    }
    return fromJson(*doc, error);
}

// The order of the calls is the order of the keys in the output. The address goes out under
// "actionURL" alone, whichever key it was read from.
ordered_json ButtonConfig::toJson() const
{
    ordered_json result = ordered_json::object();
    auto& o = result.get_ref<ordered_json::object_t&>();
    // Room for all 20 members this function can write, so appending does not move them.
    o.reserve(20);
    put(o, "page", page);
    put(o, "index", index);
    put(o, "label", json::toJson(label));
    put(o, "emoji", json::toJson(emoji));
    put(o, "colorClass", json::toJson(colorClass));
    putOptional(o, "debounceMs", debounceMs);
    putOptional(o, "iconPath", iconPath);
    putOptional(o, "style", style);
    putOptional(o, "fillColor", fillColor);
    putOptional(o, "borderColor", borderColor);
    putOptional(o, "iconColor", iconColor);
    put(o, "actionURL", json::toJson(actionURL));
    putOptional(o, "targetApp", targetApp);
    putOptional(o, "turboCount", turboCount);
    putOptional(o, "turboIntervalMs", turboIntervalMs);
    putOptional(o, "presetFillId", presetFillId);
    putOptional(o, "presetBorderId", presetBorderId);
    putOptional(o, "presetIconId", presetIconId);
    putOptional(o, "timezoneId", timezoneId);
    putOptional(o, "feedbackTiming", feedbackTiming);
    return result;
}

QByteArray ButtonConfig::toJsonBytes() const
{
    return json::dump(toJson());
}

bool isDimmerURL(const QString& url)
{
    return url.startsWith(QLatin1String("sys://dimmer"))
        || url.startsWith(QLatin1String("sys://knob/dimmer"));
}

bool isVolumeURL(const QString& url)
{
    return url.startsWith(QLatin1String("sys://volume"))
        || url.startsWith(QLatin1String("sys://monitor/volume"))
        || url.startsWith(QLatin1String("sys://knob/volume"));
}

bool isScrollURL(const QString& url)
{
    return url.startsWith(QLatin1String("sys://scroll"))
        || url.startsWith(QLatin1String("sys://knob/scroll"));
}

} // namespace kestrune
