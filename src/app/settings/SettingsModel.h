#pragma once
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrune {

class MultipeerHostManager;

// The settings tab's colours.
struct SettingsPalette {
    static QColor bgColor() { return QColor(8, 8, 12); }
    static QColor panelBg() { return QColor(18, 18, 24); }
    static QColor logBg() { return QColor(12, 12, 16); }
    static QColor accentRed() { return QColor(255, 45, 85); }
    static QColor borderGray() { return QColor(255, 255, 255, 31); }  // white at 12 %
};

// The three columns for the size the window offers, in the view's points:
// 20 points of margin, 20 between columns, and 28, 32 and 40 % of the width
// left, which never goes below 900 (narrower windows cut the content off).
struct SettingsColumns {
    static constexpr double margin = 20;
    static constexpr double spacing = 20;
    static constexpr double minimumUsableWidth = 900;

    double usableWidth = 0;
    QRectF first;
    QRectF second;
    QRectF manual;

    static SettingsColumns compute(QSizeF available);
};

// The Booleans the tab stores in the user defaults; absent reads false.
struct SettingsKeys {
    static constexpr const char* mouseEnabled = "kestrune_mouse_enabled";
    static constexpr const char* browserEnabled = "kestrune_browser_enabled";
    static constexpr const char* autoFocusEnabled = "kestrune_autofocus_enabled";
    static constexpr const char* lastAccessibility = "last_accessibility_permission";
    static constexpr const char* lastAutomation = "last_automation_permission";
    static constexpr const char* lastScreenRecording = "last_screen_recording_permission";

    static bool value(const char* key);
    // Written at once and kept across restarts.
    static void setValue(const char* key, bool on);
};

// One row of Active Devices: a remote the peer host has met.
struct ActiveDeviceRow {
    enum class State { connected, standby, blocked };

    QString name;
    bool connected = false;
    bool permitted = false;
    State state = State::blocked;

    // Connected wins over the permission: a blocked remote on the session is "Connected".
    static State stateFor(bool connected, bool permitted);
    QString statusText() const;
    QColor statusColor() const;
    QColor symbolColor() const;
    QString pairHelp() const { return "Request Pairing: Trigger connection prompt on " + name; }
};

// What Active Devices shows, derived from the peer host's three collections
// at one redraw; the USB link plays no part.
struct ActiveDevicesModel {
    int connectedCount = 0;  // entries of the session, so one name may count twice
    QList<ActiveDeviceRow> rows;

    ActiveDevicesModel(const QStringList& connectedNames, const QSet<QString>& known, const QSet<QString>& allowed);
    static ActiveDevicesModel take(const MultipeerHostManager& host);
    QString connectedText() const { return QString::number(connectedCount) + " Connected"; }
    static QString explanation();
};

// The texts of BANK Management.
struct BankManagementTexts {
    static constexpr int bankRows = 5;
    // The BANK the alert names: the last one asked for, else 1.
    static int alertBank(std::optional<int> bank) { return bank.value_or(1); }
    static QString clearTitle(int bank) { return QString("Clear BANK %1").arg(bank); }
    static QString clearMessage(int bank)
    {
        return QString("Are you sure you want to clear all settings in BANK %1?\nIcons will be deleted automatically.")
            .arg(bank);
    }
    static QString clearedStatus(int bank) { return QString("🧹 BANK %1 cleared. Sync to apply.").arg(bank); }
};

// The three confirmations of Data Management.
enum class DataAlert { restoreDefaultPreset, cleanUpIcons, clearAll };
struct DataAlertTexts {
    QString title;
    QString message;
    QString confirm;
    bool destructive = false;
    static DataAlertTexts of(DataAlert alert);
    static QString restoredStatus() { return "🚀 Default preset restored. Sync to apply."; }
    static QString clearedStatus() { return "🧹 Settings cleared. Sync to apply."; }
};

} // namespace kestrune
