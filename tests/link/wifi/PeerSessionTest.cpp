// The in-process peer session layer: identities, invitations, state reports
// on the delegate queue, sends both ways and the ways a link ends.
#include "support/FakeRemote.h"
#include "platform/InProcessPeerSession.h"

#include <QThread>
#include <gtest/gtest.h>
#include <mutex>

using namespace kestrune;
using kestrune::test::waitFor;

namespace {

// Records what a session and an advertiser report, and answers invitations.
struct Recorder final : PeerSessionDelegate, PeerAdvertiserDelegate {
    // Callbacks write from the delegate queue while the test thread reads, so each one that
    // records takes this lock. Tests that read `data` directly drain the transport first.
    std::mutex m;
    QList<QPair<QString, PeerState>> states;
    QList<QByteArray> data;
    QStringList failures;
    // Latches: one callback on the main thread sets it for good, so a single check at the end
    // covers the callbacks before it.
    bool onMainThread = false;
    bool accept = true;
    std::shared_ptr<PeerSession> offer;

    void sessionPeerDidChangeState(PeerSession&, const PeerID& p, PeerState s) override
    {
        std::lock_guard l(m);
        onMainThread = onMainThread || QThread::currentThread() == qApp->thread();
        states.append({p.displayName(), s});
    }
    void sessionDidReceiveData(PeerSession&, const QByteArray& d, const PeerID&) override
    {
        std::lock_guard l(m);
        data << d;
    }
    // Answers at once, inside the callback. Accepting hands over `offer`, the session the remote
    // then joins; refusing passes null. Tests steer the outcome by setting `accept` or `offer`
    // before they invite.
    void advertiserDidReceiveInvitation(PeerAdvertiser&, const PeerID&, const QByteArray&,
                                        InvitationHandler handler) override
    {
        handler(accept, accept ? offer : nullptr);
    }
    void advertiserDidNotStartAdvertising(PeerAdvertiser&, const QString& e) override
    {
        std::lock_guard l(m);
        failures << e;
    }
    // Filters the reports by peer name in order of arrival and returns a copy, so the caller can
    // compare it without holding the lock.
    QList<PeerState> statesOf(const QString& name)
    {
        std::lock_guard l(m);
        QList<PeerState> out;
        for (auto& [n, s] : states)
            if (n == name)
                out << s;
        return out;
    }
};

class PeerSessionTest : public ::testing::Test {
protected:
    // Advertising starts last: by then the recorder is the delegate of both objects and has a
    // session to offer, so the first invitation already finds an answer.
    void SetUp() override
    {
        host = PeerID::create("Host");
        session = transport.makeSession(host, EncryptionPreference::Required);
        advertiser = transport.makeAdvertiser(host, DiscoveryInfo {{"pair_request", "17"}}, "kestrune-ctrl");
        recorder = std::make_shared<Recorder>();
        recorder->offer = session;
        session->setDelegate(recorder);
        advertiser->setDelegate(recorder);
        advertiser->startAdvertising();
    }

    // Declared first and therefore destroyed last, after the session and advertiser that were made
    // from it.
    InProcessPeerTransport transport;
    PeerID host;
    std::shared_ptr<PeerSession> session;
    std::shared_ptr<PeerAdvertiser> advertiser;
    std::shared_ptr<Recorder> recorder;
};

} // namespace

TEST(PeerIDTest, ArchiveRoundTripAndRefusals)
{
    const PeerID id = PeerID::create("Studio Mac");
    ASSERT_FALSE(id.isNull());
    const auto back = PeerID::unarchive(id.archived());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, id);
    EXPECT_NE(PeerID::create("Studio Mac"), id) << "a new identity under the same name is another peer";

    // The inputs are empty bytes, text that is not JSON, a missing uid, a numeric name and an
    // empty name. The last has a well-formed uid, so only its name can be the cause.
    for (const QByteArray& bad : {QByteArray(), QByteArray("junk"), QByteArray(R"({"displayName":"x"})"),
             QByteArray(R"({"displayName":7,"uid":"x"})"), QByteArray(R"({"displayName":"","uid":"{00000000-0000-0000-0000-000000000001}"})")})
        EXPECT_FALSE(PeerID::unarchive(bad)) << bad.constData();

    EXPECT_TRUE(PeerID::create("").isNull());
    // The limit is 63 bytes of UTF-8, not 63 characters: 63 times "a" passes and 64 fails, and 32
    // times U+00E9 at two bytes each also makes 64 and fails.
    EXPECT_FALSE(PeerID::create(QString(63, 'a')).isNull());
    EXPECT_TRUE(PeerID::create(QString(64, 'a')).isNull());
    EXPECT_TRUE(PeerID::create(QString(32, QChar(0x00E9))).isNull()) << "64 bytes of UTF-8";
}

TEST_F(PeerSessionTest, RemoteFindsJoinsAndTalksBothWays)
{
    InProcessRemote remote(transport, "iPad");
    const auto found = remote.browse("kestrune-ctrl");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front().host, host);
    EXPECT_EQ(found.front().discoveryInfo->value("pair_request"), "17");
    EXPECT_TRUE(remote.browse("other-svc").isEmpty());

    ASSERT_TRUE(remote.invite(host));
    ASSERT_TRUE(waitFor([&] { return remote.state() == PeerState::Connected; }, 10000));
    // The remote can show Connected before the session's own report has run on the delegate queue.
    // Draining lets that report reach the recorder before its states are compared.
    transport.drain();
    EXPECT_EQ(recorder->statesOf("iPad"), (QList<PeerState> {PeerState::Connecting, PeerState::Connected}));
    EXPECT_FALSE(recorder->onMainThread) << "callbacks come on the delegate queue";
    EXPECT_EQ(session->connectedPeers(), QList<PeerID> {remote.peerID()});

    EXPECT_TRUE(remote.send("hello"));
    transport.drain();
    EXPECT_EQ(recorder->data, QList<QByteArray> {"hello"});

    EXPECT_TRUE(session->send("answer", {remote.peerID()}, SendMode::Unreliable));
    // Sending from host to remote needs no drain: the bytes are there when send() returns. The
    // other direction goes through the delegate queue and does.
    EXPECT_EQ(remote.received(), QList<QByteArray> {"answer"});
    EXPECT_EQ(remote.receivedModes(), QList<SendMode> {SendMode::Unreliable});

    QString error;
    InProcessRemote stranger(transport, "Stranger");
    // One connected and one unknown recipient: the whole send fails, the error names the unknown
    // one, and the connected peer's count stays at 1. An empty recipient list is a failure as
    // well, not a send with nothing to do.
    EXPECT_FALSE(session->send("x", {remote.peerID(), stranger.peerID()}, SendMode::Reliable, &error));
    EXPECT_TRUE(error.contains("Stranger"));
    EXPECT_EQ(remote.received().size(), 1) << "a failed send reaches nobody";
    EXPECT_FALSE(session->send("x", {}, SendMode::Reliable));
}

TEST_F(PeerSessionTest, DeclinedMismatchedAndHeldHandshakes)
{
    recorder->accept = false;
    InProcessRemote declined(transport, "Declined");
    // A true result only means that the invitation reached the advertiser. The refusal arrives
    // later, through wasDeclined().
    ASSERT_TRUE(declined.invite(host));
    ASSERT_TRUE(waitFor([&] { return declined.wasDeclined(); }, 10000));
    EXPECT_EQ(declined.state(), PeerState::NotConnected);

    recorder->accept = true;
    InProcessRemote plain(transport, "Plain", EncryptionPreference::None);
    ASSERT_TRUE(plain.invite(host));
    transport.drain();
    // Callbacks run by the first drain can queue more work, such as the state reports that follow
    // an accepted invitation. The second drain covers those.
    transport.drain();
    EXPECT_EQ(plain.state(), PeerState::NotConnected) << "the session requires encryption";
    EXPECT_EQ(recorder->statesOf("Plain"), (QList<PeerState> {PeerState::Connecting, PeerState::NotConnected}));

    InProcessRemote slow(transport, "Slow");
    // Holding the handshake keeps the remote in Connecting long enough to test it: a send is
    // refused there, and completeHandshake() moves it to Connected before returning.
    slow.setHoldHandshake(true);
    ASSERT_TRUE(slow.invite(host));
    ASSERT_TRUE(waitFor([&] { return slow.state() == PeerState::Connecting; }, 10000));
    EXPECT_FALSE(slow.send("early"));
    slow.completeHandshake();
    EXPECT_EQ(slow.state(), PeerState::Connected);

    // Stopping closes both ways in, the invitation and the browse result, although the session
    // itself is still alive.
    advertiser->stopAdvertising();
    InProcessRemote late(transport, "Late");
    EXPECT_FALSE(late.invite(host));
    EXPECT_TRUE(late.browse("kestrune-ctrl").isEmpty());
}

TEST_F(PeerSessionTest, EndsOfALink)
{
    InProcessRemote a(transport, "A");
    InProcessRemote b(transport, "B");
    ASSERT_TRUE(a.invite(host));
    ASSERT_TRUE(b.invite(host));
    ASSERT_TRUE(waitFor([&] { return a.state() == PeerState::Connected && b.state() == PeerState::Connected; }, 10000));

    a.disconnect();
    transport.drain();
    EXPECT_EQ(recorder->statesOf("A").back(), PeerState::NotConnected);
    EXPECT_EQ(session->connectedPeers(), QList<PeerID> {b.peerID()});

    // The host's own disconnect drops the remotes and reports nothing more.
    const auto before = recorder->statesOf("B").size();
    // The count in `before` is steady because the drain after A left also flushed B's earlier
    // reports. The drain below gives an unwanted extra report the chance to show up.
    session->disconnect();
    transport.drain();
    EXPECT_EQ(b.state(), PeerState::NotConnected);
    EXPECT_EQ(recorder->statesOf("B").size(), before);
    EXPECT_FALSE(session->send("x", {b.peerID()}, SendMode::Reliable));

    // A session that is released drops its remotes as well.
    auto second = transport.makeSession(host, EncryptionPreference::Required);
    second->setDelegate(recorder);
    // The advertiser is the same as before; swapping the offered session is what makes C join the
    // second one.
    recorder->offer = second;
    InProcessRemote c(transport, "C");
    ASSERT_TRUE(c.invite(host));
    ASSERT_TRUE(waitFor([&] { return c.state() == PeerState::Connected; }, 10000));
    // A report still running on the delegate queue holds the session a moment longer.
    transport.drain();
    // The recorder and the local variable both own the session, so both must let go before it is
    // destroyed. C is read without another drain, so the drop happens during the release.
    recorder->offer.reset();
    second.reset();
    EXPECT_EQ(c.state(), PeerState::NotConnected);
}

TEST_F(PeerSessionTest, AdvertiserRefusesBadServiceTypesAndInfo)
{
    std::vector<std::shared_ptr<PeerAdvertiser>> kept; // a released advertiser reports nothing
    // Each type breaks one rule: empty, upper case, 24 characters long where "kestrune-ctrl" has
    // 13, a leading hyphen, a doubled hyphen.
    for (const QString type : {"", "Kestrune-ctrl", "a-very-long-service-type", "-ctrl", "kes--ctrl"}) {
        auto bad = kept.emplace_back(transport.makeAdvertiser(host, std::nullopt, type));
        bad->setDelegate(recorder);
        bad->startAdvertising();
        EXPECT_FALSE(bad->isAdvertising()) << type.toStdString();
    }
    // The service type is good here, so the 500-character value must be the cause. With the five
    // types above this makes the six failures counted below.
    auto big = transport.makeAdvertiser(host, DiscoveryInfo {{"k", QString(500, 'x')}}, "kestrune-ctrl");
    big->setDelegate(recorder);
    big->startAdvertising();
    transport.drain();
    std::lock_guard l(recorder->m);
    EXPECT_EQ(recorder->failures.size(), 6);
}
