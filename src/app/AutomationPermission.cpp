/*
 * Sends a small read request to the scripted applications that are already running and reduces the
 * answers to one bool. A second pair of functions logs the outcome of another script, moving to
 * the main thread before it writes. The two paths share no state.
 */
#include "app/AutomationPermission.h"

#include "actions/script/SafeAppleScriptRunner.h"
#include "core/Log.h"
#include "core/MainThread.h"

namespace kestrune {

QString AutomationPermission::probeScript()
{
    // Each application has its own try block, so an error in one does not skip the next. Only
    // error -1743, macOS's refusal of an Apple event, clears the flag; other errors leave it true,
    // and so does having none of the applications running.
    return QStringLiteral(
        "set hasEvents to true\n"
        "try\n"
        "    if application \"System Events\" is running then\n"
        "        tell application \"System Events\" to get name\n"
        "    end if\n"
        "on error err number errNum\n"
        "    if errNum is -1743 then set hasEvents to false\n"
        "end try\n"
        "try\n"
        "    if application \"Google Chrome\" is running then\n"
        "        tell application \"Google Chrome\" to get version\n"
        "    end if\n"
        "on error err number errNum\n"
        "    if errNum is -1743 then set hasEvents to false\n"
        "end try\n"
        "try\n"
        "    if application \"Safari\" is running then\n"
        "        tell application \"Safari\" to get version\n"
        "    end if\n"
        "on error err number errNum\n"
        "    if errNum is -1743 then set hasEvents to false\n"
        "end try\n"
        "return hasEvents");
}

bool AutomationPermission::isAutomationPermitted(double timeoutSeconds)
{
    const ScriptResult result = SafeAppleScriptRunner::run(probeScript(), timeoutSeconds);
    // An error or absent output reads as not permitted, so false does not prove a refusal.
    if (result.error || !result.output)
        return false;
    return *result.output == "true";
}

void AutomationPermission::logAutomationCheckResultOnMain(const std::optional<QString>& output,
                                                          const std::optional<QString>& error)
{
    Q_UNUSED(output);
    // The text is captured by value because the caller's reference may be gone once the lambda
    // runs.
    runOnMain([error] { logAutomationCheckResult(error); });
}

void AutomationPermission::logAutomationCheckResult(const std::optional<QString>& error)
{
    if (error)
        logLine("⚠️ Automation Permission Check: " + *error);
    else
        logLine("✅ Automation Permission: OK");
}

} // namespace kestrune
