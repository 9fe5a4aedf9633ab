#pragma once
#include "platform/LoginItem.h"

#include <QObject>
#include <QString>

namespace kestrune {

// Launch at login through the platform's login item (the XDG autostart
// entry). Lives on the main thread; what it publishes follows the last
// refresh, which is applied on a later turn of the main loop.
class LaunchAtLoginManager : public QObject {
    Q_OBJECT
public:
    static LaunchAtLoginManager& shared();
    // Refreshes at once (published later).
    explicit LaunchAtLoginManager(QObject* parent = nullptr);

    static QString autostartFolder() { return LoginItemService::autostartFolder(); }
    static QString entryPath() { return LoginItemService::entryPath(); }

    bool isEnabled() const { return isEnabled_; }
    LoginItemStatus status() const { return status_; }
    // In effect while registered or awaiting the user's approval.
    static bool isEnabledFor(LoginItemStatus status);

    // Re-reads the state and publishes it on the main queue.
    void refreshStatus();
    // Registers; answers whether launch at login is in effect after the call.
    bool enable();
    // Unregisters; answers whether launch at login is off after the call.
    bool disable();

signals:
    void isEnabledChanged();
    void statusChanged();

private:
    // Publishes a state read now, later on the main queue, in call order.
    void publish(LoginItemStatus status);

    bool isEnabled_ = false;
    LoginItemStatus status_ = LoginItemStatus::notRegistered;
};

} // namespace kestrune
