#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrune::test {

class FakeRemoteDevice;

// A usbmuxd on a private UNIX socket, speaking the daemon's plist protocol:
// "Listen" (a Result, then "Attached"/"Detached" events), "ListDevices",
// "Connect" (Result 0 and the socket becomes the raw tunnel to the device;
// 2 for an unknown device, 3 when the device's port does not accept).
class FakeUsbmuxd {
public:
    enum class Behaviour {
        Normal,
        NeverAnswer, // reads requests, answers none
        Garbage,     // answers every request with bytes that are no message
    };
    enum Result : uint64_t { ResultOK = 0, ResultBadCommand = 1, ResultBadDevice = 2, ResultConnRefused = 3 };

    explicit FakeUsbmuxd(QString socketPath);
    ~FakeUsbmuxd();
    FakeUsbmuxd(const FakeUsbmuxd&) = delete;
    FakeUsbmuxd& operator=(const FakeUsbmuxd&) = delete;

    bool start();
    // The daemon dies: its socket, every session and (unless told otherwise)
    // every tunnel it carries are closed.
    void stop(bool dropTunnels = true);
    bool isRunning() const;

    const QString& socketPath() const { return socketPath_; }
    QByteArray socketAddress() const { return "UNIX:" + socketPath_.toLocal8Bit(); }

    void attach(int64_t deviceID, const QString& serial, FakeRemoteDevice* device,
                const QString& connectionType = QStringLiteral("USB"));
    // The cable is pulled: a Detached event, and the tunnels through it end
    // (unless left for the host to close).
    void detach(int64_t deviceID, bool dropTunnels = true);
    void setBehaviour(Behaviour b);

    // Raw bytes to every Listen session (garbage, crafted headers, events).
    void sendToListeners(const QByteArray& bytes);
    int activeListeners() const;
    int listenSessions() const; // opened since start
    bool waitForListeners(int count, int timeoutMs) const;
    bool waitForListenSessions(int count, int timeoutMs) const;

    struct ConnectRecord {
        int64_t deviceID;
        uint64_t portNumber; // as sent: the port's bytes swapped
    };
    QList<ConnectRecord> connects() const;
    QStringList requestTypes() const;
    QByteArray lastRequestXml() const;

    // One daemon message: 16-byte little-endian header (length, version 1,
    // type 8, tag) and the XML plist.
    static QByteArray message(const QByteArray& xml, uint32_t tag = 1);
    static QByteArray attachedEvent(int64_t deviceID, const QString& serial, const QString& connectionType);
    static QByteArray detachedEvent(int64_t deviceID);
    static QByteArray resultMessage(uint64_t number, uint32_t tag = 1);

private:
    struct Client {
        int fd = -1;
        std::mutex writeMutex;
        bool listening = false;
        bool handedOver = false;
    };
    struct Device {
        QString serial;
        QString connectionType;
        FakeRemoteDevice* remote = nullptr;
    };
    void acceptLoop();
    void serve(std::shared_ptr<Client> client);
    bool write(Client& c, const QByteArray& bytes);

    const QString socketPath_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int listenFD_ = -1;
    int wakePipe_[2] = {-1, -1};
    bool running_ = false;
    Behaviour behaviour_ = Behaviour::Normal;
    std::thread acceptThread_;
    std::vector<std::thread> clientThreads_;
    std::vector<std::shared_ptr<Client>> clients_;
    std::map<int64_t, Device> devices_;
    int listenSessions_ = 0;
    QList<ConnectRecord> connects_;
    QStringList requestTypes_;
    QByteArray lastRequestXml_;
};

} // namespace kestrune::test
