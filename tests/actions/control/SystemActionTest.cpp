#include "actions/control/PadModeControlProcessor.h"
#include "actions/control/SystemActions.h"
#include "actions/script/SafeAppleScriptRunner.h"
#include "core/Settings.h"
#include "platform/WindowSystem.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/XServer.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Desktops and show-desktop need a window manager: openbox on a private Xvfb.
class SystemActions : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new XServer(XServer::Options{{"1280x800x24"}, true});
        if (server_->ok())
            server_->exportDisplay();
        // Made after the display is exported, so that it finds the private server.
        WindowSystem::setShared(makeLinuxWindowSystem());
    }
    static void TearDownTestSuite()
    {
        // The window system goes before the server it is connected to.
        WindowSystem::setShared(nullptr);
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        KESTRUNE_REQUIRE_X(*server_);
        // Openbox ignores requests until it has finished starting: wait for a first round trip.
        ASSERT_TRUE(waitFor([] {
            // The request is part of the polled condition and so is sent again on each try, since
            // one that comes too early is lost.
            requestShowingDesktop(true);
            spin(50);
            return showingDesktop() == true;
        }, 5000));
        // The probe has left the desktop showing, so it is undone before the test starts.
        requestShowingDesktop(false);
        ASSERT_TRUE(waitFor([] { return showingDesktop() == false; }, 3000));
        // Settle on the first desktop; openbox answers the request in a moment.
        WindowSystem::shared().setCurrentDesktop(0);
        waitFor([] { return WindowSystem::shared().currentDesktop() == 0; }, 3000);
    }
    void press(const QString& url) { PadModeControlProcessor::shared().execute(std::nullopt, url, nullptr); }
    bool waitForLog(const QString& line) { return waitFor([&] { return log.contains(line); }, 3000); }
    void setCommand(const char* action, const QString& command)
    {
        Settings::shared().setValue(systemActionCommandKey(action), command);
        Settings::shared().sync();
    }

    TempHome home;
    LogCapture log;
    static inline XServer* server_ = nullptr;
};

TEST_F(SystemActions, SpaceLeftAndRightMoveOneDesktopWithoutWrapping)
{
    const int count = WindowSystem::shared().desktopCount();
    // Moving right from desktop 0 needs a second desktop to land on.
    ASSERT_GE(count, 2);
    press("sys://system?action=space_right");
    ASSERT_TRUE(waitForLog("🖥️ System Action Executed: Space Right"));
    // The line can appear before openbox has switched, so the desktop gets a wait of its own.
    EXPECT_TRUE(waitFor([] { return WindowSystem::shared().currentDesktop() == 1; }, 3000));
    log.clear();
    press("sys://system?action=space_left");
    ASSERT_TRUE(waitForLog("🖥️ System Action Executed: Space Left"));
    EXPECT_TRUE(waitFor([] { return WindowSystem::shared().currentDesktop() == 0; }, 3000));
    // Without this the earlier "Space Left" line would satisfy the next wait at once.
    log.clear();
    press("sys://system?action=space_left"); // already on the first: stays
    ASSERT_TRUE(waitForLog("🖥️ System Action Executed: Space Left"));
    // A move that must not happen leaves nothing to wait for, so a wrong one gets 100 ms to show.
    spin(100);
    EXPECT_EQ(WindowSystem::shared().currentDesktop(), 0);
}

TEST_F(SystemActions, ShowDesktopToggles)
{
    // SetUp has already read a value, so the optional is filled here.
    const bool before = *showingDesktop();
    press("sys://system?action=show_desktop");
    ASSERT_TRUE(waitForLog("🖥️ System Action Executed: Show Desktop"));
    EXPECT_TRUE(waitFor([&] { return showingDesktop() == !before; }, 3000));
    log.clear();
    press("sys://system?action=show_desktop");
    ASSERT_TRUE(waitForLog("🖥️ System Action Executed: Show Desktop"));
    EXPECT_TRUE(waitFor([&] { return showingDesktop() == before; }, 3000));
}

TEST_F(SystemActions, OthersRunTheConfiguredCommandOrSayTheyAreMissing)
{
    // With an interpreter path that leads nowhere, an action without a command has nothing left to
    // run.
    Settings::shared().setValue(QString(SafeAppleScriptRunner::interpreterSettingKey), QString("/nonexistent/osascript"));
    press("sys://system?action=mission_control");
    ASSERT_TRUE(waitFor([&] { return log.contains("❌ AppleScript Error: Mission Control is not available"); }, 3000));
    // The log also names the settings key under which a command can be given.
    EXPECT_TRUE(log.contains("kestrune_system_action_command_mission_control"));

    const QString marker = home.root() + "/launched";
    // The inner quotes keep the path one argument, even with a space in it.
    setCommand("launchpad", "touch \"" + marker + "\"");
    press("sys://system?action=launchpad");
    ASSERT_TRUE(waitForLog("🖥️ System Action Executed: Launchpad"));
    // There is no wait here: the success line must come only after the command has finished.
    EXPECT_TRUE(QFile::exists(marker));

    // On a non-zero exit, what the command wrote to stderr becomes the error text.
    setCommand("app_expose", "sh -c \"echo no expose here >&2; exit 3\"");
    press("sys://system?action=app_expose");
    ASSERT_TRUE(waitForLog("❌ AppleScript Error: no expose here"));

    setCommand("mission_control", "/nonexistent/tool");
    press("sys://system?action=mission_control");
    // The log is not cleared in this test, so the third error is the command that cannot be
    // started, after the missing Mission Control and the failed expose. Launchpad added none.
    ASSERT_TRUE(waitFor([&] { return log.lines().filter("❌ AppleScript Error:").size() == 3; }, 3000));
}

TEST_F(SystemActions, ScriptInterpreterGetsTheOneLineScript)
{
    // A stand-in interpreter that writes down its arguments.
    const QString argsFile = home.root() + "/args";
    const QString interpreter = home.root() + "/osascript";
    QFile f(interpreter);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The shell's printf repeats its format for each argument, so the bars mark where one ends.
    // The expected text therefore means exactly two arguments, "-e" and the script.
    f.write(("#!/bin/sh\nprintf '%s|' \"$@\" > '" + argsFile + "'\n").toUtf8());
    f.close();
    // The script is started as a program, which needs the execute permission.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Settings::shared().setValue(QString(SafeAppleScriptRunner::interpreterSettingKey), interpreter);
    Settings::shared().sync();
    press("sys://system?action=mission_control");
    ASSERT_TRUE(waitForLog("🖥️ System Action Executed: Mission Control"));
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), "-e|tell application \"System Events\" to key code 160|");
}

TEST_F(SystemActions, MalformedAndUnknownActions)
{
    // An address without an action, or with one that has no "=", is logged as invalid. An unknown
    // or empty value is passed over without an error line, and the match respects case.
    press("sys://system");
    press("sys://system?action");
    press("sys://system?action=MISSION_CONTROL");
    press("sys://system?action=");
    spin(300);
    EXPECT_TRUE(log.contains("❌ Invalid system URL: sys://system"));
    EXPECT_TRUE(log.contains("❌ Invalid system URL: sys://system?action"));
    // The two errors belong to the first two addresses, so the other two added none.
    EXPECT_EQ(log.lines().filter("❌").size(), 2);
    EXPECT_EQ(log.lines().filter("🖥️").size(), 0);
}

} // namespace
