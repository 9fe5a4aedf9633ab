#pragma once
// Running one test of this program again in a child on the xcb platform of
// a private X server, for test programs whose application runs offscreen.
#include "XServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace kestrune::test {

// True in the child: the test's body runs here.
inline bool inXChild() { return !qEnvironmentVariableIsEmpty("KT_X_CHILD"); }

// Starts the child with the test named by filter and checks that it passed.
inline void runTestInXChild(const QString& filter, XServer::Options options = {{"1280x800x24"}, true},
                            int timeoutMs = 180000)
{
    XServer server(std::move(options));
    KESTRUNE_REQUIRE_X(server);
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("KT_X_CHILD", "1");
    env.insert("DISPLAY", server.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    // Qt's own file dialogs, whatever the desktop around the test run.
    env.remove("XDG_CURRENT_DESKTOP");
    env.remove("QT_QPA_PLATFORMTHEME");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    ASSERT_TRUE(child.waitForFinished(timeoutMs));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

// The same for the test that is running.
inline void runCurrentTestInXChild(XServer::Options options = {{"1280x800x24"}, true})
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    runTestInXChild(QStringLiteral("%1.%2").arg(info->test_suite_name(), info->name()), std::move(options));
}

} // namespace kestrune::test

// The first line of a test whose body runs in the X child; the arguments
// are the XServer::Options of its server.
#define KESTRUNE_IN_X_CHILD(...)                                         \
    do {                                                                 \
        if (!::kestrune::test::inXChild()) {                             \
            ::kestrune::test::runCurrentTestInXChild(__VA_ARGS__);       \
            return;                                                      \
        }                                                                \
    } while (0)
