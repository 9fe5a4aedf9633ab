/*
 * Converts captured window records to and from JSON and keeps them in a layout file. Writing goes
 * from writeLayoutFile through encodeLayout to toJson for each item; reading goes from
 * readLayoutFile through decodeLayout to fromJson. Failure travels back up the reading path as an
 * empty optional, so a caller gets a complete list or nothing. The key names in toJson and
 * fromJson must stay in step, since a required key renamed on one side makes saved files
 * unreadable.
 */
#include "actions/workspace/WindowLayoutItem.h"

#include "core/RegularFile.h"

#include <QSaveFile>
#include <cmath>
#include <limits>

namespace kestrune {

namespace {
// Layout files are small; anything far larger is not one of ours.
constexpr qint64 maxLayoutFileBytes = 16 * 1024 * 1024;

// Accepts a number in any of the three forms the JSON library may hold it in, as long as it is a
// whole number from 0 to 2^64 - 1. For example 3 and 3.0 both give 3, while -1, 3.5 and "3" give
// nothing.
std::optional<uint64_t> asUInt64(const json::ordered_json& v)
{
    // Tested first because is_number_integer is also true for unsigned values, and those above the
    // int64_t maximum would not survive the signed read below.
    if (v.is_number_unsigned())
        return v.get<uint64_t>();
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        return i >= 0 ? std::optional<uint64_t>(uint64_t(i)) : std::nullopt;
    }
    // The range tests must come before the cast, as converting an out-of-range double to uint64_t
    // is undefined. NaN fails the first comparison.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 2^64 itself is out of range; below it every integral double fits.
        if (d >= 0 && d < 18446744073709551616.0 && d == double(uint64_t(d)))
            return uint64_t(d);
    }
    return std::nullopt;
}
} // namespace

json::ordered_json WindowLayoutItem::toJson() const
{
    json::ordered_json o = json::ordered_json::object();
    o["ownerName"] = json::toJson(ownerName);
    o["windowName"] = json::toJson(windowName);
    o["pid"] = pid;
    o["windowNumber"] = windowNumber;
    o["x"] = x;
    o["y"] = y;
    o["width"] = width;
    o["height"] = height;
    o["zIndex"] = zIndex;
    // Optional keys are written only when set, so an unset field reads back as unset.
    if (targetUrl)
        o["targetUrl"] = json::toJson(*targetUrl);
    if (spaceId)
        o["spaceId"] = *spaceId;
    if (bundleIdentifier)
        o["bundleIdentifier"] = json::toJson(*bundleIdentifier);
    if (appPath)
        o["appPath"] = json::toJson(*appPath);
    return o;
}

std::optional<WindowLayoutItem> WindowLayoutItem::fromJson(const json::ordered_json& o)
{
    if (!o.is_object())
        return std::nullopt;
    // Null means the key is absent. A key present with a JSON null still gives a pointer, which
    // leaves that case to the typed conversions. The pointers refer into o.
    auto req = [&](const char* key) -> const json::ordered_json* {
        auto it = o.find(key);
        return it == o.end() ? nullptr : &*it;
    };
    WindowLayoutItem item;
    const auto* owner = req("ownerName");
    const auto* title = req("windowName");
    const auto* pid = req("pid");
    const auto* number = req("windowNumber");
    const auto* x = req("x");
    const auto* y = req("y");
    const auto* w = req("width");
    const auto* h = req("height");
    const auto* z = req("zIndex");
    // Must precede the conversions, which dereference all nine pointers.
    if (!owner || !title || !pid || !number || !x || !y || !w || !h || !z)
        return std::nullopt;
    auto ownerText = json::asString(*owner);
    auto titleText = json::asString(*title);
    auto pidValue = json::asInt64(*pid);
    auto numberValue = json::asInt64(*number);
    auto xv = json::asDouble(*x), yv = json::asDouble(*y), wv = json::asDouble(*w), hv = json::asDouble(*h);
    auto zv = json::asInt64(*z);
    if (!ownerText || !titleText || !pidValue || !numberValue || !xv || !yv || !wv || !hv || !zv)
        return std::nullopt;
    // Checked before narrowing: a pid of 4294967297 would otherwise turn into 1.
    if (*pidValue < std::numeric_limits<int32_t>::min() || *pidValue > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    // Likewise, -1 is refused here instead of wrapping to 4294967295.
    if (*numberValue < 0 || *numberValue > int64_t(std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
    item.ownerName = *ownerText;
    item.windowName = *titleText;
    item.pid = int32_t(*pidValue);
    item.windowNumber = uint32_t(*numberValue);
    item.x = *xv;
    item.y = *yv;
    item.width = *wv;
    item.height = *hv;
    item.zIndex = *zv;

    // The ok flag is separate from the value, so an optional field of the wrong type rejects the
    // record instead of passing as absent.
    auto target = json::optionalField<QString>(o, "targetUrl", json::asString);
    auto space = json::optionalField<uint64_t>(o, "spaceId", asUInt64);
    auto bundle = json::optionalField<QString>(o, "bundleIdentifier", json::asString);
    auto path = json::optionalField<QString>(o, "appPath", json::asString);
    if (!target.ok || !space.ok || !bundle.ok || !path.ok)
        return std::nullopt;
    item.targetUrl = target.value;
    item.spaceId = space.value;
    item.bundleIdentifier = bundle.value;
    item.appPath = path.value;
    return item;
}

QByteArray encodeLayout(const QList<WindowLayoutItem>& items)
{
    json::ordered_json array = json::ordered_json::array();
    // Keeps the order of the list; nothing here sorts by zIndex.
    for (const auto& item : items)
        array.push_back(item.toJson());
    return json::dump(array, true);
}

std::optional<QList<WindowLayoutItem>> decodeLayout(const QByteArray& bytes)
{
    auto doc = json::parse(bytes);
    if (!doc || !doc->is_array())
        return std::nullopt;
    QList<WindowLayoutItem> items;
    items.reserve(qsizetype(doc->size()));
    for (const auto& element : *doc) {
        auto item = WindowLayoutItem::fromJson(element);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

std::optional<QList<WindowLayoutItem>> readLayoutFile(const QString& path)
{
    const auto bytes = readRegularFile(path, maxLayoutFileBytes);
    if (!bytes)
        return std::nullopt;
    return decodeLayout(*bytes);
}

bool writeLayoutFile(const QString& path, const QList<WindowLayoutItem>& items, QString* error)
{
    // Runs over the whole list before the file is opened, so a refused layout leaves an existing
    // file untouched.
    for (const auto& item : items) {
        // JSON has no form for them: the file would not read back.
        if (!std::isfinite(item.x) || !std::isfinite(item.y) || !std::isfinite(item.width) || !std::isfinite(item.height)) {
            if (error)
                *error = QStringLiteral("non-finite window frame");
            return false;
        }
    }
    // QSaveFile writes to a temporary file, and only commit() puts it in place of the target.
    // Every return before that discards the new data.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = encodeLayout(items);
    // A short write skips commit(), so a truncated layout never replaces the old one.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kestrune
