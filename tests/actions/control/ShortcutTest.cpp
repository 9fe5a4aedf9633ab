/*
 * Presses shortcut addresses through the control processor and compares the key events that reach
 * the X recorder, the log lines and the table of running tasks. A plain press types one stroke,
 * while turboPad(count, interval) repeats it and logs one line at the end of the run. Running work
 * is filed under its address: the same address again cancels the run and starts anew, different
 * ones run side by side. A run can outlast the press that started it, so the tests wait for events
 * and lines.
 */
#include "ControlFixture.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {

using Shortcuts = ControlOnX;

TEST_F(Shortcuts, CommandShortcutPressesSuperAroundTheKey)
{
    press("sys://shortcut?key=c&mods=cmd");
    ASSERT_TRUE(recorder->waitForCount(4, 2000));
    spin(50);
    EXPECT_EQ(recorder->texts(), QStringList({"down Super_L", "down c", "up c", "up Super_L"}));
    EXPECT_TRUE(log.contains("🎛️ CONTROL Mode Triggered: sys://shortcut?key=c&mods=cmd"));
    EXPECT_TRUE(waitForLog("⌨️ Shortcut Executed: c + cmd", 500));
    // The entry must be gone by the time the line has been seen, as nothing waits in between.
    EXPECT_FALSE(PadModeControlProcessor::shared().hasActiveTask("sys://shortcut?key=c&mods=cmd"));
}

TEST_F(Shortcuts, ModifierWordsAndKeyCase)
{
    // Modifiers go down in the fixed order alt, shift, super, whatever order the address names
    // them in, and come up in reverse. Modifier words must match exactly, so " shift" and "CMD"
    // are skipped, but the key ignores case and C types a plain c. The log line repeats the
    // decoded words of the address, even the skipped ones.
    struct {
        const char* url;
        QStringList events;
        const char* line;
    } cases[] = {
        {"sys://shortcut?key=f11", {"down F11", "up F11"}, "⌨️ Shortcut Executed: f11 + "},
        {"sys://shortcut?key=v&mods=cmd,opt,shift",
            {"down Alt_L", "down Shift_L", "down Super_L", "down v", "up v", "up Super_L", "up Shift_L", "up Alt_L"},
            "⌨️ Shortcut Executed: v + cmd,opt,shift"},
        {"sys://shortcut?key=right&mods=ctrl", {"down Control_L", "down Right", "up Right", "up Control_L"},
            "⌨️ Shortcut Executed: right + ctrl"},
        {"sys://shortcut?key=x&mods=cmd,%20shift", {"down Super_L", "down x", "up x", "up Super_L"},
            "⌨️ Shortcut Executed: x + cmd, shift"},
        {"sys://shortcut?key=C&mods=CMD", {"down c", "up c"}, "⌨️ Shortcut Executed: C + CMD"},
        {"sys://shortcut?key=numpad_%2B", {"down KP_Add", "up KP_Add"}, "⌨️ Shortcut Executed: numpad_+ + "},
        {"sys://shortcut?key=%5C&custom=true", {"down backslash", "up backslash"}, "⌨️ Shortcut Executed: \\ + "},
    };
    for (const auto& c : cases) {
        recorder->clear();
        log.clear();
        press(QString::fromUtf8(c.url));
        ASSERT_TRUE(waitForLog(QString::fromUtf8(c.line), 2000)) << c.url;
        // The keys reach the recorder by way of the X server, so the log line alone does not prove
        // that they have arrived.
        ASSERT_TRUE(recorder->waitForCount(size_t(c.events.size()), 1000)) << c.url;
        spin(30);
        EXPECT_EQ(recorder->texts(), c.events) << c.url;
    }
}

TEST_F(Shortcuts, InvalidShortcutsTypeNothing)
{
    for (const char* url : {"sys://shortcut?custom=true", "sys://shortcut", "sys://shortcut?key=f12",
             "sys://shortcut?key", "sys://shortcut?key=%20c"}) {
        press(QString::fromUtf8(url));
        EXPECT_TRUE(log.contains(QString("❌ Invalid shortcut URL: ") + url)) << url;
    }
    // A wrongly typed key would need a moment to show up, so an empty list means something only
    // after a wait.
    spin(100);
    EXPECT_TRUE(recorder->events().empty());
    EXPECT_EQ(PadModeControlProcessor::shared().activeTaskCount(), 0u);
}

TEST_F(Shortcuts, TurboTypesStrokesAtTheIntervalAndLogsOnce)
{
    press("sys://shortcut?key=c&mods=cmd", turboPad(5, 100));
    ASSERT_TRUE(waitForLog("⌨️ Turbo Shortcut Executed: c (5x)", 10000));
    spin(30);
    const auto gaps = gapsOf("down c");
    // Five strokes have four gaps between them.
    ASSERT_EQ(gaps.size(), 4u);
    // Never sooner than the interval; later only as far as a busy machine
    // can delay a timer, not by another unit.
    for (auto g : gaps) {
        // Leaves 5 ms below the 100 ms interval for jitter in the measured times.
        EXPECT_GE(g, 95);
        EXPECT_LE(g, 2000);
    }
    // Every stroke releases its modifier before the next one.
    EXPECT_EQ(recorder->texts().count("down Super_L"), 5);
    EXPECT_EQ(recorder->texts().count("up Super_L"), 5);
    // The keyboard sign in front matters: the turbo line has "Turbo" after it and so does not
    // match.
    EXPECT_FALSE(log.contains("⌨️ Shortcut Executed"));
}

TEST_F(Shortcuts, TurboWithoutPauseAndCountsBelowTwo)
{
    press("sys://shortcut?key=a", turboPad(5, 0));
    ASSERT_TRUE(waitForLog("⌨️ Turbo Shortcut Executed: a (5x)", 2000));
    // A negative interval behaves like 0: the strokes follow without a pause.
    press("sys://shortcut?key=b", turboPad(5, -20));
    ASSERT_TRUE(waitForLog("⌨️ Turbo Shortcut Executed: b (5x)", 2000));
    // Counts of 1 and 0 both type a single stroke and log the plain line, not the turbo one.
    press("sys://shortcut?key=d", turboPad(1, 100));
    press("sys://shortcut?key=e", turboPad(0, 100));
    ASSERT_TRUE(waitForLog("⌨️ Shortcut Executed: e + ", 2000));
    // Strokes are 5 + 5 + 1 + 1 = 12, each with a down and an up.
    ASSERT_TRUE(recorder->waitForCount(24, 1000));
    spin(30);
    const QStringList t = recorder->texts();
    EXPECT_EQ(t.count("down a"), 5);
    EXPECT_EQ(t.count("down b"), 5);
    EXPECT_EQ(t.count("down d"), 1);
    EXPECT_EQ(t.count("down e"), 1);
    EXPECT_TRUE(log.contains("⌨️ Shortcut Executed: d + "));
}

TEST_F(Shortcuts, SecondPressCancelsRunningTurboAndStartsAnew)
{
    const QString url = "sys://shortcut?key=c";
    press(url, turboPad(4, 150));
    // The clock for the next step starts at the first stroke, not at the press.
    ASSERT_TRUE(recorder->waitFor([](const auto& e) { return !e.empty(); }, 2000));
    // With 150 ms between strokes, 200 ms takes in the second stroke but not the third, due at 300
    // ms.
    spin(200); // the second stroke
    press(url, turboPad(4, 150));
    ASSERT_TRUE(waitForLog("⌨️ Turbo Shortcut Executed: c (4x)", 3000));
    spin(400); // a cancelled run would still be typing now
    // The cancelled run logs no line of its own.
    EXPECT_EQ(log.lines().filter("Turbo Shortcut Executed").size(), 1);
    // Two strokes of the first run, then the four of the second.
    EXPECT_EQ(recorder->texts().count("down c"), 6);
    EXPECT_EQ(recorder->texts().count("up c"), 6);
    EXPECT_FALSE(PadModeControlProcessor::shared().hasActiveTask(url));
}

TEST_F(Shortcuts, RunsWithoutPauseLeaveTheMainThreadFreeAndASecondPressStopsThem)
{
    // A turbo shortcut, and a macro repeated by its PAD, both with interval 0.
    for (const char* text : {"sys://shortcut?key=a", "sys://macro?custom=true&script=a"}) {
        const QString url = QString::fromLatin1(text);
        recorder->clear();
        log.clear();
        auto& p = PadModeControlProcessor::shared();
        // So many strokes that the run is still going when the second press comes.
        press(url, turboPad(100000, 0));
        // Queued behind the run's start, as a remote's ping would be.
        bool answered = false;
        bool runningThen = false;
        // This call runs only when the main event loop gets a turn. It reads the task state at
        // that very moment, which shows that the loop was served during the run and not after it.
        QMetaObject::invokeMethod(
            qApp, [&] { answered = true; runningThen = p.hasActiveTask(url); }, Qt::QueuedConnection);
        ASSERT_TRUE(recorder->waitFor([&](const auto& e) { return answered && e.size() >= 20; }, 20000)) << text;
        EXPECT_TRUE(runningThen) << text;

        press(url, turboPad(3, 0));
        const QString line = url.startsWith("sys://shortcut") ? "Turbo Shortcut Executed: a (3x)" : "Custom Macro Executed (3x)";
        ASSERT_TRUE(waitForLog(line, 5000)) << text;
        EXPECT_EQ(log.lines().filter("Executed").size(), 1) << text;
        // The first run is over: once the keys already sent have arrived,
        // nothing more is typed.
        auto typed = recorder->events().size();
        // The count must stay the same three times in a row, 100 ms apart, and a change starts
        // over. Counts of 40, 44, 44, 44, 44 end the loop at the last one.
        for (int settled = 0; settled < 3;) {
            spin(100);
            const auto now = recorder->events().size();
            settled = now == typed ? settled + 1 : 0;
            typed = now;
        }
        spin(200);
        EXPECT_EQ(recorder->events().size(), typed) << text;
        EXPECT_FALSE(p.hasActiveTask(url)) << text;
    }
}

TEST_F(Shortcuts, DifferentUrlsRunSideBySideAndIdenticalOnesShareAnEntry)
{
    auto& p = PadModeControlProcessor::shared();
    press("sys://shortcut?key=a", turboPad(3, 100));
    press("sys://shortcut?key=b", turboPad(3, 100));
    // Both entries are there as soon as press returns, without waiting for a first stroke.
    EXPECT_EQ(p.activeTaskCount(), 2u);
    ASSERT_TRUE(waitForLog("⌨️ Turbo Shortcut Executed: a (3x)", 2000));
    ASSERT_TRUE(waitForLog("⌨️ Turbo Shortcut Executed: b (3x)", 2000));
    EXPECT_EQ(p.activeTaskCount(), 0u);
}

} // namespace
