#include "support/ChildProcess.h"
#include "support/HeadlessMutter.h"
#include "support/TempHome.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <csignal>

using namespace kestrune;

namespace {
// Starts the real executable in home and reads what it prints until marker
// shows (or 10 s go by).
QByteArray startHost(QProcess& host, QProcessEnvironment env, const test::TempHome& home, const char* marker)
{
    env.insert("XDG_DATA_HOME", home.dataHome());
    env.insert("XDG_CONFIG_HOME", home.configHome());
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(KESTRUNE_BINARY_DIR "/src/kestrune", {});
    if (!host.waitForStarted(5000))
        return {};
    QByteArray out;
    for (int i = 0; i < 100 && !out.contains(marker); ++i) {
        host.waitForReadyRead(100);
        out += host.readAll();
    }
    return out;
}
} // namespace

// The real executable, started as a user would start it, without a display.
TEST(HostProcess, StartsHeadlessCreatesDataFolderAndQuitsCleanlyOnSignal)
{
    for (int sig : {SIGTERM, SIGINT}) {
        test::TempHome home;
        QProcess host;
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        QByteArray out = startHost(host, env, home, "Host started");
        ASSERT_TRUE(out.contains("Host started")) << out.constData();
        EXPECT_TRUE(QFileInfo(home.dataFolder()).isDir());
        test::signalChild(host, sig);
        ASSERT_TRUE(host.waitForFinished(5000));
        out += host.readAll();
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), 0) << out.constData();
        EXPECT_TRUE(out.contains("Host stopped")) << out.constData();
    }
}

// In a GNOME Wayland session the host says at start that keys, pointer and
// scrolling go through Mutter's remote desktop interface.
TEST(HostProcess, NamesTheInputBackendAtStartInAWaylandSession)
{
    test::HeadlessMutter desktop;
    KESTRUNE_REQUIRE_MUTTER(desktop);
    test::TempHome home;
    QProcess host;
    auto env = desktop.environment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QByteArray out = startHost(host, env, home, "[InputSynth]");
    EXPECT_TRUE(out.contains("⌨️ [InputSynth] Keys, pointer and scrolling go through Mutter's remote desktop "
                             "interface (GNOME on Wayland).")) << out.constData();
    test::signalChild(host, SIGTERM);
    EXPECT_TRUE(host.waitForFinished(5000));
}
