// The press road end to end: a remote's "trigger" through the intake, the
// router and the host's own cache to an executor, and the "trigger_ack"
// that comes back over the transport the remote can be reached by.
#include "IntakeFixture.h"

#include "core/DataFolder.h"
#include "link/wifi/HostTriggerAdapter.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {
// The default url is no usable address: a PAD press runs what the host has cached for the button,
// so the text in the message must not matter.
QJsonObject trigger(const QString& id, const QString& url = "url")
{
    return {{"type", "trigger"}, {"buttonId", id}, {"targetUrl", url}};
}
} // namespace

TEST_F(IntakeTest, PressReachesTheExecutorAndIsAcknowledged)
{
    ButtonConfig web = pad(1, 0, "  https://example.com/page \n", "Docs");
    ButtonConfig timed = pad(1, 1, "sys://macro?id=win_capture");
    timed.feedbackTiming = "250:0.0";
    ButtonConfig empty = pad(1, 2, "   ");
    // The configuration must be on disk before the host starts, for the presses are looked up in
    // the cache filled from it. Page 1, index 0 is btn_0, index 1 is btn_1.
    writeConfig({web, timed, empty});
    startSpied();
    auto ipad = join("iPad");

    // The cached address runs, trimmed, never the one in the message.
    ASSERT_TRUE(ipad->send(trigger("btn_0", "url")));
    ASSERT_TRUE(ipad->waitForCount("trigger_ack", 1));
    EXPECT_EQ(recorded(), QStringList {"trigger btn_0 https://example.com/page iPad"});
    const QJsonObject ack = ipad->messagesOfType("trigger_ack").front();
    EXPECT_EQ(ack, (QJsonObject {{"type", "trigger_ack"}, {"buttonId", "btn_0"}, {"targetUrl", QJsonValue::Null},
                                 {"debounceMs", QJsonValue::Null}, {"updatedAt", QJsonValue::Null},
                                 {"buttons", QJsonValue::Null}}));
    EXPECT_EQ(ipad->remote.receivedModes().back(), SendMode::Unreliable);
    EXPECT_TRUE(log.contains("🚀 [HOST sendTriggerAck] buttonId=btn_0, timingString=nil"));
    EXPECT_EQ(host->totalTriggersCount(), 1);

    // The PAD's timing travels with the acknowledgement; CONTROL gets the macro.
    ASSERT_TRUE(ipad->send(trigger("btn_1")));
    ASSERT_TRUE(ipad->waitForCount("trigger_ack", 2));
    EXPECT_EQ(ipad->messagesOfType("trigger_ack")[1].value("timing").toString(), "250:0.0");
    EXPECT_TRUE(log.contains("🚀 [HOST sendTriggerAck] buttonId=btn_1, timingString=250:0.0"));
    EXPECT_TRUE(recorded().contains("control sys://macro?id=win_capture"));

    // Within the debounce window: discarded; after it: taken again.
    ASSERT_TRUE(ipad->send(trigger("btn_0")));
    // A discarded press sends nothing back that could be waited for, so flush() gives the host the
    // time to deal with it before the log is read.
    flush(*ipad);
    EXPECT_TRUE(log.contains("[ID0200.007] [Debounce] Discarded repeat trigger for btn_0 from iPad"));
    advanceClock(1.3);
    ASSERT_TRUE(ipad->send(trigger("btn_0")));
    ASSERT_TRUE(ipad->waitForCount("trigger_ack", 3));

    // Unassigned and unknown PADs: no acknowledgement.
    ASSERT_TRUE(ipad->send(trigger("btn_2")));
    ASSERT_TRUE(ipad->send(trigger("btn_77")));
    flush(*ipad);
    EXPECT_EQ(ipad->messagesOfType("trigger_ack").size(), 3);
    EXPECT_TRUE(log.contains("⚠️ [ID30050] No cached config for btn_77. Ignoring trigger from iPad."));
    ASSERT_FALSE(host->triggerLogs().isEmpty());
    EXPECT_EQ(host->triggerLogs().front().target, "(Unassigned)");
    // The three are the acknowledged presses: btn_0, btn_1 and btn_0 again. The debounced, the
    // unassigned and the unknown press do not count.
    EXPECT_EQ(host->totalTriggersCount(), 3);
}

TEST_F(IntakeTest, MuteShortcutIsAcknowledgedWithoutTiming)
{
    startSpied();
    auto ipad = join("iPad");
    // No PAD is configured, so the address comes from the message itself. The two presses follow
    // each other without advancing the clock, and both run: the debounce that holds back a PAD
    // does not apply.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(ipad->send(trigger("sys_volume_mute", "sys://volume?action=toggle_mute")));
    ASSERT_TRUE(ipad->waitForCount("trigger_ack", 2));
    EXPECT_FALSE(ipad->messagesOfType("trigger_ack")[0].contains("timing"));
    EXPECT_EQ(log.count("control sys://volume?action=toggle_mute"), 0); // spies record, they do not log
    EXPECT_EQ(recorded().count("control sys://volume?action=toggle_mute"), 2);
    EXPECT_FALSE(log.contains("[HOST sendTriggerAck] buttonId=sys_volume_mute"));
}

TEST_F(IntakeTest, AcknowledgementGoesOverUsbWhenTheRemoteIsAttached)
{
    writeConfig({pad(1, 0, "https://example.com")});
    startSpied();
    auto ipad = join("iPad");
    {
        // usbAttached is changed under its mutex, in a scope that frees the lock before the press
        // makes the host look for a way back.
        std::lock_guard lock(usbMutex);
        usbAttached = {"iPad"};
    }
    ASSERT_TRUE(ipad->send(trigger("btn_0")));
    ASSERT_TRUE(waitFor([&] { return !usbMessagesTo("iPad").isEmpty(); }, 3000));
    flush(*ipad);
    EXPECT_EQ(usbMessagesTo("iPad").front().value("type").toString(), "trigger_ack");
    EXPECT_TRUE(ipad->messagesOfType("trigger_ack").isEmpty()) << "one acknowledgement, over the cable";
}

TEST_F(IntakeTest, AcknowledgementToNobodyIsDropped)
{
    startSpied();
    // Nobody is neither joined nor attached, so there is no way to send to it. The two calls
    // together raise the total by one, as a single acknowledged press does.
    host->sendTriggerAck("btn_0", "Nobody", QString("1:0.0"));
    host->recordTriggerAck("btn_0", "Nobody");
    EXPECT_EQ(host->totalTriggersCount(), 1);
}

TEST_F(IntakeTest, AdapterForwardsWhileTheHostLives)
{
    startSpied();
    auto adapter = HostTriggerAdapter::make(*host);
    // Held through the base type, as an executor sees it. The adapter does not keep the host
    // alive, which the last part of this test relies on.
    std::shared_ptr<TriggerHost> asTrigger = adapter;
    asTrigger->acquireHeavyTaskLock();
    EXPECT_TRUE(host->isBusyWithHeavyTask());
    asTrigger->logTrigger("btn_31", "https://x", "[iPad] Open URL");
    ASSERT_EQ(host->triggerLogs().size(), 1);
    // 31 is 1 * 30 + 1, which gives B2-P2 when both parts are counted from 1; with no label
    // cached, PAD 2 follows.
    EXPECT_EQ(host->triggerLogs().front().buttonId, "B2-P2: PAD 2");
    QString toast;
    QObject::connect(host.get(), &MultipeerHostManager::saveToastRequested,
                     [&](const QString& title, const QString&, const QString&) { toast = title; });
    asTrigger->showSaveToast("Saved", "Layout", "checkmark");
    EXPECT_EQ(toast, "Saved");
    asTrigger->releaseHeavyTaskLock();
    EXPECT_FALSE(host->isBusyWithHeavyTask());

    host.reset(); // the executors may keep the adapter longer than the host lives
    // With the host gone, each call has to return without touching it. There is no result to
    // check; reaching the end of the test is the proof.
    asTrigger->acquireHeavyTaskLock();
    asTrigger->logTrigger("btn_0", "x", "y");
    static_cast<ControlHost&>(*adapter).pushSystemInfo();
}
