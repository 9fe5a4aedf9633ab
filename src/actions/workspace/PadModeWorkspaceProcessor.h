#pragma once
#include "actions/workspace/RunningApplication.h"
#include "actions/workspace/WindowLayoutItem.h"
#include "actions/workspace/WorkspaceHost.h"
#include "model/ButtonConfig.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

// The WORKSPACE executor: captures the visible windows into a layout file and
// brings a saved layout back; also brings a TRIGGER PAD's target application
// forward. It keeps no state between calls; one shared instance serves all.
//
// Windows, desktops and applications come from the WindowSystem, AppCatalog
// and UrlOpener platform services; what only a script interpreter can tell
// (browser tab addresses, folders of a file manager) comes from the script
// runner and is simply absent without one.
class PadModeWorkspaceProcessor {
public:
    using HostPtr = std::shared_ptr<WorkspaceHost>;

    // Fixed waits of a restore; tests shorten them.
    struct Timings {
        std::chrono::milliseconds launchPollInterval {200};
        int launchPollAttempts = 10;
        std::chrono::milliseconds secondPassDelay {150};
        std::chrono::milliseconds settleDelay {20};
        std::chrono::milliseconds spaceSettle {500};
        std::chrono::milliseconds completionDelay {50};
    };

    PadModeWorkspaceProcessor() = default;
    explicit PadModeWorkspaceProcessor(Timings timings)
        : timings_(timings)
    {
    }
    static const PadModeWorkspaceProcessor& shared();

    // The entry of every WORKSPACE action; main thread; returns at once.
    // config: the pressed PAD (absent for TRIGGER and remote requests).
    void execute(const std::optional<ButtonConfig>& config, const QString& url, HostPtr host,
        const QString& peerName) const;

    // Captures the visible windows into the file the address names and
    // returns how many were written (0 on failure). Blocks while the script
    // queries run, so the main thread uses captureLayoutAsync.
    int captureLayout(const QString& buttonId, const QString& url, const QString& peerName, HostPtr host) const;
    // The same, telling a failure (nothing written) from an empty capture.
    std::optional<int> tryCaptureLayout(const QString& buttonId, const QString& url, const QString& peerName,
        HostPtr host) const;
    // tryCaptureLayout on a pool thread; completion (may be empty) gets its
    // result on the main thread.
    void captureLayoutAsync(const QString& buttonId, const QString& url, const QString& peerName, HostPtr host,
        std::function<void(std::optional<int>)> completion) const;

    // Reads the file on the calling thread, then places the windows on a
    // pool thread. The host's heavy-task lock is held from the first pass
    // until the restore ends, whichever way it ends.
    void restoreLayout(const QString& buttonId, const QString& url, const QString& peerName, HostPtr host,
        bool isSecondPass = false) const;

    // The installed entry that can bring a saved window's application back;
    // only entries the catalogue knows, never a path as such.
    std::optional<AppEntry> locateApplication(const WindowLayoutItem& item, const ApplicationSnapshot& apps) const;
    // Launches the application and places the first new window it shows at
    // the saved frame. True only when such a window was placed. Blocks.
    bool launchAndPlaceWindows(const WindowLayoutItem& item, HostPtr host) const;

    // Brings the named application forward (launching it when it does not
    // run), then calls completion once on the main thread. Main thread.
    void activateTargetApp(const QString& name, std::function<void()> completion) const;

    // Reopen a saved folder (only an existing directory) or page; true when
    // the window is back at the frame. Block; restore thread.
    bool reopenFinderFolder(const QString& path, double x, double y, double width, double height) const;
    bool reopenBrowserTab(const QString& browser, const QString& url, double x, double y, double width,
        double height) const;

    // Trigger-log row and toast after a capture; main thread.
    static void postCaptureNotice(const HostPtr& host, const QString& buttonId, const QString& url,
        const QString& name, int count);

    // The share of rect (20 x 20 samples) not covered by the occluders.
    static double visibleFraction(const QRectF& rect, const QList<QRectF>& occluders);
    // "title\tvalue" lines of a script's output as a table.
    static QHash<QString, QString> parseTitleTable(const std::optional<QString>& output);
    // Exact title first, then containment either way.
    static std::optional<QString> lookupByWindowTitle(const QString& title, const QHash<QString, QString>& table);
    // The live window a saved one takes: same window id, else the first
    // window for an empty saved title, else the same title, else a title
    // containing (or contained in) the saved one; nothing when none does.
    static std::optional<qsizetype> chooseCandidate(const QList<WindowInfo>& candidates, const WindowLayoutItem& item);
    static bool matchesRunningApplication(const RunningApplication& app, const QString& name);
    static bool appMatchesOwnerName(const RunningApplication& app, const QString& lowerOwner);

    // Script bounds: left, top, right, bottom, each truncated towards zero;
    // nothing for a frame that has no such form.
    struct ScriptBounds {
        int64_t left = 0, top = 0, right = 0, bottom = 0;
    };
    static std::optional<ScriptBounds> boundsOf(double x, double y, double width, double height);
    // Script texts (for the interpreter, when one is configured).
    static QString finderReopenScript(const QString& path, const ScriptBounds& bounds);
    static QString browserReopenScript(const QString& browser, const QString& url, const ScriptBounds& bounds);
    // The saved frame as a window frame; nothing when not finite or empty.
    static std::optional<QRect> frameOf(const WindowLayoutItem& item);
    // Both forms of a saved frame for reopening a folder or a tab; nothing when either is unusable.
    static std::optional<std::pair<ScriptBounds, QRect>> reopenGeometry(double x, double y, double width,
        double height);

private:
    void arrangeWindows(HostPtr host, bool isSecondPass, const QString& buttonId, const QString& url,
        const QString& peerName, const QList<WindowLayoutItem>& items, const QString& name) const;
    // Waits for a window that was not there before and matches; places it.
    std::optional<WindowInfo> placeNewWindow(const QSet<uint64_t>& before, const QRect& frame,
        const std::function<bool(const WindowInfo&, const ApplicationSnapshot&)>& matches) const;

    Timings timings_;
};

} // namespace kestrune
