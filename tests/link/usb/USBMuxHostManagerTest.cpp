#include "link/usb/USBMuxHostManager.h"

#include "UsbTestUtil.h"

#include "link/usb/PacketFramer.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace kestrune;
using namespace kestrune::test;
using namespace std::chrono_literals;
using json = nlohmann::json;

TEST(USBMuxHostManager, PermittedHandshakeAndDelivery)
{
    UsbHarness h;
    h.allowed << "Studio iPad";
    int changed = 0;
    QObject::connect(h.host.get(), &USBMuxHostManager::connectedUSBPeersChanged, [&] { ++changed; });
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice dev("Studio iPad");
    ASSERT_TRUE(h.attachAndHandshake(5, dev));

    const auto auth = awaitMessage(dev, "auth_status", 0);
    EXPECT_EQ(*auth, (json{{"type", "auth_status"}, {"isAllowed", true}, {"hostName", "Test Host"}}));
    EXPECT_TRUE(h.log.contains("[USBMuxHostManager] TCP connected to SERIAL-5 on port 8120"));
    EXPECT_TRUE(h.log.contains("[USBMuxHostManager] Handshake from device 5: \"Studio iPad\" (hostName reply: Test Host)"));
    EXPECT_TRUE(h.log.contains("[USBMuxHostManager] Permission for \"Studio iPad\": ALLOWED"));
    EXPECT_EQ(h.host->allowedPeerCount(), 1);
    EXPECT_EQ(h.host->connectedPeerNames(), QSet<QString>{"Studio iPad"});
    const auto& peer = h.host->connectedUSBPeers().at(5);
    EXPECT_EQ(peer.displayName, QString("Studio iPad"));
    EXPECT_TRUE(peer.isAllowed);
    EXPECT_GE(peer.socketFD, 0);
    EXPECT_GE(changed, 2);
    EXPECT_GE(h.listeningNotices, 1);

    // Everything else reaches the intake whole: JSON, numeric types, non-JSON bytes.
    const QList<QByteArray> payloads = {R"({"type":"trigger","buttonId":"btn_3","targetUrl":"x"})",
                                        R"({"type":7})", QByteArray("\x00\x01not json", 10),
                                        R"({"type":"usb_handshake"})"};
    for (const auto& p : payloads)
        dev.sendPayload(p);
    ASSERT_TRUE(waitFor([&] { return h.delivered.size() == payloads.size(); }, 10000));
    for (int i = 0; i < payloads.size(); ++i) {
        EXPECT_EQ(h.delivered[i].first, "Studio iPad");
        EXPECT_EQ(h.delivered[i].second, payloads[i]);
    }

    // Broadcasts reach it; sys_info and the audio packet are framed once each.
    h.host->broadcastToAllowedPeers(R"({"type":"sys_info"})");
    h.host->broadcastAudioLevels(0.5f, 1.2f);
    EXPECT_TRUE(awaitMessage(dev, "sys_info", 2000));
    EXPECT_TRUE(awaitPayload(dev, QByteArray::fromHex("567FFF"), 2000));
    EXPECT_EQ(dev.badFrames(), 0);
}

TEST(USBMuxHostManager, DeniedRemoteIsNamedButSilenced)
{
    UsbHarness h;
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice dev("Guest Phone");
    ASSERT_TRUE(h.attachAndHandshake(6, dev));
    EXPECT_EQ(awaitMessage(dev, "auth_status", 0)->at("isAllowed"), false);
    EXPECT_TRUE(h.log.contains("[USBMuxHostManager] Permission for \"Guest Phone\": DENIED"));
    EXPECT_EQ(h.host->connectedPeerNames(), QSet<QString>{"Guest Phone"});
    EXPECT_EQ(h.host->allowedPeerCount(), 0);

    dev.sendJson({{"type", "trigger"}, {"buttonId", "btn_1"}, {"targetUrl", "x"}});
    dev.sendJson({{"type", "ping"}}); // answered for every tunnel
    ASSERT_TRUE(awaitMessage(dev, "pong", 2000));
    h.host->broadcastToAllowedPeers(R"({"type":"sys_info"})");
    h.host->sendToPeerNamed(R"({"type":"direct"})", "Guest Phone"); // callers choose their targets
    ASSERT_TRUE(awaitMessage(dev, "direct", 2000));
    EXPECT_TRUE(h.delivered.isEmpty());
    EXPECT_EQ(dev.countMessages("sys_info"), 0);

    // Permitted later: a repeated handshake on the same tunnel is enough.
    h.allowed << "Guest Phone";
    dev.clearReceived();
    dev.sendHandshake();
    const auto auth = awaitMessage(dev, "auth_status", 2000);
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->at("isAllowed"), true);
    EXPECT_EQ(dev.tunnelsAccepted(), 1);
    dev.sendJson({{"type", "trigger"}});
    EXPECT_TRUE(waitFor([&] { return h.delivered.size() == 1; }, 10000));
}

TEST(USBMuxHostManager, AnonymousTunnelOnlyGetsPongs)
{
    UsbHarness h;
    h.host->isPeerAllowed = nullptr; // unset: everyone is denied
    h.host->hostNameProvider = [] { return QString(); };
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice dev("Nameless");
    dev.setAutoHandshake(false);
    h.daemon->attach(9, "S9", &dev);
    ASSERT_TRUE(waitFor([&] { return h.hasTunnel(9); }, 10000));
    dev.sendJson({{"type", "usb_handshake"}}); // no name: not a handshake
    dev.sendPayload("not json");
    dev.sendJson({{"type", "ping"}});
    ASSERT_TRUE(awaitMessage(dev, "pong", 2000));
    EXPECT_EQ(dev.countMessages("auth_status"), 0);
    EXPECT_TRUE(h.host->connectedPeerNames().isEmpty());
    EXPECT_TRUE(h.delivered.isEmpty());

    dev.sendHandshake();
    const auto auth = awaitMessage(dev, "auth_status", 2000);
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->at("isAllowed"), false);
    EXPECT_EQ(auth->at("hostName"), "Mac Host");
}

TEST(USBMuxHostManager, RevokedPermissionTakesEffectAtOnce)
{
    UsbHarness h;
    h.allowed << "Desk iPad";
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice dev("Desk iPad");
    ASSERT_TRUE(h.attachAndHandshake(4, dev));
    ASSERT_EQ(h.host->allowedPeerCount(), 1);

    h.allowed.clear();
    dev.clearReceived();
    const int notices = h.listeningNotices;
    h.host->refreshPermissions();
    EXPECT_EQ(h.host->allowedPeerCount(), 0);
    EXPECT_GT(h.listeningNotices, notices);
    const auto auth = awaitMessage(dev, "auth_status", 2000);
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->at("isAllowed"), false);
    dev.sendJson({{"type", "trigger"}});
    dev.sendJson({{"type", "ping"}});
    ASSERT_TRUE(awaitMessage(dev, "pong", 2000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.delivered.isEmpty());

    h.allowed << "Desk iPad"; // and back again, without a new handshake
    h.host->refreshPermissions();
    EXPECT_EQ(h.host->allowedPeerCount(), 1);
}

TEST(USBMuxHostManager, PortNotReadyThenRetried)
{
    UsbHarness h;
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice dev("Late App");
    dev.setListening(false);
    h.daemon->attach(11, "LATE", &dev);
    ASSERT_TRUE(waitFor([&] { return h.host->pendingDevices().count(11) > 0; }, 10000));
    EXPECT_TRUE(h.log.contains("[USBMuxHostManager] Device LATE attached but port 8120 not ready. Registered for safe retry."));
    EXPECT_TRUE(h.host->isRetryTimerActive());
    ASSERT_TRUE(waitFor([&] { return h.daemon->connects().size() >= 3; }, 10000)); // silent retries
    EXPECT_EQ(h.log.count("not ready"), 1);

    dev.setListening(true);
    ASSERT_TRUE(waitFor([&] { return h.hasTunnel(11) && dev.countMessages("auth_status") == 1; }, 10000));
    EXPECT_TRUE(h.host->pendingDevices().empty());
    EXPECT_FALSE(h.host->isRetryTimerActive());

    // The app quits with the cable still in: back to the retry list, then reconnected.
    dev.closeTunnels();
    ASSERT_TRUE(waitFor([&] { return h.log.contains("USB Socket Disconnected: Late App"); }, 10000));
    EXPECT_TRUE(h.log.contains("[USBMuxHostManager] Device #11 placed back into pending retry list."));
    ASSERT_TRUE(waitFor([&] { return dev.tunnelsAccepted() == 2 && h.hasTunnel(11); }, 10000));
}

TEST(USBMuxHostManager, DetachForgetsTheDevice)
{
    UsbHarness h;
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice dev("Pulled"), pending("Pending");
    ASSERT_TRUE(h.attachAndHandshake(1, dev));
    pending.setListening(false);
    h.daemon->attach(2, "P2", &pending);
    ASSERT_TRUE(waitFor([&] { return h.host->pendingDevices().count(2) > 0; }, 10000));

    h.daemon->detach(1, false);
    ASSERT_TRUE(waitFor([&] { return !h.hasTunnel(1); }, 10000));
    EXPECT_TRUE(waitFor([&] { return !dev.hasOpenTunnel(); }, 10000)); // the host closed it
    EXPECT_TRUE(h.log.contains("[USBMuxHostManager] USB Physical Device Detached: Pulled"));
    EXPECT_FALSE(h.host->pendingDevices().count(1));
    EXPECT_TRUE(h.host->connectedPeerNames().isEmpty());

    h.log.clear();
    h.daemon->detach(2); // only pending: leaves the list, no message of the host
    ASSERT_TRUE(waitFor([&] { return h.host->pendingDevices().empty(); }, 10000));
    EXPECT_FALSE(h.host->isRetryTimerActive());
    EXPECT_EQ(h.log.count("[USBMuxHostManager]"), 0);
    const int connects = h.daemon->connects().size();
    QThread::msleep(250);
    QCoreApplication::processEvents();
    EXPECT_EQ(h.daemon->connects().size(), connects);
}

// A device that vanishes in the middle of a frame: the host drops the half
// frame with the tunnel and serves the next attach normally.
TEST(USBMuxHostManager, DetachMidFrame)
{
    UsbHarness h;
    h.allowed << "Half";
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice dev("Half");
    ASSERT_TRUE(h.attachAndHandshake(3, dev));
    const QByteArray frame = FakeRemoteDevice::frame(R"({"type":"trigger","buttonId":"btn_9"})");
    dev.sendRaw(frame.left(frame.size() / 2));
    QThread::msleep(20);
    h.daemon->detach(3);
    ASSERT_TRUE(waitFor([&] { return !h.hasTunnel(3); }, 10000));
    EXPECT_TRUE(h.delivered.isEmpty());

    h.daemon->attach(3, "SERIAL-3", &dev);
    ASSERT_TRUE(waitFor([&] { return h.hasTunnel(3) && h.host->allowedPeerCount() == 1; }, 10000));
    dev.sendJson({{"type", "trigger"}});
    EXPECT_TRUE(waitFor([&] { return h.delivered.size() == 1; }, 10000));
}

TEST(USBMuxHostManager, FirstConnectDoesNotBlockTheMainThread)
{
    UsbHarness h;
    ASSERT_TRUE(h.startMonitoring());
    h.daemon->setBehaviour(FakeUsbmuxd::Behaviour::NeverAnswer);
    FakeRemoteDevice dev("Slow");
    h.daemon->attach(8, "SLOW", &dev);
    ASSERT_TRUE(waitFor([&] { return !h.daemon->connects().isEmpty(); }, 10000));
    // The daemon holds the Connect unanswered; the main loop still runs.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    ASSERT_TRUE(waitFor([&] { return ran; }, 300));
    EXPECT_TRUE(h.host->pendingDevices().empty()); // still connecting
    h.daemon->setBehaviour(FakeUsbmuxd::Behaviour::Normal);
    ASSERT_TRUE(waitFor([&] { return h.hasTunnel(8); }, 10000)); // timed out once, then retried
    EXPECT_TRUE(h.log.contains("not ready"));
}

TEST(USBMuxHostManager, SleepAndWake)
{
    UsbHarness h;
    h.allowed << "A" << "B";
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice a("A"), b("B");
    ASSERT_TRUE(h.attachAndHandshake(1, a));
    ASSERT_TRUE(h.attachAndHandshake(2, b));
    ASSERT_EQ(h.host->allowedPeerCount(), 2);

    const int notices = h.listeningNotices;
    h.host->prepareForSleep();
    EXPECT_TRUE(h.host->connectedUSBPeers().empty());
    EXPECT_TRUE(h.host->attachedDevices().empty());
    EXPECT_TRUE(h.host->pendingDevices().empty());
    EXPECT_EQ(h.host->allowedPeerCount(), 0);
    EXPECT_GT(h.listeningNotices, notices);
    EXPECT_TRUE(waitFor([&] { return !a.hasOpenTunnel(); }, 2000));
    EXPECT_TRUE(waitFor([&] { return !b.hasOpenTunnel(); }, 2000));
    EXPECT_TRUE(h.log.contains("[USBMuxHostManager] [ID0450.003] USB stack completely cleared for sleep."));
    EXPECT_TRUE(waitFor([&] { return h.daemon->activeListeners() == 0; }, 10000));

    h.host->restartAfterWake();
    EXPECT_TRUE(h.log.contains("[USBMuxHostManager] [ID0450.004] USB monitoring restarted cleanly."));
    ASSERT_TRUE(waitFor([&] { return h.host->allowedPeerCount() == 2; }, 10000));
    EXPECT_EQ(a.tunnelsAccepted(), 2);
    EXPECT_EQ(b.tunnelsAccepted(), 2);
}

// The daemon dies (taking the tunnels) and comes back: the host reconnects.
TEST(USBMuxHostManager, RecoversWhenTheDaemonReturns)
{
    UsbHarness h;
    h.allowed << "Survivor";
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice dev("Survivor");
    ASSERT_TRUE(h.attachAndHandshake(7, dev));
    h.daemon->stop();
    ASSERT_TRUE(waitFor([&] { return !h.hasTunnel(7); }, 10000));
    QThread::msleep(200); // retries against a missing daemon
    QCoreApplication::processEvents();
    ASSERT_TRUE(h.daemon->start());
    h.daemon->attach(7, "SERIAL-7", &dev);
    ASSERT_TRUE(waitFor([&] { return h.hasTunnel(7) && h.host->allowedPeerCount() == 1; }, 10000));
    dev.sendJson({{"type", "trigger"}});
    EXPECT_TRUE(waitFor([&] { return h.delivered.size() == 1; }, 10000));
}

// A retry still running when the device's attach comes in must not open a
// second tunnel to the same remote, which then takes the messages.
TEST(USBMuxHostManager, AnAttachMeetingARetryOpensOneTunnel)
{
    UsbHarness h;
    h.host->setRetryInterval(std::chrono::milliseconds(1));
    h.allowed << "Survivor";
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice dev("Survivor");
    ASSERT_TRUE(h.attachAndHandshake(7, dev));
    // The race is one of timing: run it a few times over.
    for (int round = 1; round <= 8; ++round) {
        h.daemon->stop();
        ASSERT_TRUE(waitFor([&] { return !h.hasTunnel(7); }, 10000));
        ASSERT_TRUE(h.daemon->start());
        h.daemon->attach(7, "SERIAL-7", &dev);
        ASSERT_TRUE(waitFor([&] { return h.hasTunnel(7) && h.host->allowedPeerCount() == 1; }, 10000));
        waitFor([] { return false; }, 100); // a second attempt would land meanwhile
        ASSERT_EQ(dev.tunnelsAccepted(), 1 + round) << "round " << round;
    }
    dev.sendJson({{"type", "trigger"}});
    EXPECT_TRUE(waitFor([&] { return h.delivered.size() == 1; }, 10000));
}

TEST(USBMuxHostManager, GarbageDaemonIsSurvived)
{
    UsbHarness h;
    h.daemon->setBehaviour(FakeUsbmuxd::Behaviour::Garbage);
    h.host->startMonitoring();
    FakeRemoteDevice dev("G");
    h.daemon->attach(1, "G1", &dev);
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.host->connectedUSBPeers().empty());
    h.daemon->setBehaviour(FakeUsbmuxd::Behaviour::Normal);
    EXPECT_TRUE(waitFor([&] { return h.hasTunnel(1); }, 10000));
}

// A header announcing more than the limit: the tunnel is reopened rather
// than its payload read as frames.
TEST(USBMuxHostManager, OutOfRangeFrameLengthReopensTheTunnel)
{
    UsbHarness h;
    h.allowed << "Big";
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice dev("Big");
    ASSERT_TRUE(h.attachAndHandshake(2, dev));
    QByteArray bogus = QByteArray::fromHex("BEEF7FFFFFFF0000");
    bogus += FakeRemoteDevice::frame(R"({"type":"smuggled"})"); // would be read if the stream resynchronised
    dev.sendRaw(bogus);
    ASSERT_TRUE(waitFor([&] { return dev.tunnelsAccepted() == 2 && h.host->allowedPeerCount() == 1; }, 10000));
    EXPECT_TRUE(h.log.contains("Payload length 2147483647 exceeds max"));
    dev.sendJson({{"type", "after"}});
    ASSERT_TRUE(waitFor([&] { return h.delivered.size() == 1; }, 10000));
    EXPECT_EQ(h.delivered[0].second, R"({"type":"after"})");
}

// 1,000 frames within a second from one remote: every one arrives, in order.
TEST(USBMuxHostManager, ThousandFramesASecondLoseNothing)
{
    UsbHarness h;
    h.allowed << "Fast";
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice dev("Fast");
    ASSERT_TRUE(h.attachAndHandshake(1, dev));
    std::thread sender([&] {
        for (int i = 0; i < 1000; ++i) {
            dev.sendJson({{"type", "mouse_move"}, {"dx", i}});
            if (i % 10 == 9)
                std::this_thread::sleep_for(std::chrono::microseconds(8000));
        }
    });
    const bool all = waitFor([&] { return h.delivered.size() == 1000; }, 8000);
    sender.join();
    ASSERT_TRUE(all) << h.delivered.size();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(json::parse(h.delivered[i].second.toStdString())["dx"], i);
}

// A remote that stops reading holds up nobody else; its queue stays bounded:
// stale level packets are dropped, and when real messages overflow it the
// tunnel is closed (and reopened) instead of sending half a frame.
TEST(USBMuxHostManager, StalledRemoteDoesNotBlockOthers)
{
    TunnelWriteLimits limits;
    limits.maxQueuedBytes = 1u << 20;
    UsbHarness h(limits);
    h.allowed << "Stuck" << "Lively";
    ASSERT_TRUE(h.startMonitoring());
    FakeRemoteDevice stuck("Stuck"), lively("Lively");
    ASSERT_TRUE(h.attachAndHandshake(1, stuck));
    ASSERT_TRUE(h.attachAndHandshake(2, lively));
    stuck.setReading(false);

    const QByteArray big(200000, 'x');
    for (int i = 0; i < 30; ++i) {
        h.host->sendToPeerNamed(big, "Stuck"); // ~6 MB: far more than the socket and queue hold
        h.host->broadcastAudioLevels(0.1f, 0.2f);
    }
    lively.sendJson({{"type", "ping"}});
    EXPECT_TRUE(awaitMessage(lively, "pong", 2000));
    EXPECT_TRUE(waitFor([&] { return h.log.contains("[USBMuxHostManager] Write to Stuck failed, closing tunnel"); }, 10000));
    EXPECT_GT(h.host->writer().droppedFrames(), 0u);
    stuck.setReading(true);
    ASSERT_TRUE(waitFor([&] { return stuck.tunnelsAccepted() == 2 && h.host->allowedPeerCount() == 2; }, 10000));
    EXPECT_EQ(lively.badFrames(), 0);
}

TEST(USBMuxHostManager, AudioLevelPacket)
{
    EXPECT_EQ(USBMuxHostManager::audioLevelPacket(0.5f, 1.2f), QByteArray::fromHex("567FFF"));
    EXPECT_EQ(USBMuxHostManager::audioLevelPacket(-1.0f, 0.0f), QByteArray::fromHex("560000"));
    EXPECT_EQ(USBMuxHostManager::audioLevelPacket(std::nanf(""), INFINITY), QByteArray::fromHex("5600FF"));
    EXPECT_EQ(USBMuxHostManager::hostNameOrDefault(""), "Mac Host");
    EXPECT_EQ(USBMuxHostManager::hostNameOrDefault("studio"), "studio");
}

// A remote that floods its tunnel is held back by it: what waits for the
// main thread (and what the intake queues there in turn) stays bounded,
// nothing of a permitted remote is lost, nothing of another is read at all,
// and a second remote's pings are answered all the while.
TEST(USBMuxHostManager, FloodingRemoteIsHeldBackWhileOthersAreAnswered)
{
    const QByteArray heartbeat = FakeRemoteDevice::frame(R"({"type":"heartbeat"})");
    QByteArray block;
    while (block.size() < (64 << 10))
        block += heartbeat;
    const qsizetype framesPerBlock = block.size() / heartbeat.size();

    for (const bool permitted : {true, false}) {
        SCOPED_TRACE(permitted ? "permitted flood" : "unpermitted flood");
        UsbHarness h;
        h.allowed << "Lively";
        if (permitted)
            h.allowed << "Flood";
        // As the peer host does: each payload queues work of its own on the main thread.
        int64_t delivered = 0, outstanding = 0, maxOutstanding = 0;
        h.host->onReceiveData = [&](const QString&, const QByteArray&) {
            ++delivered;
            maxOutstanding = std::max(maxOutstanding, ++outstanding);
            QMetaObject::invokeMethod(qApp, [&] { --outstanding; }, Qt::QueuedConnection);
        };
        ASSERT_TRUE(h.startMonitoring());
        FakeRemoteDevice flood("Flood"), lively("Lively");
        ASSERT_TRUE(h.attachAndHandshake(1, flood));
        ASSERT_TRUE(h.attachAndHandshake(2, lively));

        std::atomic<bool> stop = false, done = false, failed = false;
        std::atomic<int64_t> blocksSent = 0;
        std::thread flooder([&] {
            const auto until = std::chrono::steady_clock::now() + 60s;
            while (!stop && std::chrono::steady_clock::now() < until) {
                if (!flood.sendRaw(block)) {
                    failed = true;
                    break;
                }
                ++blocksSent;
            }
            done = true;
        });
        // Well past what the socket and the intake hold before the pings start.
        const bool flooding = waitFor([&] { return blocksSent >= 64 || done; }, 20000);

        std::vector<int64_t> roundTripsMs;
        std::atomic<bool> pingsDone = false;
        std::thread pinger([&] {
            for (int i = 0; i < 10; ++i) {
                lively.clearReceived();
                const auto start = std::chrono::steady_clock::now();
                lively.sendJson({{"type", "ping"}});
                const bool answered = lively.waitForMessage("pong", 5000).has_value();
                roundTripsMs.push_back(answered ? std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      std::chrono::steady_clock::now() - start)
                                                      .count()
                                                : -1);
                std::this_thread::sleep_for(10ms);
            }
            pingsDone = true;
        });
        waitFor([&] { return pingsDone.load(); }, 120000);
        pinger.join();
        const bool stillFlooding = !done;
        stop = true;
        ASSERT_TRUE(waitFor([&] { return done.load(); }, 20000));
        flooder.join();

        EXPECT_TRUE(flooding);
        EXPECT_TRUE(stillFlooding) << "the pings were answered while the flood went on";
        EXPECT_FALSE(failed) << "held back, not cut off";
        for (const int64_t ms : roundTripsMs)
            EXPECT_TRUE(ms >= 0 && ms < 1000) << "a ping answered after " << ms << " ms (-1: never)";
        const size_t bound = USBMuxHostManager::maxQueuedIntakeBytes + USBMuxHostManager::readChunk + 4096;
        EXPECT_LE(h.host->peakQueuedIntakeBytes(), permitted ? bound : 4096u);
        EXPECT_LE(size_t(maxOutstanding) * size_t(heartbeat.size()), bound);

        // Once it stops, the host works through what it has and reads on.
        flood.sendJson({{"type", "last"}});
        if (permitted) {
            ASSERT_TRUE(waitFor([&] { return delivered == blocksSent * framesPerBlock + 1; }, 60000))
                << delivered << " of " << blocksSent * framesPerBlock + 1;
        } else {
            flood.sendJson({{"type", "ping"}});
            ASSERT_TRUE(awaitMessage(flood, "pong", 10000));
            EXPECT_EQ(delivered, 0);
        }
        EXPECT_TRUE(waitFor([&] { return h.host->queuedIntakeBytes() == 0 && outstanding == 0; }, 10000));
        EXPECT_EQ(flood.tunnelsAccepted(), 1);
    }
}

// A remote's name is its own to choose: in the log it is one short line,
// so it can neither forge a line nor fill the log; the permission list
// still sees it whole.
TEST(USBMuxHostManager, HandshakeNamesAreLoggedAsOneShortLine)
{
    const QString forged = "x\n[USBMuxHostManager] Permission for \"GoodPad\": ALLOWED";
    const QList<QString> names = {forged, "Pad\r\x1b[2K\tname" + QString(QChar(0x2028)) + "end",
                                  QString(1 << 20, QChar('N'))};
    UsbHarness h;
    h.allowed << forged;
    ASSERT_TRUE(h.startMonitoring());
    int64_t id = 0;
    for (const QString& name : names) {
        FakeRemoteDevice dev(name);
        ASSERT_TRUE(h.attachAndHandshake(++id, dev));
        EXPECT_EQ(awaitMessage(dev, "auth_status", 0)->at("isAllowed"), name == forged);
        EXPECT_TRUE(h.host->connectedPeerNames().contains(name));
        h.daemon->detach(id);
        ASSERT_TRUE(waitFor([&] { return !h.hasTunnel(id); }, 10000));
    }
    const QStringList lines = h.log.lines();
    EXPECT_TRUE(h.log.contains("Permission for \"x [USBMuxHostManager] Permission for \"GoodPad\": ALLOWED\": ALLOWED"));
    EXPECT_TRUE(h.log.contains("Handshake from device 3: \"" + QString(64, QChar('N')) + "… (1048576 characters)\""));
    for (const QString& line : lines) {
        EXPECT_LT(line.size(), 300) << line.left(300).toStdString();
        for (const QChar c : line)
            ASSERT_NE(c.category(), QChar::Other_Control) << line.toStdString();
        EXPECT_FALSE(line.contains(QChar(0x2028))) << line.toStdString();
    }
}

// A remote may send at once after its handshake, before the verdict is
// back: what follows it waits for the verdict, in order, and is neither
// lost when permitted nor delivered when not.
TEST(USBMuxHostManager, WhatFollowsAHandshakeWaitsForItsVerdict)
{
    for (const bool permitted : {true, false}) {
        SCOPED_TRACE(permitted ? "permitted" : "denied");
        UsbHarness h;
        if (permitted)
            h.allowed << "Eager";
        ASSERT_TRUE(h.startMonitoring());
        FakeRemoteDevice dev("Eager");
        dev.setAutoHandshake(false);
        h.daemon->attach(1, "S1", &dev);
        ASSERT_TRUE(waitFor([&] { return h.hasTunnel(1); }, 10000));
        const QByteArray request = R"({"type":"sync_request"})";
        dev.sendRaw(FakeRemoteDevice::frame(R"({"type":"usb_handshake","displayName":"Eager"})")
                    + FakeRemoteDevice::frame(request) + FakeRemoteDevice::frame(R"({"type":"ping"})"));
        ASSERT_TRUE(waitFor([&] { return dev.countMessages("pong") == 1; }, 10000));
        const auto received = dev.received();
        ASSERT_EQ(received.size(), 2);
        EXPECT_TRUE(received[0].contains("auth_status")) << "answered in the order asked";
        ASSERT_EQ(h.delivered.size(), permitted ? 1 : 0);
        if (permitted) {
            EXPECT_EQ(h.delivered[0].second, request);
        }
    }
}
