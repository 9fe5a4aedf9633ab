/*
 * Drives TriggerExecutor on an X display of its own and checks what each address leads to: a row
 * in the host, a log line, a started program or a focused window. Desktop entries written for the
 * tests run a recorder, so a test can read the arguments that a handler or application was started
 * with. Outcomes arrive through the event loop, so tests wait for a number of rows and often spin
 * a little longer where nothing more may happen. Script tests point the interpreter setting at a
 * shell script; window tests start this same program again as children that own the windows.
 */
#include "support/DesktopFixture.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/XServer.h"

#include "actions/script/SafeAppleScriptRunner.h"
#include "actions/trigger/TriggerExecutor.h"
#include "core/Settings.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

// One X server with a window manager per test process, and the program on
// the xcb platform: QDesktopServices hands URLs to xdg-open only there (the
// offscreen platform has no desktop services). Made before main() creates
// the application; without Xvfb the tests skip.
test::XServer& display()
{
    // Built on the first call and kept until the process ends. A window helper child returns
    // before calling this, so it starts no second server.
    static test::XServer server(test::XServer::Options{{"1280x800x24"}, true});
    return server;
}
const bool onOwnDisplay = [] {
    if (!qEnvironmentVariableIsEmpty("KT_WINDOW_TITLE"))
        return false; // a window helper child: the parent chose its display
    if (!display().ok())
        return false;
    display().exportDisplay();
    // Qt picks its platform plugin when the application object is constructed, so a later change
    // would have no effect.
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}();

// locksHeld is the host's lock count at the moment the row was logged, which lets a test check the
// order of release and report afterwards.
struct Row {
    QString buttonId, target, status;
    int locksHeld = 0;
};

// locks is the current balance and acquired only grows: 0 and 0 means no lock was taken, 0 and 2
// that two were taken and given back.
class RecordingHost final : public TriggerHost {
public:
    QList<Row> rows;
    int locks = 0, acquired = 0;
    QStringList raised;
    void logTrigger(const QString& b, const QString& t, const QString& s) override { rows << Row{b, t, s, locks}; }
    void acquireHeavyTaskLock() override { ++locks, ++acquired; }
    void releaseHeavyTaskLock() override { --locks; }
    void raiseAppWindow(const QString& app) override { raised << app; }
};

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves only this function, so a derived SetUp has to ask IsSkipped() before
        // going on.
        if (!onOwnDisplay)
            GTEST_SKIP() << "Xvfb could not be started";
        // The desktop's handler for pages, text files and folders records what it is given.
        xdg.writeRecorderEntry("kt-handler.desktop", "KT Handler", "open %u",
            "MimeType=x-scheme-handler/https;x-scheme-handler/http;text/plain;inode/directory;\n");
        for (const char* mime : {"x-scheme-handler/https", "x-scheme-handler/http", "text/plain", "inode/directory"})
            xdg.setDefault(mime, "kt-handler.desktop");
        // The first word tells the two roads apart: "open" with an address for a document handler,
        // "launched" for an application started by itself.
        xdg.writeRecorderEntry("rec.desktop", "Rec", "launched %U");
    }

    bool waitRows(int n, int timeoutMs = 5000)
    {
        return test::waitFor([&] { return host->rows.size() >= n; }, timeoutMs);
    }
    QString lastStatus() const { return host->rows.isEmpty() ? QString() : host->rows.last().status; }

    test::TempHome home;
    test::DesktopFixture xdg;
    test::LogCapture log;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    // Declared last: it takes the host on construction, and is destroyed before the host pointer,
    // the log and the desktop it works with.
    TriggerExecutor exec {host};
};

// --- kinds of address ---

TEST_F(TriggerTest, SystemAddressesGoWhereTheirParsedPathSays)
{
    QStringList control, workspace;
    exec.setControlHandler([&](const QString& u) { control << u; });
    exec.setWorkspaceHandler([&](const QString& u, const QString& peer) { workspace << u + "|" + peer; });

    // The host part and path decide, with exact case: Save, open and a bare workspace are unknown,
    // and so is the word save_preset in a query. Two addresses go to control, four to workspace
    // and eight are unknown.
    const QList<std::pair<QString, QString>> cases = {
        {"sys://volume?action=up", "control"},
        {"sys://volume/mute", "control"},
        {"sys://workspace/recall?preset=Morning", "workspace"},
        {"sys://workspace/restore?id=btn_3", "workspace"},
        {"sys://workspace/save?preset=M", "workspace"},
        {"sys://workspace/preset?name=A", "workspace"},
        {"sys://none", "unknown"},
        {"sys://system?action=mission_control", "unknown"},
        {"sys://system?action=save_preset", "unknown"}, // a word in the query is no workspace path
        {"sys://launcher/presets", "unknown"},
        {"sys://workspace?preset=A", "unknown"},
        {"sys://workspace/open", "unknown"},
        {"sys://workspace/Save", "unknown"},
        {"sys://workspaces/save", "unknown"},
    };
    int unknown = 0;
    for (const auto& [url, where] : cases) {
        // Growth is measured right after the call with no event loop turn between, so the handlers
        // have to be called directly; the rows of unknown addresses are waited for below.
        const auto c = control.size(), w = workspace.size();
        exec.executeTriggerURL("btn_7", url, "iPad");
        if (where == "unknown")
            ++unknown;
        EXPECT_EQ(control.size() - c, where == "control" ? 1 : 0) << url.toStdString();
        EXPECT_EQ(workspace.size() - w, where == "workspace" ? 1 : 0) << url.toStdString();
    }
    EXPECT_EQ(workspace.first(), "sys://workspace/recall?preset=Morning|iPad");
    ASSERT_TRUE(waitRows(unknown));
    // Rows must match the eight unknown addresses exactly; the extra time would let in a row
    // wrongly logged for a handled one.
    test::spin(150);
    ASSERT_EQ(host->rows.size(), unknown);
    for (const auto& r : host->rows) {
        EXPECT_EQ(r.status, "Unknown Action");
        EXPECT_EQ(r.buttonId, "btn_7");
    }
    EXPECT_EQ(host->rows.first().target, "sys://none");
}

TEST_F(TriggerTest, ClassifiesByPrefixAndSuffix)
{
    // A scheme in capitals is no web page: it names an application, which does not exist.
    exec.executeTriggerURL("btn_1", "HTTPS://example.com", "iPad");
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(host->rows[0].status, "[iPad] Launch App Failed");
    EXPECT_EQ(host->rows[0].target, "HTTPS://example.com");

    // Any mix of capitals of ".app", and ".app/", is an application.
    exec.executeTriggerURL("btn_1", "/Applications/REC.APP/", "iPad");
    ASSERT_TRUE(waitRows(2));
    EXPECT_EQ(host->rows[1].status, "[iPad] Launch App");
    // The entry is called Rec, so the name is matched without regard to case, while the row keeps
    // the spelling of the address.
    EXPECT_EQ(host->rows[1].target, "REC");
    ASSERT_EQ(xdg.waitForRecords(1).size(), 1);
    EXPECT_EQ(xdg.records()[0], QStringList{"launched"});
    EXPECT_TRUE(log.contains("🚀 Launched App: REC [from iPad]"));
}

// --- web pages ---

TEST_F(TriggerTest, WebPageOpensWithTheDefaultHandlerWithoutAnInterpreter)
{
    const QString url = "https://example.com/a b?q=\"x\"&y=\\";
    exec.executeTriggerURL("btn_2", url, "iPad");
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(host->rows[0].status, "[iPad] Open URL");
    EXPECT_EQ(host->rows[0].target, url);
    EXPECT_EQ(host->acquired, 0) << "no script, no lock";
    EXPECT_TRUE(log.contains("🌐 Opened new URL window [from iPad]"));
    const auto got = xdg.waitForRecords(1);
    ASSERT_EQ(got.size(), 1);
    ASSERT_EQ(got[0].size(), 2);
    EXPECT_EQ(got[0][0], "open");
    // Compared as parsed URLs, since the space and quotes may arrive percent-encoded; the row
    // above holds the text exactly as given.
    EXPECT_EQ(QUrl(got[0][1]), QUrl(url));
}

TEST_F(TriggerTest, WebPageThatCannotBeOpenedIsRecordedAsFailed)
{
    // An address with a scheme but no host: the failure must come without anything being handed to
    // a handler.
    exec.executeTriggerURL("btn_2", "https://", "iPad");
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(host->rows[0].status, "[iPad] Open URL Failed");
    EXPECT_TRUE(log.contains("⚠️ Failed to open URL: https:// [from iPad]"));
    test::spin(150);
    EXPECT_TRUE(xdg.records().isEmpty());
}

// A stand-in script interpreter: it keeps the script it was given, waits
// while a "hold" file exists, prints the "reply" file and exits with the
// code in "status".
class ScriptedTriggerTest : public TriggerTest {
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        if (IsSkipped())
            return;
        dir = xdg.root() + "/interp";
        QDir().mkpath(dir);
        const QString tool = dir + "/osascript";
        // The order of the steps matters: script.txt is written before the hold loop, so its
        // appearance tells a test that the interpreter is running and still blocked. The text is
        // taken from the second argument, and a missing status file means exit code 0.
        test::writeFile(tool, ("#!/bin/sh\n"
                               "d='" + dir + "'\n"
                               "printf '%s' \"$2\" > \"$d/script.txt\"\n"
                               "while [ -e \"$d/hold\" ]; do sleep 0.01; done\n"
                               "cat \"$d/reply\" 2>/dev/null\n"
                               "if [ -e \"$d/stderr\" ]; then cat \"$d/stderr\" >&2; fi\n"
                               "exit $(cat \"$d/status\" 2>/dev/null || echo 0)\n")
                                  .toUtf8());
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Settings::shared().setValue(SafeAppleScriptRunner::interpreterSettingKey, tool);
    }
    void reply(const QByteArray& text, int status = 0, const QByteArray& stderrText = {})
    {
        test::writeFile(dir + "/reply", text);
        test::writeFile(dir + "/status", QByteArray::number(status));
        // The file stays for the rest of the test, so replies with error text come last.
        if (!stderrText.isEmpty())
            test::writeFile(dir + "/stderr", stderrText);
    }
    QString script() const { return QString::fromUtf8(test::readFile(dir + "/script.txt")); }
    QString dir;
};

TEST_F(ScriptedTriggerTest, RefocusedTabIsReportedAndTheLockHeldMeanwhile)
{
    reply("Safari\n");
    // Keeps the interpreter waiting, which gives the test time to look at the lock and the absence
    // of rows in mid-run.
    test::writeFile(dir + "/hold", "");
    const QString url = "https://example.com/?q=\"a\\b\"";
    exec.executeTriggerURL("btn_3", url, "iPad");
    ASSERT_TRUE(test::waitFor([&] { return QFile::exists(dir + "/script.txt"); }, 5000));
    EXPECT_EQ(host->locks, 1);
    test::spin(50);
    EXPECT_TRUE(host->rows.isEmpty());
    QFile::remove(dir + "/hold");
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(host->rows[0].status, "[iPad] Open URL");
    EXPECT_EQ(host->rows[0].locksHeld, 0) << "the lock is released before the follow-up";
    EXPECT_EQ(host->acquired, 1);
    EXPECT_TRUE(log.contains("🔗 Re-focused URL in Safari [from iPad]"));
    EXPECT_EQ(host->raised, QStringList{"Safari"});
    // The values went in as string literals (quotes and backslashes escaped),
    // with the default https handler as the default browser.
    EXPECT_TRUE(script().contains(R"(findAndFocusURL("https://example.com/?q=\"a\\b\"", "KT Handler", ")"))
        << script().right(200).toStdString();
    test::spin(150);
    EXPECT_TRUE(xdg.records().isEmpty()) << "a refocused page is not opened again";
}

TEST_F(ScriptedTriggerTest, NotFoundOrScriptErrorOpensThePagePlainly)
{
    // The interpreter ran but found no tab, so the page goes to the default handler and the row
    // looks like that of a refocused page.
    reply("not-found");
    exec.executeTriggerURL("btn_3", "https://example.org/", "iPad");
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(host->rows[0].status, "[iPad] Open URL");
    ASSERT_EQ(xdg.waitForRecords(1).size(), 1);

    // A failing script ends the same way: the error is logged, but the status is still Open URL,
    // because the fallback opened the page.
    reply("", 1, "execution error: boom");
    exec.executeTriggerURL("btn_3", "http://example.net/", "iPad");
    ASSERT_TRUE(waitRows(2));
    EXPECT_EQ(host->rows[1].status, "[iPad] Open URL");
    EXPECT_TRUE(log.contains("[AppleScript Error] execution error: boom"));
    ASSERT_EQ(xdg.waitForRecords(2).size(), 2);
    EXPECT_EQ(host->locks, 0);
    EXPECT_EQ(host->acquired, 2);
}

TEST_F(ScriptedTriggerTest, UnknownNameAsksTheInterpreterAndTellsTheOutcome)
{
    // Empty output with exit code 0 is enough for success; the name belongs to no entry written
    // for this test.
    reply("");
    exec.executeTriggerURL("btn_4", "Some Mac App", "iPad");
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(host->rows[0].status, "[iPad] Launch App");
    EXPECT_TRUE(log.contains("🚀 Activated App: Some Mac App [from iPad]"));
    EXPECT_TRUE(script().startsWith("tell application \"Some Mac App\"\n\tactivate\n\treopen"));

    reply("", 1, "Can't get application \"Nope\".");
    // The quote in the name must reach the script escaped, or it would end the string literal
    // early and the rest would be read as code.
    exec.executeTriggerURL("btn_4", "Nope\"", "iPad");
    ASSERT_TRUE(waitRows(2));
    EXPECT_EQ(host->rows[1].status, "[iPad] Launch App Failed");
    EXPECT_TRUE(script().startsWith("tell application \"Nope\\\"\""));
}

// --- files and folders ---

TEST_F(TriggerTest, FoldersAndFilesOpenWithTheirHandlers)
{
    const QString folder = xdg.root() + "/My Folder";
    QDir().mkpath(folder);
    const QString file = xdg.root() + "/notes 100%zz.txt";
    test::writeFile(file, "hello\n");

    // The folder is addressed with %20 for its space; the row and the log must show the decoded
    // path.
    exec.executeTriggerURL("btn_5", "file://" + QString(folder).replace(" ", "%20"), "iPad");
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(host->rows[0].status, "[iPad] Open Folder");
    EXPECT_EQ(host->rows[0].target, folder);
    EXPECT_TRUE(log.contains("📁 Opened folder: " + folder + " [from iPad]"));

    // An invalid escape keeps its percent signs.
    exec.executeTriggerURL("btn_5", file, "iPad");
    ASSERT_TRUE(waitRows(2));
    EXPECT_EQ(host->rows[1].status, "[iPad] Open File");
    EXPECT_EQ(host->rows[1].target, file);
    EXPECT_TRUE(log.contains("📄 Opened file: " + file + " [from iPad]"));

    // Each reached the handler of its type ("browser" when xdg-open could not tell the type).
    auto got = xdg.waitForRecords(2);
    ASSERT_EQ(got.size(), 2);
    QStringList opened;
    for (const auto& r : got)
        opened << r.value(0) + " " + QUrl::fromUserInput(r.value(1)).toLocalFile();
    // The handlers are separate processes and may record in either order. Sorted, "My Folder"
    // comes before "notes" because capitals sort first.
    opened.sort();
    EXPECT_EQ(opened, (QStringList{"open " + folder, "open " + file}));
}

TEST_F(TriggerTest, MissingFileIsAFailureAndNothingIsAsked)
{
    const QString missing = xdg.root() + "/no such file.txt";
    exec.executeTriggerURL("btn_6", "file://" + missing, "iPad");
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(host->rows[0].status, "[iPad] Open File Failed");
    EXPECT_EQ(host->rows[0].target, missing);
    EXPECT_TRUE(log.contains("⚠️ Failed to open file: " + missing + " [from iPad]"));
    test::spin(150);
    EXPECT_TRUE(xdg.records().isEmpty());
}

TEST_F(TriggerTest, DesktopFileAddressIsAnApplication)
{
    const QString entry = xdg.userApps() + "/rec.desktop";
    exec.executeTriggerURL("btn_6", "file://" + entry, "iPad");
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(host->rows[0].status, "[iPad] Launch App");
    EXPECT_EQ(host->rows[0].target, "Rec");
    const auto got = xdg.waitForRecords(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], QStringList{"launched"}) << "started from its Exec line, not opened as a document";
}

// --- applications ---

TEST_F(TriggerTest, NamesOfApplicationsLaunchOnlyInstalledEntries)
{
    const QString pwned = xdg.root() + "/pwned";
    // Removing each ".app" turns "R.appec.app" into "Rec"; "Rec%20.app" becomes "Rec " with its
    // trailing space, which matches no entry. The two touch lines are plain names to look up: if
    // either ran as a command, the file pwned would exist.
    const QList<std::tuple<QString, QString, QString>> cases = {
        // url, target, status
        {"Rec", "Rec", "[iPad] Launch App"},
        {"Rec.app", "Rec", "[iPad] Launch App"},
        {"R.appec.app", "Rec", "[iPad] Launch App"}, // every ".app" goes
        {"file:///Applications/Rec%20.app", "Rec ", "[iPad] Launch App Failed"},
        {"Nope", "Nope", "[iPad] Launch App Failed"},
        {"touch " + pwned, "touch " + pwned, "[iPad] Launch App Failed"},
        {"sh -c 'touch " + pwned + "'", "sh -c 'touch " + pwned + "'", "[iPad] Launch App Failed"},
    };
    int n = 0;
    for (const auto& [url, target, status] : cases) {
        exec.executeTriggerURL("btn_8", url, "iPad");
        ASSERT_TRUE(waitRows(++n)) << url.toStdString();
        EXPECT_EQ(host->rows.last().target, target) << url.toStdString();
        EXPECT_EQ(host->rows.last().status, status) << url.toStdString();
    }
    EXPECT_TRUE(log.contains("⚠️ Failed to launch app: The application “Nope” cannot be found"));
    EXPECT_EQ(xdg.waitForRecords(3).size(), 3);
    test::spin(150);
    EXPECT_EQ(xdg.records().size(), 3);
    EXPECT_FALSE(QFile::exists(pwned));
}

TEST_F(TriggerTest, BrokenEntryIsAFailedLaunch)
{
    // The entry is there under its name, but its program does not exist, so the failure must come
    // from starting it.
    xdg.writeEntry(xdg.userApps(), "ghost.desktop", "Type=Application\nName=Ghost\nExec=kt-no-such-program %U");
    exec.executeTriggerURL("btn_9", "Ghost", "iPad");
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(host->rows[0].status, "[iPad] Launch App Failed");
    EXPECT_TRUE(log.contains("⚠️ Failed to launch app: "));
}

TEST_F(TriggerTest, FollowUpsDoNothingOnceTheExecutorIsGone)
{
    auto shortLived = std::make_unique<TriggerExecutor>(host);
    shortLived->executeTriggerURL("btn_1", "sys://none", "iPad");
    shortLived->executeTriggerURL("btn_1", "Nope", "iPad");
    // Destroyed before the event loop has turned, with both follow-ups still pending. The host
    // lives on in the fixture, so a late row would be seen.
    shortLived.reset();
    test::spin(150);
    EXPECT_TRUE(host->rows.isEmpty());
}

TEST(TriggerHelpers, PercentDecodingKeepsInvalidEscapes)
{
    // %C3%A9 are the two UTF-8 bytes of one letter, so the escapes have to become bytes first and
    // text afterwards.
    EXPECT_EQ(TriggerExecutor::percentDecodedOrSame("/a%20b/%C3%A9"), QString("/a b/é"));
    EXPECT_EQ(TriggerExecutor::percentDecodedOrSame("/100%zz"), QString("/100%zz"));
    EXPECT_EQ(TriggerExecutor::percentDecodedOrSame("/a%2"), QString("/a%2"));
    EXPECT_EQ(TriggerExecutor::percentDecodedOrSame("/bad%FF"), QString("/bad%FF")) << "not UTF-8";
}

// --- windows under a window manager ---

// Run in a child process: shows one window whose WM_CLASS and title the
// parent chose, until it is killed (or 20 s pass).
TEST(TriggerWindowHelper, DISABLED_ShowWindow)
{
    if (qEnvironmentVariableIsEmpty("KT_WINDOW_TITLE"))
        GTEST_SKIP();
    // Qt takes the class half of WM_CLASS from the application name and the instance half from
    // RESOURCE_NAME, so the name is set before the window is made.
    QCoreApplication::setApplicationName(qEnvironmentVariable("KT_WINDOW_CLASS"));
    QWidget w;
    w.setWindowTitle(qEnvironmentVariable("KT_WINDOW_TITLE"));
    w.resize(320, 200);
    w.show();
    QTimer::singleShot(20000, qApp, &QCoreApplication::quit);
    qApp->exec();
}

class TriggerWindowTest : public TriggerTest {
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        if (IsSkipped())
            return;
        if (!WindowSystem::shared().available())
            GTEST_SKIP() << "no EWMH window manager";
    }
    void TearDown() override
    {
        // Waiting after the kill lets each child end before its QProcess is destroyed and the next
        // test looks at the windows. After a skip the list is empty.
        for (auto& c : children) {
            c->kill();
            c->waitForFinished(2000);
        }
    }
    // Starts a window owned by a child process; returns its window id.
    uint64_t showWindow(const QString& instance, const QString& wmClass, const QString& title)
    {
        auto child = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("RESOURCE_NAME", instance);
        env.insert("KT_WINDOW_CLASS", wmClass);
        env.insert("KT_WINDOW_TITLE", title);
        child->setProcessEnvironment(env);
        child->setStandardOutputFile(QProcess::nullDevice());
        child->setStandardErrorFile(QProcess::nullDevice());
        // The helper test is disabled so that a normal run leaves it out; the flag and the filter
        // make the child run just that one.
        child->start(QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=TriggerWindowHelper.DISABLED_ShowWindow"});
        if (!child->waitForStarted())
            return 0;
        // Read before the move, which leaves child empty.
        const int64_t pid = child->processId();
        children.push_back(std::move(child));
        uint64_t id = 0;
        // Process id and title must both match. After 5 s without a match the id is still 0, which
        // callers treat as failure.
        test::waitFor([&] {
            for (const auto& w : WindowSystem::shared().windowsFrontToBack())
                if (w.pid == pid && w.title == title)
                    id = w.id;
            return id != 0;
        }, 5000);
        return id;
    }
    // Activation goes through the window manager and takes effect later, so the active window is
    // polled instead of read once.
    bool isActive(uint64_t id)
    {
        return test::waitFor([&] { return WindowSystem::shared().activeWindow() == id; }, 3000);
    }
    std::vector<std::unique_ptr<QProcess>> children;
};

TEST_F(TriggerWindowTest, RunningApplicationIsBroughtBackNotLaunchedAgain)
{
    // StartupWMClass equals the instance name given to the child below, which ties the window to
    // this entry. Exec runs the recorder, so a second launch would leave a record.
    xdg.writeEntry(xdg.userApps(), "helper.desktop",
        "Type=Application\nName=Helper Win\nExec=" + xdg.recorder() + " helper\nStartupWMClass=kt-helper-win");
    const uint64_t helper = showWindow("kt-helper-win", "Kthelper", "Helper Window");
    ASSERT_NE(helper, 0u);
    const uint64_t other = showWindow("kt-other", "Ktother", "Other Window");
    ASSERT_NE(other, 0u);
    WindowSystem& ws = WindowSystem::shared();
    ASSERT_TRUE(ws.minimize(helper));
    ASSERT_TRUE(test::waitFor([&] { auto w = ws.window(helper); return w && w->minimized; }, 5000));

    exec.executeTriggerURL("btn_10", "Helper Win.app", "iPad");
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(host->rows[0].status, "[iPad] App Focus");
    EXPECT_EQ(host->rows[0].target, "Helper Win");
    EXPECT_TRUE(log.contains("🚀 Activated App: Helper Win [from iPad]"));
    EXPECT_TRUE(isActive(helper));
    EXPECT_FALSE(ws.window(helper)->minimized);
    EXPECT_EQ(host->raised, QStringList{"Helper Win"});
    test::spin(150);
    EXPECT_TRUE(xdg.records().isEmpty()) << "not launched a second time";

    // The path road finds it by its name as well.
    ASSERT_TRUE(ws.activate(other));
    // With another window in front first, the check below cannot pass on the focus left from the
    // first trigger.
    ASSERT_TRUE(isActive(other));
    exec.executeTriggerURL("btn_10", "/Applications/Helper Win.app", "iPad");
    ASSERT_TRUE(waitRows(2));
    EXPECT_EQ(host->rows[1].status, "[iPad] App Focus");
    EXPECT_TRUE(isActive(helper));
}

TEST_F(TriggerWindowTest, ChromeAppWindowIsFocusedInsteadOfLaunching)
{
    xdg.writeEntry(xdg.userApps(), "chrome-abcdefgh-Default.desktop",
        "Type=Application\nName=My PWA\nExec=" + xdg.recorder() + " --app-id=abcdefgh\nStartupWMClass=crx_abcdefgh");
    // The title has nothing in common with "My PWA"; what links this window to the entry is the
    // instance name, equal to its StartupWMClass.
    const uint64_t pwa = showWindow("crx_abcdefgh", "Chromium", "Something else");
    // No entry written here is called YouTube Music, so the title, which begins with that name, is
    // what leads to this window.
    const uint64_t music = showWindow("chromium", "Chromium", "YouTube Music - A Song");
    const uint64_t other = showWindow("kt-other", "Ktother", "Other Window");
    ASSERT_TRUE(pwa && music && other);
    ASSERT_TRUE(isActive(other));

    exec.executeTriggerURL("btn_11", "My PWA", "iPad");
    ASSERT_TRUE(waitRows(1));
    EXPECT_EQ(host->rows[0].status, "[iPad] PWA Focus");
    EXPECT_EQ(host->rows[0].target, "My PWA");
    EXPECT_TRUE(log.contains("🚀 Focused Chrome PWA: My PWA [from iPad]"));
    EXPECT_TRUE(isActive(pwa));

    exec.executeTriggerURL("btn_11", "YouTube Music", "iPad");
    ASSERT_TRUE(waitRows(2));
    EXPECT_EQ(host->rows[1].status, "[iPad] PWA Focus");
    EXPECT_TRUE(isActive(music));
    test::spin(150);
    EXPECT_TRUE(xdg.records().isEmpty()) << "the app was not launched";

    // With its window gone the app is launched from its entry.
    children.front()->kill();
    // showWindow appends in the order of the calls, so front() is the process that owns the pwa
    // window.
    children.front()->waitForFinished(2000);
    // Until the window is gone from the window system's view, the trigger could still focus it
    // instead of launching.
    ASSERT_TRUE(test::waitFor([&] { return !WindowSystem::shared().window(pwa); }, 5000));
    exec.executeTriggerURL("btn_11", "My PWA", "iPad");
    ASSERT_TRUE(waitRows(3));
    EXPECT_EQ(host->rows[2].status, "[iPad] Launch App");
    const auto got = xdg.waitForRecords(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], QStringList{"--app-id=abcdefgh"});
}

} // namespace
