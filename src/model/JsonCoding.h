#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

// Strict readers of JSON values shared by the record types: a value either has
// the expected JSON type or it is refused; nothing here throws.
namespace kestrune::json {

using ordered_json = nlohmann::ordered_json;

// Outcome of reading one optional key: absent (missing or null), a value, or refused.
template <typename T>
struct Field {
    bool ok = true;          // false: present with the wrong JSON type
    std::optional<T> value;  // set when present and of the right type
};

// The deepest nesting of arrays and objects any reader accepts. Copies and
// writers of a document recurse once per level, so a deeper one from a file
// or a remote could exhaust the stack; the host's own files use a handful.
inline constexpr int maxNestingDepth = 256;

// Parses whole bytes as one JSON document; nothing on any syntax error or on
// nesting deeper than maxNestingDepth, with the reason in error.
std::optional<ordered_json> parse(const QByteArray& bytes, QString* error = nullptr);

// Serialises without ever throwing (invalid UTF-8 becomes U+FFFD); pretty uses 2-space indent.
QByteArray dump(const ordered_json& value, bool pretty = false);

// An integral JSON number (also written as 3.0) within the signed 64-bit range.
std::optional<int64_t> asInt64(const ordered_json& v);
// An integral JSON number from 0 to 255.
std::optional<uint8_t> asUInt8(const ordered_json& v);
// Any finite JSON number.
std::optional<double> asDouble(const ordered_json& v);
// A JSON string as text.
std::optional<QString> asString(const ordered_json& v);
// A JSON boolean.
std::optional<bool> asBool(const ordered_json& v);

// The value under key, or nullptr when the key is missing or holds null.
const ordered_json* present(const ordered_json& object, const char* key);

// Reads an optional key with one of the as* readers above.
template <typename T, typename Reader>
Field<T> optionalField(const ordered_json& object, const char* key, Reader read)
{
    const ordered_json* v = present(object, key);
    if (!v)
        return {};
    auto got = read(*v);
    if (!got)
        return {false, std::nullopt};
    return {true, std::move(got)};
}

// A text as a JSON string value (UTF-8; a lone surrogate becomes U+FFFD).
ordered_json toJson(const QString& s);

} // namespace kestrune::json
