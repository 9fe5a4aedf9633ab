/*
 * Holds the settings window's rules apart from its widgets: column geometry, stored flags, device
 * states with their colours, and alert texts. Device rows flow from the host's peer lists through
 * take into the ActiveDevicesModel constructor, where stateFor settles each state; text and
 * colours follow from that state.
 */
#include "app/settings/SettingsModel.h"

#include "app/HostMenuModel.h"
#include "core/Settings.h"
#include "link/wifi/MultipeerHostManager.h"
#include "paint/Palette.h"
#include "paint/Pens.h"

namespace kestrune {

using paint::withOpacity;
namespace pal = paint::palette;

SettingsColumns SettingsColumns::compute(QSizeF available)
{
    SettingsColumns c;
    // Two margins and two gaps come off before the split. Below the minimum the columns stop
    // shrinking and together are wider than the space available.
    c.usableWidth = std::max(available.width() - 2 * margin - 2 * spacing, minimumUsableWidth);
    const double h = std::max(0.0, available.height() - 2 * margin);
    // The shares add up to 1: a usable width of 1000 gives 280, 320 and 400.
    const double w1 = 0.28 * c.usableWidth, w2 = 0.32 * c.usableWidth, w3 = 0.40 * c.usableWidth;
    c.first = QRectF(margin, margin, w1, h);
    c.second = QRectF(c.first.right() + spacing, margin, w2, h);
    c.manual = QRectF(c.second.right() + spacing, margin, w3, h);
    return c;
}

// A key that was never stored reads as false.
bool SettingsKeys::value(const char* key) { return Settings::shared().value(key, false).toBool(); }

void SettingsKeys::setValue(const char* key, bool on)
{
    Settings::shared().setValue(key, on);
    // Writes the change out now instead of waiting for a later sync.
    Settings::shared().sync();
}

ActiveDeviceRow::State ActiveDeviceRow::stateFor(bool connected, bool permitted)
{
    // The connection is tested first, so a connected device without permission is still shown as
    // connected, not blocked.
    if (connected)
        return State::connected;
    return permitted ? State::standby : State::blocked;
}

QString ActiveDeviceRow::statusText() const
{
    switch (state) {
    case State::connected: return "Connected";
    case State::standby: return "Standby";
    case State::blocked: return "Blocked";
    }
    return {};
}

QColor ActiveDeviceRow::statusColor() const
{
    switch (state) {
    case State::connected: return withOpacity(pal::green(), 0.8);
    case State::standby: return withOpacity(pal::orange(), 0.8);
    case State::blocked: return withOpacity(pal::gray(), 0.6);
    }
    return pal::gray();
}

QColor ActiveDeviceRow::symbolColor() const
{
    switch (state) {
    case State::connected: return pal::green();
    case State::standby: return pal::orange();
    case State::blocked: return pal::gray();
    }
    return pal::gray();
}

// Devices are matched by name alone. connectedCount is the length of the list passed in, so two
// peers sharing a name count as two.
ActiveDevicesModel::ActiveDevicesModel(const QStringList& connectedNames, const QSet<QString>& known,
                                       const QSet<QString>& allowed)
    : connectedCount(int(connectedNames.size()))
{
    for (const QString& name : sortedDeviceNames(connectedNames, known)) {
        ActiveDeviceRow row;
        row.name = name;
        row.connected = connectedNames.contains(name);
        row.permitted = allowed.contains(name);
        row.state = ActiveDeviceRow::stateFor(row.connected, row.permitted);
        rows << row;
    }
}

// A snapshot: later changes in the host do not reach it, so a new one has to be taken.
ActiveDevicesModel ActiveDevicesModel::take(const MultipeerHostManager& host)
{
    QStringList names;
    for (const PeerID& peer : host.connectedPeers())
        names << peer.displayName();
    return ActiveDevicesModel(names, host.knownPeers(), host.allowedPeers());
}

QString ActiveDevicesModel::explanation()
{
    return "When ON, PAD settings are synced and remote control is permitted.\n"
           "When OFF, the device is ignored and buttons are hidden.\n"
           "If a device fails to connect, click [Restart Connection].";
}

// The last field is true only for clearAll, whose text says it cannot be undone.
DataAlertTexts DataAlertTexts::of(DataAlert alert)
{
    switch (alert) {
    case DataAlert::restoreDefaultPreset:
        return {"Restore Default Preset",
                "This will restore the default preset (Finder, Safari, App Store).\n"
                "Current assignments will be reset. Continue?",
                "Restore", false};
    case DataAlert::cleanUpIcons:
        return {"Clean Up Unused Icons",
                "This will find and delete orphaned images not used by any PAD to save disk space.\nContinue?",
                "Clean Up", false};
    case DataAlert::clearAll:
        return {"Clear All Settings",
                "This will permanently reset all 300 buttons across 10 pages.\n"
                "Are you sure? (This action cannot be undone)",
                "Clear All", true};
    }
    return {};
}

} // namespace kestrune
