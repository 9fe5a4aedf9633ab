#pragma once
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace kestrune {

// One "sys://system?action=..." action.
struct SystemAction {
    const char* action; // "mission_control", ...
    const char* name;   // as the log names it: "Mission Control"
    const char* script; // the one-line AppleScript for a script interpreter
};

// The action of that exact (case-sensitive) value, or null.
const SystemAction* findSystemAction(QStringView action);

// The setting that holds the command line run for an action, e.g.
// "kestrune_system_action_command_mission_control". A command set there wins;
// it is run as an argument list (no shell) with a 3.0 s time-out.
QString systemActionCommandKey(const char* action);

// How an action is carried out on this machine, decided on the calling thread.
struct SystemActionPlan {
    const SystemAction* action = nullptr;
    QString command;     // from the setting, when set
    bool script = false; // a script interpreter is installed
};
SystemActionPlan planSystemAction(const SystemAction& action);

// Carries the plan out on a pool thread and calls done there with the error
// text, or nothing on success. In order: the configured command; desktop
// moves and show-desktop through the window manager (EWMH); the AppleScript
// through the script runner; otherwise an error saying it is not available.
void runSystemAction(SystemActionPlan plan, std::function<void(std::optional<QString> error)> done);

// _NET_SHOWING_DESKTOP of the running window manager; nothing when there is
// no display or the manager does not support it.
std::optional<bool> showingDesktop();
// Asks the window manager to enter or leave show-desktop mode.
bool requestShowingDesktop(bool show);

} // namespace kestrune
