#pragma once
// A peer host on a fresh home with an in-process transport for its remotes,
// a USB host on a fake usbmuxd, and helpers to click and look at views.
#include "support/FakeRemote.h"
#include "support/FakeRemoteDevice.h"
#include "support/FakeUsbmuxd.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "support/ViewProbe.h"

#include "link/usb/USBMuxHostManager.h"
#include "link/wifi/MultipeerHostManager.h"
#include "platform/SleepWake.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace kestrune::test {

inline uint16_t freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline MultipeerHostOptions hostOptions()
{
    MultipeerHostOptions o;
    o.timeScale = 0.05;
    o.computerName = "Studio";
    o.httpPorts = {freePort()};
    o.makeSleepWake = [] { return std::make_unique<SleepWake>(); };
    return o;
}

// Installs an in-process peer transport for the life of the object.
struct InProcessTransportScope {
    InProcessPeerTransport* transport;
    InProcessTransportScope()
    {
        auto t = std::make_unique<InProcessPeerTransport>();
        transport = t.get();
        PeerTransport::setShared(std::move(t));
    }
    ~InProcessTransportScope() { PeerTransport::setShared(nullptr); }
};

// A USB host of its own on a fake daemon.
struct FakeUsbSide {
    QTemporaryDir dir;
    std::unique_ptr<FakeUsbmuxd> daemon;
    std::unique_ptr<USBMuxHostManager> usb;
    FakeUsbSide()
    {
        daemon = std::make_unique<FakeUsbmuxd>(dir.path() + "/usbmuxd");
        daemon->start();
        auto client = std::make_unique<USBMuxdClient>(daemon->socketPath());
        client->setPauses(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
        client->setConnectTimeout(std::chrono::milliseconds(500));
        usb = std::make_unique<USBMuxHostManager>(std::move(client));
        usb->setRetryInterval(std::chrono::milliseconds(100));
        usb->hostNameProvider = [] { return QStringLiteral("Studio"); };
    }
    ~FakeUsbSide()
    {
        usb.reset();
        daemon.reset();
    }
};

} // namespace kestrune::test
