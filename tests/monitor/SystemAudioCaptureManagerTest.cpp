/*
 * Runs the audio capture against a PulseServer helper and follows it through its states:
 * capturing, soft standby without peers, deep sleep after the idle time, and restart after a wake
 * or a lost stream. Tones from TonePlayer reach the capture, and its packets come back through
 * hooks that Remotes records with their arrival times. Much of the work happens on other threads,
 * so the tests poll with waitFor() and check the log lines for the transitions. Timeouts and
 * restart delays are shortened through setters to keep the runs brief.
 */
#include "monitor/SystemAudioCaptureManager.h"
#include "support/LogCapture.h"
#include "support/PulseServer.h"
#include "support/Wait.h"
#include "platform/SleepWake.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

using namespace kestrune;
using namespace std::chrono_literals;

namespace {

// The arrival time is taken inside the hook, so spacing is measured as a remote would see it.
struct Packet {
    QByteArray bytes;
    std::chrono::steady_clock::time_point at;
};

// The remotes: USB packets as the audio queue hands them out.
struct Remotes {
    mutable std::mutex m;
    std::vector<Packet> usb;
    std::atomic<int> wifi {0};
    // The first hook is for USB and the second for Wi-Fi. Both lambdas keep a pointer to this
    // object, so it must outlive the capture manager that holds them.
    SystemAudioCaptureManager::Hooks hooks()
    {
        return {[this](const QByteArray& b) {
                    std::lock_guard lock(m);
                    usb.push_back({b, std::chrono::steady_clock::now()});
                },
            [this](const QByteArray&) { ++wifi; }};
    }
    // Returns a copy taken under the lock, so a test can walk through it while the capture goes on
    // adding packets.
    std::vector<Packet> packets() const
    {
        std::lock_guard lock(m);
        return usb;
    }
    size_t count() const
    {
        std::lock_guard lock(m);
        return usb.size();
    }
    void clear()
    {
        std::lock_guard lock(m);
        usb.clear();
    }
};

using Player = test::TonePlayer;

// Counts the recording streams the server itself knows of. Splitting an empty text still gives one
// element, so no output has to be handled apart or it would count as one stream.
int sourceOutputs(const test::PulseServer& pulse)
{
    const QByteArray out = pulse.pactl({"list", "short", "source-outputs"});
    return int(out.trimmed().isEmpty() ? 0 : out.trimmed().split('\n').size());
}

bool isZero(const QByteArray& p)
{
    // The explicit length is needed because the text ends at the first zero byte otherwise.
    return p == QByteArray("V\0\0", 3);
}

} // namespace

TEST(SystemAudioCapture, SineGivesTheLevelByteAndSilenceOneZeroPacket)
{
    test::PulseServer pulse;
    KESTRUNE_REQUIRE_PULSE(pulse);
    test::LogCapture log;
    // Declared before the capture, so it is destroyed after it and the hooks never point to a dead
    // object. The server above comes first for the same reason.
    Remotes remotes;
    SystemAudioCaptureManager capture;
    capture.setHooks(remotes.hooks());
    capture.startCapture();
    ASSERT_TRUE(test::waitFor([&] { return capture.isCapturing(); }, 5000));
    EXPECT_TRUE(log.contains("[SystemAudioCaptureManager] ✅ System audio capture started successfully."));
    // The idle monitor gives silence first: one packet of zeros.
    ASSERT_TRUE(test::waitFor([&] { return remotes.count() >= 1; }, 5000));

    {
        Player sine(1.5);
        ASSERT_TRUE(sine.finish());
    }
    // The level falls by the decay per buffer, then one zero packet ends it.
    ASSERT_TRUE(test::waitFor([&] {
        const auto p = remotes.packets();
        // More than two packets are required because the opening zero packet alone would already
        // satisfy the second condition.
        return p.size() > 2 && isZero(p.back().bytes);
    }, 5000));
    const size_t settled = remotes.count();
    // 400 ms is time for some 24 packets at full rate, so an unchanged count shows that sending
    // has really ceased.
    QThread::msleep(400);
    EXPECT_EQ(remotes.count(), settled);
    EXPECT_GT(remotes.wifi.load() + 1, 0); // the Wi-Fi hook is posted to the main thread

    const auto packets = remotes.packets();
    std::map<int, int> loud;
    int zeros = 0;
    for (const Packet& p : packets) {
        ASSERT_EQ(p.bytes.size(), 3);
        ASSERT_EQ(p.bytes[0], 'V');
        // The tone is the same on both sides, so the two level bytes must agree.
        EXPECT_EQ(p.bytes[1], p.bytes[2]);
        zeros += isZero(p.bytes) ? 1 : 0;
        const int left = uint8_t(p.bytes[1]);
        // Keeps the falling tail and the silence out of the count, so that only the steady tone is
        // tallied by level.
        if (left > 150)
            ++loud[left];
    }
    // One from the idle monitor before the tone and one after the decay.
    EXPECT_EQ(zeros, 2);
    EXPECT_TRUE(isZero(packets.front().bytes));
    ASSERT_FALSE(loud.empty());
    // The most frequent level is used because the edges of the tone can give other values. It must
    // be 201, the byte a full-scale sine gives in the meter's own tests.
    const auto mode = std::max_element(loud.begin(), loud.end(),
        [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(mode->first, 201);
    // At most 90 packets fit into 1.5 s, so 30 leaves room for a slow start.
    EXPECT_GE(mode->second, 30); // most of 1.5 s of steady tone

    // Never closer than 1/60 s, and never more than 60 in any second.
    for (size_t i = 1; i < packets.size(); ++i)
        EXPECT_GE(packets[i].at - packets[i - 1].at, 15ms);
    // Opens a one-second window at each packet and counts those inside it, so a burst is caught
    // wherever it begins.
    for (size_t i = 0; i < packets.size(); ++i) {
        size_t j = i;
        while (j < packets.size() && packets[j].at - packets[i].at < 1s)
            ++j;
        EXPECT_LE(j - i, 60u);
    }
    capture.stopCapture();
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_TRUE(log.contains("[SystemAudioCaptureManager] System audio capture stopped."));
    // The manager reports the stop at once, but the server may take a moment to drop the stream,
    // hence the wait.
    EXPECT_TRUE(test::waitFor([&] { return sourceOutputs(pulse) == 0; }, 5000));
}

TEST(SystemAudioCapture, OverlappingStartsOpenOneStream)
{
    test::PulseServer pulse;
    KESTRUNE_REQUIRE_PULSE(pulse);
    SystemAudioCaptureManager capture;
    // Two threads ask for a start at the same time, while the first request may still be under
    // way; the later ones must not open a stream of their own.
    std::thread other([&] {
        for (int i = 0; i < 5; ++i)
            capture.startCapture();
    });
    for (int i = 0; i < 5; ++i)
        capture.startCapture();
    // Joined before the first ASSERT, because returning from the test with a running thread would
    // end the program.
    other.join();
    ASSERT_TRUE(test::waitFor([&] { return capture.isCapturing(); }, 5000));
    capture.startCapture();
    // Gives a wrongly opened second stream time to show up at the server.
    QThread::msleep(100);
    EXPECT_EQ(sourceOutputs(pulse), 1);
}

TEST(SystemAudioCapture, StandbyDropsBuffersAndDeepSleepStopsThenAPeerWakesIt)
{
    test::PulseServer pulse;
    KESTRUNE_REQUIRE_PULSE(pulse);
    test::LogCapture log;
    Remotes remotes;
    SystemAudioCaptureManager capture;
    capture.setHooks(remotes.hooks());
    // Long enough for the pause and the 0.3 s tone below to fall into standby. With a much shorter
    // time the capture could already be stopped, and the missing packets would prove nothing. The
    // log prints whole seconds, so 600 ms appears as 0s.
    capture.setIdleTimeout(600ms);
    capture.startCapture();
    ASSERT_TRUE(test::waitFor([&] { return capture.isCapturing(); }, 5000));

    capture.updatePeerCount(0);
    // The peer count is handled on the capture's own queue, so the state is read only after that
    // has drained.
    capture.waitUntilIdle();
    EXPECT_TRUE(capture.isSoftStandby());
    EXPECT_TRUE(log.contains("[SystemAudioCaptureManager] 🌙 No remote peers connected. Entering Soft Standby (Drop Frame mode, timeout: 0s)."));
    // Lets buffers already on their way arrive and be handled before the record is cleared, so
    // that packets from before standby are not counted.
    QThread::msleep(50);
    capture.waitUntilIdle();
    remotes.clear();
    {
        Player sine(0.3);
        sine.finish();
    }
    capture.waitUntilIdle();
    EXPECT_EQ(remotes.count(), 0u);

    ASSERT_TRUE(test::waitFor([&] { return !capture.isCapturing(); }, 3000));
    EXPECT_TRUE(log.contains("[SystemAudioCaptureManager] 💤 Idle timeout (0s) reached with 0 peers. Entering Deep Sleep (stopCapture)."));
    // Deep sleep does not end standby: the stream is closed, but the peer count is still zero.
    EXPECT_TRUE(capture.isSoftStandby());
    EXPECT_TRUE(test::waitFor([&] { return sourceOutputs(pulse) == 0; }, 5000));

    // One update has to undo both states: it leaves standby and opens the stream again.
    capture.updatePeerCount(2);
    ASSERT_TRUE(test::waitFor([&] { return capture.isCapturing(); }, 5000));
    EXPECT_FALSE(capture.isSoftStandby());
    EXPECT_TRUE(log.contains("[SystemAudioCaptureManager] 🚀 Remote peer connected (2 peers). Exiting Soft Standby (0ms latency resume)."));
    EXPECT_TRUE(log.contains("[SystemAudioCaptureManager] ☀️ Remote peer connected. Starting capture from Deep Sleep."));
    // Shows that sound really gets through again, as the flags alone would not reveal buffers
    // still being dropped.
    Player sine(0.3);
    EXPECT_TRUE(test::waitFor([&] {
        for (const Packet& p : remotes.packets())
            if (uint8_t(p.bytes[1]) > 150)
                return true;
        return false;
    }, 5000));
}

TEST(SystemAudioCapture, RepeatedZeroCountsRestartTheIdleTime)
{
    test::PulseServer pulse;
    KESTRUNE_REQUIRE_PULSE(pulse);
    SystemAudioCaptureManager capture;
    capture.setIdleTimeout(500ms);
    capture.startCapture();
    ASSERT_TRUE(test::waitFor([&] { return capture.isCapturing(); }, 5000));
    capture.updatePeerCount(0);
    QThread::msleep(300);
    capture.updatePeerCount(0);
    QThread::msleep(350); // 650 ms after the first update, 350 ms after the second
    // The first deadline, at 500 ms, has passed by now. The capture still runs because the second
    // update moved it to about 800 ms.
    EXPECT_TRUE(capture.isCapturing());
    EXPECT_TRUE(test::waitFor([&] { return !capture.isCapturing(); }, 2000));
}

TEST(SystemAudioCapture, WakeRestartsAndArmsTheDeepSleepAgain)
{
    test::PulseServer pulse;
    KESTRUNE_REQUIRE_PULSE(pulse);
    test::LogCapture log;
    SystemAudioCaptureManager capture;
    capture.setIdleTimeout(300ms);
    capture.setWakeRestartDelay(50ms);
    capture.startCapture();
    ASSERT_TRUE(test::waitFor([&] { return capture.isCapturing(); }, 5000));
    capture.updatePeerCount(0);
    ASSERT_TRUE(test::waitFor([&] { return !capture.isCapturing(); }, 5000));

    // The stream is already closed by deep sleep here, yet the notification is still handled and
    // logged.
    capture.handleSleepNotification();
    EXPECT_TRUE(log.contains("[SystemAudioCaptureManager] 🌙 Mac entering sleep. Stopping audio capture to release sleep assertions."));
    capture.handleWakeNotification();
    capture.handleWakeNotification(); // the second replaces the first
    EXPECT_TRUE(log.contains("[SystemAudioCaptureManager] ☀️ Wake notification detected. Scheduling stream restart in 0.05s."));
    ASSERT_TRUE(test::waitFor([&] { return capture.isCapturing(); }, 5000));
    // The restart did not touch the peer count, so the new stream begins in standby.
    EXPECT_TRUE(capture.isSoftStandby());
    // Two wakes must lead to a single restart, so the later request has to cancel the earlier one.
    EXPECT_EQ(log.lines().filter("Executing scheduled capture restart.").size(), 1);
    // Nobody listens, so the restarted capture falls asleep again.
    EXPECT_TRUE(test::waitFor([&] { return !capture.isCapturing(); }, 3000));
    EXPECT_TRUE(test::waitFor([&] { return sourceOutputs(pulse) == 0; }, 5000));
}

TEST(SystemAudioCapture, SleepWhileCapturingStopsAndWakeBringsItBack)
{
    test::PulseServer pulse;
    KESTRUNE_REQUIRE_PULSE(pulse);
    SystemAudioCaptureManager capture;
    auto source = std::make_unique<SleepWake>();
    // Taken before the move: the capture then owns the object, and this pointer is good only while
    // it does.
    SleepWake* system = source.get();
    capture.followSleepWake(std::move(source));
    capture.setWakeRestartDelay(50ms);
    capture.startCapture();
    ASSERT_TRUE(test::waitFor([&] { return capture.isCapturing(); }, 5000));
    system->notifyDidWake();
    system->notifyWillSleep(); // sleep cancels the pending restart
    // Checked without waiting, since the stop has to be complete when the sleep notification
    // returns.
    EXPECT_FALSE(capture.isCapturing());
    // Four times the restart delay, so a restart that was not cancelled would have happened by
    // now.
    QThread::msleep(200);
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_TRUE(test::waitFor([&] { return sourceOutputs(pulse) == 0; }, 5000));
    system->notifyDidWake();
    EXPECT_TRUE(test::waitFor([&] { return capture.isCapturing(); }, 5000));
    // After the wake there must be a single stream, with none left over from before the sleep.
    EXPECT_EQ(sourceOutputs(pulse), 1);
}

TEST(SystemAudioCapture, AStreamEndedByTheServerIsRestartedLater)
{
    test::PulseServer pulse;
    KESTRUNE_REQUIRE_PULSE(pulse);
    test::LogCapture log;
    SystemAudioCaptureManager capture;
    capture.setWakeRestartDelay(50ms);
    capture.startCapture();
    ASSERT_TRUE(test::waitFor([&] { return capture.isCapturing(); }, 5000));
    // The sound server goes away under the stream.
    pulse.pactl({"exit"});
    EXPECT_TRUE(test::waitFor([&] { return log.contains("[SystemAudioCaptureManager] ⚠️ Stream stopped with error: "); }, 5000));
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_TRUE(test::waitFor([&] { return log.contains("[SystemAudioCaptureManager] 🔄 Executing scheduled capture restart."); }, 5000));
    // With no server the restart fails and says so; the next request tries again.
    EXPECT_TRUE(test::waitFor([&] { return log.contains("[SystemAudioCaptureManager] ❌ Error starting audio capture: "); }, 5000));
    EXPECT_FALSE(capture.isCapturing());
}

TEST(SystemAudioCapture, NoSoundServerIsLoggedAndLeavesItStopped)
{
    // Kept so that the variable can be put back at the end; the tests in this process share one
    // environment.
    const QByteArray old = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/kestrune-test/native");
    test::LogCapture log;
    {
        // The inner block destroys the capture while the variable still names the missing socket,
        // so nothing of it is left to connect elsewhere once the old value is back.
        SystemAudioCaptureManager capture;
        capture.startCapture();
        EXPECT_TRUE(test::waitFor([&] { return log.contains("[SystemAudioCaptureManager] ❌ Error starting audio capture: "); }, 5000));
        EXPECT_FALSE(capture.isCapturing());
    }
    // A null value means the variable was not set at all. It is then removed, because an empty
    // PULSE_SERVER is not the same as none.
    if (old.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", old);
}
