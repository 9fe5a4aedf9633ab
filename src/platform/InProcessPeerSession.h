#pragma once
#include "platform/PeerSession.h"

#include <QList>
#include <functional>
#include <memory>

namespace kestrune {

namespace inprocess {
struct Network;
struct RemoteCore;
} // namespace inprocess

// A peer transport whose remotes live in this process: the advertisers it
// makes are found by InProcessRemote objects, which invite, join, send and
// receive as a remote device would. Every session and advertiser of one
// transport delivers its delegate callbacks on one serial queue of its own.
class InProcessPeerTransport final : public PeerTransport {
public:
    InProcessPeerTransport();
    ~InProcessPeerTransport() override; // stops delivering, then waits for the queue

    bool reachesOtherDevices() const override { return false; }
    std::shared_ptr<PeerSession> makeSession(const PeerID& me, EncryptionPreference encryption) override;
    std::shared_ptr<PeerAdvertiser> makeAdvertiser(const PeerID& me, std::optional<DiscoveryInfo> info,
                                                   const QString& serviceType) override;

    // Waits until every callback queued so far has been delivered.
    void drain();

    const std::shared_ptr<inprocess::Network>& network() const { return network_; }

private:
    std::shared_ptr<inprocess::Network> network_;
};

// A service as a browsing remote sees it.
struct FoundPeerService {
    PeerID host;
    QString serviceType;
    std::optional<DiscoveryInfo> discoveryInfo;
};

// A remote device inside this process. Thread-safe; what the host sends to it
// collects in its inbox.
class InProcessRemote {
public:
    InProcessRemote(InProcessPeerTransport& transport, const QString& displayName,
                    EncryptionPreference encryption = EncryptionPreference::Required);
    // The same remote under an identity it had before (a device that reconnects).
    InProcessRemote(InProcessPeerTransport& transport, PeerID identity,
                    EncryptionPreference encryption = EncryptionPreference::Required);
    ~InProcessRemote(); // leaves its session

    InProcessRemote(const InProcessRemote&) = delete;
    InProcessRemote& operator=(const InProcessRemote&) = delete;

    const PeerID& peerID() const;

    // Services advertised right now.
    QList<FoundPeerService> browse(const QString& serviceType) const;
    // Invites that advertising host; false when it is not advertising. The
    // answer comes later: state() turns Connected, or NotConnected with
    // wasDeclined() when the host declined or had no session to offer.
    bool invite(const PeerID& host, const QByteArray& context = {});
    // Browses for the service and invites its first advertiser.
    bool inviteFirst(const QString& serviceType, const QByteArray& context = {});

    // Stops the handshake after "connecting" until completeHandshake().
    void setHoldHandshake(bool hold);
    void completeHandshake();

    PeerState state() const;
    bool wasDeclined() const;
    // Sends to the host of the joined session; false unless connected.
    bool send(const QByteArray& data, SendMode mode = SendMode::Reliable);
    void disconnect();

    // What the host sent, oldest first.
    QList<QByteArray> received() const;
    QList<QByteArray> takeReceived();
    QList<SendMode> receivedModes() const;
    // Called on the sending thread after each delivery to this remote.
    void setOnReceive(std::function<void()> fn);

private:
    std::shared_ptr<inprocess::Network> network_;
    std::shared_ptr<inprocess::RemoteCore> core_;
};

} // namespace kestrune
