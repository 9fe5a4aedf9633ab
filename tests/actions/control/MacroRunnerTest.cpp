/*
 * Runs macro scripts through the shared control processor and checks what reaches the X server. A
 * test presses an action URL, waits for a log line or a number of events, and then compares the
 * recorded key texts and the server times between them. Running tasks are kept by URL: a second
 * press of the same URL cancels the first run and starts again from the top. The later tests cover
 * that restart, cancelling and presses from several threads.
 */
#include "ControlFixture.h"

#include <QUrl>

using namespace kestrune;
using namespace kestrune::test;

namespace {

using Macros = ControlOnX;

// "+", "(" and ")" stay as they are, while line breaks and blanks are encoded: "cmd+c\n200"
// becomes "cmd+c%0A200".
QString macroUrl(const QString& script)
{
    return "sys://macro?custom=true&script=" + QString::fromLatin1(QUrl::toPercentEncoding(script, "+()"));
}

// nth counts from 0 and goes down only on a matching text, because && skips the decrement
// otherwise. A missing event gives -1, so check the texts before trusting a difference of two
// times.
int64_t timeOf(const std::vector<XInputEvent>& events, const QString& text, int nth = 0)
{
    for (const auto& e : events)
        if (e.text == text && nth-- == 0)
            return e.serverTime;
    return -1;
}

TEST_F(Macros, CopyWaitPaste)
{
    press(macroUrl("cmd+c\n200\ncmd+v"));
    ASSERT_TRUE(waitForLog("⌨️ Custom Macro Executed", 10000));
    spin(30);
    // Each chord releases its modifier before the next line runs, so Super_L goes up and down
    // again around the wait.
    EXPECT_EQ(recorder->texts(), QStringList({"down Super_L", "down c", "up c", "up Super_L", "down Super_L",
                                     "down v", "up v", "up Super_L"}));
    const auto ev = recorder->events();
    // Measured from the release of c to the press of v, the stretch that holds the 200 ms wait.
    const int64_t gap = timeOf(ev, "down v") - timeOf(ev, "up c");
    EXPECT_GE(gap, 195);
    EXPECT_LE(gap, 2000) << "later only as far as a busy machine delays a timer";
    EXPECT_EQ(log.lines().filter("Custom Macro Executed").size(), 1);
}

TEST_F(Macros, HoldKeepsTheKeyDown)
{
    press(macroUrl("Command + Shift + 4\nspace (200)\nspace (0)"));
    ASSERT_TRUE(waitForLog("⌨️ Custom Macro Executed", 10000));
    spin(30);
    // Shift goes down before Super although the script names Command first: modifiers have a fixed
    // order and come up in reverse.
    EXPECT_EQ(recorder->texts(), QStringList({"down Shift_L", "down Super_L", "down 4", "up 4", "up Super_L",
                                     "up Shift_L", "down space", "up space", "down space", "up space"}));
    const auto ev = recorder->events();
    const int64_t held = timeOf(ev, "up space") - timeOf(ev, "down space");
    EXPECT_GE(held, 195);
    EXPECT_LE(held, 350);
    // Index 1 picks the second space, the one with a hold of 0.
    EXPECT_LE(timeOf(ev, "up space", 1) - timeOf(ev, "down space", 1), 20);
}

TEST_F(Macros, TurboBurstTypesStrokesAtTheRate)
{
    press(macroUrl("a (20/d500)\nb"));
    ASSERT_TRUE(waitForLog("⌨️ Custom Macro Executed", 10000));
    spin(30);
    const auto gaps = gapsOf("down a");
    // Ten strokes have nine gaps between them, each meant to be 1000 / 20 = 50 ms.
    ASSERT_EQ(gaps.size(), 9u); // 500 ms at 20 a second: 10 strokes
    for (auto g : gaps) {
        EXPECT_GE(g, 45);
        EXPECT_LE(g, 1000) << "later only as far as a busy machine delays a timer";
    }
    // The line after the burst runs only once the burst is over, so b ends the recording.
    EXPECT_EQ(recorder->texts().last(), "up b");
}

TEST_F(Macros, RepeatedRunsPauseBetweenThemAndSayHowMany)
{
    press(macroUrl("a\nb"), turboPad(3, 150));
    ASSERT_TRUE(waitForLog("⌨️ Custom Macro Executed (3x)", 3000));
    spin(30);
    const auto ev = recorder->events();
    EXPECT_EQ(recorder->texts().count("down a"), 3);
    // The 150 ms lie between the end of one run and the start of the next, so the time is taken
    // from the first "up b" to the second "down a".
    const int64_t pause = timeOf(ev, "down a", 1) - timeOf(ev, "up b", 0);
    EXPECT_GE(pause, 145);
    EXPECT_LE(pause, 300);
}

TEST_F(Macros, EmptyScriptsRunNothingButFinish)
{
    press("sys://macro?custom=true&script=");
    ASSERT_TRUE(waitForLog("⌨️ Custom Macro Executed", 1000));
    // Without this the next wait would be met at once by the first press's line.
    log.clear();
    // Decodes to line breaks and one blank, so no step is left to run.
    press("sys://macro?custom=true&script=%0A%0A%20%0A");
    ASSERT_TRUE(waitForLog("⌨️ Custom Macro Executed", 1000));
    spin(50);
    EXPECT_TRUE(recorder->events().empty());
}

TEST_F(Macros, InvalidAndUnknownMacroUrls)
{
    press("sys://macro?custom=true");
    press("sys://macro");
    press("sys://macro?id");
    // The value must be exactly "true"; capitals make the URL invalid.
    press("sys://macro?custom=TRUE&script=a");
    press("sys://macro?id=unknown");
    spin(150);
    EXPECT_TRUE(log.contains("❌ Invalid macro URL: sys://macro?custom=true"));
    EXPECT_TRUE(log.contains("❌ Invalid macro URL: sys://macro"));
    EXPECT_TRUE(log.contains("❌ Invalid macro URL: sys://macro?id"));
    EXPECT_TRUE(log.contains("❌ Invalid macro URL: sys://macro?custom=TRUE&script=a"));
    EXPECT_EQ(log.lines().filter("❌").size(), 4);
    EXPECT_TRUE(recorder->events().empty());
}

TEST_F(Macros, WindowCaptureBuiltIns)
{
    press("sys://macro?id=win_capture", turboPad(5, 10)); // runs once whatever the turbo settings
    ASSERT_TRUE(waitForLog("⌨️ Macro Executed: win_capture", 2000)) << recorder->texts().join(",").toStdString();
    spin(30);
    EXPECT_EQ(recorder->texts(), QStringList({"down Shift_L", "down Super_L", "down 4", "up 4", "up Super_L",
                                     "up Shift_L", "down space", "up space"}));
    const auto ev = recorder->events();
    const int64_t gap = timeOf(ev, "down space") - timeOf(ev, "up 4");
    EXPECT_GE(gap, 95);
    EXPECT_LE(gap, 2000) << "later only as far as a busy machine delays a timer";

    recorder->clear();
    press("sys://macro?id=win_capture_clip");
    // The log still holds the line of the first macro, but that one lacks "_clip" and cannot
    // satisfy this wait.
    ASSERT_TRUE(waitForLog("⌨️ Macro Executed: win_capture_clip", 2000));
    spin(30);
    EXPECT_EQ(recorder->texts().mid(0, 3), QStringList({"down Control_L", "down Shift_L", "down Super_L"}));
    EXPECT_EQ(recorder->texts().count("down space"), 1);
}

TEST_F(Macros, SecondPressDuringHoldReleasesKeysAndRestarts)
{
    const QString url = macroUrl("cmd+a (5000)");
    press(url);
    ASSERT_TRUE(recorder->waitForCount(2, 2000));
    // Time for a wrong early release to show; the hold lasts 5000 ms, so both keys must still be
    // down.
    spin(100);
    EXPECT_EQ(recorder->texts(), QStringList({"down Super_L", "down a"}));
    press(url);
    // The old hold ends at once: its key and modifier come up; the new run presses again.
    ASSERT_TRUE(recorder->waitForCount(6, 1000));
    EXPECT_EQ(recorder->texts(), QStringList({"down Super_L", "down a", "up a", "up Super_L", "down Super_L", "down a"}));
    EXPECT_FALSE(log.contains("Custom Macro Executed"));
    // The entry now belongs to the second run; the end of the first must not have removed it.
    EXPECT_TRUE(PadModeControlProcessor::shared().hasActiveTask(url));

    // Shut-down cancels the rest: nothing stays held.
    PadModeControlProcessor::shared().cancelAllTasks();
    ASSERT_TRUE(recorder->waitForCount(8, 1000));
    EXPECT_EQ(recorder->texts().mid(6), QStringList({"up a", "up Super_L"}));
    spin(50);
    EXPECT_FALSE(log.contains("Custom Macro Executed"));
}

TEST_F(Macros, PressDuringLongWaitStopsAtOnceAndRunsFromTheTop)
{
    const QString url = macroUrl("a\n10000\nb");
    press(url);
    ASSERT_TRUE(recorder->waitForCount(2, 2000));
    press(url);
    // Four events within a second prove that the 10000 ms wait was cut short, as a comes again and
    // b does not appear.
    ASSERT_TRUE(recorder->waitForCount(4, 1000));
    EXPECT_EQ(recorder->texts(), QStringList({"down a", "up a", "down a", "up a"}));
}

TEST_F(Macros, LateEndingOldTaskLeavesTheNewerEntry)
{
    auto& p = PadModeControlProcessor::shared();
    // The 300 ms wait outlasts each 50 ms pause between presses, so the first two runs are
    // cancelled before they can type a.
    const QString url = macroUrl("300\na");
    press(url);
    spin(50);
    press(url); // cancels the first; its end comes after the second is stored
    spin(50);
    press(url); // cancels the second
    spin(50);
    EXPECT_TRUE(p.hasActiveTask(url)); // the third press's entry survived both late ends
    EXPECT_EQ(p.activeTaskCount(), 1u);
    ASSERT_TRUE(waitForLog("⌨️ Custom Macro Executed", 2000));
    spin(100);
    // Only the third run finishes, so there is one log line and one stroke of a.
    EXPECT_EQ(log.lines().filter("Custom Macro Executed").size(), 1);
    EXPECT_EQ(recorder->texts(), QStringList({"down a", "up a"}));
    EXPECT_FALSE(p.hasActiveTask(url));
}

TEST_F(Macros, PressesFromAnotherThreadKeepOneTaskPerUrl)
{
    auto& p = PadModeControlProcessor::shared();
    // The wait of 2000 ms keeps each run from typing before it is cancelled, so any recorded event
    // means that a cancelled run went on.
    const QString url = macroUrl("2000\na");
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 10; ++j)
                p.execute(std::nullopt, url, nullptr);
        });
    // The threads hold p and url by reference, so they must end before the count is read and the
    // test returns.
    for (auto& t : threads)
        t.join();
    // Lets the replaced runs of the 40 presses end before counting.
    spin(100);
    EXPECT_EQ(p.activeTaskCount(), 1u);
    p.cancelAllTasks();
    spin(100);
    EXPECT_TRUE(recorder->events().empty());
}

} // namespace
