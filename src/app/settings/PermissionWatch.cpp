/*
 * Reads the permissions in numbered runs and publishes the result. refreshPermissions asks the
 * first probe on the calling thread and the other two on a pool thread, then apply, back on the
 * main thread, stores the grants and does the follow-up work. The counters and grants_ are touched
 * only outside the worker, so they need no lock.
 */
#include "app/settings/PermissionWatch.h"

#include "app/AutomationPermission.h"
#include "app/LaunchAtLoginManager.h"
#include "app/settings/SettingsModel.h"
#include "core/MainThread.h"
#include "monitor/SystemAudioCaptureManager.h"
#include "platform/AudioOutput.h"
#include "platform/InputSynth.h"

#include <QPointer>
#include <QThreadPool>

namespace kestrune {

PermissionProbes PermissionProbes::system()
{
    PermissionProbes p;
    p.accessibility = [] { return InputSynth::shared().available(); };
    p.automation = [] { return AutomationPermission::isAutomationPermitted(2.0); };
    p.screenRecording = [] { return AudioOutput::shared().defaultOutputHasMonitor(); };
    p.refreshLoginStatus = [] { LaunchAtLoginManager::shared().refreshStatus(); };
    p.isCapturing = [] { return SystemAudioCaptureManager::shared().isCapturing(); };
    p.startCapture = [] { SystemAudioCaptureManager::shared().startCapture(); };
    return p;
}

PermissionWatch::PermissionWatch(PermissionProbes probes, QObject* parent)
    : QObject(parent)
    , probes_(std::move(probes))
{
}

void PermissionWatch::refreshPermissions()
{
    // Numbers runs from 1, so the initial lastApplied_ of 0 is below every run.
    const int run = ++started_;
    emit refreshStarted();
    PermissionGrants g;
    // A probe left empty counts as not granted.
    g.accessibility = probes_.accessibility && probes_.accessibility();
    // The worker gets copies of the grants and probes, because this object may be destroyed while
    // a probe blocks. The QPointer is tested only on the main thread.
    QThreadPool::globalInstance()->start(
        [self = QPointer<PermissionWatch>(this), run, g, automation = probes_.automation,
         screen = probes_.screenRecording]() mutable {
            g.automation = automation && automation();
            g.screenRecording = screen && screen();
            runOnMain([self, run, g] {
                if (self)
                    self->apply(run, g);
            });
        });
}

void PermissionWatch::apply(int run, PermissionGrants g)
{
    // Counted before the check below: if run 2 is applied first, run 1 still raises this to 2, but
    // returns without emitting refreshFinished.
    ++finished_;
    if (run < lastApplied_)
        return;
    lastApplied_ = run;
    const bool changed = !(g == grants_);
    grants_ = g;
    if (changed)
        emit grantsChanged();
    if (probes_.refreshLoginStatus)
        probes_.refreshLoginStatus();
    // A refresh never stops a capture; it only starts one that is not running.
    if (g.screenRecording && probes_.isCapturing && !probes_.isCapturing() && probes_.startCapture)
        runOnMain(probes_.startCapture);
    SettingsKeys::setValue(SettingsKeys::lastAccessibility, g.accessibility);
    SettingsKeys::setValue(SettingsKeys::lastAutomation, g.automation);
    SettingsKeys::setValue(SettingsKeys::lastScreenRecording, g.screenRecording);
    emit refreshFinished();
}

} // namespace kestrune
