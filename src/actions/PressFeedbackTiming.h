#pragma once
#include "model/ButtonConfig.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace kestrune {

// How long a press runs on the host and at what rate it repeats, worked out
// at press time for a PAD whose record carries no feedback timing.
std::pair<int64_t, double> pressFeedbackTiming(const QString& target, const ButtonConfig* config);
// "<ms>:<rate>", or nothing when the duration is below 1 ms.
std::optional<QString> pressFeedbackTimingText(const QString& target, const ButtonConfig* config);

} // namespace kestrune
