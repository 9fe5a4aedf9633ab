#pragma once
#include <QByteArray>
#include <optional>

namespace kestrune {

// Strict percent-decoding: nothing when a '%' is not followed by two hex digits.
std::optional<QByteArray> percentDecodeStrict(const QByteArray& in);

} // namespace kestrune
