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
        std::optional<ButtonConfig> pad;
        host_.with([&](MultipeerHostManager& h) { pad = h.cachedButtonConfigCopy(buttonId); });
        return pad;
    }
    ControlHost* controlHost() const override { return control_.get(); }

private:
    MultipeerHostManager::WeakRef host_;
    std::shared_ptr<HostTriggerAdapter> control_;
};

std::optional<ButtonConfig> copyOf(const ButtonConfig* config)
{
    return config ? std::optional<ButtonConfig>(*config) : std::nullopt;
}

// Connected Wi-Fi peers that are permitted, optionally leaving out names reached by cable.
QList<PeerID> permittedWifiPeers(MultipeerHostManager& host, const QSet<QString>& except = {})
{
    QList<PeerID> out;
    for (const PeerID& p : host.connectedPeers())
        if (host.isPeerAllowed(p.displayName()) && !except.contains(p.displayName()))
            out << p;
    return out;
}

} // namespace

SystemInfoFeed* wireHostServices(MultipeerHostManager& host)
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
    services.mouseClick = [&trackpad](const std::optional<QString>& id, const QString& button) {
        trackpad.click(id, button);
    };
    services.mouseDragStart = [&trackpad] { trackpad.beginDrag(); };
    services.mouseDragEnd = [&trackpad] { trackpad.endDrag(); };
    services.mouseSwipe = [trackpadHost](double dx, double dy, const std::optional<QString>& id) {
        PadModeTrackpadProcessor::shared().handleSwipe(id, trackpadHost, dx, dy);
    };
    services.controlCC = [&control](int64_t cc, double value) { control.setOutputVolume(cc, value); };
    services.displayBrightness = [&dimmer](double value, uint8_t display) { dimmer.setBrightness(display, value); };
    services.displayBlackout = [&dimmer](uint8_t display) { dimmer.toggleBlackout(display); };
    services.workspaceRestore = [adapter](const QString& url, const QString& peer) {
        PadModeWorkspaceProcessor::shared().execute(std::nullopt, url, adapter, peer);
    };
    services.shortcutGesture = [adapter](const QString& url) {
        PadModeControlProcessor::shared().execute(std::nullopt, url, adapter.get());
    };
    host.setIntakeServices(std::move(services));

    // ---- live figures ----
    MultipeerHostManager* hostPtr = &host; // the feed is the host's child: the host outlives it
    SystemInfoFeed::Hooks hooks;
    hooks.cachedActionURLs = [hostPtr] {
        QStringList urls;
        for (const ButtonConfig& pad : hostPtr->cachedButtonConfigs())
            urls << pad.actionURL;
        return urls;
    };
    hooks.publishSystemSample = [hostPtr](const SystemSample& s) {
        hostPtr->setSysCPU(s.cpu);
        hostPtr->setSysCPUCores(s.cpuCores);
        hostPtr->setSysGPU(s.gpu);
        hostPtr->setSysMem(s.mem);
        hostPtr->setSysVolume(double(s.volume));
        hostPtr->setSysBattery(s.battery);
        hostPtr->setSysIsCharging(s.isCharging);
        hostPtr->setSysWiFi(s.wifi);
    };
    hooks.hasWiFiRemotes = [hostPtr] { return hostPtr->session() && !hostPtr->connectedPeers().isEmpty(); };
    hooks.usbAllowedPeerCount = [&usb] { return usb.allowedPeerCount(); };
    hooks.sendToWiFiRemotes = [hostPtr](const QByteArray& data) {
        const auto session = hostPtr->session();
        const QList<PeerID> peers = permittedWifiPeers(*hostPtr);
        if (!session || peers.isEmpty())
            return true;
        return session->send(data, peers, SendMode::Unreliable);
    };
    hooks.sendToUSBRemotes = [&usb](const QByteArray& data) { usb.broadcastToAllowedPeers(data); };
    hooks.displayState = [&dimmer] {
        return DisplayDimmerState {dimmer.brightnessPercentByDisplay(), dimmer.blackoutByDisplay()};
    };
    auto* feed = new SystemInfoFeed(std::move(hooks), nullptr, &host);

    MultipeerHostManager::Links links = host.links();
    links.collectAndSendSystemInfo = [feed](const MultipeerHostManager::WeakRef&) { feed->pushSystemInfo(); };
    links.totalPeerCount = [] { return int64_t(PeerRouter::shared().totalPeerCount()); };
    links.updateAudioPeerCount = [&audio](int64_t n) { audio.updatePeerCount(int(n)); };
    links.accessibilityTrusted = [] { return InputSynth::shared().available(); };
    host.setLinks(std::move(links));
    dimmer.setOnStateChange([ref] { ref.with([](MultipeerHostManager& h) { h.pushSystemInfo(); }); });

    // ---- system audio ----
    SystemAudioCaptureManager::Hooks audioHooks;
    audioHooks.sendToUSBRemotes = [&usb](const QByteArray& packet) { usb.broadcastAudioPacket(packet); };
    audioHooks.sendToWiFiRemotesNotOnUSB = [ref, &usb](const QByteArray& packet) {
        ref.with([&](MultipeerHostManager& h) {
            const auto session = h.session();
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
                for (const PeerID& p : h.connectedPeers())
                    if (p.displayName() == name) {
                        session->send(payload, {p}, SendMode::Reliable);
                        return;
                    }
            });
        },
    });
    return feed;
}

} // namespace kestrune
