// Remotes joining the host, asking for permission, being permitted and
// blocked, leaving and coming back; the peer lists across launches.
#include "HostTestFixture.h"


using namespace kestrune;
using namespace kestrune::test;

namespace {
// The Wi-Fi targets of every sync the host asked for.
struct SyncSpy {
    // The host is also the context object, so the connection ends with the host. A signal is
    // stored as one entry with its whole target list, so count() gives the number of syncs, not of
    // remotes.
    explicit SyncSpy(MultipeerHostManager& host)
    {
        QObject::connect(&host, &MultipeerHostManager::syncRequested, &host,
                         [this](const QList<PeerID>& targets) { calls << targets; });
    }
    int count() const { return int(calls.size()); }
    QList<QList<PeerID>> calls;
};

// The order of the arguments is kept, because the tests compare the result with connectedPeers(),
// and two lists are equal only when the same identities stand in the same order. Two remotes with
// the same display name still count as different here.
QList<PeerID> names(std::initializer_list<const FakeRemote*> remotes)
{
    QList<PeerID> out;
    for (auto* r : remotes)
        out << r->peerID();
    return out;
}
} // namespace

// Being let in and being permitted are separate: the host accepts, lists and remembers the remote
// by itself, yet answers "no" until its name is permitted.
TEST_F(PeerHostTest, UnknownRemoteIsLetInListedAndToldNoThreeTimes)
{
    start();
    int known = 0;
    QObject::connect(host.get(), &MultipeerHostManager::knownPeersChanged, [&] { ++known; });
    FakeRemote ipad(*transport, "iPad");
    ASSERT_TRUE(ipad.connect());
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers() == names({&ipad}); }, 3000));
    EXPECT_TRUE(log.contains("🤝 Auto-accepting invite from: iPad"));
    EXPECT_TRUE(log.contains("⏳ Connecting: iPad..."));
    EXPECT_TRUE(log.contains("🔗 Connected: iPad"));
    EXPECT_EQ(host->knownPeers(), QSet<QString> {"iPad"});
    EXPECT_EQ(known, 1);
    // toString() gives a text for a list only when it holds exactly one element, so this also
    // shows that no second name was stored.
    EXPECT_EQ(Settings::shared().value(MultipeerHostManager::knownPeersKey).toString(), "iPad");
    EXPECT_TRUE(host->peerConnectedTime("iPad"));
    EXPECT_TRUE(host->lastPingReceivedAt());

    ASSERT_TRUE(ipad.waitForCount("auth_status", 1, 1000));
    EXPECT_FALSE(ipad.authAnswers().front()) << "the first answer comes at once";
    ASSERT_TRUE(ipad.waitForCount("auth_status", 3));
    EXPECT_EQ(ipad.authAnswers(), (QList<bool> {false, false, false}));
    // Waiting for three answers does not show that there is no fourth. The pause of 1.5 s, scaled
    // by ms(), gives a further repeat the time to turn up before the size is checked.
    spin(ms(1.5));
    EXPECT_EQ(ipad.authAnswers().size(), 3);
    // The whole object is compared, so the fields this message has no use for must be present as
    // nulls, and one extra or missing key fails the test.
    EXPECT_EQ(ipad.messages().front(), (QJsonObject {{"type", "auth_status"}, {"buttonId", QJsonValue::Null},
                                           {"targetUrl", QJsonValue::Null}, {"debounceMs", QJsonValue::Null},
                                           {"updatedAt", QJsonValue::Null}, {"buttons", QJsonValue::Null},
                                           {"isAllowed", false}}));

    // Its messages are refused, but it may ask about itself and ping.
    ipad.remote.takeReceived();
    // The mailbox was emptied just before, so the counts below start again from zero. The refusal
    // itself is read from the log.
    ASSERT_TRUE(ipad.send({{"type", "trigger"}, {"buttonId", "btn_0"}, {"targetUrl", "x"}}));
    ASSERT_TRUE(waitFor([&] { return log.contains("🚫 Blocked action packet 'trigger' from unpermitted peer iPad"); }, 3000));
    ASSERT_TRUE(ipad.sendType("auth_request"));
    ASSERT_TRUE(ipad.waitForCount("auth_status", 1));
    EXPECT_EQ(ipad.authAnswers(), QList<bool> {false});
    ASSERT_TRUE(ipad.remote.send(R"({"type":"ping"})"));
    ASSERT_TRUE(ipad.waitForCount("pong", 1));
    EXPECT_EQ(ipad.remote.receivedModes().back(), SendMode::Unreliable);
    EXPECT_FALSE(log.contains("Blocked action packet 'ping'"));
}

TEST_F(PeerHostTest, PermittedRemoteHearsYesThreeTimes)
{
    start();
    host->setPeerAllowed("iPad", true);
    FakeRemote ipad(*transport, "iPad");
    ASSERT_TRUE(ipad.connect());
    ASSERT_TRUE(ipad.waitForCount("auth_status", 3));
    spin(ms(1.5));
    EXPECT_EQ(ipad.authAnswers(), (QList<bool> {true, true, true}));
    ASSERT_TRUE(ipad.sendType("auth_request"));
    ASSERT_TRUE(ipad.waitForCount("auth_status", 4));
    EXPECT_TRUE(ipad.authAnswers().back());
}

TEST_F(PeerHostTest, PermitSoonAfterConnectingTurnsTheLaterAnswersAndSyncs)
{
    scale = 0.5; // the permit must land before the first repeat
    start();
    SyncSpy syncs(*host);
    FakeRemote ipad(*transport, "iPad");
    ASSERT_TRUE(ipad.connect());
    ASSERT_TRUE(ipad.waitForCount("auth_status", 1));
    host->setPeerAllowed("iPad", true);
    EXPECT_TRUE(log.contains("✅ Authorized peer: iPad"));
    // The four are the first "no", the permit's own answer and two repeats. The repeats were
    // scheduled while the remote was still refused and yet say "yes", so they read the permission
    // when they fire: false, true, true, true.
    ASSERT_TRUE(ipad.waitForCount("auth_status", 4));
    spin(ms(1.5));
    const QList<bool> answers = ipad.authAnswers();
    ASSERT_EQ(answers.size(), 4);
    EXPECT_FALSE(answers.front());
    EXPECT_TRUE(answers.back());
    EXPECT_EQ(answers.count(true), 3) << "the permit's own answer and both repeats";

    ASSERT_EQ(syncs.count(), 1);
    EXPECT_EQ(syncs.calls.front(), names({&ipad}));
    EXPECT_EQ(host->allowedPeers(), QSet<QString> {"iPad"});
}

TEST_F(PeerHostTest, BlockKeepsTheRemoteConnectedAndPermitAgainSyncs)
{
    start();
    host->setPeerAllowed("iPad", true);
    FakeRemote ipad(*transport, "iPad");
    ASSERT_TRUE(ipad.connect());
    ASSERT_TRUE(ipad.waitForCount("auth_status", 3));
    // The answers from joining are all let through and then removed, or a late repeat would mix
    // with the single answer that blocking gives.
    spin(ms(1.5));
    ipad.remote.takeReceived();
    SyncSpy syncs(*host);

    host->setPeerAllowed("iPad", false);
    EXPECT_TRUE(log.contains("🚫 De-authorized peer: iPad"));
    // No wait stands between the call and this check: setPeerAllowed() has to send its answer
    // before it returns.
    EXPECT_EQ(ipad.authAnswers(), QList<bool> {false});
    EXPECT_EQ(host->connectedPeers(), names({&ipad}));
    EXPECT_EQ(ipad.remote.state(), PeerState::Connected);
    EXPECT_TRUE(host->allowedPeers().isEmpty());
    EXPECT_EQ(syncs.count(), 0);

    host->setPeerAllowed("iPad", true);
    EXPECT_EQ(ipad.authAnswers(), (QList<bool> {false, true}));
    EXPECT_EQ(syncs.count(), 1);
}

TEST_F(PeerHostTest, PermittingANeverSeenNameStoresItAndSendsNothing)
{
    start();
    SyncSpy syncs(*host);
    FakeRemote other(*transport, "Other");
    ASSERT_TRUE(other.connect());
    ASSERT_TRUE(other.waitForCount("auth_status", 3));
    spin(ms(1.5));
    other.remote.takeReceived();

    // Other is here as a witness: it is connected but has nothing to do with Phone, so a message
    // wrongly sent because of this permit would land in its empty mailbox.
    host->setPeerAllowed("Phone", true);
    EXPECT_EQ(host->allowedPeers(), QSet<QString> {"Phone"});
    EXPECT_EQ(host->knownPeers(), (QSet<QString> {"Other", "Phone"}));
    EXPECT_EQ(syncs.count(), 0);
    spin(ms(0.5));
    EXPECT_TRUE(other.remote.received().isEmpty());
}

TEST_F(PeerHostTest, TwoRemotesOfOneNameShareAPermissionAndTheFirstHearsIt)
{
    start();
    FakeRemote first(*transport, "iPad");
    FakeRemote second(*transport, "iPad");
    ASSERT_TRUE(first.connect());
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers().size() == 1; }, 3000));
    ASSERT_TRUE(second.connect());
    // Accepting the second under the same name drops the stale first entry.
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers() == names({&second}); }, 3000));

    // A sign of life from the first brings it back; both are then listed.
    ASSERT_TRUE(first.sendType("heartbeat"));
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers().size() == 2; }, 3000));
    EXPECT_TRUE(log.contains("🩹 Self-healing: Captured active peer iPad"));
    spin(ms(1.5));
    first.remote.takeReceived();
    second.remote.takeReceived();

    host->setPeerAllowed("iPad", true);
    // The answer goes to the entry that stands first under the name. That is the second remote,
    // because the first was dropped and put back behind it.
    EXPECT_EQ(second.authAnswers(), QList<bool> {true});
    EXPECT_TRUE(first.authAnswers().isEmpty());
    for (FakeRemote* r : {&first, &second}) {
        ASSERT_TRUE(r->sendType("auth_request"));
        // The permit's answer is still in the second's mailbox, so its request makes two, while
        // the first goes from none to one.
        ASSERT_TRUE(r->waitForCount("auth_status", r == &first ? 1 : 2));
        EXPECT_TRUE(r->authAnswers().back());
    }
}

TEST_F(PeerHostTest, ReconnectUnderANewIdentityReplacesTheOldEntry)
{
    start();
    auto old = std::make_unique<FakeRemote>(*transport, "iPad");
    ASSERT_TRUE(old->connect());
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers().size() == 1; }, 3000));
    const PeerID oldID = old->peerID();
    int known = 0;
    QObject::connect(host.get(), &MultipeerHostManager::knownPeersChanged, [&] { ++known; });

    FakeRemote fresh(*transport, "iPad");
    ASSERT_TRUE(fresh.connect());
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers() == names({&fresh}); }, 3000));
    EXPECT_FALSE(host->connectedPeers().contains(oldID));
    EXPECT_EQ(known, 0) << "a known name is not written again";

    // A connected report for a listed remote refreshes its clock, not the list.
    const QDateTime before = *host->peerConnectedTime("iPad");
    // Only the host's clock moves; nothing waits five seconds. Leaving and rejoining must set the
    // connection time anew, which puts it at least 5000 ms after the old one.
    advanceClock(5);
    fresh.remote.disconnect();
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers().isEmpty(); }, 3000));
    EXPECT_TRUE(log.contains("❌ Disconnected: iPad"));
    EXPECT_FALSE(host->peerConnectedTime("iPad"));
    ASSERT_TRUE(fresh.connect());
    ASSERT_TRUE(waitFor([&] { return host->connectedPeers() == names({&fresh}); }, 3000));
    EXPECT_GE(before.msecsTo(*host->peerConnectedTime("iPad")), 5000);
}

TEST_F(PeerHostTest, ConnectionsAreCountedForTheAudioCapture)
{
    start();
    QList<int64_t> counts;
    MultipeerHostManager::Links links;
    // Stands for the sum over both transports: the Wi-Fi list plus one remote over USB. It is read
    // at the moment of the call, so the host must have updated its list before it asks, or the
    // first count would be 1 instead of 2.
    links.totalPeerCount = [&] { return int64_t(host->connectedPeers().size()) + 1; };
    links.updateAudioPeerCount = [&](int64_t n) { counts << n; };
    host->setLinks(links);
    FakeRemote ipad(*transport, "iPad");
    ASSERT_TRUE(ipad.connect());
    ASSERT_TRUE(waitFor([&] { return counts.size() == 1; }, 3000));
    EXPECT_EQ(counts, QList<int64_t> {2}) << "one Wi-Fi remote plus one over USB";
    ipad.remote.disconnect();
    ASSERT_TRUE(waitFor([&] { return counts.size() == 2; }, 3000));
    EXPECT_EQ(counts.back(), 1);
}

TEST_F(PeerHostTest, PeerListsSurviveARestartOfTheHost)
{
    start();
    // iPad stays permitted; Phone is permitted and then blocked again, which must leave it among
    // the known names only.
    host->setPeerAllowed("iPad", true);
    host->setPeerAllowed("Phone", true);
    host->setPeerAllowed("Phone", false);
    {
        // The scope ends the remote before the restart, so the name Tablet can come back only from
        // the stored list.
        FakeRemote tablet(*transport, "Tablet");
        ASSERT_TRUE(tablet.connect());
        ASSERT_TRUE(waitFor([&] { return host->knownPeers().contains("Tablet"); }, 3000));
    }
    restart();
    EXPECT_EQ(host->allowedPeers(), QSet<QString> {"iPad"});
    EXPECT_EQ(host->knownPeers(), (QSet<QString> {"iPad", "Phone", "Tablet"}));
    EXPECT_TRUE(QFile::exists(Settings::filePath()));
    EXPECT_TRUE(Settings::filePath().startsWith(home.configHome()));

    // The permission the file holds is what the new host answers with.
    FakeRemote ipad(*transport, "iPad");
    ASSERT_TRUE(ipad.connect());
    ASSERT_TRUE(ipad.waitForCount("auth_status", 1));
    EXPECT_TRUE(ipad.authAnswers().front());
}

TEST_F(PeerHostTest, HostThatIsGoneAnswersNothing)
{
    start();
    FakeRemote ipad(*transport, "iPad");
    ASSERT_TRUE(ipad.connect());
    ASSERT_TRUE(ipad.waitForCount("auth_status", 1));
    host.reset(); // the delayed repeats die with it
    // Long enough for the two outstanding repeats, had they survived the host.
    spin(ms(1.5));
    EXPECT_EQ(ipad.authAnswers().size(), 1);
    EXPECT_EQ(ipad.remote.state(), PeerState::NotConnected) << "its session went with it";
}
