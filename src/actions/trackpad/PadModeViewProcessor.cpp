/*
 * Writes the pressed address to the log and does nothing else; the button's configuration is
 * accepted but ignored.
 */
#include "actions/trackpad/PadModeViewProcessor.h"

#include "core/Log.h"

namespace kestrune {

PadModeViewProcessor& PadModeViewProcessor::shared()
{
    static PadModeViewProcessor instance;
    return instance;
}

void PadModeViewProcessor::execute(const std::optional<ButtonConfig>&, const QString& url)
{
    logLine(QStringLiteral("📊 VIEW Mode Triggered: ") + url);
}

} // namespace kestrune
