// The permission refresh: the order of its steps and threads, the defaults
// it leaves, the system-audio capture it starts, the real probes of this
// desktop, and the consent probe of "Request Initial OS Permission".
#include "SettingsTestSupport.h"

#include "actions/script/SafeAppleScriptRunner.h"
#include "app/settings/PermissionWatch.h"
#include "core/Settings.h"
#include "monitor/SystemAudioCaptureManager.h"
#include "platform/AudioOutput.h"
#include "support/PulseServer.h"

#include <QThread>
#include <QTimer>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// What the probes saw, in order, with the thread each ran on.
struct Journal {
    // Probes write from the worker while the test reads on the main thread, so both methods take
    // this lock.
    std::mutex m;
    QStringList steps;
    void add(const QString& step)
    {
        std::lock_guard lock(m);
        // The suffix records the calling thread, so one list comparison checks both order and
        // thread, as in "automation@worker".
        steps << step + (QThread::currentThread() == qApp->thread() ? "@main" : "@worker");
    }
    QStringList all()
    {
        std::lock_guard lock(m);
        return steps;
    }
};

// Installs a shell script as the interpreter. It saves its second argument, the script text, in
// script.txt beside itself and then runs body, which decides the output and the exit code. printf
// adds no newline, so the saved text can be compared exactly.
void useInterpreter(const TempHome& home, const QByteArray& body)
{
    const QString path = home.root() + "/osascript";
    writeFile(path, "#!/bin/sh\nprintf '%s' \"$2\" > \"$(dirname \"$0\")/script.txt\"\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    Settings::shared().setValue(SafeAppleScriptRunner::interpreterSettingKey, path);
    Settings::shared().sync();
}

// A missing key reads as false and would pass for a denied grant, so the last line also asks that
// a value was really stored.
bool storedGrantsAre(const PermissionGrants& g)
{
    return Settings::shared().value(SettingsKeys::lastAccessibility).toBool() == g.accessibility
        && Settings::shared().value(SettingsKeys::lastAutomation).toBool() == g.automation
        && Settings::shared().value(SettingsKeys::lastScreenRecording).toBool() == g.screenRecording
        && Settings::shared().contains(SettingsKeys::lastScreenRecording);
}

} // namespace

TEST(PermissionWatch, StepsRunInOrderAndTheWindowNeverWaitsForTheScript)
{
    TempHome home;
    Journal journal;
    // Set on the main thread and read by the probe on the worker, hence atomic.
    std::atomic<bool> release {false};
    bool capturing = false;
    PermissionProbes p;
    p.accessibility = [&] {
        journal.add("accessibility");
        return true;
    };
    p.automation = [&] {
        journal.add("automation");
        // Holds the worker until the test lets go. Were this probe run on the main thread, the
        // test would hang here, since release is set there.
        while (!release)
            QThread::msleep(2);
        return false;
    };
    p.screenRecording = [&] {
        journal.add("screenRecording");
        return true;
    };
    p.refreshLoginStatus = [&] { journal.add("login"); };
    p.isCapturing = [&] { return capturing; };
    p.startCapture = [&] {
        journal.add("startCapture");
        capturing = true;
    };
    PermissionWatch watch(p);
    QObject::connect(&watch, &PermissionWatch::grantsChanged, [&] {
        journal.add("grants");
        // The key must still be absent when the signal comes. The second refresh of this watch
        // reads the same grants, so a repeated signal would fail here too, as the key is stored by
        // then.
        EXPECT_FALSE(Settings::shared().contains(SettingsKeys::lastAccessibility)) << "stored last";
    });
    QObject::connect(&watch, &PermissionWatch::refreshFinished, [&] { journal.add("finished"); });

    watch.refreshPermissions();
    EXPECT_EQ(watch.refreshCount(), 1);
    // While the script hangs, the main loop keeps turning.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    // Five ticks can arrive only if the event loop runs while the probe is still held.
    ASSERT_TRUE(waitFor([&] { return ticks >= 5; }, 3000));
    EXPECT_EQ(watch.finishedCount(), 0);
    release = true;
    // Waits for the capture and not for the finish, because the capture starts after it and the
    // list would otherwise be one step short.
    ASSERT_TRUE(waitFor([&] { return journal.all().contains("startCapture@main"); }, 3000));
    EXPECT_EQ(journal.all(), (QStringList {"accessibility@main", "automation@worker", "screenRecording@worker",
                                           "grants@main", "login@main", "finished@main", "startCapture@main"}));
    EXPECT_EQ(watch.grants(), (PermissionGrants {true, false, true}));
    EXPECT_TRUE(storedGrantsAre(watch.grants()));

    // Running already: nothing more is started. Not granted: nothing is stopped.
    watch.refreshPermissions();
    // release is still true, so the automation probe returns at once this time.
    ASSERT_TRUE(waitFor([&] { return watch.finishedCount() == 2; }, 3000));
    // The capture follows the finish, so a wrong second start would only show after a few more
    // turns of the loop.
    spin(20);
    EXPECT_EQ(journal.all().count("startCapture@main"), 1);
    p.screenRecording = [] { return false; };
    PermissionWatch second(p);
    second.refreshPermissions();
    ASSERT_TRUE(waitFor([&] { return second.finishedCount() == 1; }, 3000));
    // The flag was set through the first watch; a refusal read by the second must leave it alone.
    EXPECT_TRUE(capturing);
    EXPECT_TRUE(storedGrantsAre({true, false, false}));
}

// Two runs overlap: the first is held and would answer true, the second answers false and
// finishes. When the first is let go, its true must change neither the grants nor the stored
// values.
TEST(PermissionWatch, ARunThatComesBackLateIsDropped)
{
    TempHome home;
    std::atomic<int> calls {0};
    std::atomic<bool> releaseFirst {false};
    PermissionProbes p;
    p.automation = [&] {
        // The first run hangs and would say "granted"; the second answers at once.
        if (calls++ == 0) {
            while (!releaseFirst)
                QThread::msleep(2);
            return true;
        }
        return false;
    };
    PermissionWatch watch(p);
    watch.refreshPermissions();
    // The first run must be inside the probe before the second starts, or the second might be the
    // one that is held.
    ASSERT_TRUE(waitFor([&] { return calls == 1; }, 3000));
    watch.refreshPermissions();
    ASSERT_TRUE(waitFor([&] { return watch.finishedCount() == 1; }, 3000));
    EXPECT_FALSE(watch.grants().automation);
    releaseFirst = true;
    // A dropped run still counts as finished, which tells the test that the late answer has come
    // in and can be checked.
    ASSERT_TRUE(waitFor([&] { return watch.finishedCount() == 2; }, 3000));
    EXPECT_FALSE(watch.grants().automation) << "the newer reading stays";
    EXPECT_TRUE(storedGrantsAre(watch.grants()));
}

TEST(PermissionWatch, TheDesktopsProbesWithASoundServerAndAScriptInterpreter)
{
    TempHome home;
    LogCapture log;
    PulseServer pulse;
    KESTRUNE_REQUIRE_PULSE(pulse);
    AudioOutput::setShared(makeLinuxAudioOutput());
    useInterpreter(home, "echo true\n");
    SystemAudioCaptureManager capture;
    int starts = 0;
    // Starts from the desktop's own probes and replaces only the two capture calls, so that starts
    // can be counted on a local manager.
    PermissionProbes p = PermissionProbes::system();
    p.isCapturing = [&] { return capture.isCapturing(); };
    p.startCapture = [&] {
        ++starts;
        capture.startCapture();
    };
    PermissionWatch watch(p);
    watch.refreshPermissions();
    ASSERT_TRUE(waitFor([&] { return watch.finishedCount() == 1; }, 8000));
    EXPECT_TRUE(watch.grants().screenRecording) << "the null sink has its monitor";
    EXPECT_TRUE(watch.grants().automation);
    // The capture has to be running before the next refresh, since that refresh decides by
    // isCapturing whether to start another.
    ASSERT_TRUE(waitFor([&] { return capture.isCapturing(); }, 8000));
    watch.refreshPermissions();
    ASSERT_TRUE(waitFor([&] { return watch.finishedCount() == 2; }, 8000));
    spin(50);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(log.count("[SystemAudioCaptureManager] ✅ System audio capture started successfully."), 1);
    EXPECT_TRUE(storedGrantsAre(watch.grants()));
    capture.stopCapture();
    AudioOutput::setShared(nullptr);
}

// Points the sound server and the interpreter at paths in the fresh home where nothing exists.
// Both probes must then finish with a plain refusal, and without the screen recording grant no
// capture starts.
TEST(PermissionWatch, NoSoundServerAndNoInterpreterReadAsNotGranted)
{
    TempHome home;
    const QByteArray old = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", ("unix:" + home.root() + "/no-such-server").toUtf8());
    AudioOutput::setShared(makeLinuxAudioOutput());
    Settings::shared().setValue(SafeAppleScriptRunner::interpreterSettingKey, home.root() + "/none");
    PermissionProbes p = PermissionProbes::system();
    int starts = 0;
    p.startCapture = [&] { ++starts; };
    PermissionWatch watch(p);
    watch.refreshPermissions();
    ASSERT_TRUE(waitFor([&] { return watch.finishedCount() == 1; }, 8000));
    EXPECT_FALSE(watch.grants().screenRecording);
    EXPECT_FALSE(watch.grants().automation);
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(storedGrantsAre(watch.grants()));
    AudioOutput::setShared(nullptr);
    // qgetenv gives an empty value for an unset variable, so empty is put back as unset.
    if (old.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", old);
}

TEST(PermissionWatch, TheConsentProbeLogsEitherOutcome)
{
    struct Case {
        QByteArray body;
        QString line;
    };
    for (const Case& c : {Case {"echo true\n", "✅ Automation Permission: OK"},
                          Case {"echo 'System Events got an error' >&2; exit 1\n",
                                "⚠️ Automation Permission Check: System Events got an error"}}) {
        // Made anew for each case, so neither the interpreter, the saved script nor the log lines
        // carry over from the one before.
        TempHome home;
        LogCapture log;
        useInterpreter(home, c.body);
        SystemSettingsView::requestInitialAutomationPermission();
        ASSERT_TRUE(waitFor([&] { return log.contains("Automation Permission"); }, 8000)) << c.body.constData();
        // Comparing the filtered list with a single entry also rules out a second line. In the
        // failing case the text after the colon is what the interpreter wrote to its error output.
        EXPECT_EQ(log.lines().filter("Automation Permission"), QStringList {c.line});
        EXPECT_EQ(QString::fromUtf8(readFile(home.root() + "/script.txt")), SystemSettingsView::consentProbeScript());
    }
    // Each browser has its own try block, so an error from the first does not keep the second from
    // being asked.
    EXPECT_EQ(SystemSettingsView::consentProbeScript(),
              "try\n    tell application \"Safari\" to get version\nend try\n"
              "try\n    tell application \"Google Chrome\" to get version\nend try");
}
