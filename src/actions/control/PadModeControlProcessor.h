#pragma once
#include "actions/control/ControlTask.h"
#include "core/SerialQueue.h"
#include "model/ButtonConfig.h"
#include "model/UrlQuery.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace kestrune {

class ControlHost;

// Carries out CONTROL actions: mute toggle, scroll knobs, keyboard shortcuts,
// key macros and system actions. Shortcuts and macros run as tasks on the
// main thread, one per action URL: a new press of the same URL cancels the
// running task and starts anew.
class PadModeControlProcessor {
public:
    static PadModeControlProcessor& shared();
    PadModeControlProcessor();
    PadModeControlProcessor(const PadModeControlProcessor&) = delete;
    PadModeControlProcessor& operator=(const PadModeControlProcessor&) = delete;

    // Returns at once; shortcuts and macros finish later. Any thread.
    void execute(const std::optional<ButtonConfig>& config, const QString& url, ControlHost* hostManager);

    // Toggles the mute of the default output; true when it really changed.
    bool toggleOutputMute();
    // Sets the default output's volume (clamped to 0..1) when cc is 1. Any thread.
    void setOutputVolume(int64_t cc, double value);

    // Cancels every running task (their held keys come up); for shut-down.
    void cancelAllTasks();
    // Whether a task is registered under the URL, and how many are.
    bool hasActiveTask(const QString& url);
    size_t activeTaskCount();

private:
    struct Repeat {
        int64_t count = 1;
        int64_t pauseMs = 50;
    };
    static Repeat repeatFor(const std::optional<ButtonConfig>& config);

    void handleShortcut(const std::optional<ButtonConfig>& config, const QString& url,
        const QList<UrlQueryItem>* items);
    void handleMacro(const std::optional<ButtonConfig>& config, const QString& url,
        const QList<UrlQueryItem>* items);
    void handleSystem(const QString& url, const QList<UrlQueryItem>* items);
    void handleVolume(const QList<UrlQueryItem>* items, ControlHost* host);

    // Registers the task under its URL and starts it on the main thread.
    void launch(const ControlTaskPtr& task, Detached body);
    // Removes the entry of the URL only while it is still this task.
    void finish(const ControlTaskPtr& task);

    Detached shortcutTask(ControlTaskPtr task, uint16_t keyCode, uint64_t flags, QString key, QString mods, Repeat repeat);
    Detached customMacroTask(ControlTaskPtr task, QString script, Repeat repeat);
    Detached builtInMacroTask(ControlTaskPtr task, uint16_t digitKey, uint16_t spaceKey, uint64_t flags, QString id);

    std::map<QString, ControlTaskPtr> activeTasks; // activeTasksQueue only
    SerialQueue activeTasksQueue{"com.kestrune.mac.activeTasks"};
};

// One key stroke: down and up back to back with the flags, then, when there
// were modifiers, the release of every modifier. Main thread.
void typeKeyStroke(uint16_t keyCode, uint64_t flags);

// Key down, the hold (cut short when the task is cancelled), key up. The key
// comes up on every path, also when the task is cancelled or torn down.
Async pressKey(ControlTaskPtr task, uint16_t keyCode, uint64_t flags, int64_t holdMs);

// Runs the script once; returns when done or when the task was cancelled.
Async runMacroScript(ControlTaskPtr task, QString script);

} // namespace kestrune
