#pragma once
#include <QString>
#include <optional>

namespace kestrune {

// Whether the host may send commands to the applications it scripts, asked
// silently: the applications addressed are only those already running.
class AutomationPermission {
public:
    static QString probeScript();
    // Runs the probe through the script runner, blocking the calling thread
    // for at most the time-out; true only for the output "true".
    static bool isAutomationPermitted(double timeoutSeconds = 2.0);
    // The completion of the settings screen's consent script (any thread):
    // logs the outcome on the main thread.
    static void logAutomationCheckResultOnMain(const std::optional<QString>& output,
                                               const std::optional<QString>& error);
    static void logAutomationCheckResult(const std::optional<QString>& error);
};

} // namespace kestrune
