#pragma once
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrune {

// The feedback timing "<ms>:<rate>" of a PAD from its action URL and turbo
// values (script, slash parameter, macro or turbo case); nothing when none applies.
std::optional<QString> defaultFeedbackTiming(const QString& actionURL,
                                             std::optional<int64_t> turboCount,
                                             std::optional<int64_t> turboIntervalMs);

} // namespace kestrune
