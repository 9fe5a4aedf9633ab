/*
 * Connects the host manager to the code that carries out what remotes ask for, and takes the
 * connections apart again. wireHostServices fills in the host's executors, intake services and
 * links, then the hooks of the shared audio, display, USB and router objects. The feed, audio,
 * display and router hooks reach the host through a WeakRef, since they may be called from
 * elsewhere at any time. The returned object owns the system info feed, which the host's push link
 * uses under the mutex in State. unwire clears the hooks first and deletes the feed last.
 */
#include "link/wifi/HostTriggerAdapter.h"
#include "link/wifi/HostWiring.h"

#include "actions/control/PadModeControlProcessor.h"
#include "actions/dimmer/DisplayBrightnessManager.h"
#include "actions/trackpad/PadModeTrackpadProcessor.h"
#include "actions/trackpad/TrackpadHost.h"
#include "actions/trigger/TriggerExecutor.h"
#include "actions/workspace/PadModeWorkspaceProcessor.h"
#include "link/usb/PeerRouter.h"
#include "link/usb/USBMuxHostManager.h"
#include "link/wifi/IntakeServices.h"
#include "monitor/SystemAudioCaptureManager.h"
#include "monitor/SystemInfoFeed.h"
#include "platform/InputSynth.h"

#include <mutex>

namespace kestrune {

namespace {

// The host as the trackpad processor sees it, from its own queue.
class HostTrackpadAdapter final : public TrackpadHost {
public:
    HostTrackpadAdapter(MultipeerHostManager::WeakRef host, std::shared_ptr<HostTriggerAdapter> control)
        : host_(std::move(host))
        , control_(std::move(control))
    {
    }
    std::optional<ButtonConfig> cachedButtonConfig(const QString& buttonId) const override
    {
        // Copied out inside with(), so the caller holds no pointer into the host's cache; it stays
        // empty if the callback is not run.
        std::optional<ButtonConfig> pad;
        host_.with([&](MultipeerHostManager& h) { pad = h.cachedButtonConfigCopy(buttonId); });
        return pad;
    }
    ControlHost* controlHost() const override { return control_.get(); }

private:
    MultipeerHostManager::WeakRef host_;
    std::shared_ptr<HostTriggerAdapter> control_;
};

// The executors receive a bare pointer that may be null. The processors are given a copy, or
// nullopt for null, so they do not depend on how long the original lives.
std::optional<ButtonConfig> copyOf(const ButtonConfig* config)
{
    return config ? std::optional<ButtonConfig>(*config) : std::nullopt;
}

// Connected Wi-Fi peers that are permitted, optionally leaving out names reached by cable.
QList<PeerID> permittedWifiPeers(MultipeerHostManager& host, const QSet<QString>& except = {})
{
    // Of connected peers A, B and C, with B not permitted and C in except, only A is returned.
    // Matching goes by display name.
    QList<PeerID> out;
    for (const PeerID& p : host.connectedPeers())
        if (host.isPeerAllowed(p.displayName()) && !except.contains(p.displayName()))
            out << p;
    return out;
}

} // namespace

// The feed, reachable from the host's pool threads until it is taken down.
struct WiredHostServices::State {
    // Guards the feed pointer. The push link also holds it for the whole push, so unwire cannot
    // take the feed away in the middle of one.
    std::mutex mutex;
    SystemInfoFeed* feed = nullptr;
};

// Frees a feed that unwire has not already taken; after unwire the pointer is null and nothing
// happens. The hooks in the host and the shared objects are cleared by unwire alone.
WiredHostServices::~WiredHostServices()
{
    if (state_ && state_->feed) {
        state_->feed->waitUntilIdle();
        delete state_->feed;
        state_->feed = nullptr;
    }
}

// The lock covers only the reading of the pointer. The feed stays owned here, so the result must
// not be used after unwire or once this object is gone.
SystemInfoFeed* WiredHostServices::feed() const
{
    std::lock_guard lock(state_->mutex);
    return state_->feed;
}

void WiredHostServices::unwire(MultipeerHostManager& host)
{
    USBMuxHostManager& usb = USBMuxHostManager::shared();
    usb.onListeningPeersChanged = nullptr;
    PeerRouter::shared().setWifiSide({});
    DisplayBrightnessManager::shared().setOnStateChange({});
    SystemAudioCaptureManager::shared().setHooks({});
    host.setIntakeServices({});
    host.setRouterExecutors({});
    // Links are replaced as a whole, so a copy is changed and put back, which leaves the other
    // links as they are.
    MultipeerHostManager::Links links = host.links();
    links.collectAndSendSystemInfo = nullptr;
    host.setLinks(std::move(links));
    SystemInfoFeed* feed = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        // Swapping under the lock waits for a push in progress and makes later ones find null.
        // Waiting for idle comes after the lock is released, so a pool thread arriving meanwhile
        // returns instead of blocking.
        std::swap(feed, state_->feed);
    }
    if (feed) {
        feed->waitUntilIdle();
        delete feed;
    }
}

std::shared_ptr<WiredHostServices> wireHostServices(MultipeerHostManager& host, PadModeMonitorProcessor* probes)
{
    const MultipeerHostManager::WeakRef ref = host.weakRef();
    auto adapter = HostTriggerAdapter::make(host);
    auto trackpadHost = std::make_shared<HostTrackpadAdapter>(ref, adapter);
    auto& control = PadModeControlProcessor::shared();
    auto& trackpad = PadModeTrackpadProcessor::shared();
    auto& dimmer = DisplayBrightnessManager::shared(); // made here, on the main thread
    auto& usb = USBMuxHostManager::shared();
    auto& audio = SystemAudioCaptureManager::shared();

    // ---- a press ----
    auto trigger = std::make_shared<TriggerExecutor>(adapter);
    trigger->setControlHandler([adapter](const QString& url) {
        PadModeControlProcessor::shared().execute(std::nullopt, url, adapter.get());
    });
    RouterExecutors executors;
    executors.control = [adapter](const ButtonConfig* config, const QString& url) {
        PadModeControlProcessor::shared().execute(copyOf(config), url, adapter.get());
    };
    executors.workspace = [adapter](const ButtonConfig* config, const QString& url, const QString& peer) {
        PadModeWorkspaceProcessor::shared().execute(copyOf(config), url, adapter, peer);
    };
    executors.trackpad = [trackpadHost](const ButtonConfig* config, const QString& url) {
        PadModeTrackpadProcessor::shared().execute(copyOf(config), url, trackpadHost);
    };
    // The capture keeps the TriggerExecutor alive after this function returns.
    executors.trigger = [trigger](const QString& buttonId, const QString& url, const QString& peer) {
        trigger->executeTriggerURL(buttonId, url, peer);
    };
    executors.activateTargetApp = [](const QString& name, std::function<void()> done) {
        PadModeWorkspaceProcessor::shared().activateTargetApp(name, std::move(done));
    };
    host.setRouterExecutors(std::move(executors));

    // ---- what the intakes carry out themselves ----
    IntakeServices services;
    services.mouseMove = [trackpadHost](double dx, double dy, const std::optional<QString>& id) {
        PadModeTrackpadProcessor::shared().moveCursor(id, dx, dy, trackpadHost);
    };
    services.mouseScroll = [trackpadHost](double dx, double dy, const std::optional<QString>& id) {
        PadModeTrackpadProcessor::shared().scroll(id, trackpadHost, dx, dy);
    };
    // Capturing the reference binds to the shared processor, not to the local name, so the closure
    // stays usable after this function returns. The same goes for control, dimmer, usb and audio
    // below.
    services.mouseClick = [&trackpad](const std::optional<QString>& id, const QString& button) {
        trackpad.click(id, button);
    };
    services.mouseDragStart = [&trackpad] { trackpad.beginDrag(); };
    services.mouseDragEnd = [&trackpad] { trackpad.endDrag(); };
    services.mouseSwipe = [trackpadHost](double dx, double dy, const std::optional<QString>& id) {
        PadModeTrackpadProcessor::shared().handleSwipe(id, trackpadHost, dx, dy);
    };
    services.controlCC = [&control](int64_t cc, double value) { control.setOutputVolume(cc, value); };
    // The intake gives the value first and the display second; setBrightness takes them the other
    // way round.
    services.displayBrightness = [&dimmer](double value, uint8_t display) { dimmer.setBrightness(display, value); };
    services.displayBlackout = [&dimmer](uint8_t display) { dimmer.toggleBlackout(display); };
    services.workspaceRestore = [adapter](const QString& url, const QString& peer) {
        PadModeWorkspaceProcessor::shared().execute(std::nullopt, url, adapter, peer);
    };
    services.shortcutGesture = [adapter](const QString& url) {
        PadModeControlProcessor::shared().execute(std::nullopt, url, adapter.get());
    };
    host.setIntakeServices(std::move(services));
    // A remote that leaves mid-drag can never send the drag's end: let go for it.
    auto wifiCount = std::make_shared<qsizetype>(host.connectedPeers().size());
    QObject::connect(&host, &MultipeerHostManager::connectedPeersChanged, &host, [hostPtr = &host, wifiCount] {
        const qsizetype now = hostPtr->connectedPeers().size();
        if (now < *wifiCount)
            PadModeTrackpadProcessor::shared().releaseDragIfHeld();
        *wifiCount = now;
    });
    auto usbCount = std::make_shared<qsizetype>(usb.connectedPeerNames().size());
    // Cable remotes are counted apart from Wi-Fi ones, as a gain on one link would hide a loss on
    // the other in a common total.
    QObject::connect(&usb, &USBMuxHostManager::connectedUSBPeersChanged, &host, [&usb, usbCount] {
        const qsizetype now = usb.connectedPeerNames().size();
        if (now < *usbCount)
            PadModeTrackpadProcessor::shared().releaseDragIfHeld();
        *usbCount = now;
    });

    // ---- live figures ----
    SystemInfoFeed::Hooks hooks;
    // The URLs are copied into a separate list, so the feed can go through them after with() has
    // returned.
    hooks.cachedActionURLs = [ref] {
        QStringList urls;
        ref.with([&](MultipeerHostManager& h) {
            for (const ButtonConfig& pad : h.cachedButtonConfigs())
                urls << pad.actionURL;
        });
        return urls;
    };
    hooks.publishSystemSample = [ref](const SystemSample& s) {
        ref.with([&](MultipeerHostManager& h) {
            h.setSysCPU(s.cpu);
            h.setSysCPUCores(s.cpuCores);
            h.setSysGPU(s.gpu);
            h.setSysMem(s.mem);
            h.setSysVolume(double(s.volume));
            h.setSysWiFi(s.wifi);
            h.setSysBattery(s.battery);
            h.setSysIsCharging(s.isCharging);
            h.setSysDisks(s.disks);
        });
    };
    hooks.hasWiFiRemotes = [ref] {
        bool any = false;
        ref.with([&](MultipeerHostManager& h) { any = h.session() && !h.connectedPeers().isEmpty(); });
        return any;
    };
    hooks.usbAllowedPeerCount = [&usb] { return usb.allowedPeerCount(); };
    hooks.sendToWiFiRemotes = [ref](const QByteArray& data) {
        // False only when a send was tried and failed: having no session or no permitted peer does
        // not count as an error.
        bool ok = true;
        ref.with([&](MultipeerHostManager& h) {
            const auto session = h.session();
            const QList<PeerID> peers = permittedWifiPeers(h);
            if (session && !peers.isEmpty())
                ok = session->send(data, peers, SendMode::Unreliable);
        });
        return ok;
    };
    hooks.sendToUSBRemotes = [&usb](const QByteArray& data) { usb.broadcastToAllowedPeers(data); };
    hooks.displayState = [&dimmer] {
        return DisplayDimmerState {dimmer.brightnessPercentByDisplay(), dimmer.blackoutByDisplay()};
    };
    auto wired = std::shared_ptr<WiredHostServices>(new WiredHostServices);
    wired->state_ = std::make_shared<WiredHostServices::State>();
    wired->state_->feed = new SystemInfoFeed(std::move(hooks), probes);

    MultipeerHostManager::Links links = host.links();
    // The host's own monitor timer paces the pushes; the feed samples and sends.
    links.collectAndSendSystemInfo = [weak = std::weak_ptr<WiredHostServices::State>(wired->state_)](
                                         const MultipeerHostManager::WeakRef&) {
        // The weak pointer keeps the host's link from prolonging the life of State. Once State has
        // expired or the feed is null, a push does nothing.
        if (const auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            if (state->feed)
                state->feed->pushSystemInfo();
        }
    };
    links.totalPeerCount = [] { return int64_t(PeerRouter::shared().totalPeerCount()); };
    links.updateAudioPeerCount = [&audio](int64_t n) { audio.updatePeerCount(int(n)); };
    links.accessibilityTrusted = [] { return InputSynth::shared().available(); };
    host.setLinks(std::move(links));
    // A dimmer change asks the host for a push at once instead of waiting for the monitor timer.
    dimmer.setOnStateChange([ref] { ref.with([](MultipeerHostManager& h) { h.pushSystemInfo(); }); });

    // ---- system audio ----
    SystemAudioCaptureManager::Hooks audioHooks;
    audioHooks.sendToUSBRemotes = [&usb](const QByteArray& packet) { usb.broadcastAudioPacket(packet); };
    audioHooks.sendToWiFiRemotesNotOnUSB = [ref, &usb](const QByteArray& packet) {
        ref.with([&](MultipeerHostManager& h) {
            const auto session = h.session();
            // A peer connected both ways is left to the cable. With Pad on both links and Phone on
            // Wi-Fi alone, this sends to Phone only. It relies on a peer using the same name on
            // both links.
            const QList<PeerID> peers = permittedWifiPeers(h, usb.connectedPeerNames());
            if (session && !peers.isEmpty())
                session->send(packet, peers, SendMode::Unreliable);
        });
    };
    audio.setHooks(std::move(audioHooks));
    usb.onListeningPeersChanged = [&audio] { audio.updatePeerCount(PeerRouter::shared().totalPeerCount()); };

    // ---- the peer router's Wi-Fi side ----
    PeerRouter::shared().setWifiSide({
        [ref] {
            int n = 0;
            ref.with([&](MultipeerHostManager& h) { n = int(h.connectedPeers().size()); });
            return n;
        },
        [ref](const QString& name, const QByteArray& payload) {
            ref.with([&](MultipeerHostManager& h) {
                const auto session = h.session();
                if (!session)
                    return;
                // Only the first peer with this name gets the payload, in reliable mode unlike the
                // figures and audio above. An unknown name is dropped without any report.
                for (const PeerID& p : h.connectedPeers())
                    if (p.displayName() == name) {
                        session->send(payload, {p}, SendMode::Reliable);
                        return;
                    }
            });
        },
    });
    // The caller has to hold on to this: when the last reference goes, the feed is deleted and the
    // push link has nothing left to call.
    return wired;
}

} // namespace kestrune
