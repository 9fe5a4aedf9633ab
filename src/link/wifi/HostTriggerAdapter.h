#pragma once
#include "actions/control/ControlHost.h"
#include "actions/trigger/TriggerHost.h"
#include "actions/trigger/WindowRaiser.h"
#include "link/wifi/MultipeerHostManager.h"

#include <QCoreApplication>
#include <memory>

namespace kestrune {

// The peer host as the executors see it (TRIGGER, WORKSPACE, CONTROL). The
// executors keep it through a shared_ptr, possibly past the host's end, so
// it holds the host weakly and does nothing once the host is gone.
class HostTriggerAdapter final : public TriggerHost, public ControlHost {
public:
    explicit HostTriggerAdapter(const MultipeerHostManager& host)
        : host_(host.weakRef())
    {
    }
    static std::shared_ptr<HostTriggerAdapter> make(const MultipeerHostManager& host)
    {
        return std::make_shared<HostTriggerAdapter>(host);
    }

    void logTrigger(const QString& buttonId, const QString& target, const QString& status) override
    {
        host_.with([&](MultipeerHostManager& h) { h.logTrigger(buttonId, target, status); });
    }
    void acquireHeavyTaskLock() override
    {
        host_.with([](MultipeerHostManager& h) { h.acquireHeavyTaskLock(); });
    }
    void releaseHeavyTaskLock() override
    {
        host_.with([](MultipeerHostManager& h) { h.releaseHeavyTaskLock(); });
    }
    void showSaveToast(const QString& title, const QString& subtitle, const QString& icon) override
    {
        host_.with([&](MultipeerHostManager& h) { emit h.saveToastRequested(title, subtitle, icon); });
    }
    // Main thread, after a TRIGGER target came to the front.
    void raiseAppWindow(const QString& applicationText) override
    {
        static WindowRaiser* raiser = new WindowRaiser(QCoreApplication::instance());
        raiser->raiseAppWindow(applicationText);
    }
    // Any thread.
    void pushSystemInfo() override
    {
        host_.with([](MultipeerHostManager& h) { h.pushSystemInfo(); });
    }

private:
    MultipeerHostManager::WeakRef host_;
};

} // namespace kestrune
