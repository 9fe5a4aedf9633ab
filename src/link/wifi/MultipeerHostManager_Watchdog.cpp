// The watchdog of a silent link, the rebuild of the session and advertiser,
// and the host's own sleep and wake.
#include "link/wifi/HostBridge.h"
#include "link/wifi/MultipeerHostManager.h"

#include "core/Log.h"
#include "link/wifi/TinyHTTPServer.h"

#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

namespace kestrune {

namespace {
// These are in seconds. scaled() turns the period and the rebuild pause into milliseconds, while
// silenceLimit is compared as it stands.
constexpr double watchdogPeriod = 2.0;
constexpr double silenceLimit = 15.0;
constexpr double rebuildPause = 1.0;
constexpr double wakePause = 3.0;
} // namespace

void MultipeerHostManager::startWatchdog()
{
    // The timer is a child of this object and is deleted with it. Call this once: a second call
    // would leave the first timer ticking beside the new one.
    watchdogTimer_ = new QTimer(this);
    watchdogTimer_->setInterval(scaled(watchdogPeriod));
    connect(watchdogTimer_, &QTimer::timeout, this, &MultipeerHostManager::watchdogTick);
    watchdogTimer_->start();
}

void MultipeerHostManager::watchdogTick()
{
    // Silence means nothing during a rebuild, while a remote is still connecting, with nobody
    // connected, or before a first time is recorded.
    if (isRestartingNetwork_ || !connectingPeers_.isEmpty() || connectedPeers().isEmpty() || !lastPingReceivedAt_)
        return;
    // The limit itself still passes: 15000 ms gives 15.0 and does nothing, 15001 ms triggers the
    // restart.
    const double silent = double(lastPingReceivedAt_->msecsTo(now())) / 1000.0;
    if (silent > silenceLimit) {
        logLine("⚠️ Watchdog timeout (15s elapsed). Forcing advertiser restart...");
        restartNetwork();
    }
}

// Only queues the recovery, so several calls can pile up before the first one runs; the check in
// runAutoRecovery drops those that follow while it is under way.
void MultipeerHostManager::restartNetwork()
{
    QMetaObject::invokeMethod(this, [this] { runAutoRecovery(); }, Qt::QueuedConnection);
}

// Works in three stages: clears the state on this object's thread, tears down and rebuilds on a
// pool thread so that the pause does not block, then queues the installation of the new pair back
// here.
void MultipeerHostManager::runAutoRecovery()
{
    if (isRestartingNetwork_)
        return; // one recovery at a time
    setIsRestartingNetwork(true);
    logLine("🔄 Auto-recovery: Reinitializing host session in background...");

    setConnectedPeers({});
    connectingPeers_.clear();
    lastPingReceivedAt_.reset();
    setIsAdvertising(false);

    std::shared_ptr<PeerSession> oldSession;
    std::shared_ptr<PeerAdvertiser> oldAdvertiser;
    {
        // Both are taken out under one lock. Until the new pair is installed session() returns
        // null, and a sync without USB targets ends with "No session".
        std::lock_guard lock(sessionMutex_);
        oldSession = std::exchange(session_, nullptr);
        oldAdvertiser = std::exchange(serviceAdvertiser_, nullptr);
    }

    const WeakRef ref = weakRef();
    const PeerID me = myPeerID_;
    const int pauseMs = scaled(rebuildPause);
    // Held weakly so that the waiting job does not keep the bridge alive.
    std::weak_ptr<HostBridge> delegate = bridge_;
    QThreadPool::globalInstance()->start([ref, me, pauseMs, delegate, oldSession, oldAdvertiser]() mutable {
        if (oldSession)
            oldSession->disconnect();
        if (oldAdvertiser)
            oldAdvertiser->stopAdvertising();
        // Drops the job's own references before the pause, ahead of making a new session with the
        // same identity.
        oldSession.reset();
        oldAdvertiser.reset();
        QThread::msleep(pauseMs);

        // The host may have gone during the pause. The empty callable only asks whether it still
        // exists; if not, nothing new is made.
        auto bridge = delegate.lock();
        if (!bridge || !ref.with([](MultipeerHostManager&) {}))
            return;
        auto session = PeerTransport::shared().makeSession(me, EncryptionPreference::Required);
        session->setDelegate(bridge);
        // The rebuilt advertiser carries no discovery info, even with a pairing token set.
        auto advertiser = PeerTransport::shared().makeAdvertiser(me, std::nullopt, serviceType);
        advertiser->setDelegate(bridge);
        advertiser->startAdvertising();

        // The host is also the context object of the queued call, so Qt discards the call if the
        // host is destroyed first.
        ref.with([&](MultipeerHostManager& host) {
            QMetaObject::invokeMethod(
                &host,
                [&host, session, advertiser] {
                    host.setSession(session);
                    host.setAdvertiser(advertiser);
                    host.setIsAdvertising(true);
                    host.setIsRestartingNetwork(false);
                    logLine("✅ Host Auto-recovery complete.");
                },
                Qt::QueuedConnection);
        });
    });
}

// Stops and disconnects before returning, unlike runAutoRecovery, because work left to a pool
// thread might not finish before the machine sleeps. Only the peer state is cleared later, on this
// object's thread.
void MultipeerHostManager::stopForSleep()
{
    std::shared_ptr<PeerSession> oldSession;
    std::shared_ptr<PeerAdvertiser> oldAdvertiser;
    {
        std::lock_guard lock(sessionMutex_);
        oldSession = std::exchange(session_, nullptr);
        oldAdvertiser = std::exchange(serviceAdvertiser_, nullptr);
    }
    if (oldAdvertiser)
        oldAdvertiser->stopAdvertising();
    if (oldSession)
        oldSession->disconnect();
    QMetaObject::invokeMethod(
        this,
        [this] {
            setIsAdvertising(false);
            // An empty list also keeps the watchdog quiet, although lastPingReceivedAt_ keeps its
            // old value until the next Connected.
            setConnectedPeers({});
            connectingPeers_.clear();
        },
        Qt::QueuedConnection);
    logLine("🛑 Advertising stopped & session disconnected for sleep.");
}

void MultipeerHostManager::handleWillSleep()
{
    isSystemSleeping_ = true;
    logLine("🌙 Mac entering sleep — shutting down P2P radio & disconnecting peers...");
    stopForSleep();
}

void MultipeerHostManager::handleDidWake()
{
    logLine("☀️ Mac woke from sleep — restarting TinyHTTPServer...");
    if (httpServer_) {
        httpServer_->stop();
        httpServer_->start();
        logLine(QString("🌐 TinyHTTPServer active on port %1").arg(httpServer_->activePort()));
    }
    logLine("⏳ Waiting 3.0s for Bluetooth/HID stack to stabilize before resuming P2P...");
    later(wakePause, [this] {
        isSystemSleeping_ = false;
        logLine("📡 Resuming P2P Advertiser after sleep stabilization...");
        // The session comes before the advertiser, because an invitation is answered with whatever
        // session() returns.
        setupSession();
        startAdvertising();
    });
}

} // namespace kestrune
