// Permitted and known remotes, "auth_status", and the connection state of
// the remotes of the session.
#include "link/wifi/MultipeerHostManager.h"

#include "core/Log.h"

#include <QMetaObject>

namespace kestrune {

namespace {

// The first match in list order wins, so of two connected remotes that share a name only the
// earlier one is returned.
std::optional<PeerID> firstConnectedNamed(const QList<PeerID>& peers, const QString& name)
{
    for (const PeerID& p : peers)
        if (p.displayName() == name)
            return p;
    return std::nullopt;
}

QByteArray authStatusBytes(bool isAllowed)
{
    MultipeerMessage message = MultipeerMessage::ofType("auth_status");
    message.isAllowed = isAllowed;
    return message.encode();
}

} // namespace

// Gives up silently when the session is gone or the peer has left the connected list. The delayed
// calls from handlePeerState depend on this, since the remote may be gone by the time they run.
void MultipeerHostManager::sendAuthStatus(const PeerID& peer, bool isAllowed)
{
    const auto s = session();
    if (!s || !connectedPeers().contains(peer))
        return;
    const QByteArray bytes = authStatusBytes(isAllowed);
    if (bytes.isEmpty())
        return;
    s->send(bytes, {peer}, SendMode::Reliable); // not retried; the remote asks again
}

void MultipeerHostManager::setPeerAllowed(const QString& displayName, bool allowed)
{
    // These flags decide which signals are sent, not what is stored. Refusing a name never seen
    // before sets only knownAdded; allowing a name that is already allowed sets neither, yet both
    // lists are still stored.
    bool knownAdded = false;
    bool allowedChanged = false;
    {
        std::lock_guard lock(peersMutex_);
        if (!knownPeers_.contains(displayName)) {
            knownPeers_.insert(displayName);
            knownAdded = true;
        }
        if (allowed && !allowedPeers_.contains(displayName)) {
            allowedPeers_.insert(displayName);
            allowedChanged = true;
        } else if (!allowed && allowedPeers_.remove(displayName)) {
            allowedChanged = true;
        }
    }
    // From here on peersMutex_ is released, so directly connected slots do not run with it held.
    storeKnownPeers();
    if (knownAdded)
        emit knownPeersChanged();
    storeAllowedPeers();
    if (allowedChanged)
        emit allowedPeersChanged();

    const auto peer = firstConnectedNamed(connectedPeers(), displayName);
    if (allowed) {
        logLine("✅ Authorized peer: " + displayName);
        refreshAdvertiser();
        if (!peer)
            return;
        sendAuthStatus(*peer, true);
        // syncToPeers filters its targets through isPeerAllowed, so the permission has to be
        // recorded before this call.
        syncToPeers(QList<PeerID> {*peer});
    } else {
        logLine("🚫 De-authorized peer: " + displayName);
        if (!peer)
            return;
        // The remote stays connected; only its messages are refused from now on.
        if (const auto s = session()) {
            const QByteArray bytes = authStatusBytes(false);
            if (!bytes.isEmpty())
                s->send(bytes, {*peer}, SendMode::Reliable);
        }
    }
}

void MultipeerHostManager::sessionPeerDidChangeState(PeerSession&, const PeerID& peer, PeerState state)
{
    // Peer and state are captured by value because the references may not outlive the callback.
    // Queuing moves the work to this object's thread, and states are handled in the order they
    // were posted.
    QMetaObject::invokeMethod(this, [this, peer, state] { handlePeerState(peer, state); }, Qt::QueuedConnection);
}

void MultipeerHostManager::reportPeerCountToAudio()
{
    // Falls back to the length of the Wi-Fi list when no total is supplied, so callers must update
    // that list first.
    const int64_t count = links_.totalPeerCount ? links_.totalPeerCount() : int64_t(connectedPeers().size());
    if (links_.updateAudioPeerCount)
        links_.updateAudioPeerCount(count);
}

void MultipeerHostManager::handlePeerState(const PeerID& peer, PeerState state)
{
    const QString name = peer.displayName();
    switch (state) {
    case PeerState::Connecting:
        connectingPeers_.insert(peer);
        logLine("⏳ Connecting: " + name + "...");
        break;
    case PeerState::Connected: {
        connectingPeers_.remove(peer);
        const QDateTime at = now();
        // Connecting starts the silence clock: a remote that never pings still trips the watchdog,
        // and a time left from an earlier link does not count against this one.
        lastPingReceivedAt_ = at;
        peerConnectedTimes_[name] = at;
        QList<PeerID> peers = connectedPeers();
        // A repeated Connected for the same peer must not list it twice.
        if (!peers.contains(peer)) {
            peers << peer;
            setConnectedPeers(std::move(peers));
        }
        logLine("🔗 Connected: " + name);
        reportPeerCountToAudio();
        // The permission is looked up anew for each of the three sends, so a change made within
        // the first 1.2 seconds reaches the remote with the later ones.
        sendAuthStatus(peer, isPeerAllowed(name));
        // The first answer can be lost while the remote's side of the link settles.
        for (double delay : {0.4, 1.2})
            later(delay, [this, peer, name] { sendAuthStatus(peer, isPeerAllowed(name)); });
        break;
    }
    case PeerState::NotConnected: {
        connectingPeers_.remove(peer);
        peerConnectedTimes_.remove(name);
        QList<PeerID> peers = connectedPeers();
        peers.removeAll(peer);
        setConnectedPeers(std::move(peers));
        logLine("❌ Disconnected: " + name);
        reportPeerCountToAudio();
        break;
    }
    }
}

} // namespace kestrune
