// Restoring captured layouts onto real X windows under openbox: placing,
// stacking, minimised state, desktops, launches and the heavy-task lock.
#include "WorkspaceXFixture.h"
#include "actions/workspace/PadModeWorkspaceProcessor.h"
#include "actions/workspace/WorkspaceURL.h"
#include "core/DataFolder.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <csignal>

using namespace kestrune;
using namespace kestrune::test;

namespace {
// Narrows the saved coordinates to int so that they compare directly with the QRect from
// outerFrame. The tests expect both to describe the same rectangle.
QRect frameOf(const WindowLayoutItem& i) { return QRect(int(i.x), int(i.y), int(i.width), int(i.height)); }

// Builds a layout entry by hand instead of capturing it. The pid and window number belong to none
// of the windows shown in these tests, so a match has to come from the owner and title. Tests fill
// in appPath, bundleIdentifier or targetUrl themselves where a case needs them.
WindowLayoutItem savedItem(const QString& owner, const QString& title, QRect frame, int64_t z)
{
    WindowLayoutItem i;
    i.ownerName = owner;
    i.windowName = title;
    i.pid = 999999;
    i.windowNumber = 1;
    i.x = frame.x();
    i.y = frame.y();
    i.width = frame.width();
    i.height = frame.height();
    i.zIndex = z;
    return i;
}

// Position of a window in a front-to-back list: 0 is the frontmost window, and -1 means it is not
// listed. A smaller result therefore means nearer the front.
int indexIn(const std::vector<xcb_window_t>& list, xcb_window_t w)
{
    auto it = std::find(list.begin(), list.end(), w);
    return it == list.end() ? -1 : int(it - list.begin());
}

// Children of the launch tests, ended with the test.
struct Children {
    std::vector<qint64> pids;
    // The children are started detached, so destroying their QProcess does not end them. Killing
    // them here keeps their windows from outliving the test, even when an ASSERT returns early.
    ~Children()
    {
        for (qint64 pid : pids)
            if (pid > 0)  // kill(0) would end the whole process group
                ::kill(pid_t(pid), SIGKILL);
    }
    // Starts this same test binary again as a helper process that shows one window after the
    // delay. The result says whether the process started, not whether a window appeared, so
    // callers can return it straight from onLaunch or onOpen.
    bool spawnLateWindow(int delayMs, const QString& title, const QString& wmClass)
    {
        QProcess p;
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({"--gtest_list_tests"}); // never reached: the child exits first
        // The child has to open its window on the display this test uses, so it starts from a copy
        // of the current environment, with one variable added.
        auto env = QProcessEnvironment::systemEnvironment();
        // For the late window test this gives "500;Late Window;LatePad". Title and class go in
        // through one two-argument arg() call, so a percent sequence inside a title, such as one
        // from a URL, is not taken for a placeholder.
        env.insert("KESTRUNE_WS_CHILD", QString("%1;%2;%3").arg(delayMs).arg(title, wmClass));
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!p.startDetached(&pid))
            return false;
        pids.push_back(pid);
        return true;
    }
};
} // namespace

// A full round trip: capture four windows, edit the saved file, disturb the desktop, then restore
// through execute() and compare each saved property with the live windows.
TEST_F(WorkspaceX, RestorePutsWindowsBackInPlaceOrderAndState)
{
    addEntry("alpha.desktop", "Alpha", "Alpha");
    addProcess(101, "Alpha", "alpha.desktop");
    // The windows are created from back to front. The capture lists the front one first, so once
    // "Other" is removed the saved entries 0, 1 and 2 are Alpha, Bravo and Charlie, which the
    // checks below rely on.
    const auto charlie = show({"Charlie Low", QRect(100, 450, 300, 200), "Charlie", "charlie", 103});
    const auto bravo = show({"Bravo Main", QRect(80, 90, 300, 200), "Bravo", "bravo", 102});
    const auto alpha = show({"Alpha Doc", QRect(300, 150, 360, 240), "Alpha", "alpha", 101});
    const auto other = show({"Other", QRect(900, 500, 200, 150), "Other", "other", 107});

    auto host = std::make_shared<RecordingHost>();
    const auto& processor = PadModeWorkspaceProcessor::shared();
    ASSERT_EQ(processor.captureLayout("btn_1", "sys://workspace/save?preset=r", "", host), 4);
    // The file is read without waiting, so captureLayout must have written it by the time it
    // returns. Its history row comes later and is waited for separately.
    auto saved = readLayoutFile(storageRootPath() + "/workspace_layout_r.json");
    ASSERT_TRUE(saved);
    // The restore should leave "Other" minimised: drop it from the layout.
    saved->removeIf([&](const WindowLayoutItem& i) { return i.windowNumber == other; });
    ASSERT_TRUE(writeLayoutFile(storageRootPath() + "/workspace_layout_r.json", *saved));
    // The capture's row must arrive before the rows are cleared further down. If it came late, it
    // would be counted with the restore's row and break the check for exactly one.
    ASSERT_TRUE(waitFor([&] { return !host->rows.empty(); }, 3000));

    // Disorder: move and resize, minimise, another desktop, another stacking,
    // and the user on desktop 2.
    windows->moveResize(alpha, QRect(700, 400, 250, 180));
    windows->moveResize(charlie, QRect(10, 10, 500, 300));
    windows->minimize(bravo);
    windows->setDesktop(charlie, 1);
    windows->switchDesktop(2);
    // The window manager handles these requests asynchronously. Restoring before they take effect
    // would let a late minimise or desktop change undo the restored state.
    ASSERT_TRUE(waitFor([&] {
        return windows->minimized(bravo) && windows->desktopOf(charlie) == 1 && windows->currentDesktop() == 2;
    }, 3000));
    // Makes sure Alpha has really left its saved place; otherwise the placement checks could pass
    // without the restore moving it.
    ASSERT_NE(windows->outerFrame(alpha), frameOf((*saved)[0]));

    LogCapture log;
    host->rows.clear();
    ButtonConfig pad;
    pad.page = 1;
    pad.index = 5;
    processor.execute(pad, "sys://workspace/restore?preset=r", host, "iPad");
    EXPECT_EQ(host->lockHolders, 1); // held from the press on
    // The lock spans both passes, so its single release marks the end of the whole restore. The
    // row and log checks have to come after it.
    ASSERT_TRUE(waitFor([&] { return host->released == 1; }, 8000));
    EXPECT_EQ(host->acquired, 1);
    EXPECT_EQ(host->lockHolders, 0);
    ASSERT_EQ(host->rows.size(), 1u); // one row, written by the second pass
    // The button id is built from the pad's index: index 5 gives "btn_5". The "btn_1" used for the
    // capture must not carry over.
    EXPECT_EQ(host->rows[0].buttonId, "btn_5");
    EXPECT_EQ(host->rows[0].status, "[iPad] 復元(3窓)");
    EXPECT_TRUE(log.contains(" [2回目仕上げ]"));
    EXPECT_TRUE(log.contains("✅ ワークスペース復元完了 (r : 3/3窓スナップ整列)"));
    EXPECT_FALSE(host->offMainCall);

    EXPECT_EQ(windows->currentDesktop(), 0);
    // Same order as the saved entries, so index i selects both a window and the frame it should
    // have.
    const xcb_window_t order[] = {alpha, bravo, charlie};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(waitFor([&] { return windows->outerFrame(order[i]) == frameOf((*saved)[i]); }, 3000))
            << i << " is at " << windows->outerFrame(order[i]).x() << "," << windows->outerFrame(order[i]).y();
    EXPECT_FALSE(windows->minimized(bravo));
    EXPECT_EQ(windows->desktopOf(charlie), 0);
    EXPECT_TRUE(waitFor([&] { return windows->minimized(other); }, 3000)); // not in the layout: out of the way
    const auto stack = windows->stackingFrontToBack();
    EXPECT_LT(indexIn(stack, alpha), indexIn(stack, bravo));
    EXPECT_LT(indexIn(stack, bravo), indexIn(stack, charlie));
    // The frontmost saved window must also end up with the focus, not just on top of the stack.
    EXPECT_TRUE(waitFor([&] { return WindowSystem::shared().activeWindow() == std::optional<uint64_t>(alpha); }, 3000));
}

TEST_F(WorkspaceX, RemoteRestoreRequestUsesTheEncodedName)
{
    const auto w = show({"Solo", QRect(200, 200, 320, 240), "Solo", "solo", 201});
    auto host = std::make_shared<RecordingHost>();
    const auto& processor = PadModeWorkspaceProcessor::shared();
    // One host serves all the names and its counters are never reset, so the expected number of
    // locks is kept as a running total: 1, 2, then 3.
    int locks = 0;
    // Any name that can be a file name, spaces and dots included, saves and restores.
    QStringList files;
    for (const QString& name : {QString("朝"), QString("Morning Desk"), QString("v1.2")}) {
        SCOPED_TRACE(name.toStdString());
        host->rows.clear();
        // The name is percent-encoded in the URL but used decoded in the file name:
        // "Morning%20Desk" is saved as "workspace_layout_Morning Desk.json".
        ASSERT_EQ(processor.captureLayout("", "sys://workspace/save?preset=" + QUrl::toPercentEncoding(name), "", host), 1);
        ASSERT_TRUE(waitFor([&] { return !host->rows.empty(); }, 3000)); // the capture's own row
        EXPECT_EQ(host->rows[0].status, "保存(" + name + ":1窓)");
        files << "workspace_layout_" + name + ".json";
        EXPECT_TRUE(QFileInfo(storageRootPath() + "/" + files.last()).isFile());
        windows->moveResize(w, QRect(20, 20, 200, 150));
        host->rows.clear();
        processor.execute(std::nullopt, workspaceRestoreURL(name), host, "iPhone");
        ++locks;
        ASSERT_TRUE(waitFor([&] { return host->released == locks; }, 5000));
        // Without a pad configuration there is no button to name, so the row carries an empty id.
        EXPECT_EQ(host->rows.at(0).buttonId, "");
        EXPECT_EQ(host->rows.at(0).status, "[iPhone] 復元(1窓)");
    }

    // A name that is no file name in the data folder is a layout that does not exist.
    for (const QString& name : {QString("../朝"), QString("a/b"), QString(".."), QString("a\nb")}) {
        SCOPED_TRACE(name.toStdString());
        host->rows.clear();
        processor.execute(std::nullopt, workspaceRestoreURL(name), host, "iPhone");
        ASSERT_TRUE(waitFor([&] { return !host->rows.empty(); }, 3000));
        EXPECT_EQ(host->rows[0].status, "データ無");
        // The count stays at the three locks taken by the valid names above, so the layout file
        // has to be read before the lock is acquired.
        EXPECT_EQ(host->acquired, locks); // the failed read takes no lock
        host->rows.clear();
        // Saving must refuse the same names as restoring, and it must report the refusal in a row
        // of its own.
        processor.captureLayout("", "sys://workspace/save?preset=" + QUrl::toPercentEncoding(name), "", host);
        ASSERT_TRUE(waitFor([&] { return !host->rows.empty(); }, 3000));
        EXPECT_EQ(host->rows[0].status, "保存エラー");
    }
    files.sort();
    // An exact listing shows two things at once: each valid name produced its file, and no
    // rejected name left anything behind.
    EXPECT_EQ(QDir(storageRootPath()).entryList(QDir::Files, QDir::Name), files);
    // Looks one level up as well, because a name starting with "../" could otherwise put a file
    // beside the data folder.
    EXPECT_EQ(QDir(storageRootPath() + "/..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList {"Kestrune"});
}

// The owner matches a running window but the title does not. Sharing an application is not enough
// to move a window, though it does keep that window from being minimised.
TEST_F(WorkspaceX, UnmatchedTitleMovesNoWindow)
{
    const auto w = show({"Live Title", QRect(200, 200, 320, 240), "Solo", "solo", 201});
    const QRect before = windows->outerFrame(w);
    ASSERT_TRUE(writeLayoutFile(storageRootPath() + "/workspace_layout_t.json",
        {savedItem("Solo", "Something Else", QRect(10, 10, 400, 300), 0)}));
    auto host = std::make_shared<RecordingHost>();
    PadModeWorkspaceProcessor::shared().restoreLayout("", "sys://workspace/restore?preset=t", "", host);
    // The layout was readable, so the lock is taken and released here even though nothing matches.
    // This differs from an unreadable layout, which takes no lock.
    ASSERT_TRUE(waitFor([&] { return host->released == 1; }, 5000));
    EXPECT_EQ(host->rows.at(0).status, "対象なし");
    EXPECT_EQ(windows->outerFrame(w), before);
    EXPECT_FALSE(windows->minimized(w)); // its application owns a saved window: kept
}

TEST_F(WorkspaceX, MissingApplicationsAreNotCountedAndSavedPathsNeverRun)
{
    // An imported layout naming a desktop file the catalogue does not know.
    const QString foreign = home->root() + "/evil.desktop";
    // The desktop file really exists and is well formed, so Ghost failing to start cannot be put
    // down to a missing file.
    ASSERT_TRUE(writeFile(foreign, "[Desktop Entry]\nType=Application\nName=Ghost\nExec=/bin/touch /tmp/pwned\n"));
    addEntry("broken.desktop", "Broken", "Broken");
    {
        // The mutex guards the fake catalogue's state, which the code under test may use from
        // another thread while it launches.
        std::lock_guard lock(catalog->m);
        catalog->onLaunch = [](const AppEntry&) { return false; };
    }
    WindowLayoutItem ghost = savedItem("Ghost", "Ghost Window", QRect(10, 10, 300, 200), 0);
    ghost.appPath = foreign;
    ghost.bundleIdentifier = "evil.desktop";
    WindowLayoutItem broken = savedItem("Broken", "Broken Window", QRect(50, 50, 300, 200), 1);
    ASSERT_TRUE(writeLayoutFile(storageRootPath() + "/workspace_layout_m.json", {ghost, broken}));

    auto host = std::make_shared<RecordingHost>();
    LogCapture log;
    PadModeWorkspaceProcessor::shared().restoreLayout("btn_2", "sys://workspace/restore?preset=m", "", host);
    ASSERT_TRUE(waitFor([&] { return host->released == 1; }, 5000));
    EXPECT_EQ(host->rows.at(0).status, "対象なし");
    // The fake records the attempt even though its launch fails, so Broken is listed. Ghost is
    // absent because its saved path and id never reached a launch.
    EXPECT_EQ(catalog->launched(), QStringList {"broken.desktop"});
    EXPECT_TRUE(log.contains("⚠️ Ghost 起動エラー: "));
    EXPECT_TRUE(log.contains("⚠️ Broken ネイティブ起動エラー: no such program"));
    EXPECT_TRUE(log.contains("⚠️ 復元対象のウィンドウが見つかりませんでした"));
}

TEST_F(WorkspaceX, SecondPassThatCannotReadItsFileReleasesTheLock)
{
    show({"Solo", QRect(200, 200, 320, 240), "Solo", "solo", 201});
    const QString path = storageRootPath() + "/workspace_layout_gone.json";
    ASSERT_TRUE(writeLayoutFile(path, {savedItem("Solo", "Solo", QRect(10, 10, 400, 300), 0)}));
    windows->switchDesktop(1); // the first pass switches desktops and hands over
    ASSERT_TRUE(waitFor([&] { return windows->currentDesktop() == 1; }, 3000));
    auto host = std::make_shared<RecordingHost>();
    LogCapture log;
    // The first pass reads the file before execute() returns, and the second runs during the wait
    // below. Removing the file between the two makes exactly the second read fail.
    PadModeWorkspaceProcessor::shared().execute(std::nullopt, "sys://workspace/restore?preset=gone", host, "");
    ASSERT_TRUE(QFile::remove(path)); // read once already; the second read fails
    ASSERT_TRUE(waitFor([&] { return host->released == 1; }, 5000));
    EXPECT_EQ(host->acquired, 1);
    EXPECT_EQ(host->lockHolders, 0);
    // The first pass writes no row when it hands over, so the second must report the failure
    // itself as well as give back the lock.
    ASSERT_EQ(host->rows.size(), 1u);
    EXPECT_EQ(host->rows[0].status, "データ無");
    EXPECT_TRUE(log.contains("❌ ワークスペース復元失敗: 保存データなし (gone)"));
}

TEST_F(WorkspaceX, LaunchedApplicationWhoseWindowAppearsLateIsPlaced)
{
    addEntry("latepad.desktop", "LatePad", "LatePad");
    Children children;
    {
        std::lock_guard lock(catalog->m);
        // The window appears about 500 ms after the launch reports success, so the restore has to
        // keep polling for it instead of looking once.
        catalog->onLaunch = [&](const AppEntry&) { return children.spawnLateWindow(500, "Late Window", "LatePad"); };
    }
    WindowLayoutItem late = savedItem("LatePad", "Late Window", QRect(640, 300, 420, 260), 0);
    late.bundleIdentifier = "latepad.desktop";
    ASSERT_TRUE(writeLayoutFile(storageRootPath() + "/workspace_layout_late.json", {late}));
    auto host = std::make_shared<RecordingHost>();
    LogCapture log;
    PadModeWorkspaceProcessor::shared().restoreLayout("", "sys://workspace/restore?preset=late", "", host);
    ASSERT_TRUE(waitFor([&] { return host->released == 1; }, 6000));
    // The brackets hold the device label passed to the restore. It is empty here, whereas "iPad"
    // gives "[iPad]".
    EXPECT_EQ(host->rows.at(0).status, "[] 復元(1窓)");
    EXPECT_EQ(catalog->launched(), QStringList {"latepad.desktop"});
    EXPECT_TRUE(log.contains("✨ LatePad の起動・定位置配置完了: (640, 300)"));
    std::optional<WindowInfo> shown;
    // Another process created this window, so the test has no id for it and has to find it by its
    // title.
    for (const auto& w : WindowSystem::shared().windowsFrontToBack())
        if (w.title == "Late Window")
            shown = w;
    ASSERT_TRUE(shown);
    EXPECT_TRUE(waitFor([&] { return windows->outerFrame(xcb_window_t(shown->id)) == frameOf(late); }, 3000));
}

// A launch that reports success is not enough to count as restored: a window must appear too. None
// does here, so polling has to give up and still release the lock.
TEST_F(WorkspaceX, LaunchWhoseWindowNeverAppearsIsNotCounted)
{
    addEntry("silent.desktop", "Silent", "Silent");
    {
        std::lock_guard lock(catalog->m);
        catalog->onLaunch = [](const AppEntry&) { return true; };
    }
    WindowLayoutItem item = savedItem("Silent", "", QRect(10, 10, 300, 200), 0);
    ASSERT_TRUE(writeLayoutFile(storageRootPath() + "/workspace_layout_s.json", {item}));
    PadModeWorkspaceProcessor::Timings quick;
    // Three attempts 30 ms apart give up after roughly 90 ms. The timings belong to a processor of
    // the test's own, so the shared one keeps its defaults.
    quick.launchPollAttempts = 3;
    quick.launchPollInterval = std::chrono::milliseconds(30);
    const PadModeWorkspaceProcessor processor(quick);
    auto host = std::make_shared<RecordingHost>();
    processor.restoreLayout("", "sys://workspace/restore?preset=s", "", host);
    ASSERT_TRUE(waitFor([&] { return host->released == 1; }, 5000));
    EXPECT_EQ(host->rows.at(0).status, "対象なし");
    EXPECT_EQ(catalog->launched(), QStringList {"silent.desktop"});
}

TEST_F(WorkspaceX, FoldersReopenOnlyAsDirectoriesAndPagesInTheDefaultBrowser)
{
    Children children;
    {
        std::lock_guard lock(opener->m);
        // Each opened URL gets a window about 100 ms later. Its title starts with "Opened" and so
        // differs from the saved one, which means the restore has to accept a newly appeared
        // window without a title match.
        opener->onOpen = [&](const QUrl& url) {
            return children.spawnLateWindow(100, "Opened " + url.toString(), "Opened");
        };
    }
    const QString folder = home->root() + "/Projects";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = home->root() + "/notes.desktop";
    ASSERT_TRUE(writeFile(file, "x"));
    WindowLayoutItem dir = savedItem("Finder", "Projects", QRect(20, 40, 400, 300), 0);
    dir.targetUrl = folder;
    // This path exists but is a plain file. Reopening has to check for a directory, not merely for
    // existence, or the file would be handed to the desktop's opener.
    WindowLayoutItem notDir = savedItem("Finder", "notes", QRect(20, 40, 400, 300), 1);
    notDir.targetUrl = file;
    WindowLayoutItem page = savedItem("Google Chrome", "Example", QRect(500, 60, 500, 400), 2);
    page.targetUrl = "https://example.org/a?b=c";
    ASSERT_TRUE(writeLayoutFile(storageRootPath() + "/workspace_layout_f.json", {dir, notDir, page}));

    auto host = std::make_shared<RecordingHost>();
    LogCapture log;
    PadModeWorkspaceProcessor::shared().restoreLayout("", "sys://workspace/restore?preset=f", "", host);
    ASSERT_TRUE(waitFor([&] { return host->released == 1; }, 8000));
    // Two of the three entries count, the folder and the page; the plain file is skipped.
    EXPECT_EQ(host->rows.at(0).status, "[] 復元(2窓)");
    {
        std::lock_guard lock(opener->m);
        // Opening runs from back to front: the page with zIndex 2 comes before the folder with
        // zIndex 0, so the frontmost entry is opened last.
        EXPECT_EQ(opener->opened, (QList<QUrl> {QUrl("https://example.org/a?b=c"), QUrl::fromLocalFile(folder)}));
    }
    EXPECT_TRUE(log.contains("⚠️ Finderパスがフォルダではないため安全スキップ: " + file));
    EXPECT_TRUE(log.contains("📂 Finderフォルダを自動再オープン復元: " + folder));
    EXPECT_TRUE(log.contains("🌐 Google Chrome を自動再オープン復元: https://example.org/a?b=c"));
    // The page was saved under a browser's name, yet it goes through the URL opener and no
    // catalogue entry is launched for it.
    EXPECT_TRUE(catalog->launched().isEmpty());
}

TEST_F(WorkspaceX, ActivateTargetAppBringsARunningApplicationForward)
{
    addEntry("alpha.desktop", "Alpha", "Alpha");
    addProcess(101, "Alpha", "alpha.desktop");
    const auto a1 = show({"Alpha One", QRect(100, 100, 300, 200), "Alpha", "alpha", 101});
    const auto a2 = show({"Alpha Two", QRect(500, 100, 300, 200), "Alpha", "alpha", 101});
    show({"Front", QRect(300, 300, 300, 200), "Front", "front", 150});
    windows->minimize(a1);
    windows->minimize(a2);
    ASSERT_TRUE(waitFor([&] { return windows->minimized(a1) && windows->minimized(a2); }, 3000));

    const auto& processor = PadModeWorkspaceProcessor::shared();
    int calls = 0;
    // The name is given in lower case while the process is called "Alpha", so the lookup must
    // ignore case.
    processor.activateTargetApp("alpha", [&] { ++calls; });
    EXPECT_EQ(calls, 0); // later, on the main thread
    ASSERT_TRUE(waitFor([&] { return calls == 1; }, 3000));
    EXPECT_TRUE(waitFor([&] { return !windows->minimized(a1) && !windows->minimized(a2); }, 3000));
    const auto active = WindowSystem::shared().activeWindow();
    // Both windows belong to the application and either may take the focus, so the test does not
    // depend on which one is raised last.
    EXPECT_TRUE(active == std::optional<uint64_t>(a1) || active == std::optional<uint64_t>(a2));

    // Not running: launched from the catalogue; unknown: the script path,
    // which fails without an interpreter. The completion comes either way.
    addEntry("bravo.desktop", "Bravo", "Bravo");
    // The ".app" ending has to be dropped before the lookup for "Bravo.app" to find the entry
    // named "Bravo".
    processor.activateTargetApp("Bravo.app", [&] { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 2; }, 3000));
    EXPECT_EQ(catalog->launched(), QStringList {"bravo.desktop"});
    // The quotes in the name check that it can pass through the script path and still reach the
    // completion.
    processor.activateTargetApp("Nowhere \"x\"", [&] { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 3; }, 5000));
    // The list is unchanged from the previous step, so an unknown name must not launch any
    // catalogue entry.
    EXPECT_EQ(catalog->launched(), QStringList {"bravo.desktop"});
}
