/*
 * Tests the automation probe against a shell script put in the place of osascript, and the log
 * lines written for a consent result. Each probe case gets a fresh home, where useInterpreter
 * writes the script and points the runner's setting at it; the probe then runs it and its answer
 * is compared with the expected one. The probe's own text and the logging are checked without any
 * interpreter.
 */
#include "app/AutomationPermission.h"

#include "actions/script/SafeAppleScriptRunner.h"
#include "core/Settings.h"
#include "support/FakeRemote.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {
// An interpreter standing in for osascript: it records its arguments and answers as told.
void useInterpreter(const test::TempHome& home, const QByteArray& body)
{
    const QString path = home.root() + "/osascript";
    // The second argument is saved before the body runs, so the cases that fail or time out leave
    // their record too. Since printf adds no newline, the saved text can be compared exactly.
    test::writeFile(path, "#!/bin/sh\nprintf '%s' \"$2\" > \"$(dirname \"$0\")/script.txt\"\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    Settings::shared().setValue(SafeAppleScriptRunner::interpreterSettingKey, path);
}
} // namespace

TEST(AutomationPermission, ProbeAnswersOnlyForPlainTrue)
{
    struct Case {
        QByteArray body;
        bool expected;
    };
    const Case cases[] = {
        {"echo true\n", true},
        {"printf '  true \\n\\n'\n", true},  // the runner trims white space
        {"echo false\n", false},
        {"echo True\n", false},
        {"echo true; exit 1\n", false},     // an error wins over the output
        {"exit 0\n", false},                 // no output
        {"sleep 5; echo true\n", false},     // past the time-out
    };
    for (const Case& c : cases) {
        test::TempHome home;
        useInterpreter(home, c.body);
        // With a limit of half a second, the body that sleeps for 5 seconds is cut off before it
        // can print "true".
        EXPECT_EQ(AutomationPermission::isAutomationPermitted(0.5), c.expected) << c.body.constData();
        EXPECT_EQ(QString::fromUtf8(test::readFile(home.root() + "/script.txt")), AutomationPermission::probeScript());
    }
    test::TempHome home;
    // An interpreter that cannot be started counts as not permitted.
    Settings::shared().setValue(SafeAppleScriptRunner::interpreterSettingKey, home.root() + "/missing");
    EXPECT_FALSE(AutomationPermission::isAutomationPermitted());
}

TEST(AutomationPermission, ProbeScriptAddressesOnlyRunningApplications)
{
    const QString s = AutomationPermission::probeScript();
    EXPECT_TRUE(s.startsWith("set hasEvents to true\ntry\n    if application \"System Events\" is running then\n"));
    EXPECT_TRUE(s.endsWith("end try\nreturn hasEvents"));
    EXPECT_EQ(s.count("is running then"), 3);
    // hasEvents starts as true and these three lines turn it false for error -1743 alone.
    EXPECT_EQ(s.count("if errNum is -1743 then set hasEvents to false"), 3);
}

TEST(AutomationPermission, ConsentOutcomeIsLoggedOnMain)
{
    test::LogCapture log;
    AutomationPermission::logAutomationCheckResultOnMain(QString("x"), std::nullopt);
    AutomationPermission::logAutomationCheckResultOnMain(std::nullopt, QString("osascript timed out after 3.0s"));
    // The lines may arrive after the calls return, so both are awaited before their order and
    // wording are compared.
    ASSERT_TRUE(test::waitFor([&] { return log.lines().size() >= 2; }, 3000));
    EXPECT_EQ(log.lines()[0], "✅ Automation Permission: OK");
    EXPECT_EQ(log.lines()[1], "⚠️ Automation Permission Check: osascript timed out after 3.0s");
}
