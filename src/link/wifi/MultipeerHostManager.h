#pragma once
#include "actions/TriggerRouter.h"
#include "core/SerialQueue.h"
#include "link/wifi/IntakeServices.h"
#include "model/ButtonConfig.h"
#include "model/MultipeerMessage.h"
#include "model/TriggerLogItem.h"
#include "monitor/SystemInfoMessage.h"
#include "platform/PeerSession.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrune {

class SleepWake;
class TinyHTTPServer;
struct HostBridge;

// How a host is built. The defaults are those of the running application;
// tests shorten the delays and bring their own clock and bus.
struct MultipeerHostOptions {
    // Multiplies every delay and timer period of the host (watchdog, repeats, pauses).
    double timeScale = 1.0;
    // The wall clock; the current time by default.
    std::function<QDateTime()> clock;
    // The name the host shows to remotes; the computer's name by default.
    std::optional<QString> computerName;
    // Candidate ports of the HTTP file server; 8000 to 8010 by default.
    std::vector<uint16_t> httpPorts;
    // Sleep and wake notices; logind over the system bus by default.
    std::function<std::unique_ptr<SleepWake>()> makeSleepWake;
};

// The host's side of the Wi-Fi link and the observable state of the host:
// connected, permitted and known remotes, trigger history, sync status and
// the latest live figures. One per process, made on the main thread.
//
// Its operations are spread over several files: MultipeerHostManager.cpp
// (state, start-up, monitor timer, history), _Session.cpp (identity, session,
// advertising, pairing), _Peers.cpp (permissions, connection state),
// _Watchdog.cpp (watchdog, recovery, sleep and wake), _Intake.cpp (received
// data, Wi-Fi and USB), _Icons.cpp (icon requests), _Cache.cpp (PAD cache),
// _Press.cpp (router, acknowledgements) and _Sync.cpp (deployment).
class MultipeerHostManager : public QObject, public RouterHost {
    Q_OBJECT
public:
    static constexpr const char* serviceType = "kestrune-ctrl";
    static constexpr const char* allowedPeersKey = "kestrune_allowed_peers";
    static constexpr const char* knownPeersKey = "kestrune_known_peers";
    static constexpr const char* peerIDKey = "kestrune_mac_peer_id";
    static constexpr double hostWarmupDuration = 2.0;
    static constexpr double peerWarmupDuration = 1.5;

    // Runs the whole start-up before it returns.
    explicit MultipeerHostManager(MultipeerHostOptions options = {}, QObject* parent = nullptr);
    ~MultipeerHostManager() override;

    // The one host, or null; any thread. Never keeps a host alive.
    static MultipeerHostManager* shared();

    // When the running build was made ("yyyy-MM-dd HH:mm:ss", "... (exe)" or "unknown");
    // computed once.
    static QString buildSourceStamp();
    // The stamp from a stamp file and an executable; the rule behind buildSourceStamp.
    static QString buildSourceStampFrom(const QString& stampFile, const QString& executable);
    // The widget previews' moment; core/PreviewDate.h has it for everyone else.
    static QDateTime previewReferenceDate();

    // ---- observable state (main thread unless noted) ----
    bool isAdvertising() const { return isAdvertising_; }
    bool isRestartingNetwork() const { return isRestartingNetwork_; }
    QList<PeerID> connectedPeers() const;   // any thread
    QSet<QString> allowedPeers() const;     // any thread
    QSet<QString> knownPeers() const;       // any thread
    bool isPeerAllowed(const QString& displayName) const; // any thread
    const QList<TriggerLogItem>& triggerLogs() const { return triggerLogs_; }
    const QString& lastSyncTime() const { return lastSyncTime_; }
    const QString& broadcastStatus() const { return broadcastStatus_; }
    int64_t totalTriggersCount() const { return totalTriggersCount_; }
    double sysCPU() const { return sysCPU_; }
    const QList<double>& sysCPUCores() const { return sysCPUCores_; }
    double sysGPU() const { return sysGPU_; }
    double sysMem() const { return sysMem_; }
    double sysVolume() const { return sysVolume_; }
    int64_t sysBattery() const { return sysBattery_; }
    bool sysIsCharging() const { return sysIsCharging_; }
    int64_t sysWiFi() const { return sysWiFi_; }
    const QList<DiskInfo>& sysDisks() const { return sysDisks_; }

    void setLastSyncTime(const QString& text);
    void setBroadcastStatus(const QString& text);
    void setTotalTriggersCount(int64_t count);
    void setSysCPU(double v);
    void setSysCPUCores(const QList<double>& v);
    void setSysGPU(double v);
    void setSysMem(double v);
    void setSysVolume(double v);
    void setSysBattery(int64_t v);
    void setSysIsCharging(bool v);
    void setSysWiFi(int64_t v);
    void setSysDisks(const QList<DiskInfo>& v);

    // ---- fail-safe lock ----
    // Held while a sync, a host script or a window-layout restore runs; several
    // may overlap, so it is counted: busy while any holder has not released.
    void acquireHeavyTaskLock();
    void releaseHeavyTaskLock();
    bool isBusyWithHeavyTask() const { return heavyTaskHolders_.load() > 0; } // any thread

    // ---- session, advertising and pairing ----
    const PeerID& myPeerID() const { return myPeerID_; }
    std::shared_ptr<PeerSession> session() const;               // any thread
    std::shared_ptr<PeerAdvertiser> serviceAdvertiser() const;  // any thread
    void startAdvertising();
    void broadcastPairingRequest(const std::optional<QString>& targetPeer);
    void refreshAdvertiser();
    const std::optional<QString>& pairingToken() const { return pairingToken_; }
    const std::optional<QString>& pairingTargetPeer() const { return pairingTargetPeer_; }

    // ---- permissions and connection state ----
    void setPeerAllowed(const QString& displayName, bool allowed);
    void sendAuthStatus(const PeerID& peer, bool isAllowed);

    // ---- watchdog, recovery, sleep and wake ----
    void restartNetwork();
    void stopForSleep();
    std::optional<QDateTime> lastPingReceivedAt() const { return lastPingReceivedAt_; }
    bool isSystemSleeping() const { return isSystemSleeping_; }
    SleepWake* sleepWake() const { return sleepWake_.get(); }

    // ---- intake ----
    // Packets larger than this are refused before they are read.
    static constexpr qsizetype maxPacketBytes = 1 << 20;
    // Every packet counts as a sign of life; a sender missing from the list is taken back in.
    void captureActivePeer(const PeerID& peer);
    // A payload of a remote attached by cable, by the name of its handshake.
    // Pointer, knob and display messages run on the calling thread, the rest
    // on the main thread. Any thread.
    void handleUSBData(const QString& peerName, const QByteArray& data);
    // Where the intakes hand what they carry out; set at start-up, any thread.
    void setIntakeServices(IntakeServices services);
    std::shared_ptr<const IntakeServices> intakeServices() const;
    // Answers "icon_request" with the file's bytes, over USB when a USB name
    // is given, else over the session to peer. Only files inside the data
    // folder are served. Runs on the calling intake's thread.
    void serveIconRequest(const QString& iconPath, const std::optional<QString>& usbPeerName,
                          const std::optional<PeerID>& peer);
    // Starts the live-figure push when a Wi-Fi remote is connected; any thread.
    void pushSystemInfo();
    QDateTime hostStartTime() const { return hostStartTime_; }
    std::optional<QDateTime> peerConnectedTime(const QString& displayName) const;

    // ---- PAD cache ----
    void loadConfigCache();
    const QHash<QString, ButtonConfig>& cachedButtonConfigs() const { return cachedButtonConfigs_; }
    // A copy of one cached PAD, safe from any thread and never waiting for the main thread.
    std::optional<ButtonConfig> cachedButtonConfigCopy(const QString& buttonId) const;
    // The PADs of a "pads"/"buttons" array keyed by identifier, the last of
    // one identifier winning, empty timings filled in; nothing when the
    // value is no array or one PAD is unreadable.
    static std::optional<QHash<QString, ButtonConfig>> padsByIdentifier(const json::ordered_json& pads);

    // ---- deployment ----
    // Syncs the PAD assignments: to the given Wi-Fi peers, or to the one USB
    // remote of that name, or to every permitted remote when both are absent.
    void syncToPeers(const std::optional<QList<PeerID>>& peers = std::nullopt,
                     const std::optional<QString>& usbPeerName = std::nullopt);
    // The address of the interface that carries the default route, skipping
    // loopback, container and bridge interfaces; "127.0.0.1" when there is none.
    static QString localIPv4Address();

    // ---- press road ----
    // The executors of the router, by mode; set at start-up (main thread).
    void setRouterExecutors(RouterExecutors executors);
    // A press that passed the intake; main thread.
    void handleTrigger(const QString& buttonId, const QString& url, int64_t debounceMs, const QString& peerName);
    const ButtonConfig* cachedButtonConfig(const QString& buttonId) const override;
    void recordTriggerAck(const QString& buttonId, const QString& peerName) override;
    void recordTriggerAckWithTiming(const QString& buttonId, const std::optional<QString>& timing,
                                    const QString& peerName) override;
    // Over USB when a remote of that name is attached by cable, else over the session.
    void sendTriggerAck(const QString& buttonId, const QString& peerName, const std::optional<QString>& timing);
    void sendTriggerAckOverSession(const QString& peerName, const QByteArray& data);

    // ---- monitor timer ----
    void startMonitorTimer();
    double monitorInterval() const;
    double monitorTimerPeriod() const; // seconds of the running timer; 0 without one

    // ---- trigger history ----
    void logTrigger(const QString& buttonId, const QString& target, const QString& status) override;

    TinyHTTPServer* httpServer() const { return httpServer_.get(); }
    QDateTime now() const;

    // ---- links to services of other layers, set at start-up ----
    // Keeps a host reachable from other threads without keeping it alive.
    class WeakRef {
    public:
        // Runs fn with the host while it exists; false when it is gone. Keep fn short.
        bool with(const std::function<void(MultipeerHostManager&)>& fn) const;

    private:
        friend class MultipeerHostManager;
        std::shared_ptr<HostBridge> bridge_;
    };
    WeakRef weakRef() const;

    struct Links {
        // Remotes that can be reached over both transports (the peer router's total).
        std::function<int64_t()> totalPeerCount;
        // Tells the system-audio capture how many remotes listen.
        std::function<void(int64_t)> updateAudioPeerCount;
        // Samples the probes and sends "sys_info"; runs on a pool thread.
        std::function<void(const WeakRef&)> collectAndSendSystemInfo;
        // Whether the platform lets this process synthesise input (the accessibility check).
        std::function<bool()> accessibilityTrusted;
        // The USB link: names of the remotes attached by cable that completed
        // their handshake, and a framed send to the first of a name. Any thread.
        std::function<QSet<QString>()> usbConnectedPeerNames;
        std::function<void(const QString& name, const QByteArray& data)> usbSendToPeerNamed;
        // Connected USB remotes whose permission flag is set; they get the live figures too.
        std::function<int64_t()> usbAllowedPeerCount;
    };
    void setLinks(Links links);
    const Links& links() const { return links_; }

signals:
    void isAdvertisingChanged();
    void isRestartingNetworkChanged();
    void connectedPeersChanged();
    void allowedPeersChanged();
    void knownPeersChanged();
    void triggerLogsChanged();
    void lastSyncTimeChanged();
    void broadcastStatusChanged();
    void totalTriggersCountChanged();
    void sysCPUChanged();
    void sysCPUCoresChanged();
    void sysGPUChanged();
    void sysMemChanged();
    void sysVolumeChanged();
    void sysBatteryChanged();
    void sysIsChargingChanged();
    void sysWiFiChanged();
    void sysDisksChanged();
    // A sync was asked for, with the Wi-Fi targets as given (empty: every permitted remote).
    void syncRequested(const QList<kestrune::PeerID>& wifiTargets);
    // A sync job ended (whichever way) and released its hold on the fail-safe lock.
    void syncFinished();
    // The "ShowSaveToast" notice of the main window.
    void saveToastRequested(const QString& title, const QString& subtitle, const QString& icon);

public slots:
    // The store wrote "config.json": the cache follows the file.
    void onConfigWritten();

private:
    friend struct HostBridge;

    // session and advertiser callbacks, on the session layer's delegate queue
    void sessionPeerDidChangeState(PeerSession& session, const PeerID& peer, PeerState state);
    void sessionDidReceiveData(PeerSession& session, const QByteArray& data, const PeerID& peer);
    void advertiserDidReceiveInvitation(PeerAdvertiser& advertiser, const PeerID& peer,
                                        const QByteArray& context, const InvitationHandler& handler);
    void advertiserDidNotStartAdvertising(PeerAdvertiser& advertiser, const QString& error);

    // main thread
    PeerID loadOrCreatePeerID() const;
    void setupSession();
    void registerAcceptedPeer(const QString& displayName, const PeerID& peer);
    void handlePeerState(const PeerID& peer, PeerState state);
    void reportPeerCountToAudio();
    void startWatchdog();
    void watchdogTick();
    void runAutoRecovery();
    void handleWillSleep();
    void handleDidWake();
    void monitorTimerTick();
    void processMessage(const MultipeerMessage& message, const PeerID& peer);
    void processUSBMessage(const MultipeerMessage& message, const QString& peerName);
    void replaceCache(QHash<QString, ButtonConfig> fresh);

    // delegate queue
    void handleReceivedData(PeerSession& session, const QByteArray& data, const PeerID& peer);
    // Pointer, knob and display messages, on the receiving thread of either
    // intake; false when the message is none of them (or lacks a field).
    bool runImmediateHandler(const MultipeerMessage& message);

    // Sync requests: a remote's request is let through the intake while
    // none of its own is waiting or running, and holds its place until that
    // sync has ended; what the remote asks meanwhile is folded into it, so a
    // flood costs one sync. Any thread.
    bool admitSyncRequest(const QString& remote);
    void endSyncRequest(const QString& remote);
    static QString wifiSyncRequester(const PeerID& peer);
    static QString usbSyncRequester(const QString& peerName);
    // syncToPeers for a request let through, which it ends when done (main thread).
    void startSync(const std::optional<QList<PeerID>>& peers, const std::optional<QString>& usbPeerName,
                   const QString& requester);

    // sync job, on a pool thread
    struct SyncJob;
    static void buildSyncEnvelope(const SyncJob& job);
    static int sendFallbackConfig(const SyncJob& job, const std::shared_ptr<PeerSession>& session);

    void setIsAdvertising(bool v);
    void setIsRestartingNetwork(bool v);
    void setConnectedPeers(QList<PeerID> peers);
    void storeAllowedPeers();
    void storeKnownPeers();
    void setSession(std::shared_ptr<PeerSession> s);
    void setAdvertiser(std::shared_ptr<PeerAdvertiser> a);
    int scaled(double seconds) const; // milliseconds after the time scale
    void later(double seconds, std::function<void()> fn);

    const MultipeerHostOptions options_;
    std::shared_ptr<HostBridge> bridge_;
    Links links_;

    // observable
    QTimer* monitorTimer_ = nullptr;
    bool isAdvertising_ = false;
    bool isRestartingNetwork_ = false;
    mutable std::mutex peersMutex_; // the three peer lists are written on main, read anywhere
    QList<PeerID> connectedPeers_;
    QSet<QString> allowedPeers_;
    QSet<QString> knownPeers_;
    QList<TriggerLogItem> triggerLogs_;
    QString lastSyncTime_ = "Unsynced";
    QString broadcastStatus_;
    int64_t totalTriggersCount_ = 0;
    std::atomic<int> heavyTaskHolders_ {0};
    std::mutex syncRequestsMutex_;
    QSet<QString> syncRequesters_;
    double sysCPU_ = 0;
    QList<double> sysCPUCores_;
    double sysGPU_ = 0;
    double sysMem_ = 0;
    double sysVolume_ = 50.0;
    int64_t sysBattery_ = 0;
    bool sysIsCharging_ = false;
    int64_t sysWiFi_ = 0;
    QList<DiskInfo> sysDisks_;

    // plain
    PeerID myPeerID_;
    mutable std::mutex sessionMutex_; // session and advertiser are swapped on main, read anywhere
    std::shared_ptr<PeerSession> session_;
    std::shared_ptr<PeerAdvertiser> serviceAdvertiser_;
    QSet<PeerID> connectingPeers_;
    bool isSystemSleeping_ = false;
    std::optional<QDateTime> lastPingReceivedAt_;
    QTimer* watchdogTimer_ = nullptr;
    QHash<QString, double> lastTriggerTimes_;
    QDateTime hostStartTime_;
    QHash<QString, QDateTime> peerConnectedTimes_;
    QHash<QString, ButtonConfig> cachedButtonConfigs_;
    mutable std::mutex cacheSnapshotMutex_; // the snapshot is swapped on main, read anywhere
    std::shared_ptr<const QHash<QString, ButtonConfig>> cacheSnapshot_;
    std::unique_ptr<TriggerRouter> router_;
    mutable std::mutex servicesMutex_;
    std::shared_ptr<const IntakeServices> services_ = std::make_shared<IntakeServices>();
    std::unique_ptr<SerialQueue> appleScriptQueue_;
    std::unique_ptr<TinyHTTPServer> httpServer_;
    std::optional<QString> pairingToken_;
    std::optional<QString> pairingTargetPeer_;
    std::unique_ptr<SleepWake> sleepWake_;
};

} // namespace kestrune
