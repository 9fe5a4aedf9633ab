#include "link/wifi/HostWiring.h"

#include "link/usb/USBMuxHostManager.h"

#include <QPointer>

namespace kestrune {

void connectUSBHost(MultipeerHostManager& host, USBMuxHostManager& usb)
{
    const MultipeerHostManager::WeakRef ref = host.weakRef();
    usb.isPeerAllowed = [ref](const QString& name) {
        bool allowed = false;
        ref.with([&](MultipeerHostManager& h) { allowed = h.isPeerAllowed(name); });
        return allowed;
    };
    usb.onReceiveData = [ref](const QString& name, const QByteArray& payload) {
        ref.with([&](MultipeerHostManager& h) { h.handleUSBData(name, payload); });
    };

    // The USB host lives on the main thread but answers these from any
    // thread; it is shared for the life of the process, or outlives the
    // peer host in tests.
    MultipeerHostManager::Links links = host.links();
    links.usbConnectedPeerNames = [&usb] { return usb.connectedPeerNames(); };
    links.usbSendToPeerNamed = [&usb](const QString& name, const QByteArray& data) { usb.sendToPeerNamed(data, name); };
    links.usbAllowedPeerCount = [&usb] { return int64_t(usb.allowedPeerCount()); };
    host.setLinks(std::move(links));
    // A permission given or taken back applies to open tunnels at once.
    QObject::connect(&host, &MultipeerHostManager::allowedPeersChanged, &usb, [&usb] { usb.refreshPermissions(); });
}

} // namespace kestrune
