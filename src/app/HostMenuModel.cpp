/*
 * Turns the state of the Wi-Fi and USB hosts into the texts, colours and device rows of the
 * popover. take() copies what is needed into a snapshot, and the model derives its values from
 * that copy without going back to the hosts. Names tie the sources together: a row is a name
 * looked up in the USB, Wi-Fi and permitted lists. Later changes in a host show up only through a
 * new snapshot.
 */
#include "app/HostMenuModel.h"

#include "link/usb/USBMuxHostManager.h"
#include "link/wifi/MultipeerHostManager.h"
#include "model/PadActionParser.h"
#include "paint/Pens.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace kestrune {

using paint::withOpacity;
using P = HostMenuPalette;

HostMenuSnapshot HostMenuSnapshot::take(const MultipeerHostManager& host, const USBMuxHostManager& usb)
{
    HostMenuSnapshot s;
    for (const PeerID& peer : host.connectedPeers())
        s.wifiPeerNames << peer.displayName();
    s.knownPeers = host.knownPeers();
    s.allowedPeers = host.allowedPeers();
    s.usbPeerNames = usb.connectedPeerNames();
    s.usbAllowedPeerCount = usb.allowedPeerCount();
    s.triggerLogs = host.triggerLogs();
    s.totalTriggersCount = host.totalTriggersCount();
    s.versionLine = appVersionString() + " Build " + buildNumberString();
    return s;
}

QColor DeviceRow::iconColor() const
{
    // A present link wins over permission, so a blocked remote on a cable still has a green icon;
    // its state shows in the status and name colours.
    if (attachedByUSB || onWiFi)
        return P::neonGreen();
    return permitted ? P::orange() : P::gray();
}

QString DeviceRow::statusWord() const
{
    switch (state) {
    case DeviceRowState::USBPermitted:
    // Both USB states share one word; statusColor() tells them apart, green for permitted and gray
    // for blocked.
    case DeviceRowState::USBBlocked: return "USB 100%";
    case DeviceRowState::Online: return "ONLINE";
    case DeviceRowState::Muted: return "MUTED";
    case DeviceRowState::Standby: return "STANDBY";
    case DeviceRowState::Offline: return "OFFLINE";
    }
    // Reached only with a value outside the enum.
    return {};
}

QColor DeviceRow::statusColor() const
{
    switch (state) {
    case DeviceRowState::USBPermitted:
    case DeviceRowState::Online: return withOpacity(P::neonGreen(), 0.8);
    case DeviceRowState::USBBlocked:
    case DeviceRowState::Muted: return withOpacity(P::gray(), 0.6);
    case DeviceRowState::Standby: return withOpacity(P::orange(), 0.8);
    case DeviceRowState::Offline: return withOpacity(P::gray(), 0.4);
    }
    return P::gray();
}

QColor DeviceRow::nameColor() const { return permitted ? QColor(Qt::white) : P::textGray(); }

HostMenuModel::HostMenuModel(HostMenuSnapshot snapshot)
    : snapshot_(std::move(snapshot))
{
}

int HostMenuModel::connectedCount() const
{
    // Wi-Fi names are counted here without a look at permission, USB remotes by their permitted
    // count: two Wi-Fi names and one permitted USB remote give 3.
    return int(snapshot_.wifiPeerNames.size()) + snapshot_.usbAllowedPeerCount;
}

QStringList sortedDeviceNames(const QStringList& connected, const QSet<QString>& known)
{
    // By code point, not by UTF-16 unit: a name with a character beyond
    // U+FFFF (an emoji) sorts after one with a character in U+E000..U+FFFF.
    std::vector<std::pair<QList<uint>, QString>> keyed;
    for (const QString& n : connected)
        keyed.emplace_back(n.toUcs4(), n);
    for (const QString& n : known)
        keyed.emplace_back(n.toUcs4(), n);
    // Sorting puts equal names side by side, so comparing with the last one kept is enough to drop
    // duplicates. Connected "b", "a" with known "a", "Z" gives "Z", "a", "b".
    std::sort(keyed.begin(), keyed.end());
    QStringList names;
    for (const auto& [codePoints, name] : keyed)
        if (names.isEmpty() || names.last() != name)
            names << name;
    return names;
}

// USB names are not merged in: a remote on a cable has a row when its name is also known or
// connected over Wi-Fi.
QStringList HostMenuModel::deviceNames() const { return sortedDeviceNames(snapshot_.wifiPeerNames, snapshot_.knownPeers); }

DeviceRowState HostMenuModel::rowState(bool usb, bool wifi, bool permitted)
{
    // The cable is tested before Wi-Fi, so a blocked remote on both links is USBBlocked. With
    // neither link, permission chooses between Standby and Offline.
    if (usb)
        return permitted ? DeviceRowState::USBPermitted : DeviceRowState::USBBlocked;
    if (wifi)
        return permitted ? DeviceRowState::Online : DeviceRowState::Muted;
    return permitted ? DeviceRowState::Standby : DeviceRowState::Offline;
}

QList<DeviceRow> HostMenuModel::deviceRows() const
{
    QList<DeviceRow> rows;
    for (const QString& name : deviceNames()) {
        DeviceRow row;
        row.name = name;
        // The lookups compare whole names, case included.
        row.attachedByUSB = snapshot_.usbPeerNames.contains(name);
        row.onWiFi = snapshot_.wifiPeerNames.contains(name);
        row.permitted = snapshot_.allowedPeers.contains(name);
        row.state = rowState(row.attachedByUSB, row.onWiFi, row.permitted);
        rows << row;
    }
    return rows;
}

QColor HostMenuModel::titleDotColor() const { return connectedCount() > 0 ? P::neonGreen() : P::orange(); }

QColor HostMenuModel::connectedTextColor() const { return connectedCount() > 0 ? P::neonGreen() : P::gray(); }

QString HostMenuModel::historyTime(const QDateTime& timestamp)
{
    // The locale's long time format without its time zone: time of day with seconds.
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Takes out a run of "t" with its parentheses and the blanks before it: "HH:mm:ss t" becomes
    // "HH:mm:ss". Trimming covers a zone that stood in front.
    format.remove(QRegularExpression(R"(\s*\(?t+\)?)"));
    // The time of day is read in the timestamp's own time zone; nothing is converted.
    return locale.toString(timestamp.time(), format.trimmed());
}

} // namespace kestrune
