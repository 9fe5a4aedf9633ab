/*
 * Converts the system figures to JSON bytes and back. Encoding first refuses non-finite numbers,
 * then writes the fields in a fixed order and leaves out optional ones that are unset. Decoding is
 * all or nothing: a missing required field, or a wrong type in one of the fields it reads, gives
 * no message instead of a partly filled one. It does not read "type", which keeps its default.
 */
#include "monitor/SystemInfoMessage.h"

#include "model/JsonCoding.h"

#include <cmath>

namespace kestrune {

using json::ordered_json;

namespace {

// JSON has no way to write NaN or infinity, so each floating-point field must pass here before
// encode builds anything. Unset optional fields count as fine.
bool allFinite(const SystemInfoMessage& m)
{
    if (!std::isfinite(m.cpu) || !std::isfinite(m.mem))
        return false;
    if (m.gpu && !std::isfinite(*m.gpu))
        return false;
    if (m.cpuCores)
        for (double v : *m.cpuCores)
            if (!std::isfinite(v))
                return false;
    // Iterating a QMap this way yields its values, not its keys.
    if (m.displayBrightness)
        for (double v : *m.displayBrightness)
            if (!std::isfinite(v))
                return false;
    return true;
}

} // namespace

std::optional<QByteArray> SystemInfoMessage::encode() const
{
    if (!allFinite(*this))
        return std::nullopt;
    // The ordered object keeps insertion order, so the statements below fix the order of the keys
    // in the output.
    ordered_json o = ordered_json::object();
    o["type"] = json::toJson(type);
    o["cpu"] = cpu;
    // An empty list is still written, as [], which a reader can tell from a list that was never
    // set.
    if (cpuCores) {
        ordered_json a = ordered_json::array();
        for (double v : *cpuCores)
            a.push_back(v);
        o["cpuCores"] = std::move(a);
    }
    if (gpu)
        o["gpu"] = *gpu;
    o["mem"] = mem;
    o["volume"] = volume;
    o["wifi"] = wifi;
    o["battery"] = battery;
    o["isCharging"] = isCharging;
    if (disks) {
        ordered_json a = ordered_json::array();
        for (const DiskInfo& d : *disks)
            a.push_back(ordered_json{{"name", json::toJson(d.name)}, {"total", d.total}, {"free", d.free}});
        o["disks"] = std::move(a);
    }
    if (isMuted)
        o["isMuted"] = *isMuted;
    if (displayBrightness) {
        ordered_json m = ordered_json::object();
        // QMap iterates in key order, so equal maps give the same bytes however they were filled.
        for (auto it = displayBrightness->cbegin(); it != displayBrightness->cend(); ++it)
            m[it.key().toStdString()] = it.value();
        o["displayBrightness"] = std::move(m);
    }
    if (displayBlackout) {
        ordered_json m = ordered_json::object();
        for (auto it = displayBlackout->cbegin(); it != displayBlackout->cend(); ++it)
            m[it.key().toStdString()] = it.value();
        o["displayBlackout"] = std::move(m);
    }
    return json::dump(o);
}

// Fills a local message and returns it only at the end, so an early exit discards whatever was
// read before it.
std::optional<SystemInfoMessage> SystemInfoMessage::decode(const QByteArray& bytes)
{
    const auto doc = json::parse(bytes);
    if (!doc || !doc->is_object())
        return std::nullopt;
    const ordered_json& o = *doc;
    SystemInfoMessage m;

    // Looks up one key, converts it with the given reader and writes to out only on success, so a
    // missing key and a wrong type fail alike.
    auto required = [&](const char* key, auto read, auto& out) {
        const ordered_json* v = json::present(o, key);
        if (!v)
            return false;
        auto got = read(*v);
        if (!got)
            return false;
        out = *got;
        return true;
    };
    // Stops at the first failure: an object holding only "cpu" sets m.cpu, fails on "mem" and
    // gives nothing.
    if (!required("cpu", json::asDouble, m.cpu) || !required("mem", json::asDouble, m.mem)
        || !required("volume", json::asInt64, m.volume) || !required("wifi", json::asInt64, m.wifi)
        || !required("battery", json::asInt64, m.battery)
        || !required("isCharging", json::asBool, m.isCharging))
        return std::nullopt;

    // An absent list leaves the field unset, but one bad element refuses the whole message: [12.5,
    // "x"] fails on its second entry.
    if (const ordered_json* v = json::present(o, "cpuCores")) {
        if (!v->is_array())
            return std::nullopt;
        QList<double> cores;
        for (const ordered_json& e : *v) {
            auto d = json::asDouble(e);
            if (!d)
                return std::nullopt;
            cores.append(*d);
        }
        m.cpuCores = cores;
    }
    // ok and value are separate so that a field that is simply unset can be told from one that
    // cannot be read; only the latter ends the decoding.
    auto gpu = json::optionalField<double>(o, "gpu", json::asDouble);
    if (!gpu.ok)
        return std::nullopt;
    m.gpu = gpu.value;

    if (const ordered_json* v = json::present(o, "disks")) {
        if (!v->is_array())
            return std::nullopt;
        QList<DiskInfo> disks;
        for (const ordered_json& e : *v) {
            if (!e.is_object())
                return std::nullopt;
            // Returns a pointer into the parsed document, or null when the key is missing, so the
            // three lookups can be judged together below.
            auto field = [&](const char* key) -> const ordered_json* {
                auto it = e.find(key);
                return it == e.end() ? nullptr : &*it;
            };
            const ordered_json* name = field("name");
            const ordered_json* total = field("total");
            const ordered_json* free = field("free");
            auto n = name ? json::asString(*name) : std::nullopt;
            auto t = total ? json::asInt64(*total) : std::nullopt;
            auto f = free ? json::asInt64(*free) : std::nullopt;
            // A disk needs all three values; an entry with a name and a total but no "free"
            // refuses the message instead of being skipped.
            if (!n || !t || !f)
                return std::nullopt;
            disks.append(DiskInfo{*n, *t, *f});
        }
        m.disks = disks;
    }
    auto muted = json::optionalField<bool>(o, "isMuted", json::asBool);
    if (!muted.ok)
        return std::nullopt;
    m.isMuted = muted.value;

    if (const ordered_json* v = json::present(o, "displayBrightness")) {
        if (!v->is_object())
            return std::nullopt;
        QMap<QString, double> map;
        // The keys are taken as they come, with no check that they name a display; only the values
        // must be numbers.
        for (auto it = v->begin(); it != v->end(); ++it) {
            auto d = json::asDouble(it.value());
            if (!d)
                return std::nullopt;
            map.insert(QString::fromStdString(it.key()), *d);
        }
        m.displayBrightness = map;
    }
    // Follows the same rules as the brightness map, with booleans: absent leaves the field unset,
    // {} gives an empty map, and one unreadable value refuses the message.
    if (const ordered_json* v = json::present(o, "displayBlackout")) {
        if (!v->is_object())
            return std::nullopt;
        QMap<QString, bool> map;
        for (auto it = v->begin(); it != v->end(); ++it) {
            auto b = json::asBool(it.value());
            if (!b)
                return std::nullopt;
            map.insert(QString::fromStdString(it.key()), *b);
        }
        m.displayBlackout = map;
    }
    return m;
}

} // namespace kestrune
