#pragma once
#include "model/TriggerLogItem.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kestrune {

class MultipeerHostManager;
class USBMuxHostManager;

// The device lists of the popover and the settings: the connected names and
// the known ones, without duplicates, sorted by code point (case-sensitive:
// "Z..." before "a...").
QStringList sortedDeviceNames(const QStringList& connected, const QSet<QString>& known);

// What the menu-bar popover shows, taken from the two hosts at one redraw.
struct HostMenuSnapshot {
    QStringList wifiPeerNames;      // display names of the connected Wi-Fi peers, in session order
    QSet<QString> knownPeers;
    QSet<QString> allowedPeers;
    QSet<QString> usbPeerNames;     // USB remotes that completed their handshake
    int usbAllowedPeerCount = 0;
    QList<TriggerLogItem> triggerLogs;
    int64_t totalTriggersCount = 0;
    QString versionLine;            // "v1.0.0 Build 7"

    static HostMenuSnapshot take(const MultipeerHostManager& host, const USBMuxHostManager& usb);
};

// The popover's palette.
struct HostMenuPalette {
    static QColor bgColor() { return QColor(0x0A, 0x0A, 0x0E); }
    static QColor cardBg() { return QColor(0x14, 0x14, 0x1A); }
    static QColor accentRed() { return QColor(0xFF, 0x3B, 0x5C); }
    static QColor neonGreen() { return QColor(0x39, 0xFF, 0x78); }
    static QColor textGray() { return QColor(0xA0, 0xA0, 0xAA); }
    // The platform's standard colours the popover uses beside its own.
    static QColor orange() { return QColor(255, 149, 0); }
    static QColor gray() { return QColor(142, 142, 147); }
    static QColor red() { return QColor(255, 59, 48); }
};

enum class DeviceRowState { USBPermitted, USBBlocked, Online, Muted, Standby, Offline };

struct DeviceRow {
    QString name;
    bool attachedByUSB = false;
    bool onWiFi = false;
    bool permitted = false;
    DeviceRowState state = DeviceRowState::Offline;

    QString iconSymbol() const { return attachedByUSB ? "cable.connector" : "ipad.landscape"; }
    QColor iconColor() const;
    QString statusWord() const;
    QColor statusColor() const;
    QColor nameColor() const;
    // The permission badge.
    QString badgeWord() const { return permitted ? "PERMITTED" : "BLOCKED"; }
    QString badgeTooltip() const
    {
        return permitted ? "Click to block this device" : "Click to permit and sync with this device";
    }
};

// The popover's derived values; pure functions of a snapshot.
class HostMenuModel {
public:
    explicit HostMenuModel(HostMenuSnapshot snapshot);

    const HostMenuSnapshot& snapshot() const { return snapshot_; }
    // Connected Wi-Fi peers plus the USB remotes found permitted at their handshake.
    int connectedCount() const;
    // Connected and known names, without duplicates, sorted by code point.
    QStringList deviceNames() const;
    QList<DeviceRow> deviceRows() const;
    static DeviceRowState rowState(bool usb, bool wifi, bool permitted);

    QColor titleDotColor() const;
    QString connectedText() const { return QString::number(connectedCount()) + " Connected"; }
    QColor connectedTextColor() const;
    QString totalText() const { return "Total: " + QString::number(snapshot_.totalTriggersCount); }
    // The time column of a history row: time of day with seconds in the user's locale.
    static QString historyTime(const QDateTime& timestamp);

private:
    HostMenuSnapshot snapshot_;
};

} // namespace kestrune
