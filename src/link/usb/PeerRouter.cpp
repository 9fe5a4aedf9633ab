/*
 * Chooses per message between the USB tunnels and Wi-Fi, asking the USB manager for its connected
 * names on each send. The Wi-Fi callbacks sit behind mutex_ and are copied out before use.
 */
#include "link/usb/PeerRouter.h"

#include "link/usb/USBMuxHostManager.h"

namespace kestrune {

PeerRouter& PeerRouter::shared()
{
    static PeerRouter router(USBMuxHostManager::shared());
    return router;
}

void PeerRouter::setWifiSide(WifiSide side)
{
    std::lock_guard lock(mutex_);
    wifi_ = std::move(side);
}

void PeerRouter::send(const QByteArray& payload, const QString& name, const WifiFallback& fallback)
{
    if (usbManager_.connectedPeerNames().contains(name)) {
        usbManager_.sendToPeerNamed(payload, name);
        return;
    }
    // A fallback given by the caller takes precedence over the registered sendToPeer.
    if (fallback) {
        fallback(name, payload);
        return;
    }
    WifiFallback wifiSend;
    {
        // The lock covers just the copy, so a callback may itself call setWifiSide without
        // deadlocking.
        std::lock_guard lock(mutex_);
        wifiSend = wifi_.sendToPeer;
    }
    if (wifiSend)
        wifiSend(name, payload);
}

void PeerRouter::broadcastAudioLevels(float left, float right,
                                      const std::function<void(const QSet<QString>&)>& wifiSender)
{
    usbManager_.broadcastAudioLevels(left, right);
    if (wifiSender)
        wifiSender(usbManager_.connectedPeerNames());
}

int PeerRouter::totalPeerCount() const
{
    std::function<int()> count;
    {
        std::lock_guard lock(mutex_);
        count = wifi_.connectedPeerCount;
    }
    // An unset Wi-Fi side counts as zero peers.
    return (count ? count() : 0) + usbManager_.allowedPeerCount();
}

} // namespace kestrune
