/*
 * Runs WORKSPACE actions and holds the rules for judging, matching and measuring windows. execute
 * sorts the address into save, restore or unknown; a save goes to a pool thread, where
 * tryCaptureLayout snapshots the windows, filters them, adds folder or page targets through
 * scripts and writes the layout file. Log rows and toasts for the host are posted back to the main
 * thread. The static helpers work from their arguments: some serve the capture, while
 * chooseCandidate, boundsOf, frameOf and reopenGeometry turn saved items back into live windows
 * and usable frames.
 */
#include "actions/workspace/PadModeWorkspaceProcessor.h"

#include "actions/script/SafeAppleScriptRunner.h"
#include "actions/workspace/WorkspaceSpaces.h"
#include "actions/workspace/WorkspaceURL.h"
#include "core/Log.h"
#include "core/MainThread.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <cmath>

namespace kestrune {

namespace {
// A window is dropped only when its visible share is strictly below this, so exactly 0.6 is kept.
constexpr double leastVisibleFraction = 0.6;
// Samples per side, so 400 points per window and a resolution of 0.25 percent. Cost grows with the
// square of this number, times the windows in front.
constexpr int sampleGrid = 20;
// Applies to each script run separately, in seconds. A capture runs one script for each Chromium
// window it keeps, so the total wait can be several times this.
constexpr double captureScriptTimeout = 2.0;

// Compared exactly with the owner name, and also placed in the script as the application to
// address, so each entry must be the name AppleScript knows.
const QStringList chromiumBrowsers = {QStringLiteral("Google Chrome"), QStringLiteral("Brave Browser"),
    QStringLiteral("Microsoft Edge"), QStringLiteral("Arc")};

// The platform's rectangle test: the far edges are outside.
bool containsPoint(const QRectF& r, double x, double y)
{
    // Because the far edges are excluded, two rectangles that share an edge never both claim a
    // point on it.
    return x >= r.x() && x < r.x() + r.width() && y >= r.y() && y < r.y() + r.height();
}

// Each line holds a title, one tab and a value; lines end in a line feed.
const char* finderFoldersScript = "tell application \"Finder\"\n"
                                  "    set res to \"\"\n"
                                  "    repeat with i from 1 to (count of Finder windows)\n"
                                  "        try\n"
                                  "            set win to Finder window i\n"
                                  "            set wName to name of win\n"
                                  "            set p to POSIX path of (target of win as alias)\n"
                                  "            set res to res & wName & \"\t\" & p & \"\n\"\n"
                                  "        end try\n"
                                  "    end repeat\n"
                                  "    return res\n"
                                  "end tell";

// The try block sits inside the loop, so a window whose address cannot be read is left out without
// losing the others. parseTitleTable relies on the tab and line feed written here.
const char* safariUrlsScript = "tell application \"Safari\"\n"
                               "    set res to \"\"\n"
                               "    repeat with w in windows\n"
                               "        try\n"
                               "            set wName to name of w\n"
                               "            set u to URL of current tab of w\n"
                               "            set res to res & wName & \"\t\" & u & \"\n\"\n"
                               "        end try\n"
                               "    end repeat\n"
                               "    return res\n"
                               "end tell";

// Asks for the active tab's address of the window with this title. If the browser has just one
// window, that window is accepted whatever its title, which covers a title that differs between
// the window system and the browser. appName is inserted unescaped, so it must come from
// chromiumBrowsers, as the caller ensures.
std::optional<QString> chromiumWindowURL(const QString& appName, const QString& title)
{
    const QString script = QStringLiteral("tell application \"") + appName + QStringLiteral(R"("
    repeat with w in windows
        try
            if name of w is ")") + SafeAppleScriptRunner::escapeStringLiteral(title)
        + QStringLiteral(R"(" or (count of windows) is 1 then
                return URL of active tab of w
            end if
        end try
    end repeat
    return ""
end tell)");
    auto result = SafeAppleScriptRunner::run(script, captureScriptTimeout);
    // The script returns an empty string when no window fits, so empty output counts as no
    // address.
    if (result.output && !result.output->isEmpty())
        return result.output;
    return std::nullopt;
}
} // namespace

// Created on first use with the default timings. It is const and keeps no per-call state, so
// callers can share it.
const PadModeWorkspaceProcessor& PadModeWorkspaceProcessor::shared()
{
    static const PadModeWorkspaceProcessor instance;
    return instance;
}

// The address is trimmed once and that form is used from here on. Without a config the button id
// is empty, and host messages then carry an empty id.
void PadModeWorkspaceProcessor::execute(const std::optional<ButtonConfig>& config, const QString& url,
    HostPtr host, const QString& peerName) const
{
    logLine(QStringLiteral("🖥️ WORKSPACE Mode Triggered: ") + url);
    const QString u = url.trimmed();
    const QString buttonId = config ? config->id() : QString();
    switch (workspaceActionOf(u)) {
    case WorkspaceAction::Save:
        // No completion is needed, since tryCaptureLayout posts its own success or failure notice
        // to the host.
        captureLayoutAsync(buttonId, u, peerName, std::move(host), nullptr);
        return;
    case WorkspaceAction::Restore:
        restoreLayout(buttonId, u, peerName, std::move(host), false);
        return;
    case WorkspaceAction::Unknown:
        runOnMain([host, buttonId, u] {
            if (host)
                host->logTrigger(buttonId, u, QStringLiteral("未知のWORKSPACEアクション"));
        });
        return;
    }
}

void PadModeWorkspaceProcessor::postCaptureNotice(const HostPtr& host, const QString& buttonId, const QString& url,
    const QString& name, int count)
{
    if (!host)
        return;
    host->logTrigger(buttonId, url, QStringLiteral("保存(%1:%2窓)").arg(name).arg(count));
    host->showSaveToast(QStringLiteral("WORKSPACE CAPTURED"), QStringLiteral("%1 Windows Stored").arg(count),
        QStringLiteral("camera.viewfinder"));
}

// Samples the centre of each grid cell and counts those outside all occluders. For a 200 by 100
// window, cells are 10 by 5; an occluder over its left 100 covers 10 of 20 columns, giving 0.5, so
// the capture drops it. An occluder over the left 80 covers 8 columns, giving 0.6, and the window
// stays. Overlapping occluders are not counted twice, because a cell is either covered or not.
double PadModeWorkspaceProcessor::visibleFraction(const QRectF& rect, const QList<QRectF>& occluders)
{
    if (occluders.isEmpty())
        return 1.0;
    const double cellW = rect.width() / sampleGrid;
    const double cellH = rect.height() / sampleGrid;
    int visible = 0;
    for (int row = 0; row < sampleGrid; ++row) {
        const double y = rect.y() + cellH * (row + 0.5);
        for (int col = 0; col < sampleGrid; ++col) {
            const double x = rect.x() + cellW * (col + 0.5);
            bool covered = false;
            for (const auto& o : occluders)
                if (containsPoint(o, x, y)) {
                    covered = true;
                    break;
                }
            if (!covered)
                ++visible;
        }
    }
    return visible / double(sampleGrid * sampleGrid);
}

// Missing or empty output gives an empty table, so a failed script looks the same as one that
// found nothing. When a title repeats, the later line replaces the earlier one.
QHash<QString, QString> PadModeWorkspaceProcessor::parseTitleTable(const std::optional<QString>& output)
{
    QHash<QString, QString> table;
    if (!output || output->isEmpty())
        return table;
    for (const QString& line : output->split(u'\n')) {
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(u'\t');
        // Lines without a tab are skipped; the trim also removes a stray carriage return.
        if (parts.size() >= 2)
            table.insert(parts[0].trimmed(), parts[1].trimmed());
    }
    return table;
}

std::optional<QString> PadModeWorkspaceProcessor::lookupByWindowTitle(const QString& title,
    const QHash<QString, QString>& table)
{
    if (auto it = table.find(title); it != table.end())
        return *it;
    for (auto it = table.begin(); it != table.end(); ++it) {
        // An empty key is contained in any title and would match every window.
        if (it.key().isEmpty())
            continue;
        if (title.contains(it.key()) || it.key().contains(title))
            return *it;
    }
    return std::nullopt;
}

// Folds a failure into 0, so a caller that must tell it from an empty capture needs
// tryCaptureLayout.
int PadModeWorkspaceProcessor::captureLayout(const QString& buttonId, const QString& url, const QString& peerName,
    HostPtr host) const
{
    return tryCaptureLayout(buttonId, url, peerName, std::move(host)).value_or(0);
}

// Filters and records the windows in one pass, then writes the file. A capture that finds no
// windows still writes a layout and returns 0; an empty optional means that the window list, the
// layout name or the write failed.
std::optional<int> PadModeWorkspaceProcessor::tryCaptureLayout(const QString& buttonId, const QString& url,
    const QString& peerName, HostPtr host) const
{
    Q_UNUSED(peerName);
    // Logs at once and leaves the host message to the main thread. The posted function holds
    // copies, so it does not depend on this call's locals, and the host pointer keeps the host
    // alive until it has run.
    auto fail = [&](const QString& log, const QString& status) -> std::optional<int> {
        logLine(log);
        runOnMain([host, buttonId, url, status] {
            if (host)
                host->logTrigger(buttonId, url, status);
        });
        return std::nullopt;
    };
    auto& ws = WindowSystem::shared();
    if (!ws.available())
        return fail(QStringLiteral("❌ ワークスペース保存失敗: ウィンドウ一覧取得不可"), QStringLiteral("取得失敗"));
    const ApplicationSnapshot apps = ApplicationSnapshot::take(ws, AppCatalog::shared());
    const qint64 ownPid = QCoreApplication::applicationPid();

    auto ownerOf = [&](const WindowInfo& w) -> QString {
        if (const auto* app = apps.byPid(w.pid))
            return app->name;
        return {};
    };

    // Each table costs one script, and only when such a window is listed.
    const bool scripts = SafeAppleScriptRunner::interpreterAvailable();
    bool hasFinder = false, hasSafari = false;
    for (const auto& w : apps.windows()) {
        const QString owner = ownerOf(w);
        hasFinder = hasFinder || owner == u"Finder";
        hasSafari = hasSafari || owner == u"Safari";
    }
    // A table stays unset when its application has no window or there is no interpreter; such
    // windows are still saved, just without a target.
    std::optional<QHash<QString, QString>> finderTable, safariTable;
    if (hasFinder && scripts)
        finderTable = parseTitleTable(SafeAppleScriptRunner::run(QString::fromUtf8(finderFoldersScript), captureScriptTimeout).output);
    if (hasSafari && scripts)
        safariTable = parseTitleTable(SafeAppleScriptRunner::run(QString::fromUtf8(safariUrlsScript), captureScriptTimeout).output);

    QList<WindowLayoutItem> items;
    // Holds the rectangles of windows already passed, which works as a visibility test only while
    // apps.windows() runs front to back.
    QList<QRectF> occluders;
    const int desktop = apps.currentDesktop();
    for (const auto& w : apps.windows()) {
        // On screen: a normal or dialog window, not minimised, on this desktop.
        if (!w.normalOrDialog || w.minimized)
            continue;
        // A negative desktop on either side turns this comparison off, so such a window is kept.
        if (w.desktop >= 0 && desktop >= 0 && w.desktop != desktop)
            continue;
        const QString owner = ownerOf(w);
        // The upper limits protect the narrowing casts to 32 bits further down, and a frame
        // without positive width and height could not be sampled or restored.
        if (w.pid <= 0 || w.pid > INT32_MAX || owner.isEmpty() || w.id > UINT32_MAX || !w.frame.isValid())
            continue;
        const QString name = w.title;
        if (owner == u"SystemUIServer" || owner == u"Dock" || owner == u"Window Server")
            continue;
        if (owner.contains(QStringLiteral("Kestrune"), Qt::CaseInsensitive))
            continue;
        if (w.pid == ownPid)
            continue;
        if (owner == u"Finder" && name.isEmpty())
            continue;
        const QRectF rect(w.frame);
        const double f = visibleFraction(rect, occluders);
        // Added before the threshold test, because a window that is itself too hidden to save
        // still covers those behind it. Windows skipped earlier in the loop do not count as cover.
        occluders.append(rect);
        if (f < leastVisibleFraction)
            continue;

        std::optional<QString> target;
        if (owner == u"Finder") {
            if (finderTable)
                target = lookupByWindowTitle(name, *finderTable);
        } else if (owner == u"Safari") {
            if (safariTable)
                target = lookupByWindowTitle(name, *safariTable);
        } else if (chromiumBrowsers.contains(owner) && scripts) {
            target = chromiumWindowURL(owner, name);
        }
        const RunningApplication* app = apps.byPid(w.pid);
        // The host's own entry is left out by id even when its process differs from this one. By
        // now its rectangle is among the occluders, so it still hides what lies behind it.
        if (app && app->entryId == hostEntryId())
            continue;

        WindowLayoutItem item;
        item.ownerName = owner;
        item.windowName = name;
        item.pid = int32_t(w.pid);
        item.windowNumber = uint32_t(w.id);
        item.x = w.frame.x();
        item.y = w.frame.y();
        item.width = w.frame.width();
        item.height = w.frame.height();
        // Taken before the append, so saved items are numbered from 0 at the front without gaps,
        // whatever was skipped between them.
        item.zIndex = items.size();
        item.targetUrl = target;
        // A negative desktop must not reach the unsigned cast, where it would become a huge
        // number; the id is left unset instead.
        if (w.desktop >= 0)
            item.spaceId = uint64_t(w.desktop);
        if (app && !app->entryId.isEmpty())
            item.bundleIdentifier = app->entryId;
        if (app && !app->entryPath.isEmpty())
            item.appPath = app->entryPath;
        items.append(item);
    }

    const WorkspaceLayoutRef ref = resolveLayout(url);
    // A name that yields no path stops the capture here, before anything is written.
    if (!ref.path)
        return fail(QStringLiteral("❌ ワークスペース保存エラー: 使用できないレイアウト名 (") + ref.name + u')',
            QStringLiteral("保存エラー"));
    const QString name = ref.name;
    QString error;
    if (!writeLayoutFile(*ref.path, items, &error))
        return fail(QStringLiteral("❌ ワークスペース保存エラー: ") + error, QStringLiteral("保存エラー"));
    logLine(QStringLiteral("💾 仮想デスクトップ保存 (") + name + QStringLiteral("): [") + spacesSummary() + u']');
    const int count = int(items.size());
    runOnMain([host, buttonId, url, name, count] { postCaptureNotice(host, buttonId, url, name, count); });
    return std::optional<int>(count);
}

// The completion runs for failures too, with an empty optional, so a caller can rely on it to end
// a waiting state.
void PadModeWorkspaceProcessor::captureLayoutAsync(const QString& buttonId, const QString& url,
    const QString& peerName, HostPtr host, std::function<void(std::optional<int>)> completion) const
{
    // The job takes a copy of the processor and of all arguments, so it does not need this object
    // or the caller to outlive it.
    QThreadPool::globalInstance()->start([self = *this, buttonId, url, peerName, host, completion] {
        const std::optional<int> count = self.tryCaptureLayout(buttonId, url, peerName, host);
        if (completion)
            runOnMain([completion, count] { completion(count); });
    });
}

// Returns an index into candidates. Each rule scans the whole list before the next begins, so a
// stronger match late in the list beats a weaker one early on: for a saved "Notes", the titles
// "Notes draft" and "Notes" give index 1.
std::optional<qsizetype> PadModeWorkspaceProcessor::chooseCandidate(const QList<WindowInfo>& candidates,
    const WindowLayoutItem& item)
{
    if (candidates.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (candidates[i].id != 0 && candidates[i].id == item.windowNumber)
            return i;
    const QString t = item.windowName.trimmed();
    if (t.isEmpty())
        return 0;
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (sameText(candidates[i].title, t))
            return i;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QString& title = candidates[i].title;
        // The live title must not be empty, since any saved title contains the empty string.
        if (!title.isEmpty() && (title.contains(t) || t.contains(title)))
            return i;
    }
    return std::nullopt;
}

// An empty field on the application's side never matches, and an empty name matches nothing. The
// entry id is compared by its base name, so the saved name need not carry the full id.
bool PadModeWorkspaceProcessor::matchesRunningApplication(const RunningApplication& app, const QString& name)
{
    if (name.isEmpty())
        return false;
    return (!app.name.isEmpty() && sameTextIgnoringCase(app.name, name))
        || (!app.entryId.isEmpty() && sameTextIgnoringCase(entryBaseName(app.entryId), name))
        || (!app.wmClass.isEmpty() && sameTextIgnoringCase(app.wmClass, name));
}

// Rules out this process and the host's entry before comparing names, so an owner name can never
// select the program itself.
bool PadModeWorkspaceProcessor::appMatchesOwnerName(const RunningApplication& app, const QString& lowerOwner)
{
    if (app.pid == QCoreApplication::applicationPid() || app.entryId == hostEntryId())
        return false;
    return matchesRunningApplication(app, lowerOwner);
}

// The far edges are summed before truncation. With x 10.6 and width 100.6, right is 111.2 and
// becomes 111, while truncating each part first would give 110.
std::optional<PadModeWorkspaceProcessor::ScriptBounds> PadModeWorkspaceProcessor::boundsOf(double x, double y,
    double width, double height)
{
    const double right = x + width, bottom = y + height;
    constexpr double limit = 9.2e18; // inside the signed 64-bit range
    // The sums are checked as well as the inputs, since converting a double outside the integer's
    // range is undefined. NaN needs the isfinite test because it fails every comparison with the
    // limit.
    for (double v : {x, y, width, height, right, bottom})
        if (!std::isfinite(v) || std::fabs(v) >= limit)
            return std::nullopt;
    return ScriptBounds {int64_t(std::trunc(x)), int64_t(std::trunc(y)), int64_t(std::trunc(right)),
        int64_t(std::trunc(bottom))};
}

// Produces the truncated edges for scripts and the rounded rectangle for the window system
// together, so a caller never starts a reopen with only one of them. The forms can differ by a
// pixel: x 10.6 is 10 in the bounds and 11 in the frame.
std::optional<std::pair<PadModeWorkspaceProcessor::ScriptBounds, QRect>> PadModeWorkspaceProcessor::reopenGeometry(
    double x, double y, double width, double height)
{
    const auto bounds = boundsOf(x, y, width, height);
    // Only the four geometry fields matter to frameOf; the rest are blank filler.
    const WindowLayoutItem probe {QString(), QString(), 0, 0, x, y, width, height, 0, {}, {}, {}, {}};
    const auto frame = frameOf(probe);
    if (!bounds || !frame)
        return std::nullopt;
    return std::make_pair(*bounds, *frame);
}

// Rounds to the nearest pixel, halves away from zero, where boundsOf truncates.
std::optional<QRect> PadModeWorkspaceProcessor::frameOf(const WindowLayoutItem& item)
{
    constexpr double limit = 1 << 20; // far beyond any screen; keeps int arithmetic safe
    for (double v : {item.x, item.y, item.width, item.height})
        if (!std::isfinite(v) || std::fabs(v) >= limit)
            return std::nullopt;
    const QRect frame(int(std::lround(item.x)), int(std::lround(item.y)), int(std::lround(item.width)),
        int(std::lround(item.height)));
    // Checked after rounding, so a width of 0.4 becomes 0 and is refused, while 0.5 becomes 1 and
    // passes.
    if (frame.width() < 1 || frame.height() < 1)
        return std::nullopt;
    return frame;
}

} // namespace kestrune
