#pragma once
#include <QString>
#include <memory>

namespace kestrune {

// The registration states of a login item, numbered as the host's design
// numbers them. Here only notRegistered and enabled occur.
enum class LoginItemStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

// Starting this program when the user logs in: the desktop's XDG autostart
// entry "kestrune.desktop" in $XDG_CONFIG_HOME/autostart.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    // enabled while the host's own entry is in force: the session would
    // start it (not hidden, not switched off, its program still there).
    virtual LoginItemStatus status() = 0;
    // False, and *error says why, when the entry could not be written or removed.
    virtual bool registerMainApp(QString* error) = 0;
    virtual bool unregisterMainApp(QString* error) = 0;

    static QString autostartFolder();
    static QString entryPath();

    static LoginItemService& shared();
    static void setShared(std::unique_ptr<LoginItemService> backend);
};

// The whole text of the entry that starts program; a path holding a line
// break cannot be written and gives an empty text.
QString autostartEntryText(const QString& program);

// The entry starts this executable.
std::unique_ptr<LoginItemService> makeXdgAutostartLoginItem();

} // namespace kestrune
