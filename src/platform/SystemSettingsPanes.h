#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kestrune {

// The System Settings panes the host's texts link to with
// "x-apple.systempreferences:" addresses.
enum class SettingsPane { accessibility, automation, screenRecording, localNetwork, loginItems, keyboardShortcuts, other };

// The pane an address names ("x-apple.systempreferences:<pane>?<anchor>",
// the scheme in any case); none for an address of another scheme.
std::optional<SettingsPane> settingsPaneFor(const QString& address);

// What asking for a pane did: a tool of this desktop was opened, or the
// caller shows the notice instead.
struct PaneOpening {
    bool opened = false;
    QString noticeTitle;
    QString notice;
    bool hasNotice() const { return !notice.isEmpty(); }
};

// The notice of a pane: what the macOS grant stands for on this desktop, or
// why its tool could not be reached.
PaneOpening paneNotice(SettingsPane pane);

// One settings program of a desktop, started with an argument list.
struct SettingsProgram {
    QString program;
    QStringList arguments;
    bool operator==(const SettingsProgram&) const = default;
};
// The keyboard shortcut settings of the desktops, those named in
// XDG_CURRENT_DESKTOP (a colon-separated list) first.
QList<SettingsProgram> keyboardSettingsPrograms(const QString& currentDesktops);

// Honours the addresses as this desktop can, and never hands them to the
// desktop's URL handler: Login Items opens the autostart folder, Keyboard
// Shortcuts the first keyboard settings program found on PATH; every other
// pane answers with its notice. Main thread.
class SystemSettingsPanes {
public:
    virtual ~SystemSettingsPanes() = default;
    virtual PaneOpening open(const QString& address) = 0;

    static SystemSettingsPanes& shared();
    static void setShared(std::unique_ptr<SystemSettingsPanes> backend);
};

std::unique_ptr<SystemSettingsPanes> makeLinuxSystemSettingsPanes();

// The panes the settings and the drawers open, through the shared mapper.
PaneOpening openAutomationSettings();
PaneOpening openSystemSettingsLoginItems();

inline constexpr const char* accessibilityPaneAddress =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr const char* automationPaneAddress =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";
inline constexpr const char* screenRecordingPaneAddress =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
inline constexpr const char* loginItemsPaneAddress = "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";
inline constexpr const char* keyboardShortcutsPaneAddress =
    "x-apple.systempreferences:com.apple.preference.keyboard?Shortcuts";

} // namespace kestrune
