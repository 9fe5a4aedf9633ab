/*
 * Runs SafeAppleScriptRunner against a small shell script that stands in for the interpreter, so
 * exit codes, pipes, time-outs and process clean-up are real. The fixture writes the script into a
 * temporary home and points the interpreter setting at it; the text passed to run then selects the
 * script's behaviour. A finished process gives an output, perhaps empty, and a non-zero exit adds
 * an error. A time-out or a missing interpreter gives an error and no output.
 */
#include "actions/script/SafeAppleScriptRunner.h"
#include "core/Settings.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

// A stand-in interpreter: a shell script that receives "-e <script>" and
// acts on the script text, so real child processes are run and reaped.
struct FakeInterpreter : ::testing::Test {
    // Must stay above path, which is built from home.root(); members are initialised in the order
    // they are declared.
    test::TempHome home;
    QString path = home.root() + "/fake-osascript";
    void SetUp() override
    {
        // The sleep branch writes its own process id before it sleeps, so the time-out test can
        // look that process up afterwards. fail-bytes prints two bytes that are not valid UTF-8.
        test::writeFile(path, R"(#!/bin/sh
[ "$1" = "-e" ] || { echo "bad args" >&2; exit 9; }
case "$2" in
  found) printf 'found\n' ;;
  silent) ;;
  sleep*) echo $$ > "$(dirname "$0")/sleeper.pid"; sleep 5; echo late ;;
  syntax) echo "0:5: syntax error: A identifier can't go after this" >&2; exit 1 ;;
  fail-quiet) exit 3 ;;
  fail-bytes) printf '\377\376' >&2; exit 4 ;;
  big) head -c 200000 /dev/zero | tr '\0' 'x'; printf 'END' ;;
  echo*) printf '%s' "$2" ;;
esac
)");
        // Without the execute bit the system would refuse to start the file, and each case would
        // fail as if no interpreter were there.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        Settings::shared().setValue(SafeAppleScriptRunner::interpreterSettingKey, path);
    }
};

} // namespace

// The final newline of "found" is cut off. On failure the error is the text from stderr, which may
// be empty; only when those bytes cannot be decoded does the exit code take its place.
TEST_F(FakeInterpreter, ResultsOfEachKindOfRun)
{
    struct Case {
        QString script;
        std::optional<QString> output, error;
    } cases[] = {
        {"found", QString("found"), std::nullopt},
        {"silent", QString(""), std::nullopt},
        {"syntax", QString(""), QString("0:5: syntax error: A identifier can't go after this")},
        {"fail-quiet", QString(""), QString("")},
        {"fail-bytes", QString(""), QString("Process terminated with code 4")},
        // One argument, never a shell: quotes and semicolons arrive as they are.
        {"echo \"a\"; rm -rf $HOME `x`", QString("echo \"a\"; rm -rf $HOME `x`"), std::nullopt},
    };
    for (const auto& c : cases) {
        const ScriptResult r = SafeAppleScriptRunner::run(c.script, 5.0);
        EXPECT_EQ(r.output, c.output) << c.script.toStdString();
        EXPECT_EQ(r.error, c.error) << c.script.toStdString();
    }
}

// The output is larger than a pipe usually holds. A runner that waited for the exit before reading
// would leave the script blocked in its write until the 5 s limit, which the 4000 ms bound would
// catch.
TEST_F(FakeInterpreter, LargeOutputDoesNotStallTheScript)
{
    QElapsedTimer t;
    t.start();
    const ScriptResult r = SafeAppleScriptRunner::run("big", 5.0);
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_FALSE(r.error.has_value());
    ASSERT_TRUE(r.output.has_value());
    EXPECT_EQ(r.output->size(), 200003);
    EXPECT_TRUE(r.output->endsWith("END"));
}

TEST_F(FakeInterpreter, TimeOutTerminatesAndReapsTheProcess)
{
    QElapsedTimer t;
    t.start();
    const ScriptResult r = SafeAppleScriptRunner::run("sleep", 0.5);
    // The script sleeps for 5 s, so staying under 3 s proves it was cut short. The lower bound
    // leaves 50 ms for timer inaccuracy.
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_GE(t.elapsed(), 450);
    EXPECT_FALSE(r.output.has_value());
    EXPECT_EQ(r.error, QString("osascript timed out after 0.5s"));
    const QByteArray pid = test::readFile(home.root() + "/sleeper.pid").trimmed();
    // With an empty id the path below would be /proc/ itself, which exists, and the failure would
    // point at the wrong cause.
    ASSERT_FALSE(pid.isEmpty());
    // Reaped: no process, not even a zombie, is left under that id.
    EXPECT_FALSE(QFile::exists("/proc/" + QString::fromLatin1(pid)));
}

TEST_F(FakeInterpreter, AsyncCompletesOffTheMainThread)
{
    std::atomic<bool> done {false}, onMain {true};
    std::optional<QString> out;
    SafeAppleScriptRunner::runAsync("found", 5.0, [&](std::optional<QString> o, std::optional<QString> e) {
        out = o;
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        // Set last: once the waiting loop sees done, out and onMain have been written as well.
        done = true;
    });
    QElapsedTimer t;
    t.start();
    // This loop handles no events, so a callback queued to the main thread would never run and the
    // wait would end after 5 s.
    while (!done && t.elapsed() < 5000)
        QThread::msleep(5);
    ASSERT_TRUE(done);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(out, QString("found"));
}

TEST(SafeAppleScriptRunner, WithoutInterpreterEveryCallFails)
{
    test::TempHome home;
    Settings::shared().setValue(SafeAppleScriptRunner::interpreterSettingKey, home.root() + "/missing");
    EXPECT_FALSE(SafeAppleScriptRunner::interpreterAvailable());
    const ScriptResult r = SafeAppleScriptRunner::run("anything", 1.0);
    EXPECT_FALSE(r.output.has_value());
    EXPECT_TRUE(r.error.has_value());
}

// Backslashes and quotes have to be escaped in one pass, or backslashes first. Quotes first would
// have their new backslashes doubled, and the quote would end the literal again.
TEST(SafeAppleScriptRunner, EscapesStringLiterals)
{
    EXPECT_EQ(SafeAppleScriptRunner::escapeStringLiteral(R"(say "hi" \ bye)"), R"(say \"hi\" \\ bye)");
}
