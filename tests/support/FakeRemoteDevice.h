#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrune::test {

// The remote app behind a FakeUsbmuxd: listens (or not) on its device port,
// takes the tunnels the daemon hands it and speaks the framed packets (its
// own framing code, so the host's framer is checked against another one).
class FakeRemoteDevice {
public:
    explicit FakeRemoteDevice(QString displayName = QStringLiteral("Test iPad"), uint16_t port = 8120);
    ~FakeRemoteDevice();
    FakeRemoteDevice(const FakeRemoteDevice&) = delete;
    FakeRemoteDevice& operator=(const FakeRemoteDevice&) = delete;

    const QString& displayName() const { return displayName_; }
    uint16_t port() const { return port_; }
    void setListening(bool listening);
    bool isListening() const;
    // Sends "usb_handshake" with the display name as soon as a tunnel opens.
    void setAutoHandshake(bool on);
    // A stalled app: stops reading its tunnels until told to read again.
    void setReading(bool reading);

    // The daemon hands over a tunnel after a successful Connect; the device owns it.
    void acceptTunnel(int fd);
    int tunnelsAccepted() const;
    bool hasOpenTunnel() const;
    bool waitForTunnels(int count, int timeoutMs) const;
    bool waitForNoOpenTunnel(int timeoutMs) const;

    // To the newest open tunnel; false when none is open or the write fails.
    bool sendPayload(const QByteArray& payload);
    bool sendJson(const nlohmann::json& message);
    bool sendRaw(const QByteArray& bytes);
    bool sendHandshake();
    // The app closes its end of every tunnel.
    void closeTunnels();

    QList<QByteArray> received() const;
    void clearReceived();
    // Waits for a received payload matching pred (looking at all since the last clear).
    std::optional<QByteArray> waitForPayload(const std::function<bool(const QByteArray&)>& pred, int timeoutMs) const;
    std::optional<nlohmann::json> waitForMessage(const std::string& type, int timeoutMs) const;
    int countMessages(const std::string& type) const;
    int badFrames() const;

    static uint16_t crc(const QByteArray& data); // bit by bit, as the definition reads
    static QByteArray frame(const QByteArray& payload);

private:
    struct Tunnel {
        int fd = -1;
        std::thread reader;
        bool open = true;
        bool stop = false;
    };
    void readLoop(std::shared_ptr<Tunnel> tunnel);

    const QString displayName_;
    const uint16_t port_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::mutex writeMutex_;
    bool listening_ = true;
    bool autoHandshake_ = true;
    bool reading_ = true;
    std::vector<std::shared_ptr<Tunnel>> tunnels_;
    int accepted_ = 0;
    QList<QByteArray> received_;
    int badFrames_ = 0;
};

} // namespace kestrune::test
