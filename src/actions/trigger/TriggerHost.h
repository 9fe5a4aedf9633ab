#pragma once
#include "actions/workspace/WorkspaceHost.h"

#include <QString>

namespace kestrune {

// What the TRIGGER executor needs of the peer host. The peer host (or an
// adapter around it) implements it and hands it to the executor as a
// shared_ptr; a host script task keeps that pointer until its follow-up has
// run, so an adapter that outlives the host should forward to a weak
// reference and do nothing once the host is gone.
//
// It is a WorkspaceHost as well, so the executor can pass it on to the
// WORKSPACE processor for the "sys://workspace/..." addresses that reach it.
// Inherited, and used here:
//  - logTrigger(buttonId, target, status): one row of the trigger history;
//  - acquireHeavyTaskLock() / releaseHeavyTaskLock(): the counted fail-safe
//    lock; every host script task acquires it once when it starts and
//    releases it exactly once, on the main thread, before its follow-up runs.
//
// Every call is made on the main thread.
class TriggerHost : public WorkspaceHost {
public:
    // Brings the application that now shows the target to the front and,
    // with autofocus on, centres the pointer on its window (the window raise
    // of the router's side). Called only where windows can be managed; the
    // text is an application name, a bundle or .desktop path, or an id.
    virtual void raiseAppWindow(const QString& applicationText) { }
};

} // namespace kestrune
