#pragma once
#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <mutex>

namespace kestrune {

class USBMuxHostManager;

// Sends a message to a remote by name over its USB tunnel when it is attached
// by cable and named there, over Wi-Fi otherwise; counts listening remotes.
class PeerRouter {
public:
    // What the router needs of the Wi-Fi peer host; set at start-up.
    struct WifiSide {
        std::function<int()> connectedPeerCount; // all connected Wi-Fi peers
        std::function<void(const QString& name, const QByteArray& payload)> sendToPeer;
    };
    using WifiFallback = std::function<void(const QString& name, const QByteArray& payload)>;

    static PeerRouter& shared();
    explicit PeerRouter(USBMuxHostManager& usbManager) : usbManager_(usbManager) {}

    USBMuxHostManager& usbManager() const { return usbManager_; }
    void setWifiSide(WifiSide side);

    // Any thread. Without a fallback the Wi-Fi side's sendToPeer is used.
    void send(const QByteArray& payload, const QString& name, const WifiFallback& fallback = {});
    void broadcastAudioLevels(float left, float right,
                              const std::function<void(const QSet<QString>& usbNames)>& wifiSender);
    int totalPeerCount() const;

private:
    USBMuxHostManager& usbManager_;
    mutable std::mutex mutex_;
    WifiSide wifi_;
};

} // namespace kestrune
