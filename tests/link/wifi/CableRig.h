#pragma once
// The USB host tied to a peer host as the application ties them, and a
// permitted remote behind the fake usbmuxd on the other end of the cable.
#include "link/usb/USBMuxHostManager.h"
#include "link/wifi/HostWiring.h"
#include "support/FakeRemoteDevice.h"
#include "support/FakeUsbmuxd.h"
#include "support/Wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kestrune::test {

struct CableRig {
    explicit CableRig(const QString& remoteName = "Desk iPad")
        : daemon(dir.path() + "/usbmuxd")
        , usb(client(daemon.socketPath()))
        , device(remoteName)
    {
        usb.setRetryInterval(std::chrono::milliseconds(100));
    }

    // Ties the hosts, attaches the remote and waits until it is connected and answered.
    void connect(MultipeerHostManager& host)
    {
        ASSERT_TRUE(daemon.start());
        connectUSBHost(host, usb);
        host.setPeerAllowed(device.displayName(), true);
        usb.startMonitoring();
        ASSERT_TRUE(daemon.waitForListeners(1, 3000));
        daemon.attach(7, "SERIAL-7", &device);
        ASSERT_TRUE(waitFor([&] { return device.countMessages("auth_status") > 0; }, 5000));
        ASSERT_TRUE(waitFor([&] { return usb.connectedPeerNames().contains(device.displayName()); }, 5000));
    }

    static std::unique_ptr<USBMuxdClient> client(const QString& socketPath)
    {
        auto c = std::make_unique<USBMuxdClient>(socketPath);
        c->setPauses(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
        return c;
    }

    QTemporaryDir dir;
    FakeUsbmuxd daemon;
    USBMuxHostManager usb;
    FakeRemoteDevice device;
};

} // namespace kestrune::test
