#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

// The peer-to-peer session layer the Wi-Fi side of the host talks to: a peer
// identity, a session that carries data to connected peers, and an advertiser
// that makes the host findable and hands it the invitations of remotes.

// One peer's identity: a display name and an identity of its own, so that a
// remote that comes back under a new identity is a different peer even when
// its name is the same. A plain value; copies compare equal.
class PeerID {
public:
    PeerID() = default;
    // A new identity with that name; null when the name is not usable
    // (empty, or longer than maxDisplayNameBytes in UTF-8).
    static PeerID create(const QString& displayName);
    static constexpr int maxDisplayNameBytes = 63;

    bool isNull() const { return uid_.isNull(); }
    const QString& displayName() const { return name_; }
    const QUuid& uid() const { return uid_; }

    bool operator==(const PeerID& o) const { return uid_ == o.uid_ && name_ == o.name_; }
    bool operator!=(const PeerID& o) const { return !(*this == o); }

    // The persisted form; unarchive gives back an equal identity, or nothing
    // for data that is not one.
    QByteArray archived() const;
    static std::optional<PeerID> unarchive(const QByteArray& data);

private:
    QString name_;
    QUuid uid_;
};

size_t qHash(const PeerID& peer, size_t seed = 0);

enum class PeerState { NotConnected, Connecting, Connected };
enum class SendMode { Reliable, Unreliable };
enum class EncryptionPreference { Optional, Required, None };

const char* peerStateName(PeerState state);

class PeerSession;
class PeerAdvertiser;

// Callbacks of a session; they arrive on the session's delegate queue, never
// on the main thread.
class PeerSessionDelegate {
public:
    virtual ~PeerSessionDelegate() = default;
    virtual void sessionPeerDidChangeState(PeerSession& session, const PeerID& peer, PeerState state) = 0;
    virtual void sessionDidReceiveData(PeerSession& session, const QByteArray& data, const PeerID& peer) = 0;
};

class PeerSession {
public:
    virtual ~PeerSession() = default;
    virtual PeerID myPeerID() const = 0;
    virtual EncryptionPreference encryptionPreference() const = 0;
    // Held weakly: a delegate that is gone gets nothing.
    virtual void setDelegate(std::weak_ptr<PeerSessionDelegate> delegate) = 0;
    virtual QList<PeerID> connectedPeers() const = 0;
    // Sends to every listed peer; fails (and sends nothing) when the list is
    // empty or one of them is not connected. Any thread.
    virtual bool send(const QByteArray& data, const QList<PeerID>& peers, SendMode mode,
                      QString* error = nullptr) = 0;
    // Drops every peer; the session reports nothing more to its delegate.
    virtual void disconnect() = 0;
};

// The answer to one invitation: accept into that session (which may be null,
// and then the remote cannot join), or decline. Only the first answer counts.
using InvitationHandler = std::function<void(bool accept, std::shared_ptr<PeerSession> session)>;

class PeerAdvertiserDelegate {
public:
    virtual ~PeerAdvertiserDelegate() = default;
    virtual void advertiserDidReceiveInvitation(PeerAdvertiser& advertiser, const PeerID& peer,
                                                const QByteArray& context, InvitationHandler handler) = 0;
    virtual void advertiserDidNotStartAdvertising(PeerAdvertiser& advertiser, const QString& error) = 0;
};

using DiscoveryInfo = QMap<QString, QString>;

class PeerAdvertiser {
public:
    virtual ~PeerAdvertiser() = default;
    virtual PeerID myPeerID() const = 0;
    virtual QString serviceType() const = 0;
    // Empty when the advertiser carries none.
    virtual std::optional<DiscoveryInfo> discoveryInfo() const = 0;
    virtual void setDelegate(std::weak_ptr<PeerAdvertiserDelegate> delegate) = 0;
    virtual void startAdvertising() = 0;
    virtual void stopAdvertising() = 0;
    virtual bool isAdvertising() const = 0;
};

// Makes sessions and advertisers. One per process (shared), replaceable for tests.
class PeerTransport {
public:
    virtual ~PeerTransport() = default;
    // False when nothing outside this process can reach the host through it.
    virtual bool reachesOtherDevices() const = 0;
    virtual std::shared_ptr<PeerSession> makeSession(const PeerID& me, EncryptionPreference encryption) = 0;
    virtual std::shared_ptr<PeerAdvertiser> makeAdvertiser(const PeerID& me,
                                                           std::optional<DiscoveryInfo> info,
                                                           const QString& serviceType) = 0;

    static PeerTransport& shared();
    static void setShared(std::unique_ptr<PeerTransport> transport);
};

// Linux has no peer-to-peer radio framework: the in-process transport.
std::unique_ptr<PeerTransport> makeLinuxPeerTransport();

} // namespace kestrune
