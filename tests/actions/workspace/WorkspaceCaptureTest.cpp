// Capturing real X windows under openbox into a layout file.
#include "WorkspaceXFixture.h"
#include "actions/workspace/PadModeWorkspaceProcessor.h"
#include "actions/workspace/WorkspaceSpaces.h"
#include "core/DataFolder.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace kestrune;
using namespace kestrune::test;

// Eleven windows are shown and three may remain. Charlie Hidden lies under Bravo Main, and Alpha
// Doc covers x 750 to 900 of Charlie Half, about half of it, which leaves less than the required
// sixty percent. The dock, the windows of this process, the one without a pid, the minimised one
// and the one on another desktop drop out as well.
TEST_F(WorkspaceX, CaptureKeepsTheVisibleWindowsFrontFirst)
{
    addEntry("alpha.desktop", "Alpha", "Alpha");
    addEntry("bravo.desktop", "Bravo", "BravoWin");
    // Alpha is the only declared process, so its entry can be found by pid 101. Bravo has an entry
    // but no process, and Charlie has neither, which gives three different ways to end up with or
    // without a bundle identifier.
    addProcess(101, "Alpha", "alpha.desktop");
    const uint32_t own = uint32_t(QCoreApplication::applicationPid());

    // Mapped back to front: each new window lands on top.
    const auto low = show({"Charlie Low", QRect(100, 450, 300, 200), "Charlie", "charlie", 103});
    // It has the same rectangle as Charlie Low and lies above it, so Charlie Low would be lost if
    // docks counted as cover.
    show({"Panel", QRect(100, 450, 300, 200), "Panel", "panel", 106, true}); // a dock never occludes
    show({"Charlie Half", QRect(750, 100, 300, 200), "Charlie", "charlie", 103});
    show({"Charlie Hidden", QRect(100, 100, 300, 200), "Charlie", "charlie", 103});
    const auto bravo = show({"Bravo Main", QRect(100, 100, 300, 200), "BravoWin", "bravo", 102});
    const auto alpha = show({"Alpha Doc", QRect(600, 100, 300, 200), "Alpha", "alpha", 101});
    show({"Kestrune Editor", QRect(600, 450, 200, 150), "Kestrune", "kestrune", own});
    show({"Own window", QRect(300, 300, 200, 150), "Tool", "tool", own});
    show({"Nameless pid", QRect(900, 500, 200, 150), "Nopid", "nopid", 0});
    const auto minimised = show({"Delta Min", QRect(900, 450, 200, 150), "Delta", "delta", 104});
    const auto elsewhere = show({"Echo Away", QRect(900, 300, 200, 150), "Echo", "echo", 105});
    windows->minimize(minimised);
    windows->setDesktop(elsewhere, 2);
    // Both calls above only send requests to the window manager. Capturing before it has acted
    // would still find the two windows visible on the current desktop.
    ASSERT_TRUE(waitFor([&] { return windows->minimized(minimised) && windows->desktopOf(elsewhere) == 2; }, 3000));

    auto host = std::make_shared<RecordingHost>();
    LogCapture log;
    const int count = PadModeWorkspaceProcessor::shared().captureLayout("btn_4", "sys://workspace/save?preset=cap",
        "LocalMac", host);
    EXPECT_EQ(count, 3);
    const QString path = storageRootPath() + "/workspace_layout_cap.json";
    auto items = readLayoutFile(path);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 3);
    // Frontmost first, the reverse of the order in which they were shown; zIndex 0 is the top
    // window.
    const xcb_window_t expected[] = {alpha, bravo, low};
    const char* owners[] = {"Alpha", "Bravo", "Charlie"};
    const int64_t pids[] = {101, 102, 103};
    for (int i = 0; i < 3; ++i) {
        const auto& item = (*items)[i];
        EXPECT_EQ(item.windowNumber, expected[i]) << i;
        EXPECT_EQ(item.zIndex, i);
        EXPECT_EQ(item.ownerName, owners[i]);
        EXPECT_EQ(item.pid, pids[i]);
        // Read over the test's own connection, so the captured frame is compared with a second,
        // independent measurement.
        const QRect frame = windows->outerFrame(expected[i]);
        EXPECT_EQ(QRect(int(item.x), int(item.y), int(item.width), int(item.height)), frame) << i;
        // Desktops count from zero in the file, and the windows were shown on the first one.
        EXPECT_EQ(item.spaceId, std::optional<uint64_t>(0));
        EXPECT_FALSE(item.targetUrl); // no script interpreter here
    }
    EXPECT_EQ((*items)[0].windowName, "Alpha Doc");
    EXPECT_EQ((*items)[0].bundleIdentifier, std::optional<QString>("alpha.desktop"));
    EXPECT_EQ((*items)[0].appPath, std::optional<QString>("/usr/share/applications/alpha.desktop"));
    EXPECT_EQ((*items)[1].bundleIdentifier, std::optional<QString>("bravo.desktop")); // found by window class
    // Charlie was never added to the catalogue, so the key stays absent while the window itself is
    // still stored.
    EXPECT_FALSE((*items)[2].bundleIdentifier);
    // Frames hold the decorations: wider than the client asked for.
    EXPECT_GE((*items)[0].width, 300);
    EXPECT_GT((*items)[0].height, 200);

    // The number after Space# counts from one, while the ID is the zero-based desktop.
    EXPECT_TRUE(log.contains("💾 仮想デスクトップ保存 (cap): [画面#1:Space#1(ID:0)]"));
    // The layout is the sole file in the folder, so no temporary file was left behind.
    EXPECT_TRUE(QDir(storageRootPath()).entryList(QDir::Files) == QStringList {"workspace_layout_cap.json"});
    // The count is returned directly, but the log row reaches the host separately and has to be
    // waited for.
    ASSERT_TRUE(waitFor([&] { return !host->rows.empty(); }, 3000));
    EXPECT_EQ(host->rows[0].buttonId, "btn_4");
    EXPECT_EQ(host->rows[0].status, "保存(cap:3窓)");
    EXPECT_EQ(host->toasts, QStringList {"WORKSPACE CAPTURED|3 Windows Stored|camera.viewfinder"});
    // The host sets this flag when one of its methods runs on a thread other than the
    // application's.
    EXPECT_FALSE(host->offMainCall);
}

// Saving through execute() instead of captureLayout(): the caller gets no count back, so the
// outcome is read from the host's log row and from the file.
TEST_F(WorkspaceX, SavePressWritesTheFileOffTheMainThreadAndReplacesItWhole)
{
    show({"Solo", QRect(200, 200, 320, 240), "Solo", "solo", 201});
    const QString path = storageRootPath() + "/workspace_layout_btn_7.json";
    // An earlier file of the same name must be replaced, not appended to or merged; the single
    // decoded item below proves it.
    ASSERT_TRUE(writeFile(path, "old content"));
    auto host = std::make_shared<RecordingHost>();
    ButtonConfig pad;
    pad.page = 1;
    pad.index = 7;
    PadModeWorkspaceProcessor::shared().execute(pad, "sys://workspace/save?id=btn_7", host, "iPad");
    // The press returns before the capture is done; the row follows on the main thread.
    ASSERT_TRUE(waitFor([&] { return !host->rows.empty(); }, 3000));
    EXPECT_EQ(host->rows[0].status, "保存(btn_7:1窓)");
    auto items = readLayoutFile(path);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ((*items)[0].windowName, "Solo");
    EXPECT_EQ(QDir(storageRootPath()).entryList(QDir::Files), QStringList {"workspace_layout_btn_7.json"});
}

// A refused name still produces a log row, but it must neither write a file nor fall back to the
// default layout.
TEST_F(WorkspaceX, CaptureRefusesAnUnusableNameAndKeepsEveryFile)
{
    show({"Solo", QRect(200, 200, 320, 240), "Solo", "solo", 201});
    auto host = std::make_shared<RecordingHost>();
    // This is the file the default name selects. It would be overwritten if the bad preset were
    // simply ignored.
    ASSERT_TRUE(writeFile(storageRootPath() + "/workspace_layout.json", "keep"));
    // The %2F decodes to a slash, so the name would lead out of the data folder.
    EXPECT_EQ(PadModeWorkspaceProcessor::shared().captureLayout("", "sys://workspace/save?preset=..%2Fevil", "", host), 0);
    ASSERT_TRUE(waitFor([&] { return !host->rows.empty(); }, 3000));
    EXPECT_EQ(host->rows[0].status, "保存エラー");
    EXPECT_EQ(readFile(storageRootPath() + "/workspace_layout.json"), "keep");
    // Neither the decoded name nor the still encoded one may turn up as a file.
    EXPECT_FALSE(QFile::exists(home->dataHome() + "/evil.json"));
    EXPECT_FALSE(QFile::exists(storageRootPath() + "/workspace_layout_..%2Fevil.json"));
}

// Having no windows is a success: the return value is 0 as for a refusal, but a file is written,
// the status gives a count and the toast appears.
TEST_F(WorkspaceX, EmptyCaptureWritesAnEmptyArray)
{
    auto host = std::make_shared<RecordingHost>();
    EXPECT_EQ(PadModeWorkspaceProcessor::shared().captureLayout("", "sys://workspace/save", "", host), 0);
    // An unreadable file would give an empty optional, which is not equal to an empty list, so
    // this also proves that the file decodes.
    EXPECT_EQ(readLayoutFile(storageRootPath() + "/workspace_layout.json"), QList<WindowLayoutItem> {});
    ASSERT_TRUE(waitFor([&] { return !host->rows.empty(); }, 3000));
    EXPECT_EQ(host->rows[0].status, "保存(workspace_layout:0窓)");
    EXPECT_EQ(host->toasts, QStringList {"WORKSPACE CAPTURED|0 Windows Stored|camera.viewfinder"});
}

TEST_F(WorkspaceX, SpacesAreDesktops)
{
    const auto w = show({"Here", QRect(200, 200, 320, 240), "Here", "here", 301});
    EXPECT_EQ(spaceIdOfWindow(w), std::optional<uint64_t>(0));
    // An id that belongs to no window gives no desktop, rather than desktop 0.
    EXPECT_FALSE(spaceIdOfWindow(0x7fffff));
    LogCapture log;
    // False here means that no switch was needed, because the first desktop is already showing.
    EXPECT_FALSE(moveToFirstSpace());
    EXPECT_TRUE(log.contains("✅ 全画面が先頭デスクトップのためSpace移動不要"));
    windows->switchDesktop(2);
    ASSERT_TRUE(waitFor([&] { return windows->currentDesktop() == 2; }, 3000));
    // Desktop 2 is shown as Space#3, since the label counts from one.
    EXPECT_EQ(spacesSummary(), "画面#1:Space#3(ID:2)");
    // A loaded window manager can take longer than the usual half second.
    EXPECT_TRUE(moveToFirstSpace(std::chrono::seconds(10)));
    EXPECT_EQ(windows->currentDesktop(), 0); // the wait is over when it returns
    EXPECT_TRUE(log.contains("🛬 デスクトップ 1 着地完了: ウィンドウ整列開始"));
}

// A plain TEST without the X fixture, so it makes its own temporary home and window system.
TEST(WorkspaceNoX, CaptureWithoutAWindowManagerFails)
{
    TempHome home;
    // This has to come before the new window system is made, so that it finds no display to
    // connect to.
    qunsetenv("DISPLAY");
    WindowSystem::setShared(makeLinuxWindowSystem());
    auto host = std::make_shared<RecordingHost>();
    LogCapture log;
    // The third meaning of 0: the window list could not be read. Unlike the empty capture, this
    // must not write a file, or a good layout could be replaced by an empty one.
    EXPECT_EQ(PadModeWorkspaceProcessor::shared().captureLayout("btn_1", "sys://workspace/save", "", host), 0);
    EXPECT_TRUE(log.contains("❌ ワークスペース保存失敗: ウィンドウ一覧取得不可"));
    ASSERT_TRUE(waitFor([&] { return !host->rows.empty(); }, 3000));
    EXPECT_EQ(host->rows[0].status, "取得失敗");
    EXPECT_FALSE(QFile::exists(storageRootPath() + "/workspace_layout.json"));
    EXPECT_EQ(spacesSummary(), "取得不可");
}
