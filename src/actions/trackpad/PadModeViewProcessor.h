#pragma once
#include "model/ButtonConfig.h"

#include <QString>
#include <optional>

namespace kestrune {

// VIEW and MONITOR presses: the host only logs them.
class PadModeViewProcessor {
public:
    static PadModeViewProcessor& shared();
    void execute(const std::optional<ButtonConfig>& config, const QString& url);
};

} // namespace kestrune
