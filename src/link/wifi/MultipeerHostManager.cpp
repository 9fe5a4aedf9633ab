// State, start-up and tear-down of the peer host, the monitor timer, the
// build stamp, the preview date and the trigger history.
#include "link/wifi/MultipeerHostManager.h"

#include "monitor/SystemInfoFeed.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/PreviewDate.h"
#include "core/MainThread.h"
#include "core/Settings.h"
#include "link/wifi/HostBridge.h"
#include "link/wifi/TinyHTTPServer.h"
#include "model/NumberText.h"
#include "model/UrlQuery.h"
#include "platform/InputSynth.h"
#include "platform/SleepWake.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimeZone>
#include <cmath>

namespace kestrune {

namespace {

// Runs the peer host from construction to teardown and publishes it through one atomic pointer
// that any thread may load. The constructor brings the parts up in a fixed order, and the
// destructor cuts off callers from other threads before it drops the session. In between, setters
// store a value and signal only on a real change, and the peer lists are copied out under a mutex.
// A repeating timer takes its period from the addresses of the cached PADs, and its ticks hand the
// sampling of live figures to a pool thread through a replaceable link.
std::atomic<MultipeerHostManager*> g_shared {nullptr};

// The persisted peer lists are arrays of strings. The INI form of the user
// defaults writes a one-element array as a bare string, so that reads as one
// name; any other kind of value gives no names.
QSet<QString> readNameSet(const char* key)
{
    const QVariant v = Settings::shared().value(key);
    QSet<QString> names;
    switch (v.typeId()) {
    case QMetaType::QStringList:
        for (const QString& s : v.toStringList())
            names.insert(s);
        break;
    case QMetaType::QString:
        // An empty string gives an empty set, not a set holding one empty name.
        if (!v.toString().isEmpty())
            names.insert(v.toString());
        break;
    case QMetaType::QVariantList:
        for (const QVariant& item : v.toList()) {
            // One item that is not a string discards the whole list, including names already
            // collected: a list of "A" and 5 gives no names.
            if (item.typeId() != QMetaType::QString)
                return {};
            names.insert(item.toString());
        }
        break;
    default:
        break;
    }
    return names;
}

void writeNameSet(const char* key, const QSet<QString>& names)
{
    QStringList list(names.begin(), names.end());
    list.sort(); // the order means nothing; a stable file is kinder to readers
    Settings::shared().setValue(key, list);
    Settings::shared().sync();
}

} // namespace

// ---- start-up and tear-down --------------------------------------------------

MultipeerHostManager::MultipeerHostManager(MultipeerHostOptions options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , bridge_(std::make_shared<HostBridge>(this))
{
    // 1. Fields.
    hostStartTime_ = now();
    // The peer lists are filled without their mutex because no other thread can find this host
    // until it is stored in g_shared below.
    allowedPeers_ = readNameSet(allowedPeersKey);
    knownPeers_ = readNameSet(knownPeersKey);
    myPeerID_ = loadOrCreatePeerID();
    appleScriptQueue_ = std::make_unique<SerialQueue>("com.norvale.kestrune.applescript");
    // This default counts the connected Wi-Fi remotes only. It looks the host up at every call
    // instead of capturing it, so a copy of the function that outlives the host answers 0.
    links_.totalPeerCount = [] {
        auto* host = shared();
        return host ? int64_t(host->connectedPeers().size()) : int64_t(0);
    };
    links_.accessibilityTrusted = [] { return InputSynth::shared().available(); };
    setRouterExecutors({});

    // 2. The shared host.
    g_shared.store(this);

    // 3. Session.
    setupSession();
    if (!PeerTransport::shared().reachesOtherDevices())
        logLine("⚠️ [MultipeerHostManager] Wi-Fi pairing is unavailable on this platform; remotes connect over USB.");

    // 4. Build stamp.
    logLine("🏷 Host source time: " + buildSourceStamp());

    // 5.-7. Advertiser and timers.
    startAdvertising();
    // The PAD cache is loaded only in the last step, so this first period is the one for the
    // addresses known so far. Later ticks compare periods and re-create the timer once the cache
    // calls for another one.
    startMonitorTimer();
    startWatchdog();

    // 8. The accessibility answer is not used; asking early settles the backend.
    later(1.5, [this] {
        // The link is looked up when the delay ends, so one installed in the meantime through
        // setLinks is the one asked.
        if (links_.accessibilityTrusted)
            links_.accessibilityTrusted();
    });

    // 9. HTTP file server.
    httpServer_ = std::make_unique<TinyHTTPServer>(storageRootPath(),
        options_.httpPorts.empty() ? TinyHTTPServer::defaultPorts() : options_.httpPorts);
    httpServer_->start();
    logLine(QString("[MultipeerHostManager] 🌐 TinyHTTPServer active on port %1").arg(httpServer_->activePort()));

    // 10. Sleep and wake; connections to this object end with it.
    sleepWake_ = options_.makeSleepWake ? options_.makeSleepWake() : makeLinuxSleepWake();
    // A factory may return null; the host then runs without sleep and wake notices.
    if (sleepWake_) {
        connect(sleepWake_.get(), &SleepWake::willSleep, this, &MultipeerHostManager::handleWillSleep);
        connect(sleepWake_.get(), &SleepWake::didWake, this, &MultipeerHostManager::handleDidWake);
    }

    // 11. PAD cache.
    loadConfigCache();
}

MultipeerHostManager::~MultipeerHostManager()
{
    if (httpServer_)
        httpServer_->stop();
    // This must come before the session is reset, since a callback still running may be using it.
    // From here on, a WeakRef held elsewhere finds no host.
    bridge_->detach(); // waits for a callback running on the delegate queue
    MultipeerHostManager* self = this;
    // The pointer is cleared only if it still names this host, so one stored by another host
    // stays. The exchange overwrites its first argument on failure, hence the local copy of this.
    g_shared.compare_exchange_strong(self, nullptr);
    std::lock_guard lock(sessionMutex_);
    session_.reset();
    serviceAdvertiser_.reset();
}

MultipeerHostManager* MultipeerHostManager::shared()
{
    return g_shared.load();
}

// The reference shares ownership of the bridge, not of the host, so it may be kept beyond the
// host's end.
MultipeerHostManager::WeakRef MultipeerHostManager::weakRef() const
{
    WeakRef ref;
    ref.bridge_ = bridge_;
    return ref;
}

bool MultipeerHostManager::WeakRef::with(const std::function<void(MultipeerHostManager&)>& fn) const
{
    // A default-made reference has no bridge and gives false, the same answer as for a host that
    // is gone.
    return bridge_ && bridge_->with(fn);
}

// Replaces the whole set. Only the two links with defaults survive being left empty; any other
// empty entry switches its service off. To change a few links, start from a copy of links(), as
// connectUSBHost does, or the rest are lost.
void MultipeerHostManager::setLinks(Links links)
{
    if (!links.totalPeerCount)
        links.totalPeerCount = links_.totalPeerCount;
    if (!links.accessibilityTrusted)
        links.accessibilityTrusted = links_.accessibilityTrusted;
    links_ = std::move(links);
}

QDateTime MultipeerHostManager::now() const
{
    return options_.clock ? options_.clock() : QDateTime::currentDateTime();
}

int MultipeerHostManager::scaled(double seconds) const
{
    // Rounds to whole milliseconds and never goes below 0: 1.5 seconds at a time scale of 0.01
    // gives 15. Very short delays can become 0.
    return std::max(0, int(std::lround(seconds * 1000.0 * options_.timeScale)));
}

void MultipeerHostManager::later(double seconds, std::function<void()> fn)
{
    // The host is the context: a host that is gone runs nothing.
    QTimer::singleShot(scaled(seconds), this, std::move(fn));
}

// ---- build stamp and preview date ----------------------------------------------

QString MultipeerHostManager::buildSourceStampFrom(const QString& stampFile, const QString& executable)
{
    static const char* const format = "yyyy-MM-dd HH:mm:ss";
    QFile file(stampFile);
    if (!stampFile.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QString text = trimmedWhitespaceAndNewlines(QString::fromUtf8(file.readAll()));
        static const QRegularExpression digits("^[0-9]+$");
        bool ok = false;
        const qint64 seconds = text.toLongLong(&ok);
        // Both tests are needed: the pattern refuses a sign, which toLongLong would accept, and ok
        // refuses a run of digits too long for 64 bits. A refused text falls through to the
        // executable's time.
        if (digits.match(text).hasMatch() && ok)
            return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::systemTimeZone()), format);
    }
    const QFileInfo exe(executable);
    if (!executable.isEmpty() && exe.exists() && exe.lastModified().isValid())
        return QLocale::c().toString(exe.lastModified(), format) + " (exe)";
    return "unknown";
}

QString MultipeerHostManager::buildSourceStamp()
{
    // The stamp file sits beside the executable, where the build puts it.
    static const QString stamp = buildSourceStampFrom(
        QCoreApplication::applicationDirPath() + "/BuildSourceStamp.txt", QCoreApplication::applicationFilePath());
    // Kept from the first call on, so the QCoreApplication must exist by then for its paths to be
    // known.
    return stamp;
}

QDateTime MultipeerHostManager::previewReferenceDate()
{
    return kestrune::previewReferenceDate();
}

// ---- observable setters ----------------------------------------------------------

#define KESTRUNE_SETTER(Name, Member, Type, Signal) \
    void MultipeerHostManager::Name(Type v)          \
    {                                                \
        if (Member == v)                             \
            return;                                  \
        Member = v;                                  \
        emit Signal();                               \
    }

// The signal follows the assignment, so a directly connected slot already reads the new value.
// Doubles are compared exactly, so even a tiny change signals.
KESTRUNE_SETTER(setIsAdvertising, isAdvertising_, bool, isAdvertisingChanged)
KESTRUNE_SETTER(setIsRestartingNetwork, isRestartingNetwork_, bool, isRestartingNetworkChanged)
KESTRUNE_SETTER(setLastSyncTime, lastSyncTime_, const QString&, lastSyncTimeChanged)
KESTRUNE_SETTER(setBroadcastStatus, broadcastStatus_, const QString&, broadcastStatusChanged)
KESTRUNE_SETTER(setTotalTriggersCount, totalTriggersCount_, int64_t, totalTriggersCountChanged)
KESTRUNE_SETTER(setSysCPU, sysCPU_, double, sysCPUChanged)
KESTRUNE_SETTER(setSysCPUCores, sysCPUCores_, const QList<double>&, sysCPUCoresChanged)
KESTRUNE_SETTER(setSysGPU, sysGPU_, double, sysGPUChanged)
KESTRUNE_SETTER(setSysMem, sysMem_, double, sysMemChanged)
KESTRUNE_SETTER(setSysVolume, sysVolume_, double, sysVolumeChanged)
KESTRUNE_SETTER(setSysBattery, sysBattery_, int64_t, sysBatteryChanged)
KESTRUNE_SETTER(setSysIsCharging, sysIsCharging_, bool, sysIsChargingChanged)
KESTRUNE_SETTER(setSysWiFi, sysWiFi_, int64_t, sysWiFiChanged)
KESTRUNE_SETTER(setSysDisks, sysDisks_, const QList<DiskInfo>&, sysDisksChanged)

#undef KESTRUNE_SETTER

QList<PeerID> MultipeerHostManager::connectedPeers() const
{
    std::lock_guard lock(peersMutex_);
    return connectedPeers_;
}

QSet<QString> MultipeerHostManager::allowedPeers() const
{
    std::lock_guard lock(peersMutex_);
    return allowedPeers_;
}

QSet<QString> MultipeerHostManager::knownPeers() const
{
    std::lock_guard lock(peersMutex_);
    return knownPeers_;
}

bool MultipeerHostManager::isPeerAllowed(const QString& displayName) const
{
    std::lock_guard lock(peersMutex_);
    return allowedPeers_.contains(displayName);
}

void MultipeerHostManager::setConnectedPeers(QList<PeerID> peers)
{
    {
        // The lock ends before the signal: a directly connected slot that calls connectedPeers()
        // would otherwise wait forever on this non-recursive mutex.
        std::lock_guard lock(peersMutex_);
        // The order counts, so the same peers in another order are a change.
        if (connectedPeers_ == peers)
            return;
        connectedPeers_ = std::move(peers);
    }
    emit connectedPeersChanged();
}

void MultipeerHostManager::storeAllowedPeers()
{
    // allowedPeers() takes the mutex for its copy, so the caller must not hold it. The settings
    // are then written with the lock already released.
    writeNameSet(allowedPeersKey, allowedPeers());
}

void MultipeerHostManager::storeKnownPeers()
{
    writeNameSet(knownPeersKey, knownPeers());
}

std::optional<QDateTime> MultipeerHostManager::peerConnectedTime(const QString& displayName) const
{
    auto it = peerConnectedTimes_.constFind(displayName);
    if (it == peerConnectedTimes_.constEnd())
        return std::nullopt;
    return *it;
}

// ---- fail-safe lock ----------------------------------------------------------------

void MultipeerHostManager::acquireHeavyTaskLock()
{
    heavyTaskHolders_.fetch_add(1);
}

void MultipeerHostManager::releaseHeavyTaskLock()
{
    // A release without a matching acquire must not unlock someone else's task.
    int held = heavyTaskHolders_.load();
    // A failed exchange reloads held, so the test against 0 is repeated with the current count. If
    // two releases race for a count of 1, one brings it to 0 and the other stops there.
    while (held > 0 && !heavyTaskHolders_.compare_exchange_weak(held, held - 1)) {
    }
}

// ---- monitor timer -------------------------------------------------------------------

double MultipeerHostManager::monitorInterval() const
{
    QStringList urls;
    urls.reserve(cachedButtonConfigs_.size());
    for (const ButtonConfig& pad : cachedButtonConfigs_)
        urls << pad.actionURL;
    return SystemInfoFeed::monitorInterval(urls);
}

double MultipeerHostManager::monitorTimerPeriod() const
{
    return monitorTimer_ ? monitorTimer_->property("periodSeconds").toDouble() : 0.0;
}

void MultipeerHostManager::startMonitorTimer()
{
    const double period = SystemInfoFeed::timerPeriodFor(monitorInterval());
    if (monitorTimer_) {
        monitorTimer_->stop();
        // monitorTimerTick can lead here from this timer's own timeout signal, so the timer is
        // stopped now and deleted only once control is back in the event loop.
        monitorTimer_->deleteLater();
    }
    monitorTimer_ = new QTimer(this);
    // Kept in unscaled seconds, because monitorTimerTick compares it with an unscaled period. The
    // timer's own interval is scaled and would differ whenever the time scale is not 1.
    monitorTimer_->setProperty("periodSeconds", period);
    // At least 1 ms, since a QTimer with interval 0 fires on every pass of the event loop.
    monitorTimer_->setInterval(std::max(1, scaled(period)));
    connect(monitorTimer_, &QTimer::timeout, this, &MultipeerHostManager::monitorTimerTick);
    monitorTimer_->start();
}

void MultipeerHostManager::monitorTimerTick()
{
    pushSystemInfo();
    // Compared as floored, or a PAD asking for less than the floor would
    // re-create the timer at every tick.
    if (std::abs(SystemInfoFeed::timerPeriodFor(monitorInterval()) - monitorTimerPeriod()) > 0.1)
        startMonitorTimer();
}

void MultipeerHostManager::pushSystemInfo()
{
    // The links are set and cleared on the main thread: read them only there.
    if (!isMainThread()) {
        // With the host as context, the queued call is dropped if the host is destroyed first.
        QMetaObject::invokeMethod(this, [this] { pushSystemInfo(); }, Qt::QueuedConnection);
        return;
    }
    if (!links_.collectAndSendSystemInfo)
        return;
    // Remotes attached only by cable need the figures as much as Wi-Fi ones.
    std::shared_ptr<PeerSession> s = session();
    const bool wifi = s && !connectedPeers().isEmpty();
    const bool usb = links_.usbAllowedPeerCount && links_.usbAllowedPeerCount() > 0;
    if (!wifi && !usb)
        return;
    // The task takes its own copy of the function and a weak reference, so it neither reads links_
    // off the main thread nor relies on the host still existing when it starts.
    QThreadPool::globalInstance()->start([ref = weakRef(), collect = links_.collectAndSendSystemInfo] {
        collect(ref);
    });
}

// ---- trigger history -------------------------------------------------------------------

void MultipeerHostManager::logTrigger(const QString& buttonId, const QString& target, const QString& status)
{
    QString numberText = buttonId;
    numberText.remove("btn_");
    // Identifiers count from 0, with 30 PADs to a bank: "btn_37" gives PAD 37 % 30 + 1 = 8 and
    // bank 37 / 30 + 1 = 2, shown as "B2-P8: " and the label. Text that is not a whole number
    // counts as 0, hence B1-P1.
    const int64_t n = parseWholeInt64(numberText).value_or(0);
    const int64_t pad = n % 30 + 1;
    const int64_t bank = n / 30 + 1;
    const auto cached = cachedButtonConfigs_.constFind(buttonId);
    // A PAD missing from the cache is labelled by its place in the bank, such as "PAD 8".
    const QString label = cached != cachedButtonConfigs_.constEnd() ? cached->label : "PAD " + QString::number(pad);
    const QString display = QString("B%1-P%2: %3").arg(bank).arg(pad).arg(label);

    triggerLogs_.prepend(TriggerLogItem::make(display, target, status, now()));
    emit triggerLogsChanged();
    // Newest first, at most 30 kept. Once full, an entry signals twice, and a slot on the first
    // signal sees 31 items.
    if (triggerLogs_.size() > 30) {
        triggerLogs_.removeLast();
        emit triggerLogsChanged();
    }
}

} // namespace kestrune
