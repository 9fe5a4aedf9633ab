// The host's peer identity, its session and advertiser, pairing requests and
// the invitations of remotes.
#include "link/wifi/HostBridge.h"
#include "link/wifi/MultipeerHostManager.h"

#include "core/Log.h"
#include "core/Settings.h"

#include <QMetaObject>
#include <QSysInfo>

namespace kestrune {

namespace {

// A peer name holds at most 63 bytes of UTF-8; a longer computer name is cut
// at a character boundary, the same way on every launch.
QString peerDisplayName(QString name)
{
    // A name of nothing but whitespace counts as missing.
    if (name.trimmed().isEmpty())
        return "Mac Host";
    while (name.toUtf8().size() > PeerID::maxDisplayNameBytes) {
        // chop removes one UTF-16 unit, and a character outside the basic plane takes two, so a
        // high surrogate left at the end goes as well. A name of 40 two-byte letters (80 bytes)
        // ends at 31 letters, 62 bytes.
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

} // namespace

// Reuses the stored identity only if it can be unarchived and still carries the wanted name, so
// renaming the computer produces a new identity.
PeerID MultipeerHostManager::loadOrCreatePeerID() const
{
    const QString wanted = peerDisplayName(options_.computerName.value_or(QSysInfo::machineHostName()));
    const QVariant stored = Settings::shared().value(peerIDKey);
    if (stored.isValid()) {
        const QByteArray data = stored.typeId() == QMetaType::QByteArray ? stored.toByteArray()
                                                                        : stored.toString().toUtf8();
        if (auto id = PeerID::unarchive(data); id && id->displayName() == wanted)
            return *id;
    }
    const PeerID fresh = PeerID::create(wanted);
    const QByteArray archived = fresh.archived();
    // When archiving fails, the fresh identity is still returned but not stored, so a later call
    // cannot find it in the settings.
    if (!archived.isEmpty()) {
        Settings::shared().setValue(peerIDKey, archived);
        Settings::shared().sync();
    }
    return fresh;
}

// Returns a shared pointer copied under the lock, so the caller's session stays alive even if
// another thread replaces session_ meanwhile. Null while a recovery or sleep has taken the session
// out.
std::shared_ptr<PeerSession> MultipeerHostManager::session() const
{
    std::lock_guard lock(sessionMutex_);
    return session_;
}

std::shared_ptr<PeerAdvertiser> MultipeerHostManager::serviceAdvertiser() const
{
    std::lock_guard lock(sessionMutex_);
    return serviceAdvertiser_;
}

void MultipeerHostManager::setSession(std::shared_ptr<PeerSession> s)
{
    std::shared_ptr<PeerSession> old;
    {
        std::lock_guard lock(sessionMutex_);
        old = std::exchange(session_, std::move(s));
    }
    // old is released here, outside the lock, without a disconnect
}

// Swaps under the lock and releases the old advertiser after it, like setSession. It does not call
// stopAdvertising; refreshAdvertiser does that before the replacement.
void MultipeerHostManager::setAdvertiser(std::shared_ptr<PeerAdvertiser> a)
{
    std::shared_ptr<PeerAdvertiser> old;
    {
        std::lock_guard lock(sessionMutex_);
        old = std::exchange(serviceAdvertiser_, std::move(a));
    }
}

void MultipeerHostManager::setupSession()
{
    auto s = PeerTransport::shared().makeSession(myPeerID_, EncryptionPreference::Required);
    // The delegate is set before the session is published, so nobody who calls session() can get
    // one without it.
    s->setDelegate(bridge_);
    setSession(std::move(s));
    logLine("✅ Session Setup: " + myPeerID_.displayName());
}

// The discovery info is handed over when the advertiser is made, so a changed token or target
// needs a new advertiser. With a token and no target, the info holds only "pair_request".
void MultipeerHostManager::startAdvertising()
{
    std::optional<DiscoveryInfo> info;
    if (pairingToken_) {
        info = DiscoveryInfo {{"pair_request", *pairingToken_}};
        if (pairingTargetPeer_ && !pairingTargetPeer_->isEmpty())
            info->insert("target_peer", *pairingTargetPeer_);
    }
    auto advertiser = PeerTransport::shared().makeAdvertiser(myPeerID_, info, serviceType);
    advertiser->setDelegate(bridge_);
    setAdvertiser(advertiser);
    // Queued before the start, so that a failure the advertiser reports at once comes after it.
    QMetaObject::invokeMethod(this, [this] { setIsAdvertising(true); }, Qt::QueuedConnection);
    advertiser->startAdvertising();

    QString line = QString("📡 Advertising: ") + serviceType;
    if (pairingToken_)
        line += " [PairRequest: " + *pairingToken_ + ", Target: " + pairingTargetPeer_.value_or("all") + "]";
    logLine(line);
}

void MultipeerHostManager::broadcastPairingRequest(const std::optional<QString>& targetPeer)
{
    // A public beacon in the discovery info that remotes may read as a time, not a secret.
    pairingToken_ = QString::number(now().toSecsSinceEpoch());
    pairingTargetPeer_ = targetPeer;
    logLine("🔔 Broadcasting Pairing Request for '" + targetPeer.value_or("all") + "' (Token: " + *pairingToken_
            + ")...");
    // Token and target must be set by now, because startAdvertising reads them when the refresh
    // gets to it.
    refreshAdvertiser();
}

// Stops the current advertiser on this object's thread and starts a new one after a pause of 0.1.
// Until then isAdvertising is false.
void MultipeerHostManager::refreshAdvertiser()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (auto a = serviceAdvertiser())
                a->stopAdvertising();
            setIsAdvertising(false);
            later(0.1, [this] {
                startAdvertising();
                logLine("📡 Refreshed P2P Advertiser beacon for instant discovery.");
            });
        },
        Qt::QueuedConnection);
}

void MultipeerHostManager::advertiserDidReceiveInvitation(PeerAdvertiser&, const PeerID& peer, const QByteArray&,
                                                          const InvitationHandler& handler)
{
    const QString name = peer.displayName();
    logLine("🤝 Auto-accepting invite from: " + name);
    // Posted before the invitation is answered, so the registration runs ahead of any state change
    // that the acceptance brings about.
    QMetaObject::invokeMethod(this, [this, name, peer] { registerAcceptedPeer(name, peer); }, Qt::QueuedConnection);
    // Every remote is let in; what it may do is decided per message.
    handler(true, session());
}

void MultipeerHostManager::registerAcceptedPeer(const QString& displayName, const PeerID& peer)
{
    QList<PeerID> peers = connectedPeers();
    // A remote that returns with a new identity under its old name replaces its stale entry; an
    // entry equal to this peer stays. The peer itself is not added here, since handlePeerState
    // does that on Connected.
    peers.removeIf([&](const PeerID& p) { return p.displayName() == displayName && p != peer; });
    setConnectedPeers(std::move(peers));
    // An entry left behind here would keep watchdogTick from acting.
    connectingPeers_.remove(peer);

    bool added = false;
    {
        std::lock_guard lock(peersMutex_);
        if (!knownPeers_.contains(displayName)) {
            knownPeers_.insert(displayName);
            added = true;
        }
    }
    // A newly accepted name becomes known, not allowed; permission is granted through
    // setPeerAllowed. Storing and signalling wait until peersMutex_ is released.
    if (added) {
        storeKnownPeers();
        emit knownPeersChanged();
    }
}

void MultipeerHostManager::advertiserDidNotStartAdvertising(PeerAdvertiser&, const QString& error)
{
    logLine("🚫 Failed to start advertising: " + error);
    QMetaObject::invokeMethod(this, [this] { setIsAdvertising(false); }, Qt::QueuedConnection);
}

} // namespace kestrune
