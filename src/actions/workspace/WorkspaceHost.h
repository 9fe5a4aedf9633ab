#pragma once
#include <QString>

namespace kestrune {

// What the WORKSPACE processor needs of the peer host. The peer host (or an
// adapter around it) implements it; the processor keeps it through a
// shared_ptr for as long as a restore runs, so an adapter that outlives the
// host should forward to a weak reference and do nothing once it is gone.
//
// Every call is made on the main thread.
class WorkspaceHost {
public:
    virtual ~WorkspaceHost() = default;

    // One row of the trigger history (MultipeerHostManager.logTrigger).
    virtual void logTrigger(const QString& buttonId, const QString& target, const QString& status) = 0;

    // The fail-safe lock of long-running actions: while at least one holder
    // has it, the intakes drop PAD presses. A restore acquires it once when
    // it starts and releases it exactly once when it ends, whichever way.
    virtual void acquireHeavyTaskLock() = 0;
    virtual void releaseHeavyTaskLock() = 0;

    // The "ShowSaveToast" notice of the main window.
    virtual void showSaveToast(const QString& title, const QString& subtitle, const QString& icon) { }
};

} // namespace kestrune
