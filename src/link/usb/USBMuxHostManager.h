#pragma once
#include "link/usb/TunnelWriter.h"
#include "link/usb/USBMuxdClient.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace kestrune {

// The USB side of the host: a tunnel to port 8120 of every remote that
// usbmuxd reports attached, one reader thread and framer per tunnel, the
// pending-retry list, the handshake and ping answers, and sends to one or
// all USB remotes. Lives on the main thread; the any-thread operations are
// marked.
//
// A tunnel's reader answers pings itself and drops what a remote without
// permission sends (but its handshakes) where it reads it; the rest goes to
// the main thread in the order read. A tunnel may have at most
// maxQueuedIntakeBytes waiting there: beyond that its reader stops reading
// the socket until the main thread has worked through them, so a flooding
// remote is slowed down by its own cable instead of growing the host.
class USBMuxHostManager : public QObject {
    Q_OBJECT
public:
    struct ConnectedUSBPeer {
        int64_t id = 0;
        QString serialNumber;
        std::optional<QString> displayName;
        bool isAllowed = false;
        int socketFD = -1;
        bool operator==(const ConnectedUSBPeer&) const = default;
    };

    static constexpr uint16_t devicePort = 8120;
    static constexpr int readChunk = 65536;
    static constexpr size_t maxQueuedIntakeBytes = 256u << 10; // per tunnel

    static USBMuxHostManager& shared();

    explicit USBMuxHostManager(std::unique_ptr<USBMuxdClient> client = nullptr,
                               TunnelWriter::Limits writeLimits = TunnelWriter::Limits(), QObject* parent = nullptr);
    ~USBMuxHostManager() override;

    // Hooks set at start-up by the application delegate (main thread).
    std::function<void(const QString& displayName, const QByteArray& payload)> onReceiveData;
    std::function<bool(const QString& displayName)> isPeerAllowed;
    // Told the number of listening remotes after tunnel changes and handshakes
    // (the system-audio capture's updatePeerCount with PeerRouter's total).
    std::function<void()> onListeningPeersChanged;
    // The computer's name for "auth_status"; "Mac Host" when it gives none.
    std::function<QString()> hostNameProvider;

    void startMonitoring();
    void prepareForSleep();
    void restartAfterWake();
    // Asks isPeerAllowed again for every named remote; a changed verdict takes
    // effect on the open tunnel at once and is told to the remote.
    void refreshPermissions();

    // Any thread.
    QSet<QString> connectedPeerNames() const;
    int allowedPeerCount() const;
    void sendToPeerNamed(const QByteArray& payload, const QString& name);
    void sendFrameToPeer(int64_t deviceID, const QByteArray& payload);
    // The periodic "sys_info" push: a frame still queued for a slow remote is
    // superseded by the next one.
    void broadcastToAllowedPeers(const QByteArray& payload);
    void broadcastAudioLevels(float left, float right);
    // An audio level packet made elsewhere ("V", left, right), queued as audio.
    void broadcastAudioPacket(const QByteArray& packet);
    static QByteArray audioLevelPacket(float left, float right);
    // Frame bytes read from the tunnels and not yet handled on the main
    // thread, now and at most since the start (tests and benchmarks).
    size_t queuedIntakeBytes() const;
    size_t peakQueuedIntakeBytes() const;

    // Main thread.
    const std::map<int64_t, ConnectedUSBPeer>& connectedUSBPeers() const { return peers_; }
    const std::map<int64_t, USBMuxdClient::USBDevice>& attachedDevices() const { return attachedDevices_; }
    const std::map<int64_t, USBMuxdClient::USBDevice>& pendingDevices() const { return pendingDevices_; }
    bool isRetryTimerActive() const { return retryTimer_ != nullptr; }
    USBMuxdClient& usbmuxClient() { return *client_; }
    TunnelWriter& writer() { return *writer_; }
    void setRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }

    void handleDeviceAttached(const USBMuxdClient::USBDevice& device);
    void handleDeviceDetached(int64_t deviceID);
    void handlePacket(const QByteArray& payload, int64_t deviceID);

    static QString hostNameOrDefault(const QString& name);
    static QString localHostName();

signals:
    void connectedUSBPeersChanged();

private:
    // One received payload, as the reader saw it.
    struct IntakeItem {
        enum class Kind { Handshake, Ping, Data } kind = Kind::Data;
        QByteArray payload;
        QString displayName; // of a handshake
    };
    struct TunnelIntake;
    struct IntakeTotals;
    struct Tunnel {
        uint64_t token = 0;
        std::shared_ptr<TunnelSocket> socket;
        std::shared_ptr<TunnelIntake> intake;
        std::thread reader;
        bool closing = false;
    };
    struct PeerRef {
        int64_t id;
        uint64_t token;
        std::optional<QString> displayName;
        bool isAllowed;
    };

    void startConnectAttempt(const USBMuxdClient::USBDevice& device, bool firstAttempt);
    void connectAttemptFinished(const USBMuxdClient::USBDevice& device, int fd, bool firstAttempt, uint64_t epoch);
    void setupConnectedPeer(int fd, const USBMuxdClient::USBDevice& device);
    void readLoop(std::shared_ptr<TunnelSocket> socket, std::shared_ptr<TunnelIntake> intake, int64_t deviceID,
                  uint64_t token, std::weak_ptr<int> alive, TunnelWriter* writer);
    static IntakeItem classify(const QByteArray& payload);
    void handleIntake(int64_t deviceID, uint64_t token, const std::vector<IntakeItem>& items);
    void handleItem(int64_t deviceID, const IntakeItem& item);
    void handleHandshake(int64_t deviceID, const QString& displayName);
    void handleOversizedFrame(int64_t deviceID, uint64_t token);
    void handleSocketDisconnected(int64_t deviceID, uint64_t token);
    void handleWriteFailure(uint64_t token);
    void closeTunnel(int64_t deviceID);
    void retryPendingDevices();
    void startRetryTimerIfNeeded();
    void stopRetryTimerIfIdle();
    void stopRetryTimer();
    void publish();
    void notifyListeningPeers();
    void sendAuthStatus(int64_t deviceID, bool verdict);
    QString replyHostName() const;
    std::vector<PeerRef> snapshot() const;
    void enqueue(const std::vector<uint64_t>& tokens, const QByteArray& frame, TunnelWriter::FrameKind kind);

    std::unique_ptr<USBMuxdClient> client_;
    std::unique_ptr<TunnelWriter> writer_;
    std::map<int64_t, ConnectedUSBPeer> peers_;
    std::map<int64_t, Tunnel> tunnels_;
    std::map<int64_t, USBMuxdClient::USBDevice> attachedDevices_;
    std::map<int64_t, USBMuxdClient::USBDevice> pendingDevices_;
    std::set<int64_t> connectsInFlight_; // one Connect per device at a time, first attempts included
    QTimer* retryTimer_ = nullptr;
    std::chrono::milliseconds retryInterval_{2000};
    uint64_t nextToken_ = 0;
    uint64_t epoch_ = 0; // bumped by every tear-down; older connect results are void

    std::shared_ptr<IntakeTotals> intakeTotals_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // queued blocks hold it weakly
    mutable std::mutex snapshotMutex_;
    std::shared_ptr<const std::vector<PeerRef>> snapshot_;
};

} // namespace kestrune
