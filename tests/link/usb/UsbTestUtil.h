/*
 * Runs a real USBMuxHostManager against a fake usbmuxd, so that tests can follow a device from
 * attachment to delivered payload. UsbHarness joins the two through a socket in a temporary
 * folder, and the host's callbacks write into plain fields that tests read. startMonitoring()
 * comes first and returns once the daemon has a listener; attachAndHandshake() then waits for the
 * device's auth_status. The two await helpers poll what the device has received.
 */
#pragma once
#include "link/usb/USBMuxHostManager.h"

#include "support/FakeRemoteDevice.h"
#include "support/FakeUsbmuxd.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <mutex>

namespace kestrune::test {

// Waits for a device to receive a message while the host's main loop runs.
inline std::optional<nlohmann::json> awaitMessage(const FakeRemoteDevice& dev, const std::string& type,
                                                  int timeoutMs = 3000)
{
    if (!waitFor([&] { return dev.countMessages(type) > 0; }, timeoutMs))
        return std::nullopt;
    // The message has already arrived, so a zero timeout merely fetches it.
    return dev.waitForMessage(type, 0);
}

inline bool awaitPayload(const FakeRemoteDevice& dev, const QByteArray& payload, int timeoutMs = 3000)
{
    return waitFor([&] { return dev.received().contains(payload); }, timeoutMs);
}

// A USB host wired to a fake daemon in a private folder, with short pauses.
struct UsbHarness {
    QTemporaryDir dir;
    LogCapture log;
    std::unique_ptr<FakeUsbmuxd> daemon;
    std::unique_ptr<USBMuxHostManager> host;
    QSet<QString> allowed;
    QList<std::pair<QString, QByteArray>> delivered;
    int listeningNotices = 0;

    explicit UsbHarness(TunnelWriteLimits limits = TunnelWriteLimits(), bool startDaemon = true)
    {
        daemon = std::make_unique<FakeUsbmuxd>(dir.path() + "/usbmuxd");
        if (startDaemon)
            daemon->start();
        auto client = std::make_unique<USBMuxdClient>(daemon->socketPath());
        client->setPauses(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
        client->setConnectTimeout(std::chrono::milliseconds(500));
        host = std::make_unique<USBMuxHostManager>(std::move(client), limits);
        host->setRetryInterval(std::chrono::milliseconds(100));
        host->isPeerAllowed = [this](const QString& n) { return allowed.contains(n); };
        host->onReceiveData = [this](const QString& n, const QByteArray& p) { delivered.append({n, p}); };
        host->onListeningPeersChanged = [this] { ++listeningNotices; };
        host->hostNameProvider = [] { return QStringLiteral("Test Host"); };
    }
    ~UsbHarness()
    {
        // The host goes first, while the daemon is up and the fields its callbacks use still
        // exist. Left to member order, allowed, delivered and listeningNotices would be destroyed
        // before host, being declared after it.
        host.reset();
        daemon.reset();
    }

    bool startMonitoring()
    {
        host->startMonitoring();
        return daemon->waitForListeners(1, 3000);
    }
    // Attaches a device and waits until its handshake has been answered.
    bool attachAndHandshake(int64_t id, FakeRemoteDevice& dev)
    {
        daemon->attach(id, QStringLiteral("SERIAL-%1").arg(id), &dev);
        return waitFor([&] { return dev.countMessages("auth_status") > 0; }, 4000);
    }
    bool hasTunnel(int64_t id) const { return host->connectedUSBPeers().count(id) > 0; }
};

} // namespace kestrune::test
