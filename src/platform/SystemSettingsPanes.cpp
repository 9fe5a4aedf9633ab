/*
 * Turns a settings address into a pane, a pane into the notice shown in place of a tool, and a
 * list of desktop names into keyboard settings programs in order of preference. These three are
 * lookups over constant data and start nothing themselves. The two functions at the end go through
 * the shared SystemSettingsPanes backend with a fixed address, so a replaced backend receives them
 * too.
 */
#include "platform/SystemSettingsPanes.h"

#include <QStringView>

namespace kestrune {

// The two kinds of miss differ: another scheme gives nullopt, while the right scheme with an
// unknown pane gives SettingsPane::other, which has a notice of its own.
std::optional<SettingsPane> settingsPaneFor(const QString& address)
{
    static const QString scheme = QStringLiteral("x-apple.systempreferences:");
    const QString text = address.trimmed();
    if (!text.startsWith(scheme, Qt::CaseInsensitive))
        return std::nullopt;
    // The views point into text, so they hold only as long as that local copy lives.
    const QStringView rest = QStringView(text).mid(scheme.size());
    // "com.apple.preference.keyboard?Shortcuts" splits into the pane before the first '?' and the
    // anchor "Shortcuts". Without a '?' the whole rest is the pane and the empty anchor matches
    // none of the names below.
    const qsizetype q = rest.indexOf(u'?');
    const QStringView pane = q < 0 ? rest : rest.left(q);
    const QStringView anchor = q < 0 ? QStringView() : rest.mid(q + 1);
    auto is = [](QStringView a, const char* b) { return a.compare(QLatin1StringView(b), Qt::CaseInsensitive) == 0; };
    // Anchors are tested before panes because the privacy addresses share the pane
    // com.apple.preference.security and differ only after the '?'. The pane part is not checked
    // here.
    if (is(anchor, "Privacy_Accessibility"))
        return SettingsPane::accessibility;
    if (is(anchor, "Privacy_Automation"))
        return SettingsPane::automation;
    if (is(anchor, "Privacy_ScreenCapture"))
        return SettingsPane::screenRecording;
    if (is(anchor, "Privacy_LocalNetwork"))
        return SettingsPane::localNetwork;
    // From here the pane alone decides, so an anchor such as "Shortcuts" makes no difference.
    if (is(pane, "com.apple.LoginItems-Settings.extension"))
        return SettingsPane::loginItems;
    if (is(pane, "com.apple.preference.keyboard") || is(pane, "com.apple.Keyboard-Settings.extension"))
        return SettingsPane::keyboardShortcuts;
    return SettingsPane::other;
}

// The result always has opened false and a text, so hasNotice() is true for it.
PaneOpening paneNotice(SettingsPane pane)
{
    struct Notice {
        SettingsPane pane;
        const char* title;
        const char* text;
    };
    static const Notice notices[] = {
        {SettingsPane::accessibility, "Accessibility",
         "This desktop asks for no Accessibility permission. KESTRUNE types keys, clicks and moves the pointer "
         "through the X server's XTest extension, which the X session offers to every program of this user; the "
         "status shows whether it answers. Under Wayland they go through the desktop's remote desktop interface "
         "(Mutter's on GNOME, the desktop portal's elsewhere, which asks once for consent); where neither answers, "
         "only XWayland windows receive them."},
        {SettingsPane::automation, "Automation",
         "This desktop asks for no Automation permission. KESTRUNE scripts browsers and windows through the script "
         "interpreter named by kestrune_script_interpreter_path in Kestrune.conf; the status shows whether it "
         "answers. Without one, pages, files and folders open through the desktop's default handlers, and Get "
         "Browser Tab lists the tabs of a running Firefox from its session file, which Firefox rewrites every 15 s."},
        {SettingsPane::screenRecording, "Screen Recording",
         "This desktop asks for no Screen Recording permission. The VU meters record what the computer plays from "
         "the monitor of the default output on the PulseAudio (or PipeWire) sound server; the status shows whether "
         "the server offers one."},
        {SettingsPane::localNetwork, "Local Network",
         "This desktop asks for no Local Network permission. If a remote cannot reach KESTRUNE, allow TCP ports "
         "8000-8010 in the firewall. Over USB, usbmuxd must be running and the device must trust this computer."},
        {SettingsPane::loginItems, "Login Items",
         "KESTRUNE starts at login through its autostart entry, kestrune.desktop in the autostart folder of your "
         "configuration, but no file manager could open that folder."},
        {SettingsPane::keyboardShortcuts, "Keyboard Shortcuts",
         "No keyboard settings program of a desktop was found. Set the shortcuts in your desktop's own settings; "
         "Mission Control, App Exposé and Launchpad run through a command set for them in Kestrune.conf."},
        {SettingsPane::other, "System Settings", "This computer has no such settings pane."},
    };
    // The texts are UTF-8 (one holds an "é"), hence fromUtf8 and not a Latin-1 conversion.
    for (const Notice& n : notices)
        if (n.pane == pane)
            return {false, QString::fromUtf8(n.title), QString::fromUtf8(n.text)};
    // All seven enumerators have a row above, so only a value outside the enum gets here.
    return {false, QStringLiteral("System Settings"), QStringLiteral("This computer has no such settings pane.")};
}

// Reorders the table without dropping a program, so the caller can still fall back to another
// desktop's tool. "ubuntu:GNOME" puts gnome-control-center first and leaves the others in table
// order; "Unity" counts as GNOME.
QList<SettingsProgram> keyboardSettingsPrograms(const QString& currentDesktops)
{
    struct Known {
        const char* desktop; // as XDG_CURRENT_DESKTOP names it
        SettingsProgram program;
    };
    // Table order is kept within both halves of the result: KDE yields systemsettings before
    // systemsettings5, and "KDE:GNOME" still starts with the GNOME program.
    static const QList<Known> known = {
        {"GNOME", {QStringLiteral("gnome-control-center"), {QStringLiteral("keyboard")}}},
        {"KDE", {QStringLiteral("systemsettings"), {QStringLiteral("kcm_keys")}}},
        {"KDE", {QStringLiteral("systemsettings5"), {QStringLiteral("kcm_keys")}}},
        {"XFCE", {QStringLiteral("xfce4-keyboard-settings"), {}}},
        {"MATE", {QStringLiteral("mate-keybinding-properties"), {}}},
        {"X-Cinnamon", {QStringLiteral("cinnamon-settings"), {QStringLiteral("keyboard")}}},
        {"Budgie", {QStringLiteral("budgie-control-center"), {QStringLiteral("keyboard")}}},
        {"LXQt", {QStringLiteral("lxqt-config-globalkeyshortcuts"), {}}},
    };
    QList<SettingsProgram> first, rest;
    // Empty parts are skipped, so an empty list names no desktop and the table comes back in its
    // own order.
    const QStringList desktops = currentDesktops.split(u':', Qt::SkipEmptyParts);
    for (const Known& k : known) {
        bool named = false;
        for (const QString& d : desktops)
            named = named || d.compare(QLatin1StringView(k.desktop), Qt::CaseInsensitive) == 0
                || (QLatin1StringView(k.desktop) == u"GNOME" && d.compare(u"Unity", Qt::CaseInsensitive) == 0);
        (named ? first : rest) << k.program;
    }
    return first + rest;
}

PaneOpening openAutomationSettings() { return SystemSettingsPanes::shared().open(automationPaneAddress); }

// This address carries no anchor, so settingsPaneFor() recognises it by its pane.
PaneOpening openSystemSettingsLoginItems() { return SystemSettingsPanes::shared().open(loginItemsPaneAddress); }

} // namespace kestrune
