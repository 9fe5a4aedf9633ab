/*
 * Turns a settings address into something a Linux desktop can show, or into a notice when nothing
 * can be started. open() maps the address to a pane and then either shows the autostart folder or
 * launches a keyboard settings program. Both fall back to the notice of their own pane when the
 * launch fails.
 */
#include "platform/LoginItem.h"
#include "platform/SystemSettingsPanes.h"
#include "platform/UrlOpener.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kestrune {

namespace {

class LinuxSystemSettingsPanes final : public SystemSettingsPanes {
public:
    PaneOpening open(const QString& address) override
    {
        const auto pane = settingsPaneFor(address);
        if (!pane)
            return paneNotice(SettingsPane::other);
        switch (*pane) {
        case SettingsPane::loginItems: return openAutostartFolder();
        case SettingsPane::keyboardShortcuts: return startKeyboardSettings();
        default: return paneNotice(*pane);
        }
    }

private:
    static PaneOpening openAutostartFolder()
    {
        const QString folder = LoginItemService::autostartFolder();
        // Created first, because a folder that doesn't exist yet can't be opened; mkpath also
        // succeeds when it is already there.
        QDir().mkpath(folder);
        if (UrlOpener::shared().open(QUrl::fromLocalFile(folder)))
            return {true, {}, {}};
        return paneNotice(SettingsPane::loginItems);
    }

    static PaneOpening startKeyboardSettings()
    {
        for (const SettingsProgram& p : keyboardSettingsPrograms(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
            // An empty path means the program isn't installed. That, or a failed start, passes the
            // turn to the next candidate.
            const QString path = QStandardPaths::findExecutable(p.program);
            if (!path.isEmpty() && QProcess::startDetached(path, p.arguments))
                return {true, {}, {}};
        }
        return paneNotice(SettingsPane::keyboardShortcuts);
    }
};

} // namespace

std::unique_ptr<SystemSettingsPanes> makeLinuxSystemSettingsPanes()
{
    return std::make_unique<LinuxSystemSettingsPanes>();
}

} // namespace kestrune
