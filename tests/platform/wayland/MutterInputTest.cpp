// The Mutter backend under the real CONTROL, TRACKPAD and scroll processors,
// against headless Mutter and a native Wayland window that records what
// arrives.
#include "actions/control/PadModeControlProcessor.h"
#include "actions/control/PadModeScrollProcessor.h"
#include "actions/trackpad/PadModeTrackpadProcessor.h"
#include "platform/InputSynth.h"
#include "platform/linux/RemoteDesktopInputSynth.h"
#include "support/HeadlessMutter.h"
#include "support/LogCapture.h"
#include "support/StringListPrinter.h"
#include "support/Wait.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

QString macroUrl(const QString& script)
{
    return "sys://macro?custom=true&script=" + QString::fromLatin1(QUrl::toPercentEncoding(script, "+()"));
}

ButtonConfig turboPad(int64_t count, int64_t intervalMs)
{
    ButtonConfig c;
    c.page = 1;
    c.turboCount = count;
    c.turboIntervalMs = intervalMs;
    return c;
}

int64_t timeOf(const std::vector<WaylandEventRecorder::Event>& events, const QString& text)
{
    for (const auto& e : events)
        if (e.text == text)
            return e.time;
    return -1;
}

class MutterInput : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        desktop = new HeadlessMutter;
        if (desktop->ok())
            recorder = new WaylandEventRecorder(*desktop);
    }
    static void TearDownTestSuite()
    {
        delete recorder;
        recorder = nullptr;
        delete desktop;
        desktop = nullptr;
    }
    void SetUp() override
    {
        KESTRUNE_REQUIRE_MUTTER(*desktop);
        ASSERT_TRUE(recorder->ready()) << "the Wayland window got no keyboard focus";
        auto synth = makeMutterInputSynth(desktop->busAddress());
        ASSERT_TRUE(synth);
        // As at start-up: the session is open before the first press.
        dynamic_cast<RemoteDesktopInputSynth&>(*synth).waitUntilSent();
        InputSynth::setShared(std::move(synth));
        recorder->clear();
    }
    void TearDown() override
    {
        PadModeControlProcessor::shared().cancelAllTasks();
        spin(30);
        InputSynth::setShared(nullptr);
    }
    void press(const QString& url, std::optional<ButtonConfig> config = std::nullopt)
    {
        PadModeControlProcessor::shared().execute(config, url, nullptr);
    }
    // Events up to the given one, which must come within 10 s.
    QStringList upTo(const QString& last)
    {
        EXPECT_TRUE(recorder->waitForText(last, 10000)) << recorder->texts().join(" | ").toStdString();
        spin(30);
        return recorder->texts();
    }

    static inline HeadlessMutter* desktop = nullptr;
    static inline WaylandEventRecorder* recorder = nullptr;
    LogCapture log;
};

TEST_F(MutterInput, ShortcutMacroKeyPointerClickAndScrollArriveInOrder)
{
    press("sys://shortcut?key=k&mods=ctrl,shift");
    const QStringList shortcut = upTo("up Control_L ctrl");
    EXPECT_EQ(shortcut, QStringList({"down Control_L -", "down Shift_L ctrl", "down K ctrl+shift", "up K ctrl+shift",
                            "up Shift_L ctrl+shift", "up Control_L ctrl"}));

    recorder->clear();
    press(macroUrl("a (300)\n200\nb"));
    EXPECT_EQ(upTo("up b -"), QStringList({"down a -", "up a -", "down b -", "up b -"}));
    const auto ev = recorder->events();
    // The hold and the wait keep their lengths on the compositor's clock,
    // which may stamp an event one frame (16 ms) late.
    EXPECT_GE(timeOf(ev, "up a -") - timeOf(ev, "down a -"), 280);
    EXPECT_LE(timeOf(ev, "up a -") - timeOf(ev, "down a -"), 600);
    EXPECT_GE(timeOf(ev, "down b -") - timeOf(ev, "up a -"), 180);
    EXPECT_LE(timeOf(ev, "down b -") - timeOf(ev, "up a -"), 500);

    recorder->clear();
    press("sys://shortcut?key=return");
    EXPECT_EQ(upTo("up Return -"), QStringList({"down Return -", "up Return -"}));

    // The pointer starts at the middle of the monitor, as far as the host knows.
    recorder->clear();
    PadModeTrackpadProcessor trackpad;
    EXPECT_EQ(InputSynth::shared().pointerPosition(), QPointF(640, 400));
    trackpad.moveCursor(std::nullopt, 40, -30, nullptr);
    trackpad.click(std::nullopt, "left");
    trackpad.scroll(std::nullopt, nullptr, 0, 15); // 12 px: one notch up
    trackpad.waitUntilIdle();
    PadModeScrollProcessor::shared().execute("sys://scroll?axis=y&delta=-1"); // one notch down
    PadModeScrollProcessor::shared().waitUntilIdle();
    EXPECT_EQ(upTo("scroll 0.00 1.00"), QStringList({"motion 680 370", "press 1 680 370", "release 1 680 370",
                                            "scroll 0.00 -1.00", "scroll 0.00 1.00"}));
}

TEST_F(MutterInput, TurboStrokesKeepTheirIntervalAndReleaseTheirModifier)
{
    press("sys://shortcut?key=c&mods=ctrl", turboPad(4, 100));
    upTo("up Control_L ctrl");
    ASSERT_TRUE(waitFor([&] { return recorder->texts().count("up Control_L ctrl") == 4; }, 10000))
        << recorder->texts().join(" | ").toStdString();
    std::vector<int64_t> downs;
    for (const auto& e : recorder->events())
        if (e.text == "down c ctrl")
            downs.push_back(e.time);
    ASSERT_EQ(downs.size(), 4u) << recorder->texts().join(" | ").toStdString();
    // Mutter stamps an event when its main loop takes it, which may wait out
    // one frame (16 ms) of the compositor.
    for (size_t i = 1; i < downs.size(); ++i) {
        EXPECT_GE(downs[i] - downs[i - 1], 75) << i;
        EXPECT_LE(downs[i] - downs[i - 1], 300);
    }
    EXPECT_EQ(recorder->texts().count("down Control_L -"), 4);
}

TEST_F(MutterInput, KeysHeldWhenTheBackendGoesAwayComeUp)
{
    press(macroUrl("ctrl+a (5000)"));
    EXPECT_EQ(upTo("down a ctrl"), QStringList({"down Control_L -", "down a ctrl"}));
    InputSynth::setShared(nullptr);
    EXPECT_EQ(upTo("up Control_L ctrl"),
        QStringList({"down Control_L -", "down a ctrl", "up a ctrl", "up Control_L ctrl"}));
    // The macro's own release later finds no key of its to lift.
    InputSynth::setShared(makeMutterInputSynth(desktop->busAddress()));
    PadModeControlProcessor::shared().cancelAllTasks();
    spin(200);
    EXPECT_EQ(recorder->texts().size(), 4);
}

// A compositor of its own: this one is restarted.
TEST(MutterSession, EndedByTheCompositorItIsLoggedOnceAndOpensAgainAtTheNextPress)
{
    HeadlessMutter desktop;
    KESTRUNE_REQUIRE_MUTTER(desktop);
    LogCapture log;
    InputSynth::setShared(makeMutterInputSynth(desktop.busAddress()));
    {
        WaylandEventRecorder recorder(desktop);
        ASSERT_TRUE(recorder.ready());
        PadModeControlProcessor::shared().execute(std::nullopt, "sys://shortcut?key=x", nullptr);
        EXPECT_TRUE(recorder.waitForText("up x -", 10000)) << recorder.texts().join(" | ").toStdString();
    }
    ASSERT_TRUE(desktop.restart()) << desktop.whyNot().toStdString();
    EXPECT_TRUE(waitFor([&] { return log.contains("session ended"); }, 10000)) << log.lines().join("\n").toStdString();

    WaylandEventRecorder recorder(desktop);
    ASSERT_TRUE(recorder.ready());
    for (const char* url : {"sys://shortcut?key=y", "sys://shortcut?key=z"})
        PadModeControlProcessor::shared().execute(std::nullopt, url, nullptr);
    EXPECT_TRUE(recorder.waitForText("up z -", 10000)) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(recorder.texts(), QStringList({"down y -", "up y -", "down z -", "up z -"}));
    EXPECT_EQ(log.count("session ended"), 1);
    EXPECT_FALSE(log.contains("could not be opened"));
    InputSynth::setShared(nullptr);
}

// No PipeWire, so no screen cast: the session still types, and moves the
// pointer by steps from where it last put it.
TEST(MutterSession, WithoutAScreenCastItMovesThePointerByStepsAndStillTypes)
{
    HeadlessMutter desktop(QStringLiteral("1280x800"), false);
    KESTRUNE_REQUIRE_MUTTER(desktop);
    WaylandEventRecorder recorder(desktop);
    ASSERT_TRUE(recorder.ready());
    LogCapture log;
    auto synth = makeMutterInputSynth(desktop.busAddress());
    ASSERT_TRUE(synth);
    dynamic_cast<RemoteDesktopInputSynth&>(*synth).waitUntilSent();
    InputSynth::setShared(std::move(synth));
    EXPECT_FALSE(log.contains("could not be opened")) << log.lines().join("\n").toStdString();

    PadModeControlProcessor::shared().execute(std::nullopt, "sys://shortcut?key=q", nullptr);
    ASSERT_TRUE(recorder.waitForText("up q -", 10000)) << recorder.texts().join(" | ").toStdString();
    // The recorder's nudge left the pointer where the desktop's own mouse put it.
    const auto motions = [&] {
        QStringList m;
        for (const QString& t : recorder.texts())
            if (t.startsWith("motion"))
                m << t;
        return m;
    };
    recorder.clear();
    InputSynth& input = InputSynth::shared();
    input.movePointer(input.pointerPosition() + QPointF(30, 20), false);
    ASSERT_TRUE(waitFor([&] { return !motions().isEmpty(); }, 10000));
    const QStringList first = motions();
    // Not to the host's idea of the place, (30, 20): a step from the real one.
    EXPECT_NE(first.last(), "motion 30 20");
    input.movePointer(input.pointerPosition() + QPointF(-10, 5), false);
    ASSERT_TRUE(waitFor([&] { return motions().size() > first.size(); }, 10000));
    const QStringList a = first.last().split(' '), b = motions().last().split(' ');
    EXPECT_EQ(b[1].toInt() - a[1].toInt(), -10);
    EXPECT_EQ(b[2].toInt() - a[2].toInt(), 5);
    InputSynth::setShared(nullptr);
}

TEST(InputChoice, WaylandWithoutARemoteDesktopInterfaceFallsBackToXTestAndSaysSo)
{
    DBusDaemon bus;
    KESTRUNE_REQUIRE_DBUS(bus);
    LogCapture log;
    const auto synth = chooseLinuxInputSynth(true, bus.address());
    ASSERT_TRUE(synth);
    EXPECT_EQ(synth->backendName(), "XTest");
    EXPECT_TRUE(synth->limitation().contains("Native Wayland windows are not reached"));
    EXPECT_TRUE(log.contains("XWayland windows only. Native Wayland windows are not reached."));

    const auto x11 = chooseLinuxInputSynth(false, bus.address());
    EXPECT_EQ(x11->backendName(), "XTest");
    EXPECT_TRUE(x11->limitation().isEmpty());
}

TEST(InputChoice, GnomeOnWaylandTakesMutter)
{
    HeadlessMutter desktop;
    KESTRUNE_REQUIRE_MUTTER(desktop);
    LogCapture log;
    const auto synth = chooseLinuxInputSynth(true, desktop.busAddress());
    ASSERT_TRUE(synth);
    EXPECT_EQ(synth->backendName(), "Mutter remote desktop");
    EXPECT_TRUE(synth->limitation().isEmpty());
    EXPECT_TRUE(log.contains("go through Mutter's remote desktop interface"));
}

} // namespace
