// The watchdog of a silent link, the rebuild of the session, and the host's
// sleep and wake.
#include "HostTestFixture.h"
#include "link/wifi/TinyHTTPServer.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {
// These log lines mark the stages of a recovery, and the tests wait on them. If the host's wording
// changes, change it here too: the positive waits would fail, but a check that timeoutLine is
// absent would go on passing without proving anything.
const QString recoveryLine = "🔄 Auto-recovery: Reinitializing host session in background...";
const QString recoveredLine = "✅ Host Auto-recovery complete.";
const QString timeoutLine = "⚠️ Watchdog timeout (15s elapsed). Forcing advertiser restart...";
} // namespace

// Follows one recovery from the silent link to the reconnected remote. The host's clock moves only
// through advanceClock, so the silence is exact, while spin and waitFor spend real time in which
// the host's timers can run.
TEST_F(PeerHostTest, SilenceOfMoreThanFifteenSecondsRebuildsTheSession)
{
    start();
    FakeRemote ipad(*transport, "iPad");
    ASSERT_TRUE(ipad.connect());
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers().size() == 1; }, 3000));
    const auto oldSession = host->session();

    // Exactly 15 s of silence sits on the limit and must not fire. The spin lasts 300 ms, since
    // ms(2.0) is 2000 * 0.05 = 100, which leaves the host time to act wrongly.
    advanceClock(15.0);
    spin(ms(2.0) * 3);
    EXPECT_FALSE(log.contains(timeoutLine)) << "15 s is not more than 15 s";

    // Counts changes of the flag, not recoveries: one recovery turns it on and off again, hence
    // the 2 expected below.
    int restarting = 0;
    QObject::connect(host.get(), &MultipeerHostManager::isRestartingNetworkChanged, [&] { ++restarting; });
    advanceClock(1.0);
    ASSERT_TRUE(waitFor([&] { return log.contains(timeoutLine); }, ms(2.0) * 3));
    // The checks that follow look at the state between the start and the end of the recovery. Keep
    // further waiting out from between them, or the recovery may finish and the new session and
    // advertiser appear.
    ASSERT_TRUE(waitFor([&] { return log.contains(recoveryLine); }, 3000));
    EXPECT_TRUE(host->isRestartingNetwork());
    EXPECT_TRUE(host->connectedPeers().isEmpty());
    EXPECT_FALSE(host->lastPingReceivedAt());
    EXPECT_FALSE(host->session());
    EXPECT_FALSE(host->isAdvertising());

    ASSERT_TRUE(waitFor([&] { return log.contains(recoveredLine); }, 3000));
    EXPECT_FALSE(host->isRestartingNetwork());
    EXPECT_EQ(restarting, 2);
    ASSERT_TRUE(host->session());
    // A different session must be in place, not the old one reconnected, and it must still require
    // encryption.
    EXPECT_NE(host->session(), oldSession);
    EXPECT_EQ(host->session()->encryptionPreference(), EncryptionPreference::Required);
    EXPECT_TRUE(host->isAdvertising());
    EXPECT_EQ(ipad.remote.state(), PeerState::NotConnected) << "the old session was disconnected";
    EXPECT_FALSE(log.contains("❌ Disconnected: iPad")) << "the lists were emptied directly";

    // The remote comes back by itself through the new advertiser.
    ASSERT_TRUE(ipad.connect());
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers().size() == 1; }, 3000));
    // The clock still stands 16 s past its start. The extra 200 ms shows that the new connection
    // is not judged by the silence that ended the old one.
    spin(ms(2.0) * 2);
    EXPECT_EQ(log.count(recoveryLine), 1);
}

// Any remote that sends keeps the whole session alive, because silence is measured for the host
// and not for each remote.
TEST_F(PeerHostTest, OneClockForAllRemotes)
{
    start();
    FakeRemote quiet(*transport, "Quiet");
    FakeRemote chatty(*transport, "Chatty");
    ASSERT_TRUE(quiet.connect());
    ASSERT_TRUE(chatty.connect());
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers().size() == 2; }, 3000));
    // Four rounds of 5 s leave Quiet silent for 20 s, past the limit, while Chatty's heartbeat
    // never lets the shared silence grow beyond 5 s.
    for (int i = 0; i < 4; ++i) {
        advanceClock(5.0);
        ASSERT_TRUE(chatty.sendType("heartbeat"));
        spin(ms(2.0));
    }
    EXPECT_FALSE(log.contains(timeoutLine));
}

// A handshake in progress must not be cut off by a rebuild, even when the connected remote has
// been silent far too long.
TEST_F(PeerHostTest, ARemoteStillConnectingHoldsTheWatchdog)
{
    start();
    FakeRemote ipad(*transport, "iPad");
    ASSERT_TRUE(ipad.connect());
    FakeRemote slow(*transport, "Slow");
    // The handshake is held before the invitation, so Slow stays in the connecting state until
    // completeHandshake is called.
    slow.remote.setHoldHandshake(true);
    ASSERT_TRUE(slow.remote.inviteFirst("kestrune-ctrl"));
    ASSERT_TRUE(waitFor([&] { return log.contains("⏳ Connecting: Slow..."); }, 3000));
    advanceClock(60);
    spin(ms(2.0) * 3);
    EXPECT_FALSE(log.contains(timeoutLine));

    // The clock is already 60 s ahead here, so without a refresh on connecting, the end of the
    // handshake would expose the long silence.
    slow.remote.completeHandshake();
    ASSERT_TRUE(waitFor([&] { return log.contains("🔗 Connected: Slow"); }, 3000));
    EXPECT_FALSE(log.contains(timeoutLine)) << "the connection itself refreshed the clock";
}

// The second call arrives while the first recovery is pending and is absorbed. The third comes
// after the end of that one and must run, so three calls give two recoveries.
TEST_F(PeerHostTest, AskingTwiceQuicklyRunsOneRecovery)
{
    start();
    host->restartNetwork();
    host->restartNetwork();
    ASSERT_TRUE(waitFor([&] { return log.contains(recoveredLine); }, 3000));
    host->restartNetwork();
    ASSERT_TRUE(waitFor([&] { return log.count(recoveredLine) == 2; }, 3000));
    EXPECT_EQ(log.count(recoveryLine), 2);
}

// The rebuilt advertiser starts without discovery info, yet the host still remembers the pairing
// request: a refresh brings back "iPad" as the target without another broadcast.
TEST_F(PeerHostTest, RebuiltAdvertiserCarriesNoPairingBeaconUntilRefreshed)
{
    start();
    host->broadcastPairingRequest(QString("iPad"));
    ASSERT_TRUE(waitFor([&] { return log.contains("📡 Refreshed P2P Advertiser beacon"); }, 3000));
    ASSERT_TRUE(host->serviceAdvertiser()->discoveryInfo());

    host->restartNetwork();
    ASSERT_TRUE(waitFor([&] { return log.contains(recoveredLine); }, 3000));
    EXPECT_FALSE(host->serviceAdvertiser()->discoveryInfo());
    // A separate browser reads what is really advertised, so the check does not rest on the host's
    // own accessor alone.
    InProcessRemote browser(*transport, "Browser");
    ASSERT_EQ(browser.browse("kestrune-ctrl").size(), 1);
    EXPECT_FALSE(browser.browse("kestrune-ctrl").front().discoveryInfo);

    host->refreshAdvertiser();
    // The first beacon line came from the pairing broadcast, so the count of 2 belongs to this
    // refresh; the rebuild itself must log none.
    ASSERT_TRUE(waitFor([&] { return log.count("📡 Refreshed P2P Advertiser beacon") == 2; }, 3000));
    EXPECT_EQ(host->serviceAdvertiser()->discoveryInfo()->value("target_peer"), "iPad");
}

TEST_F(PeerHostTest, SleepTakesTheWirelessSideDownAndWakeBringsItBack)
{
    start();
    host->broadcastPairingRequest(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return log.contains("📡 Refreshed P2P Advertiser beacon"); }, 3000));
    FakeRemote ipad(*transport, "iPad");
    ASSERT_TRUE(ipad.connect());
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers().size() == 1; }, 3000));

    // Session and advertiser must be gone when this call returns, so they are checked without
    // waiting. The list of peers and the advertising flag may follow later and are waited for.
    host->sleepWake()->notifyWillSleep();
    EXPECT_TRUE(host->isSystemSleeping());
    EXPECT_TRUE(log.contains("🌙 Mac entering sleep — shutting down P2P radio & disconnecting peers..."));
    EXPECT_TRUE(log.contains("🛑 Advertising stopped & session disconnected for sleep."));
    EXPECT_FALSE(host->session());
    EXPECT_FALSE(host->serviceAdvertiser());
    EXPECT_EQ(ipad.remote.state(), PeerState::NotConnected);
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers().isEmpty() && !host->isAdvertising(); }, 3000));
    EXPECT_TRUE(ipad.remote.browse("kestrune-ctrl").isEmpty());

    // An invitation while asleep finds no advertiser.
    EXPECT_FALSE(ipad.remote.inviteFirst("kestrune-ctrl"));

    advanceClock(10);
    // Cleared so that the lines copied right after the wake call belong to the wake; the first and
    // last of them are compared by position.
    log.clear();
    host->sleepWake()->notifyDidWake();
    const QStringList woke = log.lines();
    ASSERT_GE(woke.size(), 3);
    EXPECT_EQ(woke[0], "☀️ Mac woke from sleep — restarting TinyHTTPServer...");
    EXPECT_TRUE(log.contains(QString("🌐 TinyHTTPServer active on port %1").arg(host->httpServer()->activePort())));
    EXPECT_TRUE(host->httpServer()->isRunning());
    EXPECT_EQ(woke.back(), "⏳ Waiting 3.0s for Bluetooth/HID stack to stabilize before resuming P2P...");
    EXPECT_TRUE(host->isSystemSleeping());

    // At this scale the announced 3.0 s become 150 ms, so after 50 ms the host must still be
    // holding back.
    spin(ms(1.0));
    EXPECT_FALSE(log.contains("📡 Resuming P2P Advertiser after sleep stabilization..."));
    ASSERT_TRUE(waitFor([&] { return log.contains("📡 Resuming P2P Advertiser after sleep stabilization..."); }, 3000));
    EXPECT_FALSE(host->isSystemSleeping());
    ASSERT_TRUE(host->session());
    ASSERT_TRUE(waitFor([&] { return host->isAdvertising(); }, 3000));
    ASSERT_TRUE(host->serviceAdvertiser()->discoveryInfo()) << "the pairing beacon is back";
    EXPECT_TRUE(host->connectedPeers().isEmpty());

    // A minute without messages is no timeout when no remote is connected; the watchdog needs a
    // link to judge.
    advanceClock(60);
    spin(ms(2.0) * 2);
    EXPECT_FALSE(log.contains(timeoutLine)) << "nobody is connected";
    ASSERT_TRUE(ipad.connect());
}

// A wake notice with no sleep before it finds a live session, which must be replaced all the same
// instead of being kept.
TEST_F(PeerHostTest, WakeWithoutSleepStillReplacesTheSession)
{
    start();
    const auto before = host->session();
    host->sleepWake()->notifyDidWake();
    ASSERT_TRUE(waitFor([&] { return log.contains("📡 Resuming P2P Advertiser after sleep stabilization..."); }, 3000));
    EXPECT_NE(host->session(), before);
}
