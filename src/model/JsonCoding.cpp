/*
 * Converts between single JSON values and C++ or Qt types for code that reads and writes records.
 * Each reader checks the stored JSON type before it touches the value, so a mismatch ends as an
 * empty optional and not as an exception. present() folds a missing key and a null into one case,
 * which optionalField() builds on.
 */
#include "model/JsonCoding.h"

#include <QStringEncoder>
#include <cmath>

namespace kestrune::json {

std::optional<int64_t> asInt64(const ordered_json& v)
{
    switch (v.type()) {
    case ordered_json::value_t::number_integer:
        return v.get_ref<const ordered_json::number_integer_t&>();
    // The parser stores a non-negative integer as unsigned, so ordinary positive numbers arrive
    // here; those above INT64_MAX are refused because the cast would turn them negative.
    case ordered_json::value_t::number_unsigned: {
        const auto u = v.get_ref<const ordered_json::number_unsigned_t&>();
        if (u > uint64_t(INT64_MAX))
            return std::nullopt;
        return int64_t(u);
    }
    case ordered_json::value_t::number_float: {
        const double d = v.get_ref<const ordered_json::number_float_t&>();
        // [-2^63, 2^63): the doubles that convert to int64 exactly.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0
            || d >= 9223372036854775808.0)
            return std::nullopt;
        return int64_t(d);
    }
    default:
        return std::nullopt;
    }
}

std::optional<uint8_t> asUInt8(const ordered_json& v)
{
    const auto i = asInt64(v);
    if (!i || *i < 0 || *i > 255)
        return std::nullopt;
    return uint8_t(*i);
}

std::optional<double> asDouble(const ordered_json& v)
{
    switch (v.type()) {
    case ordered_json::value_t::number_integer:
        return double(v.get_ref<const ordered_json::number_integer_t&>());
    case ordered_json::value_t::number_unsigned:
        return double(v.get_ref<const ordered_json::number_unsigned_t&>());
    case ordered_json::value_t::number_float: {
        const double d = v.get_ref<const ordered_json::number_float_t&>();
        if (!std::isfinite(d))
            return std::nullopt;
        return d;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> asString(const ordered_json& v)
{
    if (!v.is_string())
        return std::nullopt;
    const auto& s = v.get_ref<const ordered_json::string_t&>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::optional<bool> asBool(const ordered_json& v)
{
    if (!v.is_boolean())
        return std::nullopt;
    return v.get<bool>();
}

ordered_json toJson(const QString& s)
{
    std::string out;
    QStringEncoder encoder(QStringConverter::Utf8);
    // requiredSpace() is an upper bound for the encoded size, so the buffer is sized for it first
    // and cut back to the bytes really written.
    out.resize(size_t(encoder.requiredSpace(s.size())));
    char* end = encoder.appendToBuffer(out.data(), s);
    out.resize(size_t(end - out.data()));
    return ordered_json(std::move(out));
}

const ordered_json* present(const ordered_json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // The pointer refers into object itself and is good only while object lives and is not
    // changed.
    return &*it;
}

} // namespace kestrune::json
