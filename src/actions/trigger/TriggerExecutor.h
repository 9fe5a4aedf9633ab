#pragma once
#include "actions/trigger/TriggerHost.h"
#include "platform/AppCatalog.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

// The TRIGGER executor: carries out a PAD whose mode is TRIGGER. It opens a
// web page (bringing an open tab forward when a script interpreter can find
// one), a file or a folder, launches or brings forward an application or a
// browser app window, and passes the few host addresses that reach it to
// the processor that owns them.
//
// Each address is carried out only as what its kind says: a web address is
// opened, a path is opened as a document or a folder, an application is an
// installed desktop entry that is started from its own Exec line. Nothing a
// PAD holds is ever run as a command.
//
// Results are told as they are: a console line ending in " [from <peer>]"
// and one history row whose status is "[<peer>] <action>", with " Failed"
// after the action when it did not happen.
//
// Main thread only; the work of scripts and launches finishes later on the
// main thread.
class TriggerExecutor {
public:
    using HostPtr = std::shared_ptr<TriggerHost>;
    // The CONTROL processor, for "sys://volume..." (set at start-up).
    using ControlHandler = std::function<void(const QString& url)>;
    // The WORKSPACE processor for "sys://workspace/<save|restore|recall|preset>...";
    // when unset, the shared processor is called with the host.
    using WorkspaceHandler = std::function<void(const QString& trimmedUrl, const QString& peerName)>;

    explicit TriggerExecutor(HostPtr host);

    void setControlHandler(ControlHandler handler) { control_ = std::move(handler); }
    void setWorkspaceHandler(WorkspaceHandler handler) { workspace_ = std::move(handler); }

    // The router's entry: classifies the (already trimmed) URL and calls one handler.
    void executeTriggerURL(const QString& buttonId, const QString& url, const QString& peerName);

    void executeSystemURL(const QString& buttonId, const QString& url, const QString& peerName);
    void openWebURL(const QString& buttonId, const QString& url, const QString& peerName);
    void openFileURL(const QString& buttonId, const QString& url, const QString& peerName);
    void openApplication(const QString& buttonId, const QString& url, const QString& peerName);

    // A host script task: holds the host's heavy-task lock while the script
    // runs (5.0 s at most), prints "[AppleScript Error] ..." on failure and
    // runs the follow-up on the main thread after releasing the lock. Without
    // a script interpreter no lock is taken and the follow-up gets nothing.
    using ScriptFollowUp = std::function<void(std::optional<QString> output, bool failed)>;
    void runHostScript(const QString& script, ScriptFollowUp followUp);

    // Whether a "sys://" address is one the WORKSPACE processor carries out:
    // its parsed host is "workspace" and its first path word says what to do.
    static bool isWorkspaceAddress(const QString& trimmedUrl);
    // Percent-decodes, or keeps the text as it is when an escape is invalid.
    static QString percentDecodedOrSame(const QString& text);

    static constexpr double scriptTimeoutSeconds = 5.0;

private:
    struct AppTarget {
        QString buttonId, peerName, name;
        std::optional<QString> path; // the path road: a bundle or .desktop path
        std::optional<AppEntry> entry;
    };

    void openFolder(const QString& buttonId, const QString& path, const QString& peerName);
    void openDocument(const QString& buttonId, const QString& path, const QString& peerName);
    bool focusChromeAppWindow(const AppTarget& target);
    void reportActivated(const AppTarget& target);
    void launchApplication(const AppTarget& target);
    void activateApplication(const AppTarget& target);
    bool activateRunning(const RunningApp& app);
    void reportLaunch(const AppTarget& target, bool launched, const QString& error);

    void log(const QString& buttonId, const QString& target, const QString& peerName, const QString& action,
             bool ok = true);
    void raise(const QString& applicationText);

    // Posts fn to the main thread; it does not run once this executor is gone.
    template <class F>
    void later(F&& fn);

    HostPtr host_;
    std::shared_ptr<int> alive_; // watched weakly by everything that runs later
    ControlHandler control_;
    WorkspaceHandler workspace_;
};

} // namespace kestrune
