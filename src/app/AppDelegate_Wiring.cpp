// Start-up wiring of the device services: the USB link with its hooks, the
// system-audio capture, everything else a remote reaches, sleep and wake of
// the USB side. Every hook holds the peer host weakly.
#include "app/AppDelegate.h"

#include "core/Log.h"
#include "link/usb/USBMuxHostManager.h"
#include "link/wifi/HostWiring.h"
#include "monitor/SystemAudioCaptureManager.h"

#include <QTimer>

namespace kestrune {

void AppDelegate::wireDeviceServices()
{
    USBMuxHostManager& usb = USBMuxHostManager::shared();
    // 1. System audio, started after this step returns.
    if (!SystemAudioCaptureManager::shared().isCapturing())
        QTimer::singleShot(0, this, [] {
            if (!SystemAudioCaptureManager::shared().isCapturing())
                SystemAudioCaptureManager::shared().startCapture();
        });

    // 2. USB: is a named remote permitted, deliver its payloads; both hooks
    //    judge by the host's permitted names and drop once the host is gone.
    connectUSBHost(*hostManager_, usb);
    // 3. Everything else a remote reaches: executors, intake services, the
    //    live-figure feed, the audio sends, the dimmer's immediate push.
    wired_ = wireHostServices(*hostManager_);

    // 4. Monitoring starts with the hooks in place, so the first handshake is judged.
    usb.startMonitoring();
}

void AppDelegate::handleWorkspaceWillSleep()
{
    logLine("[HostApp] [ID0450.006] System will sleep -> Safely tearing down USB stack...");
    USBMuxHostManager::shared().prepareForSleep();
}

void AppDelegate::handleWorkspaceDidWake()
{
    logLine("[HostApp] [ID0450.007] System did wake -> Scheduling USB stack restart (1.5s delay)...");
    // Every wake schedules its own restart; two close wakes restart twice.
    QTimer::singleShot(options_.usbWakeRestartDelay, &USBMuxHostManager::shared(),
                       [] { USBMuxHostManager::shared().restartAfterWake(); });
}

void AppDelegate::unwireDeviceServices()
{
    if (!launched_)
        return;
    USBMuxHostManager& usb = USBMuxHostManager::shared();
    usb.onListeningPeersChanged = nullptr;
    usb.isPeerAllowed = nullptr;
    usb.onReceiveData = nullptr;
    if (wired_ && hostManager_)
        wired_->unwire(*hostManager_);
    wired_.reset();
    if (hostManager_)
        hostManager_->setLinks({});
}

} // namespace kestrune
