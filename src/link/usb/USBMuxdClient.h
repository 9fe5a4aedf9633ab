#pragma once
#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace kestrune {

class SerialQueue;

// Client of the USB multiplexing daemon (usbmuxd): one long-lived "Listen"
// session turned into attach/detach callbacks on the main thread, and
// "Connect" requests that turn a fresh daemon socket into a raw tunnel to a
// TCP port of an attached device.
class USBMuxdClient {
public:
    struct USBDevice {
        int64_t deviceID = 0;
        QString serialNumber;
        QString connectionType;
        bool operator==(const USBDevice&) const = default;
    };

    // One daemon event, as the monitor session reads it.
    struct Event {
        enum class Kind { Attached, Detached } kind = Kind::Detached;
        USBDevice device; // for Detached only deviceID is set
    };

    static constexpr uint32_t maxMessageLength = 1000015;

    // "/var/run/usbmuxd", or the path of USBMUXD_SOCKET_ADDRESS="UNIX:/path".
    static QString defaultSocketPath();

    explicit USBMuxdClient(QString socketPath = defaultSocketPath());
    ~USBMuxdClient(); // stops monitoring and waits for the monitor loop
    USBMuxdClient(const USBMuxdClient&) = delete;
    USBMuxdClient& operator=(const USBMuxdClient&) = delete;

    const QString& socketPath() const { return socketPath_; }

    std::function<void(const USBDevice&)> onDeviceAttached; // main thread
    std::function<void(int64_t deviceID)> onDeviceDetached;  // main thread

    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const;

    // Blocks the calling thread (each step bounded by the time-out); the
    // returned descriptor belongs to the caller.
    std::optional<int> connectToDevice(int64_t deviceID, uint16_t port) const;
    static std::optional<int> connectToDevice(const QString& socketPath, int64_t deviceID, uint16_t port,
                                              std::chrono::milliseconds timeout);

    // Pauses of the monitor loop: after a failed daemon connection, after a session.
    void setPauses(std::chrono::milliseconds afterFailure, std::chrono::milliseconds afterSession);
    void setConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    std::chrono::milliseconds connectTimeout() const { return connectTimeout_; }

    // Wire format, public for tests.
    static QByteArray listenRequest();
    static QByteArray connectRequest(int64_t deviceID, uint16_t port);
    static uint16_t swapPort(uint16_t port) { return uint16_t((port << 8) | (port >> 8)); }
    static std::optional<Event> parseEvent(const char* payload, size_t size);
    static std::optional<int64_t> parseResultNumber(const char* payload, size_t size);

private:
    void monitorLoop();
    void readMessages(int fd);
    void handleMessage(const QByteArray& payload);
    bool pause(std::chrono::milliseconds duration); // false when monitoring ended

    const QString socketPath_;
    std::chrono::milliseconds connectTimeout_{2000};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool isMonitoring_ = false;
    int monitorSocketFD_ = -1; // owned by the loop; stop only shuts it down
    std::chrono::milliseconds pauseAfterFailure_{2000};
    std::chrono::milliseconds pauseAfterSession_{1000};

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::unique_ptr<SerialQueue> monitorQueue_;
};

} // namespace kestrune
