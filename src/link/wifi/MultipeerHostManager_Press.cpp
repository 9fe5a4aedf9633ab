// The press road on the host's side: the router it owns, the cache lookups
// the router makes, and the "trigger_ack" that answers a taken press.
#include "link/wifi/MultipeerHostManager.h"

#include "core/Log.h"

namespace kestrune {

void MultipeerHostManager::setRouterExecutors(RouterExecutors executors)
{
    // The router's clock is the host's, so a moved test clock moves the debounce too.
    router_ = std::make_unique<TriggerRouter>(*this, std::move(executors),
                                              [this] { return double(now().toMSecsSinceEpoch()); });
}

void MultipeerHostManager::handleTrigger(const QString& buttonId, const QString& url, int64_t debounceMs,
                                         const QString& peerName)
{
    router_->handleTrigger(buttonId, url, debounceMs, peerName);
}

const ButtonConfig* MultipeerHostManager::cachedButtonConfig(const QString& buttonId) const
{
    const auto it = cachedButtonConfigs_.constFind(buttonId);
    return it == cachedButtonConfigs_.constEnd() ? nullptr : &*it;
}

void MultipeerHostManager::recordTriggerAck(const QString& buttonId, const QString& peerName)
{
    setTotalTriggersCount(totalTriggersCount_ + 1);
    sendTriggerAck(buttonId, peerName, std::nullopt);
}

void MultipeerHostManager::recordTriggerAckWithTiming(const QString& buttonId, const std::optional<QString>& timing,
                                                      const QString& peerName)
{
    setTotalTriggersCount(totalTriggersCount_ + 1);
    logLine("🚀 [HOST sendTriggerAck] buttonId=" + buttonId + ", timingString=" + timing.value_or("nil"));
    sendTriggerAck(buttonId, peerName, timing);
}

void MultipeerHostManager::sendTriggerAck(const QString& buttonId, const QString& peerName,
                                          const std::optional<QString>& timing)
{
    MultipeerMessage ack = MultipeerMessage::ofType("trigger_ack");
    ack.buttonId = buttonId;
    ack.timing = timing;
    const QByteArray data = ack.encode();
    if (data.isEmpty())
        return;
    // A remote attached by cable hears it over the cable, also when it is on Wi-Fi too.
    if (links_.usbConnectedPeerNames && links_.usbSendToPeerNamed
        && links_.usbConnectedPeerNames().contains(peerName)) {
        links_.usbSendToPeerNamed(peerName, data);
        return;
    }
    sendTriggerAckOverSession(peerName, data);
}

void MultipeerHostManager::sendTriggerAckOverSession(const QString& peerName, const QByteArray& data)
{
    const auto s = session();
    if (!s)
        return;
    // The session's own list: the one that can actually deliver.
    for (const PeerID& peer : s->connectedPeers()) {
        if (peer.displayName() == peerName) {
            s->send(data, {peer}, SendMode::Unreliable); // never retried
            return;
        }
    }
}

} // namespace kestrune
