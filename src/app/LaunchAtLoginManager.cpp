/*
 * Mirrors the login item's state into observable properties and switches the item on or off. Each
 * path reads the status from the service and hands it to publish, which applies it on the main
 * thread and signals real changes only. Callers of enable and disable should use the returned
 * value, since the properties may still hold the earlier state at that point.
 */
#include "app/LaunchAtLoginManager.h"

#include "core/Log.h"
#include "core/MainThread.h"

#include <QCoreApplication>
#include <QPointer>

namespace kestrune {

LaunchAtLoginManager& LaunchAtLoginManager::shared()
{
    static LaunchAtLoginManager* manager = new LaunchAtLoginManager(QCoreApplication::instance());
    return *manager;
}

LaunchAtLoginManager::LaunchAtLoginManager(QObject* parent)
    : QObject(parent)
{
    refreshStatus();
}

bool LaunchAtLoginManager::isEnabledFor(LoginItemStatus status)
{
    return status == LoginItemStatus::enabled || status == LoginItemStatus::requiresApproval;
}

void LaunchAtLoginManager::publish(LoginItemStatus status)
{
    // The guarded pointer covers a manager destroyed before the queued call runs.
    runOnMain([self = QPointer<LaunchAtLoginManager>(this), status] {
        if (!self)
            return;
        if (self->status_ != status) {
            self->status_ = status;
            emit self->statusChanged();
        }
        // Compared separately from the status: going from requiresApproval to enabled emits
        // statusChanged alone, as both count as enabled.
        const bool enabled = isEnabledFor(status);
        if (self->isEnabled_ != enabled) {
            self->isEnabled_ = enabled;
            emit self->isEnabledChanged();
        }
    });
}

void LaunchAtLoginManager::refreshStatus() { publish(LoginItemService::shared().status()); }

bool LaunchAtLoginManager::enable()
{
    QString error;
    if (!LoginItemService::shared().registerMainApp(&error))
        logLine("[LaunchAtLogin] Autostart entry registration failed: " + error);
    // Read back even after a failure, so the answer follows the state found: if an entry is
    // already in effect, a failed registration still returns true.
    const LoginItemStatus now = LoginItemService::shared().status();
    publish(now);
    return isEnabledFor(now);
}

bool LaunchAtLoginManager::disable()
{
    QString error;
    if (!LoginItemService::shared().unregisterMainApp(&error))
        logLine("[LaunchAtLogin] Autostart entry removal failed: " + error);
    const LoginItemStatus now = LoginItemService::shared().status();
    publish(now);
    return !isEnabledFor(now);
}

} // namespace kestrune
