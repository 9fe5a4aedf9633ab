// The WORKSPACE editor: the summary of a layout file, and capture and clear
// on the panel's PAD, under a private X server with openbox.
#include "PanelTestSupport.h"

#include "actions/workspace/WorkspaceXFixture.h"
#include "core/DataFolder.h"
#include "core/SaveToastCenter.h"
#include "panel/WorkspaceEditorModel.h"
#include "platform/WindowSystem.h"
#include "support/Wait.h"
#include "support/XServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <ctime>

namespace kestrune::test {
namespace {

class WorkspaceEditor : public PanelTest {
protected:
    // Writes to the path workspaceLayoutPath gives for this PAD, the place the tests expect the
    // summary to be read from. A failed open ends just this helper, not the calling test, though
    // the test is still marked failed.
    void writeLayout(const QString& padId, const QByteArray& json)
    {
        QFile f(workspaceLayoutPath(padId));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
    // Builds one window record as raw JSON, varying the owner, title and stacking position.
    // Nothing is escaped here, so callers pass text that is already valid inside a JSON string:
    // "\\n" in C++ arrives as the JSON escape for a line break.
    static QByteArray record(const char* owner, const char* title, int z)
    {
        return QByteArray("{\"ownerName\":\"") + owner + "\",\"windowName\":\"" + title
            + "\",\"pid\":1,\"windowNumber\":2,\"x\":0,\"y\":0,\"width\":10,\"height\":10,\"zIndex\":"
            + QByteArray::number(z) + "}";
    }
};

TEST_F(WorkspaceEditor, TheSummaryListsFrontToBackWithTitlesTrimmed)
{
    // The records are deliberately out of order, with zIndex 1, 2, 0, 1. Sorting puts 0 in front,
    // and the two records sharing 1 keep their order in the file, so Late comes before Spaced App.
    // Titles lose surrounding whitespace and a blank one becomes a placeholder, but the spaces
    // around an owner name stay.
    writeLayout("btn_1", "[" + record("Late", "second", 1) + "," + record("Back", "  ", 2) + ","
                             + record("Finder", "  Downloads \\n", 0) + "," + record(" Spaced App ", "first", 1) + "]");
    EXPECT_EQ(capturedWindowSummary("btn_1"),
              (CapturedWindowSummary {"1. [Finder] Downloads\n2. [Late] second\n3. [ Spaced App ] first\n"
                                      "4. [Back] (Untitled Window)",
                                      4}));

    // A missing file, an empty array, a bad record and broken JSON must all give this same result,
    // so the summary alone cannot tell them apart.
    const CapturedWindowSummary none {"No windows captured yet.", 0};
    EXPECT_EQ(capturedWindowSummary("btn_2"), none) << "no file";
    writeLayout("btn_3", "[]");
    EXPECT_EQ(capturedWindowSummary("btn_3"), none);
    // The second record has an owner and nothing else. The complete first record must not be
    // listed on its own.
    writeLayout("btn_4", "[" + record("A", "a", 0) + ",{\"ownerName\":\"B\"}]");
    EXPECT_EQ(capturedWindowSummary("btn_4"), none) << "one bad record spoils the file";
    writeLayout("btn_5", "{not json");
    EXPECT_EQ(capturedWindowSummary("btn_5"), none);

    // The section's status: an empty array is still a capture.
    const WorkspaceCaptureStatus empty = WorkspaceCaptureStatus::read("btn_3");
    EXPECT_TRUE(empty.exists);
    EXPECT_TRUE(empty.modified);
    EXPECT_EQ(empty.summary.count, 0);
    // This PAD has the same empty summary as btn_3; the exists flag is what separates no capture
    // from a capture of no windows.
    EXPECT_FALSE(WorkspaceCaptureStatus::read("btn_2").exists);
}

// The panel on a private X server with openbox and the real window backend.
class WorkspaceEditorX : public WorkspaceEditor, protected WorkspaceDesktop {
protected:
    void SetUp() override
    {
        // A machine without Xvfb skips these tests. Once the server runs, a missing window manager
        // is a failure, because the stacking order depends on it.
        if (!start())
            GTEST_SKIP() << "Xvfb could not be started";
        ASSERT_TRUE(ready()) << "no EWMH manager";
        // The toast center is shared and outlives the test, so the editor serves as context
        // object: the connection ends with it. Each toast is kept as "title|subtitle", leaving out
        // the middle argument.
        QObject::connect(&SaveToastCenter::shared(), &SaveToastCenter::showSaveToast, &editor,
                         [this](const QString& title, const QString&, const QString& subtitle) {
                             toasts << title + "|" + subtitle;
                         });
    }
    void TearDown() override { stop(); }
    void showWindow(const char* owner, const char* title, QRect frame, uint32_t pid)
    {
        RunningApp r;
        r.pid = pid;
        r.name = owner;
        r.hasWindows = true;
        {
            // The lock covers just the change to the process list and is released before the wait
            // for the window manager below.
            std::lock_guard lock(catalog->m);
            catalog->processes << r;
        }
        // The owner doubles as the window's class name, the name liveOrder prints in brackets.
        const xcb_window_t w = windows->create({title, frame, owner, QString(owner).toLower(), pid});
        ASSERT_TRUE(windows->waitManaged(w)) << title;
        shown.push_back(w);
    }
    // The lines the list should show for the shown windows, front to back
    // as the window manager stacks them now (a loaded one settles late).
    QString liveOrder()
    {
        QStringList lines;
        // Windows the test did not create are skipped, and numbering follows the lines kept so
        // far, so the list starts at 1 without gaps.
        for (const WindowInfo& w : WindowSystem::shared().windowsFrontToBack())
            if (const auto it = std::find(shown.begin(), shown.end(), w.id); it != shown.end())
                lines << QString("%1. [%2] %3")
                             .arg(lines.size() + 1)
                             .arg(w.wmClass, w.title.isEmpty() ? "(Untitled Window)" : w.title);
        return lines.join('\n');
    }
    bool capture(WorkspaceEditorModel& workspace)
    {
        // Empty until the signal arrives, which tells a capture still running from one that ended
        // with false.
        std::optional<bool> written;
        // Connected before the capture starts, so the result cannot be missed. The connection is
        // single-shot because the lambda refers to a local variable, and a later capture must not
        // reach it again.
        QObject::connect(&workspace, &WorkspaceEditorModel::captureFinished, &editor,
                         [&](bool w) { written = w; }, Qt::SingleShotConnection);
        workspace.captureWorkspace();
        // The capture must still be running when the call returns; its result comes through the
        // signal while waitFor waits.
        EXPECT_TRUE(workspace.isCapturing());
        EXPECT_TRUE(waitFor([&] { return written.has_value(); }, 15000));
        EXPECT_FALSE(workspace.isCapturing());
        // A capture that never reported within 15 seconds counts as not written.
        return written.value_or(false);
    }
    ButtonConfig pad(int page, int index, const QString& url)
    {
        // Pages count from 1 and hold 30 PADs each, while indexes count from 0. Page 2, index 5 is
        // (2 - 1) * 30 + 5 = 35, hence btn_35 in the capture test.
        const qsizetype at = (page - 1) * 30 + index;
        ButtonConfig b = store.buttons()[at];
        b.actionURL = url;
        store.setButton(at, b);
        return b;
    }

    // Ids of the windows this test created, added once the window manager has taken them over.
    std::vector<uint64_t> shown;
    QStringList toasts;
};

TEST_F(WorkspaceEditorX, ACaptureFillsThePadsOwnFileAndPointsThePadAtIt)
{
    qputenv("TZ", "Pacific/Chatham"); // +12:45 or +13:45: a local time no accident matches
    // Makes the C library take up the new zone; changing the variable alone does not guarantee
    // that.
    tzset();
    showWindow("Alpha", "Back Window", QRect(100, 100, 300, 200), 101);
    showWindow("Bravo", "Middle", QRect(500, 100, 300, 200), 102);
    showWindow("Charlie", "", QRect(300, 400, 300, 200), 103);

    const ButtonConfig stored = pad(2, 5, "sys://workspace/restore?preset=morning");
    select(stored);
    WorkspaceEditorModel workspace(model);
    const QString frontToBack = "1. [Charlie] (Untitled Window)\n2. [Bravo] Middle\n3. [Alpha] Back Window";
    // Waits for the expected stacking, with the newest window in front, so the capture is compared
    // with a known order instead of one still settling.
    ASSERT_TRUE(waitFor([&] { return liveOrder() == frontToBack; }, 5000)) << liveOrder().toStdString();
    ASSERT_TRUE(capture(workspace));

    const QString file = storageRootPath() + "/workspace_layout_btn_35.json";
    ASSERT_TRUE(QFile::exists(file));
    // The capture replaces the preset address with one that names this PAD's own layout.
    EXPECT_EQ(draft().actionURL, "sys://workspace/restore?id=btn_35");
    EXPECT_EQ(editor.draftConfig(), draft());
    EXPECT_EQ(model.workspaceCaptureRevision(), 1);
    EXPECT_EQ(toasts, QStringList {"WORKSPACE CAPTURED|3 Windows Stored"});
    EXPECT_EQ(writes, 0) << "config.json waits for Apply";

    const WorkspaceCaptureStatus status = WorkspaceCaptureStatus::read("btn_35");
    EXPECT_EQ(status.summary.text, frontToBack);
    ASSERT_TRUE(status.modified);
    QProcess date;
    // An independent reading of the file's modification time. The child process inherits TZ, so it
    // prints local time in the same zone as captureTimeText.
    date.start("date", {"-r", file, "+%H:%M:%S"});
    ASSERT_TRUE(date.waitForFinished(5000));
    EXPECT_EQ(captureTimeText(*status.modified), QString::fromUtf8(date.readAllStandardOutput()).trimmed());
    // The environment belongs to the whole process, so the zone is put back for tests that run
    // later.
    qunsetenv("TZ");
    tzset();

    // Clearing removes the file and leaves the address as it is.
    workspace.clearWorkspaceCapture(file);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(toasts.last(), "WORKSPACE CLEARED|Layout Data Removed");
    EXPECT_EQ(draft().actionURL, "sys://workspace/restore?id=btn_35");
    // Cleared elsewhere already: nothing to remove, the same result.
    workspace.clearWorkspaceCapture(file);
    // One toast from the capture and one from each of the two clears.
    EXPECT_EQ(toasts.size(), 3);
}

TEST_F(WorkspaceEditorX, ACaptureThatCannotWriteKeepsTheAddressAndSaysSo)
{
    showWindow("Alpha", "Doc", QRect(100, 100, 300, 200), 101);
    const ButtonConfig stored = pad(1, 0, "sys://workspace/restore?preset=morning");
    select(stored);
    const QString file = storageRootPath() + "/workspace_layout_btn_0.json";
    // A folder with something inside now occupies the layout's path, so the file cannot be written
    // there, and a plain removal fails as well because the folder is not empty.
    ASSERT_TRUE(QDir().mkpath(file + "/inside"));

    WorkspaceEditorModel workspace(model);
    EXPECT_FALSE(capture(workspace));
    // The PAD must not point at a layout that was never stored, so it keeps its preset address.
    EXPECT_EQ(draft(), stored);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(store.statusMessage().startsWith("❌ [")) << store.statusMessage().toStdString();

    // A layout that will not go away gets no "cleared" toast either.
    workspace.clearWorkspaceCapture(file);
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(store.statusMessage().contains("could not be removed"));
}

TEST_F(WorkspaceEditorX, ACaptureThatEndsAfterTheSelectionMovedLeavesTheNewPadAlone)
{
    showWindow("Alpha", "Doc", QRect(100, 100, 300, 200), 101);
    select(pad(1, 7, "sys://workspace/restore?preset=a"));
    WorkspaceEditorModel workspace(model);
    std::optional<bool> written;
    // The signal is watched here directly rather than through capture(), which would wait for the
    // end and leave no moment to move the selection in between.
    QObject::connect(&workspace, &WorkspaceEditorModel::captureFinished, &editor, [&](bool w) { written = w; });
    workspace.captureWorkspace();
    const ButtonConfig other = pad(1, 8, "sys://workspace/restore?preset=b");
    select(other);
    ASSERT_TRUE(waitFor([&] { return written.has_value(); }, 15000));
    EXPECT_TRUE(*written);
    // The layout goes to the PAD selected when the capture started, page 1, index 7, and not to
    // the one selected when it ended.
    EXPECT_TRUE(QFile::exists(workspaceLayoutPath("btn_7")));
    EXPECT_EQ(draft(), other);
    // The capture succeeded, yet it stays silent, as the panel now shows another PAD.
    EXPECT_TRUE(toasts.isEmpty());
}

} // namespace
} // namespace kestrune::test
