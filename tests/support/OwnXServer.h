#pragma once
// Runs the current test again in a child of this test program on a private
// Xvfb (with a window manager when asked), on the xcb platform, so that a
// test program otherwise drawn offscreen can drive real windows with real
// X events. The test's body runs in the child; the parent reports its
// result. Header-only.
#include "support/XServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace kestrune::test {

inline constexpr const char* kUnderOwnXVariable = "KT_UNDER_OWN_X";

inline bool underOwnX() { return qEnvironmentVariableIsSet(kUnderOwnXVariable); }

inline void runUnderOwnX(bool windowManager)
{
    XServer server(XServer::Options {{"1280x800x24"}, windowManager});
    KESTRUNE_REQUIRE_X(server);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kUnderOwnXVariable, "1");
    env.insert("DISPLAY", server.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("NO_AT_BRIDGE", "1");
    env.remove("WAYLAND_DISPLAY");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

// The first line of a test that must run under X.
#define KESTRUNE_UNDER_OWN_X(windowManager)                    \
    do {                                                       \
        if (!::kestrune::test::underOwnX()) {                  \
            ::kestrune::test::runUnderOwnX(windowManager);     \
            return;                                            \
        }                                                      \
    } while (0)

} // namespace kestrune::test
