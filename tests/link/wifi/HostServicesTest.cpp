// The host with the real services wired in, as the application runs it.
#include "IntakeFixture.h"

#include "actions/dimmer/DisplayBrightnessManager.h"
#include "actions/trackpad/PadModeTrackpadProcessor.h"
#include "link/wifi/HostWiring.h"
#include "monitor/PadModeMonitorProcessor.h"
#include "monitor/SystemAudioCaptureManager.h"
#include "monitor/SystemInfoFeed.h"
#include "support/PulseServer.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {
// Adds the real services to the intake fixture. A test calls startWired(), or start() and
// wireHostServices() when it brings its own probes, and TearDown() undoes the wiring in either
// case.
class WiredHost : public IntakeTest {
protected:
    MultipeerHostManager& startWired()
    {
        start();
        wired = wireHostServices(*host);
        return *host;
    }
    void TearDown() override
    {
        // The services are taken off while the host still exists, and before the base fixture
        // cleans up. Both pointers are tested because a test may end without wiring or without a
        // host.
        if (wired && host)
            wired->unwire(*host);
        wired.reset();
        IntakeTest::TearDown();
    }
    std::shared_ptr<WiredHostServices> wired;
};
} // namespace

TEST_F(WiredHost, RemoteReceivesLiveFiguresAndItsDimmerMessagesReachTheDimmer)
{
    startWired();
    ASSERT_NE(wired->feed(), nullptr);
    auto remote = join("iPad");
    ASSERT_TRUE(remote->waitForCount("sys_info", 1, 5000));
    const QJsonObject info = remote->messagesOfType("sys_info").last();
    EXPECT_TRUE(info.contains("cpu")) << QJsonDocument(info).toJson().constData();

    ASSERT_TRUE(remote->send(j({{"type", "display_brightness"}, {"targetDisplay", 2}, {"brightnessValue", 51}})));
    ASSERT_TRUE(waitFor([] {
        // 51 / 255 is 0.2, so display 2 should stand at 20 percent; the margin of 0.6 absorbs
        // rounding. Until the display has an entry, the default of -1 is 21 away, which keeps the
        // wait going.
        return qAbs(DisplayBrightnessManager::shared().brightnessPercentByDisplay().value("2", -1) - 20.0) < 0.6;
    }, 3000));
}

// The host publishes each sample it sends, the disk list included, for the
// views that show the figures.
TEST_F(WiredHost, PublishesTheFiguresItSendsDisksIncluded)
{
    const QString tree = KESTRUNE_SOURCE_DIR "/tests/monitor/fixtures/laptop";
    // The probes read a recorded tree in place of the machine's own proc, sys, dev and fs, so the
    // exact names and the -56 below do not depend on the machine.
    PadModeMonitorProcessor probes({tree + "/proc", tree + "/sys", tree + "/dev", tree + "/fs"});
    start();
    wired = wireHostServices(*host, &probes);
    int disksChanged = 0;
    QObject::connect(host.get(), &MultipeerHostManager::sysDisksChanged, [&] { ++disksChanged; });
    EXPECT_TRUE(host->sysDisks().isEmpty());
    auto remote = join("iPad");
    ASSERT_TRUE(remote->waitForCount("sys_info", 1, 5000));
    ASSERT_TRUE(waitFor([&] { return disksChanged > 0; }, 3000));

    // The disk list is read once per 30 s, so every message so far carries the same one.
    const QJsonObject info = remote->messagesOfType("sys_info").first();
    QList<DiskInfo> sent;
    for (const QJsonValue& d : info.value("disks").toArray())
        sent << DiskInfo {d["name"].toString(), d["total"].toInteger(), d["free"].toInteger()};
    QStringList names;
    for (const DiskInfo& d : host->sysDisks())
        names << d.name;
    EXPECT_EQ(names, QStringList({"/", "My Data", "USB STICK"}));
    EXPECT_EQ(host->sysDisks(), sent);
    EXPECT_EQ(host->sysWiFi(), info.value("wifi").toInteger());
    // The comparison before would also pass if both sides were 0; the fixed figure shows that a
    // value was really read.
    EXPECT_EQ(host->sysWiFi(), -56);
    EXPECT_EQ(host->sysBattery(), info.value("battery").toInteger());
}

TEST_F(WiredHost, MonitorPressIsLoggedAndAcknowledged)
{
    writeConfig({pad(1, 4, "sys://monitor?type=cpu&interval=1")});
    startWired();
    EXPECT_DOUBLE_EQ(host->monitorInterval(), 1.0);
    auto remote = join("iPad");
    LogCapture log;
    ASSERT_TRUE(remote->send(j({{"type", "trigger"}, {"buttonId", "btn_4"}, {"targetUrl", "x"}})));
    ASSERT_TRUE(remote->waitForCount("trigger_ack", 1, 3000));
    EXPECT_EQ(remote->messagesOfType("trigger_ack").last().value("buttonId").toString(), "btn_4");
    EXPECT_TRUE(log.contains("📊 VIEW Mode Triggered: sys://monitor?type=cpu&interval=1"));
}

TEST_F(WiredHost, WorkspacePressAndRestoreMessageReachTheWorkspaceProcessor)
{
    writeConfig({pad(1, 5, "sys://workspace/save?id=btn_5")});
    startWired();
    auto remote = join("iPad");
    LogCapture log;
    ASSERT_TRUE(remote->send(j({{"type", "trigger"}, {"buttonId", "btn_5"}, {"targetUrl", "x"}})));
    ASSERT_TRUE(waitFor([&] { return log.contains("🖥️ WORKSPACE Mode Triggered: sys://workspace/save?id=btn_5"); }, 3000));
    // The processor, not the router, writes the history row of a save.
    ASSERT_TRUE(waitFor([&] { return !host->triggerLogs().isEmpty(); }, 5000));
    // Whether the save itself succeeds is left open; the row only must not be the one for an
    // unknown workspace action.
    EXPECT_NE(host->triggerLogs().front().status, "未知のWORKSPACEアクション");

    // This message needs no PAD: it is turned into a restore address. The check stops at "preset="
    // and so leaves the form of the name open.
    ASSERT_TRUE(remote->send(j({{"type", "workspace_restore"}, {"workspaceName", "rehearsal"}})));
    EXPECT_TRUE(waitFor([&] { return log.contains("🖥️ WORKSPACE Mode Triggered: sys://workspace/restore?preset="); }, 3000));
}

TEST_F(WiredHost, RemoteReceivesAudioLevelsWhileAudioPlays)
{
    PulseServer pulse;
    KESTRUNE_REQUIRE_PULSE(pulse);
    startWired();
    auto remote = join("iPad");
    SystemAudioCaptureManager::shared().startCapture();
    auto levels = [&] {
        int n = 0;
        // received() leaves the messages where they are, so a call counts from the start again. A
        // level is three bytes, 'V' first; the cast matters because a plain char may be signed,
        // and a byte such as 201 would then compare as -55.
        for (const QByteArray& b : remote->remote.received())
            if (b.size() == 3 && b[0] == 'V' && uint8_t(b[1]) > 200)
                ++n;
        return n;
    };
    TonePlayer tone(1.0);
    EXPECT_TRUE(waitFor([&] { return levels() >= 3; }, 5000));
    tone.finish();
    SystemAudioCaptureManager::shared().stopCapture();
}

TEST_F(WiredHost, TriggerPressReachesTheTriggerExecutorWhichTellsTheTruth)
{
    writeConfig({pad(1, 6, storageRootPath() + "/no-such-file.txt")});
    startWired();
    auto remote = join("iPad");
    ASSERT_TRUE(remote->send(j({{"type", "trigger"}, {"buttonId", "btn_6"}, {"targetUrl", "x"}})));
    ASSERT_TRUE(waitFor([&] { return !host->triggerLogs().isEmpty(); }, 3000));
    EXPECT_EQ(host->triggerLogs().front().status, "[iPad] Open File Failed");
}

TEST_F(WiredHost, ADragIsLetGoWhenItsRemoteLeaves)
{
    startWired();
    auto remote = join("iPad");
    auto& trackpad = PadModeTrackpadProcessor::shared();
    ASSERT_TRUE(remote->send(j({{"type", "mouse_drag_start"}})));
    ASSERT_TRUE(waitFor([&] {
        // The processor works through its queue on its own, so the state is read only once it is
        // idle, again at each try.
        trackpad.waitUntilIdle();
        return trackpad.state().isDragging;
    }, 3000));
    // No message ends the drag; the disconnect alone must do it, or the shared processor would go
    // on dragging.
    remote->remote.disconnect();
    EXPECT_TRUE(waitFor([&] {
        trackpad.waitUntilIdle();
        return !trackpad.state().isDragging;
    }, 3000));
}
