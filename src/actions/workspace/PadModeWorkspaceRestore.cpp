// The restore half of the WORKSPACE processor: placing saved windows again,
// launching what is missing, reopening folders and pages, and bringing a
// TRIGGER PAD's application forward.
#include "actions/workspace/PadModeWorkspaceProcessor.h"

#include "actions/script/SafeAppleScriptRunner.h"
#include "actions/workspace/WorkspaceSpaces.h"
#include "actions/workspace/WorkspaceURL.h"
#include "core/Log.h"
#include "core/MainThread.h"
#include "model/PadActionParser.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {
// Compared exactly and case-sensitively with a saved ownerName. A window of one of these owners
// that has an http or https address is restored by reopening its page rather than by launching the
// application.
const QStringList browserOwners = {QStringLiteral("Google Chrome"), QStringLiteral("Safari"),
    QStringLiteral("Brave Browser"), QStringLiteral("Microsoft Edge"), QStringLiteral("Arc")};

// Windows of this program are left out of the restore wherever items are walked. The name test
// also catches records saved under an earlier process id. The pid test catches the running process
// under whatever name it was saved.
bool isHostOwner(const WindowLayoutItem& item)
{
    return item.ownerName.contains(QStringLiteral("Kestrune"), Qt::CaseInsensitive)
        || item.pid == QCoreApplication::applicationPid();
}

// Blocks the calling thread, so it belongs on the pool threads. The sign test matters because a
// negative count cast to unsigned long would become an enormous wait.
void sleepFor(std::chrono::milliseconds d)
{
    if (d.count() > 0)
        QThread::msleep(static_cast<unsigned long>(d.count()));
}

// Built-in applications of the other platform, by their Japanese names:
// the English bundle name is what a Linux entry may be called.
const QHash<QString, QString>& appBundleNameByJapaneseName()
{
    // Built on the first call and constant afterwards, so pool threads can read it together; C++
    // guarantees that only one of them initialises it.
    static const QHash<QString, QString> table = [] {
        const std::pair<const char*, const char*> rows[] = {{"カレンダー", "Calendar"}, {"メール", "Mail"},
            {"メッセージ", "Messages"}, {"計算機", "Calculator"}, {"マップ", "Maps"}, {"リマインダー", "Reminders"},
            {"メモ", "Notes"}, {"ミュージック", "Music"}, {"写真", "Photos"}, {"連絡先", "Contacts"},
            {"テキストエディット", "TextEdit"}, {"アクティビティモニタ", "Activity Monitor"}, {"ターミナル", "Terminal"},
            {"システム設定", "System Settings"}, {"プレビュー", "Preview"}, {"ショートカット", "Shortcuts"},
            {"ブック", "Books"}, {"ポッドキャスト", "Podcasts"}, {"株価", "Stocks"}, {"ボイスメモ", "Voice Memos"},
            {"時計", "Clock"}, {"天気", "Weather"}, {"キーチェーンアクセス", "Keychain Access"},
            {"ディスクユーティリティ", "Disk Utility"}, {"コンソール", "Console"}, {"フリーボード", "Freeform"}};
        QHash<QString, QString> t;
        // Keys are stored in composed form and looked up the same way. Otherwise a name whose ジ
        // was saved as シ plus a combining mark would miss its row.
        for (const auto& [ja, en] : rows)
            t.insert(QString::fromUtf8(ja).normalized(QString::NormalizationForm_C), QString::fromUtf8(en));
        return t;
    }();
    return table;
}

// Taken just before something is opened. placeNewWindow then treats a window whose id is not in
// this set as new.
QSet<uint64_t> windowIds(WindowSystem& ws)
{
    QSet<uint64_t> ids;
    for (const auto& w : ws.windowsFrontToBack())
        ids.insert(w.id);
    return ids;
}

// Un-minimise, bring to this desktop, place, raise.
void placeWindow(WindowSystem& ws, const WindowInfo& w, const QRect& frame, int desktop)
{
    if (w.minimized)
        ws.unminimize(w.id);
    // A negative number on either side means no move is made. A window on desktop 2 with target 0
    // is moved, while one on desktop -1 stays where it is.
    if (w.desktop >= 0 && desktop >= 0 && w.desktop != desktop)
        ws.moveToDesktop(w.id, desktop);
    ws.moveResize(w.id, frame);
    ws.raise(w.id);
}

// Spares the file manager from the minimising step in arrangeWindows, either by the literal name
// or by the catalogue's own choice. The empty test keeps an application without an entry from
// matching on an empty id.
bool isFileManager(const RunningApplication& app, const std::optional<AppEntry>& fileManager)
{
    if (app.name == u"Finder")
        return true;
    return fileManager && !app.entryId.isEmpty() && app.entryId == fileManager->id;
}
} // namespace

// ---------------------------------------------------------------- restore

void PadModeWorkspaceProcessor::restoreLayout(const QString& buttonId, const QString& url, const QString& peerName,
    HostPtr host, bool isSecondPass) const
{
    const WorkspaceLayoutRef ref = resolveLayout(url);
    const QString name = ref.name;
    std::optional<QList<WindowLayoutItem>> items;
    // Items stay unset both when the name resolves to no path and when the file cannot be read, so
    // one branch below reports both.
    if (ref.path)
        items = readLayoutFile(*ref.path);
    if (!items) {
        logLine(QStringLiteral("❌ ワークスペース復元失敗: 保存データなし (") + name + u')');
        runOnMain([host, buttonId, url, isSecondPass] {
            if (!host)
                return;
            host->logTrigger(buttonId, url, QStringLiteral("データ無"));
            // The first pass took the lock; a second pass that ends here
            // must give it back or every later press is dropped.
            if (isSecondPass)
                host->releaseHeavyTaskLock();
        });
        return;
    }
    logLine(QStringLiteral("🔄 仮想デスクトップ復元開始 (") + name
        + (isSecondPass ? QStringLiteral(" [2回目仕上げ]") : QString()) + QStringLiteral(") [")
        + fullVersionString() + u']');
    // Only the first pass takes the lock. It stays held across the handover to a second pass and
    // is released when arrangeWindows reports its result, or in the no-data branch above.
    if (!isSecondPass && host) {
        // Taken here, on the caller's (main) thread, before anything runs.
        if (isMainThread())
            host->acquireHeavyTaskLock();
        else
            runOnMainSync([&] { host->acquireHeavyTaskLock(); });
    }
    // Everything is captured by value, including a copy of this processor, because the job
    // outlives this call and perhaps the object it was called on.
    QThreadPool::globalInstance()->start([self = *this, host, isSecondPass, buttonId, url, peerName,
                                             items = std::move(*items), name] {
        self.arrangeWindows(host, isSecondPass, buttonId, url, peerName, items, name);
    });
}

// Runs on a pool thread, since it sleeps and polls. It goes to the first desktop, matches saved
// windows to live ones, reopens or launches the rest, then settles frames and focus. Host calls
// are posted to the main thread at the end.
void PadModeWorkspaceProcessor::arrangeWindows(HostPtr host, bool isSecondPass, const QString& buttonId,
    const QString& url, const QString& peerName, const QList<WindowLayoutItem>& items, const QString& name) const
{
    auto& ws = WindowSystem::shared();
    auto& catalog = AppCatalog::shared();

    // Phase 1.
    const bool moved = moveToFirstSpace(timings_.spaceSettle);
    // A first pass that had to change desktop places nothing. It waits and starts a second pass,
    // which reads the layout again. The lock is deliberately still held on this return, because
    // the second pass releases it.
    if (moved && !isSecondPass) {
        logLine(QStringLiteral("🛬 デスクトップ 1 着地完了 ➜ 落ち着いた状態で純粋なウィンドウ整列（フェーズ2）へ移行..."));
        sleepFor(timings_.secondPassDelay);
        QThreadPool::globalInstance()->start([self = *this, buttonId, url, peerName, host] {
            self.restoreLayout(buttonId, url, peerName, host, true);
        });
        return;
    }

    // Phase 2. One snapshot serves the whole pass.
    const ApplicationSnapshot apps = ApplicationSnapshot::take(ws, catalog);
    const qint64 ownPid = QCoreApplication::applicationPid();
    const int desktop = apps.currentDesktop();

    // Owner map: lower-cased owner name -> the application serving it.
    QHash<QString, const RunningApplication*> owners;
    // The map holds pointers into the snapshot's list of running applications, so the snapshot
    // must outlive every use of it below.
    for (const auto& item : items) {
        if (isHostOwner(item))
            continue;
        // The same lower-cased, composed key is built again in the placing loop and in the focus
        // step. All three must agree or the lookups miss.
        const QString key = item.ownerName.toLower().normalized(QString::NormalizationForm_C);
        if (owners.contains(key))
            continue;
        const RunningApplication* found = nullptr;
        for (const auto& app : apps.running())
            if (appMatchesOwnerName(app, key)) {
                found = &app;
                break;
            }
        // A null is stored too, so an owner with no running process is searched for once, however
        // many windows it has saved.
        owners.insert(key, found);
    }
    QSet<int64_t> kept;
    for (const auto* app : owners)
        if (app)
            kept.insert(app->pid);

    // X has no hidden applications: the others' windows are minimised.
    const auto fileManager = catalog.fileManager();
    // Minimises the windows of applications the layout does not mention. This program, the file
    // manager and processes without an ordinary window are passed over.
    for (const auto& app : apps.running()) {
        if (!app.regular || kept.contains(app.pid) || app.pid == ownPid || app.entryId == hostEntryId()
            || isFileManager(app, fileManager))
            continue;
        for (const auto& w : app.windows)
            if (!w.minimized)
                ws.minimize(w.id);
    }

    // Live windows of each kept application, front first.
    QHash<int64_t, QList<WindowInfo>> candidates;
    // The lists are copies keyed by pid, so two owner names served by one process draw on the same
    // list. This program's pid is never entered, which keeps its windows from being chosen.
    for (const auto* app : owners)
        if (app && app->pid != ownPid)
            candidates.insert(app->pid, app->windows);

    // The smallest zIndex is the frontmost window. Since placeWindow raises each one, they are
    // handled from back to front: values 0, 2, 1 are placed as 2, 1, 0, and 0 ends on top. The
    // stable sort keeps the saved order among equals.
    QList<WindowLayoutItem> order = items;
    std::stable_sort(order.begin(), order.end(),
        [](const WindowLayoutItem& a, const WindowLayoutItem& b) { return a.zIndex > b.zIndex; });

    // Remembers what was placed and where, for the second round of moves and for choosing the
    // window to focus.
    struct Placed {
        WindowInfo window;
        QRect frame;
        int64_t zIndex;
    };
    QList<Placed> placed;
    // Holds applications for which a launch was already attempted, whether it worked or not, so
    // several saved windows of one application cause a single launch.
    QSet<QString> launched;
    int restored = 0;

    for (const auto& item : order) {
        if (isHostOwner(item))
            continue;
        const QString key = item.ownerName.toLower().normalized(QString::NormalizationForm_C);
        const RunningApplication* app = owners.value(key, nullptr);
        if (app && candidates.contains(app->pid)) {
            auto& list = candidates[app->pid];
            if (auto chosen = chooseCandidate(list, item)) {
                // Taking the window out of the list means no later item can claim it. With two
                // live windows and three saved ones, the third finds nothing and goes on to the
                // reopen or launch steps.
                const WindowInfo w = list.takeAt(*chosen);
                if (w.pid == ownPid)
                    continue;
                // An item without a usable frame still uses up its window. It is not counted, and
                // the continue below keeps it from launching another copy.
                if (auto frame = frameOf(item)) {
                    placeWindow(ws, w, *frame, desktop);
                    placed.append({w, *frame, item.zIndex});
                    ++restored;
                }
                continue;
            }
        }
        // No live window takes it.
        if (item.ownerName == u"Finder" && item.targetUrl && !item.targetUrl->isEmpty()) {
            // A failed reopen is not followed by a launch; the item is simply not counted. A
            // Finder item without a target skips this branch and is handled by the launch step.
            if (reopenFinderFolder(*item.targetUrl, item.x, item.y, item.width, item.height))
                ++restored;
            continue;
        }
        // The scheme test lets only web pages through. A browser window saved with another kind of
        // address, or with none, is treated like any other application.
        if (browserOwners.contains(item.ownerName) && item.targetUrl
            && (item.targetUrl->startsWith(QStringLiteral("http://"))
                || item.targetUrl->startsWith(QStringLiteral("https://")))) {
            if (reopenBrowserTab(item.ownerName, *item.targetUrl, item.x, item.y, item.width, item.height))
                ++restored;
            continue;
        }
        // The bundle identifier is preferred because it stays the same when owner names differ.
        // Lower-casing makes "Firefox" and "firefox" one key.
        const QString launchKey = (item.bundleIdentifier ? *item.bundleIdentifier : item.ownerName).toLower();
        if (launched.contains(launchKey))
            continue;
        launched.insert(launchKey);
        if (launchAndPlaceWindows(item, host))
            ++restored;
    }

    // Managers may adjust a window once more as it maps or un-maximises.
    if (!placed.isEmpty()) {
        // One wait covers all placed windows, then the frames are applied again without raising,
        // so the stacking order built above is kept. Launched windows are not in this list;
        // placeNewWindow settles them itself.
        sleepFor(timings_.settleDelay);
        for (const auto& p : placed)
            if (p.window.pid != ownPid)
                ws.moveResize(p.window.id, p.frame);
    }

    // Final focus: the frontmost saved window's application.
    if (!items.isEmpty()) {
        // The strict comparison keeps the earliest item when several share the smallest zIndex.
        const WindowLayoutItem* front = &items.front();
        for (const auto& item : items)
            if (item.zIndex < front->zIndex)
                front = &item;
        const QString key = front->ownerName.toLower().normalized(QString::NormalizationForm_C);
        // The map dates from before any launch, so an application started by this pass has a null
        // here and gets no extra activation.
        if (const RunningApplication* app = owners.value(key, nullptr)) {
            // Only a second pass can arrive here with moved set, as a first pass returned earlier.
            // Activation is then left out so that it cannot pull the view to another desktop.
            if (moved) {
                logLine(QStringLiteral("ℹ️ 先頭デスクトップ維持のため引き戻し防止フォーカスを適用"));
            } else {
                // The first placed window of the application is a provisional choice, replaced
                // when one with the front item's zIndex turns up. With placed values 3 and 0 and a
                // front of 0, the target is first 3 and then 0.
                std::optional<uint64_t> target;
                for (const auto& p : placed)
                    if (p.window.pid == app->pid && (!target || p.zIndex == front->zIndex))
                        target = p.window.id;
                // None of its windows was placed, so its frontmost live window at snapshot time is
                // used.
                if (!target && !app->windows.isEmpty())
                    target = app->windows.front().id;
                if (target)
                    ws.activate(*target);
            }
        }
    }

    const int total = int(items.size());
    // The lock is released in the same main-thread call as the report and after it, for both
    // outcomes. Total is the number of saved items, including this program's own windows that were
    // skipped.
    runOnMain([host, restored, total, name, buttonId, url, peerName] {
        if (restored < 1) {
            logLine(QStringLiteral("⚠️ 復元対象のウィンドウが見つかりませんでした"));
            if (host)
                host->logTrigger(buttonId, url, QStringLiteral("対象なし"));
        } else {
            logLine(QStringLiteral("✅ ワークスペース復元完了 (%1 : %2/%3窓スナップ整列)").arg(name).arg(restored).arg(total));
            if (host)
                host->logTrigger(buttonId, url, QStringLiteral("[%1] 復元(%2窓)").arg(peerName).arg(restored));
        }
        if (host)
            host->releaseHeavyTaskLock();
    });
}

// ----------------------------------------------------------------- launch

std::optional<AppEntry> PadModeWorkspaceProcessor::locateApplication(const WindowLayoutItem& item,
    const ApplicationSnapshot& apps) const
{
    // Tries the most exact evidence first: the saved path, then the identifier, then the owner
    // name, and last the English name from the table. The first hit ends the search.
    auto& catalog = AppCatalog::shared();
    if (item.appPath && !item.appPath->isEmpty())
        if (auto e = apps.installedByPath(*item.appPath))
            return e;
    if (item.bundleIdentifier && !item.bundleIdentifier->isEmpty())
        if (auto e = apps.installedById(*item.bundleIdentifier))
            return e;
    auto byName = [&](const QString& name) -> std::optional<AppEntry> {
        if (name.isEmpty())
            return std::nullopt;
        // The window class is accepted as well as the display name, because a saved owner name may
        // have come from either.
        for (const auto& e : apps.installed())
            if (sameTextIgnoringCase(e.name, name)
                || (!e.startupWMClass.isEmpty() && sameTextIgnoringCase(e.startupWMClass, name)))
                return e;
        // The catalogue knows the other platform's names ("Finder"); what it
        // resolves must still be one of its installed entries.
        if (name.contains(u'/'))
            return std::nullopt;
        // The resolved entry is looked up again in the snapshot, so an entry the installed list
        // does not contain is refused.
        if (auto e = catalog.resolve(name))
            return apps.installedMatching(*e);
        return std::nullopt;
    };
    if (auto e = byName(item.ownerName))
        return e;
    // For example "計算機" matches no entry directly, is found here as "Calculator", and goes through
    // the same name search again.
    const auto& table = appBundleNameByJapaneseName();
    if (auto it = table.find(item.ownerName.normalized(QString::NormalizationForm_C)); it != table.end())
        return byName(*it);
    return std::nullopt;
}

// Returns true only when a new window was placed, so a successful start without a window is not
// counted. It blocks while polling and must not run on the main thread.
bool PadModeWorkspaceProcessor::launchAndPlaceWindows(const WindowLayoutItem& item, HostPtr host) const
{
    Q_UNUSED(host);
    if (isHostOwner(item) || (item.bundleIdentifier && *item.bundleIdentifier == hostEntryId()))
        return false;
    logLine(QStringLiteral("🚀 ") + item.ownerName + QStringLiteral(" を自動起動中..."));
    auto& ws = WindowSystem::shared();
    auto& catalog = AppCatalog::shared();
    // The installed list is read once and handed to the snapshot, which would otherwise ask the
    // catalogue for it again.
    const QList<AppEntry> installed = catalog.installed();
    const ApplicationSnapshot apps = ApplicationSnapshot::take(ws, catalog, &installed);
    const std::optional<AppEntry> entry = locateApplication(item, apps);
    const auto frame = frameOf(item);

    // Must be collected before the launch. A window that appeared in between would otherwise count
    // as old and never be placed.
    QSet<uint64_t> before;
    for (const auto& w : apps.windows())
        before.insert(w.id);
    if (entry) {
        QString error;
        if (!catalog.launch(*entry, {}, &error)) {
            logLine(QStringLiteral("⚠️ ") + item.ownerName + QStringLiteral(" ネイティブ起動エラー: ")
                + (error.isEmpty() ? entry->id + QStringLiteral(" could not be started") : error));
            return false;
        }
    } else {
        // No installed entry was found, so the application is addressed by name through a script.
        // The name is escaped because it is placed inside a quoted script string.
        const QString script = QStringLiteral("tell application \"")
            + SafeAppleScriptRunner::escapeStringLiteral(item.ownerName) + QStringLiteral("\"\n    reopen\nend tell");
        auto result = SafeAppleScriptRunner::run(script, 3.0);
        if (result.error) {
            logLine(QStringLiteral("⚠️ ") + item.ownerName + QStringLiteral(" 起動エラー: ") + *result.error);
            return false;
        }
    }
    // The application has been started, but with no frame there is nothing to place, so the item
    // is not counted.
    if (!frame)
        return false;

    // The process did not exist when the first snapshot was taken, so each poll passes in its own.
    // Several kinds of evidence are accepted because a started program may present itself by saved
    // name, entry id, window class or entry name.
    auto matches = [&](const WindowInfo& w, const ApplicationSnapshot& now) {
        const RunningApplication* app = now.byPid(w.pid);
        if (!app || app->pid == QCoreApplication::applicationPid())
            return false;
        if (matchesRunningApplication(*app, item.ownerName))
            return true;
        if (item.bundleIdentifier && !app->entryId.isEmpty() && app->entryId == *item.bundleIdentifier)
            return true;
        if (entry) {
            if (!app->entryId.isEmpty() && app->entryId == entry->id)
                return true;
            if (!entry->startupWMClass.isEmpty() && sameTextIgnoringCase(app->wmClass, entry->startupWMClass))
                return true;
            if (matchesRunningApplication(*app, entry->name) || matchesRunningApplication(*app, entryBaseName(entry->id)))
                return true;
        }
        return false;
    };
    // The lambda refers to locals of this function, which is sound because placeNewWindow finishes
    // using it before returning.
    if (auto w = placeNewWindow(before, *frame, matches)) {
        logLine(QStringLiteral("✨ ") + item.ownerName + QStringLiteral(" の起動・定位置配置完了: (%1, %2)")
                                                             .arg(qint64(std::trunc(item.x)))
                                                             .arg(qint64(std::trunc(item.y))));
        return true;
    }
    logLine(QStringLiteral("⚠️ ") + item.ownerName + QStringLiteral(" のウィンドウが現れないため復元に数えません"));
    return false;
}

// Takes the first new ordinary or dialog window that the matcher accepts. It sleeps before each
// look, so 20 attempts at 250 ms would give up after about 5 seconds, and zero attempts would
// return nothing at once.
std::optional<WindowInfo> PadModeWorkspaceProcessor::placeNewWindow(const QSet<uint64_t>& before, const QRect& frame,
    const std::function<bool(const WindowInfo&, const ApplicationSnapshot&)>& matches) const
{
    auto& ws = WindowSystem::shared();
    auto& catalog = AppCatalog::shared();
    // Read once for all polls; only the windows and processes need to be fresh each time.
    const QList<AppEntry> installed = catalog.installed();
    for (int attempt = 0; attempt < timings_.launchPollAttempts; ++attempt) {
        sleepFor(timings_.launchPollInterval);
        const ApplicationSnapshot now = ApplicationSnapshot::take(ws, catalog, &installed);
        for (const auto& w : now.windows()) {
            if (before.contains(w.id) || !w.normalOrDialog || !matches(w, now))
                continue;
            placeWindow(ws, w, frame, now.currentDesktop());
            // Many managers place a new window themselves once it maps.
            sleepFor(timings_.settleDelay);
            // Only the frame is applied again. The returned record still describes the window as
            // it was before being placed.
            ws.moveResize(w.id, frame);
            return w;
        }
    }
    return std::nullopt;
}

// ------------------------------------------------------ folders and pages

QString PadModeWorkspaceProcessor::finderReopenScript(const QString& path, const ScriptBounds& b)
{
    // Bounds are edges, not a size: a window at 100, 50 measuring 800 by 600 is {100, 50, 900,
    // 650}. The arg calls bind to the last literal alone, so a "%1" within the path is left
    // untouched.
    return QStringLiteral("tell application \"Finder\"\n    open (POSIX file \"")
        + SafeAppleScriptRunner::escapeStringLiteral(path)
        + QStringLiteral("\" as alias)\n    set bounds of Finder window 1 to {%1, %2, %3, %4}\nend tell")
              .arg(b.left)
              .arg(b.top)
              .arg(b.right)
              .arg(b.bottom);
}

// The script answers "reused" or "created", and reopenBrowserTab compares the first word exactly,
// so the two must be changed together.
QString PadModeWorkspaceProcessor::browserReopenScript(const QString& browser, const QString& url,
    const ScriptBounds& b)
{
    const bool safari = browser == u"Safari";
    const QString u = SafeAppleScriptRunner::escapeStringLiteral(url);
    // Filled in separately from the address. An address holding "%20" would be damaged if arg ran
    // over the joined script, since "%2" would be taken as a placeholder.
    const QString bounds = QStringLiteral("{%1, %2, %3, %4}").arg(b.left).arg(b.top).arg(b.right).arg(b.bottom);
    // Only a tab showing the very address is reused: one that merely shares
    // a beginning with it is another page.
    QString s = QStringLiteral("tell application \"") + (safari ? QStringLiteral("Safari") : browser)
        + QStringLiteral("\"\n"
                         "    if not (it is running) then\n"
                         "        launch\n"
                         "    end if\n"
                         "    try\n"
                         "        repeat with w in windows\n"
                         "            try\n"
                         "                set tabCount to count of tabs of w\n"
                         "                repeat with i from 1 to tabCount\n"
                         "                    set tUrl to URL of tab i of w\n"
                         "                    if tUrl is not missing value and tUrl is not \"\" then\n"
                         "                        if tUrl is \"")
        + u + QStringLiteral("\" then\n");
    // Safari names its selected tab by reference, while the other browsers here take a tab number.
    s += safari ? QStringLiteral("                            set current tab of w to tab i of w\n")
                : QStringLiteral("                            set active tab index of w to i\n");
    // The return ends the script on a match, so the creating part is reached only if the search
    // ends without one. The inner try lets a window whose tabs cannot be read be passed over
    // without stopping the search.
    s += QStringLiteral("                            set bounds of w to ") + bounds
        + QStringLiteral("\n"
                         "                            set index of w to 1\n"
                         "                            return \"reused\"\n"
                         "                        end if\n"
                         "                    end if\n"
                         "                end repeat\n"
                         "            end try\n"
                         "        end repeat\n"
                         "    end try\n");
    // Safari opens a page as a new document and the others as a new window, so each needs its own
    // wording and its own way to reach the window whose bounds are set.
    if (safari) {
        s += QStringLiteral("    make new document with properties {URL:\"") + u
            + QStringLiteral("\"}\n    set bounds of window 1 to ") + bounds + u'\n';
    } else {
        s += QStringLiteral("    set newWin to make new window\n    set URL of active tab of newWin to \"") + u
            + QStringLiteral("\"\n    set bounds of newWin to ") + bounds + u'\n';
    }
    s += QStringLiteral("    return \"created\"\nend tell");
    return s;
}

bool PadModeWorkspaceProcessor::reopenFinderFolder(const QString& path, double x, double y, double width,
    double height) const
{
    const QFileInfo info(path);
    if (!info.exists()) {
        logLine(QStringLiteral("⚠️ Finderパスが存在しないため安全スキップ: ") + path);
        return false;
    }
    // Opening a file would hand it to its handler (a desktop entry runs):
    // only folders are reopened.
    if (!info.isDir()) {
        logLine(QStringLiteral("⚠️ Finderパスがフォルダではないため安全スキップ: ") + path);
        return false;
    }
    // Worked out before anything is opened, so an unusable saved frame leaves no stray window
    // behind.
    const auto geometry = reopenGeometry(x, y, width, height);
    if (!geometry)
        return false;
    const auto& [bounds, frame] = *geometry;
    // With an interpreter the script both opens and places the folder. Without one, the desktop's
    // handler opens it and the window is found by comparing ids before and after.
    if (SafeAppleScriptRunner::interpreterAvailable()) {
        auto result = SafeAppleScriptRunner::run(finderReopenScript(path, bounds), 3.0);
        if (result.error) {
            logLine(QStringLiteral("⚠️ Finder再オープンエラー: ") + *result.error);
            return false;
        }
        logLine(QStringLiteral("📂 Finderフォルダを自動再オープン復元: ") + path);
        return true;
    }
    const QSet<uint64_t> before = windowIds(WindowSystem::shared());
    if (!UrlOpener::shared().open(QUrl::fromLocalFile(info.absoluteFilePath()))) {
        logLine(QStringLiteral("⚠️ Finder再オープンエラー: ") + path + QStringLiteral(" could not be opened"));
        return false;
    }
    // The handler may be any program, so the matcher accepts any new window. A folder shown in a
    // window that was already open adds no id and is reported as a failure.
    if (!placeNewWindow(before, frame, [](const WindowInfo&, const ApplicationSnapshot&) { return true; })) {
        logLine(QStringLiteral("⚠️ Finder再オープンエラー: ") + path + QStringLiteral(" showed no window"));
        return false;
    }
    logLine(QStringLiteral("📂 Finderフォルダを自動再オープン復元: ") + path);
    return true;
}

bool PadModeWorkspaceProcessor::reopenBrowserTab(const QString& browser, const QString& url, double x, double y,
    double width, double height) const
{
    const auto geometry = reopenGeometry(x, y, width, height);
    if (!geometry)
        return false;
    const auto& [bounds, frame] = *geometry;
    if (SafeAppleScriptRunner::interpreterAvailable()) {
        auto result = SafeAppleScriptRunner::run(browserReopenScript(browser, url, bounds), 4.0);
        if (result.error) {
            logLine(QStringLiteral("⚠️ ") + browser + QStringLiteral(" 再オープンエラー: ") + *result.error);
            return false;
        }
        // The answer only decides the wording of the log line; a reused tab and a new window both
        // count as restored.
        if (result.output && *result.output == u"reused")
            logLine(QStringLiteral("🎯 ") + browser + QStringLiteral(" 既存タブ/ウィンドウを検出・定位置スナップ (重複オープンガード): ") + url);
        else
            logLine(QStringLiteral("🌐 ") + browser + QStringLiteral(" を自動再オープン復元: ") + url);
        return true;
    }
    // No interpreter can look for the tab: the default browser opens the
    // page, and it counts once its window is at the frame.
    const QUrl page(url, QUrl::StrictMode);
    if (!page.isValid() || (page.scheme() != u"http" && page.scheme() != u"https")) {
        logLine(QStringLiteral("⚠️ ") + browser + QStringLiteral(" 再オープンエラー: invalid address ") + url);
        return false;
    }
    // Collected before the page is opened, for the comparison in placeNewWindow.
    const QSet<uint64_t> before = windowIds(WindowSystem::shared());
    if (!UrlOpener::shared().open(page)) {
        logLine(QStringLiteral("⚠️ ") + browser + QStringLiteral(" 再オープンエラー: ") + url + QStringLiteral(" could not be opened"));
        return false;
    }
    if (!placeNewWindow(before, frame, [](const WindowInfo&, const ApplicationSnapshot&) { return true; })) {
        logLine(QStringLiteral("⚠️ ") + browser + QStringLiteral(" 再オープンエラー: ") + url + QStringLiteral(" showed no new window"));
        return false;
    }
    logLine(QStringLiteral("🌐 ") + browser + QStringLiteral(" を自動再オープン復元: ") + url);
    return true;
}

// ---------------------------------------------------------- activation

void PadModeWorkspaceProcessor::activateTargetApp(const QString& name, std::function<void()> completion) const
{
    const auto delay = timings_.completionDelay;
    // Each path below calls this once, whether or not the application came forward. It hops to the
    // main thread first, whose event loop runs the timer, and captures by value because the
    // script's callback may come after this function has returned.
    auto finish = [completion, delay] {
        runOnMain([completion, delay] {
            QTimer::singleShot(delay, QCoreApplication::instance(), [completion] {
                if (completion)
                    completion();
            });
        });
    };
    auto& ws = WindowSystem::shared();
    auto& catalog = AppCatalog::shared();
    const QList<AppEntry> installed = catalog.installed();
    const ApplicationSnapshot apps = ApplicationSnapshot::take(ws, catalog, &installed);

    // This process is passed over, so a pad whose name matches this program cannot select it as a
    // running target.
    auto findRunning = [&](const QString& n) -> const RunningApplication* {
        for (const auto& app : apps.running())
            if (app.pid != QCoreApplication::applicationPid() && matchesRunningApplication(app, n))
                return &app;
        return nullptr;
    };
    const RunningApplication* app = findRunning(name);
    // A bundle name ("Safari.app") names the same application here.
    if (!app && name.endsWith(QStringLiteral(".app"), Qt::CaseInsensitive))
        app = findRunning(name.chopped(4));
    // All its minimised windows are brought back, then the frontmost one is activated. A running
    // application without windows goes on to the launch step instead.
    if (app && !app->windows.isEmpty()) {
        for (const auto& w : app->windows)
            if (w.minimized) {
                ws.unminimize(w.id);
                ws.raise(w.id);
            }
        ws.activate(app->windows.front().id);
        finish();
        return;
    }
    // A name containing a slash is not given to the catalogue and goes straight to the script.
    if (!name.contains(u'/')) {
        if (auto e = catalog.resolve(name)) {
            // As in locateApplication, only an entry found in the installed list is launched.
            if (auto known = apps.installedMatching(*e)) {
                catalog.launch(*known, {});
                finish();
                return;
            }
        }
    }
    const QString script = QStringLiteral("tell application \"") + SafeAppleScriptRunner::escapeStringLiteral(name)
        + QStringLiteral("\"\n    activate\n    reopen\nend tell");
    // Last resort for names the catalogue cannot place. The result and the error are both ignored,
    // so the completion runs even when the script fails.
    SafeAppleScriptRunner::runAsync(script, 3.0, [finish](std::optional<QString>, std::optional<QString>) { finish(); });
}

} // namespace kestrune
