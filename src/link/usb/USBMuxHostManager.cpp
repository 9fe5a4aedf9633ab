/*
 * Keeps one framed tunnel open to each attached USB device and moves packets between those tunnels
 * and the host. A device event starts a blocking connect on the thread pool; its result returns to
 * the main thread, which opens the tunnel and starts its reader. Readers classify payloads and
 * post batches back, and sends go through the shared writer's queue. The maps belong to the main
 * thread; other threads see only the published snapshot and each tunnel's locked intake. Blocks
 * posted to the main thread outlive what they were made for, so they check the alive marker, the
 * token or the epoch before acting.
 */
#include "link/usb/USBMuxHostManager.h"

#include "core/Log.h"
#include "core/MainThread.h"
#include "link/usb/PacketFramer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSysInfo>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrune {

namespace {

// A remote names itself: in a log line its name is one line and short.
constexpr qsizetype maxLoggedNameChars = 64;

QString loggableName(const QString& name)
{
    return loggable(name, maxLoggedNameChars);
}

// Falls back to the serial number until a handshake has given the peer a name.
QString peerLabel(const USBMuxHostManager::ConnectedUSBPeer& p)
{
    return p.displayName ? loggableName(*p.displayName) : p.serialNumber;
}

// Maps a level of 0.0 to 1.0 onto 0 to 255 and clamps what lies outside: 0.5 gives 127.5 and so
// 127, 1.2 gives 255, -0.3 gives 0.
uint8_t levelByte(float level)
{
    // NaN fails both range checks below and would reach the cast, whose result is then undefined.
    if (std::isnan(level))
        return 0;
    const float scaled = level * 255.0f;
    if (scaled <= 0.0f)
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return uint8_t(scaled); // truncates toward zero
}

} // namespace

// Across all tunnels, for queuedIntakeBytes().
struct USBMuxHostManager::IntakeTotals {
    std::atomic<size_t> queued{0};
    std::atomic<size_t> peak{0};
};

// What a tunnel's reader and the main thread share: the bytes the reader
// handed over and the main thread has not finished with, and the verdict
// for the handshakes read so far.
struct USBMuxHostManager::TunnelIntake {
    explicit TunnelIntake(std::shared_ptr<IntakeTotals> t) : totals(std::move(t)) {}

    // Shared ownership, because a release still queued on the main thread can run after the
    // manager is gone.
    std::shared_ptr<IntakeTotals> totals;
    std::mutex mutex;
    std::condition_variable drained;
    size_t queued = 0;
    bool stopped = false;
    uint64_t handshakesRead = 0;     // by the reader
    uint64_t handshakesAnswered = 0; // by the main thread
    bool allowed = false;            // the verdict of the last handshake answered

    // Called by the reader before it posts the batch, so that the matching release can't run first
    // and take queued below zero.
    void add(size_t bytes)
    {
        std::lock_guard lock(mutex);
        queued += bytes;
        const size_t total = totals->queued.fetch_add(bytes) + bytes;
        size_t peak = totals->peak.load();
        // A failed exchange reloads peak, so the loop ends once this total is stored or another
        // tunnel has recorded one at least as high.
        while (total > peak && !totals->peak.compare_exchange_weak(peak, total)) {
        }
    }
    // Called on the main thread with the byte count that was added for the batch; it may let a
    // waiting reader go on.
    void release(size_t bytes)
    {
        {
            std::lock_guard lock(mutex);
            queued -= bytes;
            totals->queued.fetch_sub(bytes);
        }
        drained.notify_all();
    }
    // False once the tunnel is being closed.
    bool waitUntilBelow(size_t limit)
    {
        std::unique_lock lock(mutex);
        drained.wait(lock, [&] { return stopped || queued < limit; });
        return !stopped;
    }
    // Must come before the main thread joins the reader: a reader waiting in waitUntilBelow
    // depends on releases that the main thread can't run while it is blocked in the join.
    void stop()
    {
        {
            // The flag changes under the mutex so that a reader between testing it and going to
            // sleep can't miss the wake-up.
            std::lock_guard lock(mutex);
            stopped = true;
        }
        drained.notify_all();
    }
};

// Creates the instance on first use, on the main thread whichever thread asks, since its parent,
// its timer and its maps belong there.
USBMuxHostManager& USBMuxHostManager::shared()
{
    static std::mutex m;
    // QPointer turns null when the application object deletes the instance, so no dangling pointer
    // stays behind.
    static QPointer<USBMuxHostManager> instance;
    std::lock_guard lock(m);
    if (!instance) {
        auto create = [] {
            auto* host = new USBMuxHostManager();
            host->setParent(QCoreApplication::instance()); // dies with the application, on the main thread
            instance = host;
        };
        if (isMainThread())
            create();
        else
            runOnMainSync(create);
    }
    return *instance;
}

// Takes a client from the caller or makes a default one. The snapshot starts as an empty list, not
// null, because snapshot() dereferences it without a check.
USBMuxHostManager::USBMuxHostManager(std::unique_ptr<USBMuxdClient> client, TunnelWriter::Limits writeLimits,
                                     QObject* parent)
    : QObject(parent)
    , client_(client ? std::move(client) : std::make_unique<USBMuxdClient>())
    , intakeTotals_(std::make_shared<IntakeTotals>())
    , snapshot_(std::make_shared<const std::vector<PeerRef>>())
{
    std::weak_ptr<int> alive = alive_;
    writer_ = std::make_unique<TunnelWriter>(
        [this, alive](uint64_t token) {
            // The writer forbids calling back into it from this callback, so the failure is
            // handled later on the main thread, and only if the manager still lives.
            runOnMain([this, alive, token] {
                if (alive.lock())
                    handleWriteFailure(token);
            });
        },
        writeLimits);
    client_->onDeviceAttached = [this](const USBMuxdClient::USBDevice& d) { handleDeviceAttached(d); };
    client_->onDeviceDetached = [this](int64_t id) { handleDeviceDetached(id); };
}

// The order matters: blocks already queued are disarmed first, then the tunnels are ended, then
// the readers joined. Only after that may the writer go, because each reader holds a plain pointer
// to it.
USBMuxHostManager::~USBMuxHostManager()
{
    alive_.reset();
    client_->stopMonitoring();
    // All tunnels are told to stop before the first join, so the readers wind down side by side
    // and not one after another.
    for (auto& [id, t] : tunnels_) {
        writer_->remove(t.token);
        t.intake->stop();
        t.socket->shutdown();
    }
    for (auto& [id, t] : tunnels_)
        if (t.reader.joinable())
            t.reader.join();
    tunnels_.clear();
    writer_.reset();
    client_.reset();
}

void USBMuxHostManager::startMonitoring()
{
    client_->startMonitoring();
    logLine(QStringLiteral("[USBMuxHostManager] USB device monitoring started"));
}

// MARK: attach, connect, retry

void USBMuxHostManager::handleDeviceAttached(const USBMuxdClient::USBDevice& device)
{
    logLine(QStringLiteral("[USBMuxHostManager] USB Device Attached: %1 (ID: %2)")
                .arg(device.serialNumber)
                .arg(device.deviceID));
    // Recorded even when a tunnel exists, since this map decides later whether a connect result
    // may be used and whether a lost tunnel is retried.
    attachedDevices_[device.deviceID] = device;
    if (tunnels_.count(device.deviceID)) {
        logLine(QStringLiteral("[USBMuxHostManager] Device %1 already connected, skipping").arg(device.deviceID));
        return;
    }
    // A retry already on its way would open a second tunnel to the same remote.
    if (connectsInFlight_.count(device.deviceID))
        return;
    // The Connect request blocks for up to the client's time-outs: never on the main thread.
    startConnectAttempt(device, true);
}

// Runs one connect on the thread pool and brings its result back to connectAttemptFinished. The id
// stays in connectsInFlight_ meanwhile, which keeps a second attempt for that device from
// starting.
void USBMuxHostManager::startConnectAttempt(const USBMuxdClient::USBDevice& device, bool firstAttempt)
{
    connectsInFlight_.insert(device.deviceID);
    // Path and time-out are copied here so that the pool thread never touches client_, which may
    // be gone by the time it runs.
    const QString path = client_->socketPath();
    const auto timeout = client_->connectTimeout();
    const uint64_t epoch = epoch_;
    std::weak_ptr<int> alive = alive_;
    QThreadPool::globalInstance()->start([this, alive, path, timeout, device, firstAttempt, epoch] {
        const auto fd = USBMuxdClient::connectToDevice(path, device.deviceID, devicePort, timeout);
        const int socket = fd ? *fd : -1;
        runOnMain([this, alive, device, socket, firstAttempt, epoch] {
            if (!alive.lock()) {
                // With the manager gone nobody else would take the descriptor, so it is closed
                // here.
                if (socket >= 0)
                    ::close(socket);
                return;
            }
            connectAttemptFinished(device, socket, firstAttempt, epoch);
        });
    });
}

// Decides on the main thread what becomes of a connect result: a tunnel, a place in the retry
// list, or nothing. The descriptor is owned here until setupConnectedPeer takes it, so an early
// return has to close it.
void USBMuxHostManager::connectAttemptFinished(const USBMuxdClient::USBDevice& device, int fd, bool firstAttempt,
                                               uint64_t epoch)
{
    // After a tear-down the set was cleared, and an entry with this id may stand for a newer
    // attempt, which a late result must not remove.
    if (epoch == epoch_)
        connectsInFlight_.erase(device.deviceID);
    // A result that outlived a tear-down or the device's detach opens nothing.
    if (epoch != epoch_ || !attachedDevices_.count(device.deviceID)) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    if (fd >= 0) {
        pendingDevices_.erase(device.deviceID);
        stopRetryTimerIfIdle();
        setupConnectedPeer(fd, device);
        return;
    }
    // A failed retry leaves the pending list as it is, and the running timer asks again.
    if (!firstAttempt)
        return;
    logLine(QStringLiteral("[USBMuxHostManager] Device %1 attached but port %2 not ready. Registered for safe retry.")
                .arg(device.serialNumber)
                .arg(devicePort));
    pendingDevices_[device.deviceID] = device;
    startRetryTimerIfNeeded();
}

// Does nothing while a timer runs or no device waits. The interval is read only here, so a changed
// one takes effect with the next timer.
void USBMuxHostManager::startRetryTimerIfNeeded()
{
    if (retryTimer_ || pendingDevices_.empty())
        return;
    retryTimer_ = new QTimer(this);
    retryTimer_->setInterval(int(retryInterval_.count()));
    connect(retryTimer_, &QTimer::timeout, this, &USBMuxHostManager::retryPendingDevices);
    retryTimer_->start();
}

void USBMuxHostManager::stopRetryTimerIfIdle()
{
    if (pendingDevices_.empty())
        stopRetryTimer();
}

void USBMuxHostManager::stopRetryTimer()
{
    if (retryTimer_) {
        retryTimer_->stop();
        // This can run inside the timer's own timeout signal, through retryPendingDevices, where
        // deleting it directly would pull it from under its caller. Clearing the pointer lets a
        // new timer start before the old one is deleted.
        retryTimer_->deleteLater();
        retryTimer_ = nullptr;
    }
}

void USBMuxHostManager::retryPendingDevices()
{
    if (pendingDevices_.empty()) {
        stopRetryTimer();
        return;
    }
    // Iterates over a copy because the loop erases from pendingDevices_.
    const auto pending = pendingDevices_;
    for (const auto& [id, device] : pending) {
        if (tunnels_.count(id)) {
            pendingDevices_.erase(id);
            continue;
        }
        // One attempt per device at a time: a daemon that never answers must
        // not pile up blocked attempts.
        if (connectsInFlight_.count(id))
            continue;
        startConnectAttempt(device, false);
    }
    stopRetryTimerIfIdle();
}

// MARK: tunnels

void USBMuxHostManager::setupConnectedPeer(int fd, const USBMuxdClient::USBDevice& device)
{
    if (tunnels_.count(device.deviceID)) {
        ::close(fd);
        return;
    }
    // Linger on with a time of zero: closing the socket is not to wait for unsent bytes.
    const linger lg{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);

    const int64_t id = device.deviceID;
    Tunnel& t = tunnels_[id];
    // Tokens are never reused, unlike device ids. If device 5 had token 1 and is reopened with
    // token 2, blocks still queued for token 1 no longer match and do nothing. The first token is
    // 1, so the default 0 stands for no tunnel.
    t.token = ++nextToken_;
    t.socket = std::make_shared<TunnelSocket>(fd);
    t.intake = std::make_shared<TunnelIntake>(intakeTotals_);
    peers_[id] = ConnectedUSBPeer{id, device.serialNumber, std::nullopt, false, fd};
    // Registered before the reader starts, because the reader may queue a pong as soon as it runs.
    writer_->add(t.token, t.socket);
    t.reader = std::thread(&USBMuxHostManager::readLoop, this, t.socket, t.intake, id, t.token,
                           std::weak_ptr<int>(alive_), writer_.get());
    publish();
    logLine(QStringLiteral("[USBMuxHostManager] TCP connected to %1 on port %2").arg(device.serialNumber).arg(devicePort));
}

// The tunnel's reader thread. The manager joins it before it goes, so
// this and the writer stay valid; what it posts to the main thread checks
// alive first.
void USBMuxHostManager::readLoop(std::shared_ptr<TunnelSocket> socket, std::shared_ptr<TunnelIntake> intake,
                                 int64_t deviceID, uint64_t token, std::weak_ptr<int> alive, TunnelWriter* writer)
{
    pthread_setname_np(pthread_self(), "kestrune.usb.rd");
    // The same bytes answer each ping, so the frame is built once per tunnel.
    const QByteArray pong = PacketFramer::buildFrame(QByteArrayLiteral("{\"type\":\"pong\"}"));
    std::vector<IntakeItem> batch;
    size_t batchBytes = 0;
    bool broken = false;

    PacketFramer framer;
    framer.onPacketReceived = [&](const QByteArray& payload) {
        IntakeItem item = classify(payload);
        bool settled, allowed;
        {
            // Handshakes read and answered are compared under one lock. Before the first handshake
            // both are 0, so the tunnel counts as settled but not allowed: pings are answered and
            // data is dropped. Reading a handshake raises the first count, which sends it and what
            // follows to the main thread until handleHandshake raises the second.
            std::lock_guard lock(intake->mutex);
            if (item.kind == IntakeItem::Kind::Handshake)
                ++intake->handshakesRead;
            settled = intake->handshakesAnswered >= intake->handshakesRead;
            allowed = intake->allowed;
        }
        // While a handshake waits for its verdict everything goes to the
        // main thread in order, as a remote that sends at once after its
        // handshake expects.
        if (settled && item.kind == IntakeItem::Kind::Ping) {
            writer->enqueue(token, pong);
            return;
        }
        if (settled && !allowed)
            return;
        // Counted with the header, so many tiny payloads weigh on the limit too.
        batchBytes += size_t(PacketFramer::headerSize) + size_t(payload.size());
        batch.push_back(std::move(item));
    };
    // The rest of that frame is still in the stream: nothing after it is
    // read as frames, and the tunnel is reopened.
    framer.onOversizedHeader = [&](uint32_t) {
        // Set in addition to the shutdown so that bytes already received are no longer given to
        // the framer.
        broken = true;
        socket->shutdown();
        runOnMain([this, alive, deviceID, token] {
            if (alive.lock())
                handleOversizedFrame(deviceID, token);
        });
    };

    std::vector<char> buffer(static_cast<size_t>(readChunk));
    for (;;) {
        const ssize_t n = ::recv(socket->fd(), buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Keeps reading and discarding until recv reports the end, which is what leaves the loop.
        if (broken || socket->isShutDown())
            continue; // what is left of a tunnel being closed
        framer.append(buffer.data(), size_t(n));
        // The chunk held only part of a frame, or only packets settled here; the framer keeps the
        // partial frame for the next append.
        if (batch.empty())
            continue;
        // Added before the check below, so the sum can pass the limit by one batch: with 200 KiB
        // waiting the reader goes on, and a further batch of 64 KiB makes 264 KiB, at which it
        // waits.
        intake->add(batchBytes);
        runOnMain([this, alive, intake, deviceID, token, items = std::move(batch), bytes = batchBytes] {
            // Only the handling depends on the manager; the release is posted either way and needs
            // just the shared intake.
            if (alive.lock())
                handleIntake(deviceID, token, items);
            // Released only after what these items queued on the main
            // thread in turn (the peer host's follow-ups) has run.
            runOnMain([intake, bytes] { intake->release(bytes); });
        });
        batch = {};
        batchBytes = 0;
        if (!intake->waitUntilBelow(maxQueuedIntakeBytes))
            break;
    }
    // Posted however the loop ended. If the manager closed the tunnel itself, the token is no
    // longer found and the block does nothing.
    runOnMain([this, alive, deviceID, token] {
        if (alive.lock())
            handleSocketDisconnected(deviceID, token);
    });
}

// Sorts a payload into handshake, ping or data; whatever doesn't fit one of the first two exactly
// stays data. It touches no member, so readers can call it without a lock.
USBMuxHostManager::IntakeItem USBMuxHostManager::classify(const QByteArray& payload)
{
    IntakeItem item;
    item.payload = payload;
    // Without an escape a ping or handshake spells its type out; anything
    // else is data and not parsed here.
    if (!payload.contains('\\') && !payload.contains("ping") && !payload.contains("usb_handshake"))
        return item;
    // With exceptions turned off, malformed JSON gives a discarded value that is not an object,
    // and so counts as data.
    const auto message = nlohmann::json::parse(payload.constData(), payload.constData() + payload.size(), nullptr,
                                               false);
    if (!message.is_object())
        return item;
    const auto type = message.find("type");
    if (type == message.end() || !type->is_string())
        return item;
    const auto& t = type->get_ref<const std::string&>();
    const auto name = message.find("displayName");
    // A handshake without a string displayName stays data, so it neither raises the handshake
    // count nor gets a verdict.
    if (t == "usb_handshake" && name != message.end() && name->is_string()) {
        item.kind = IntakeItem::Kind::Handshake;
        item.displayName = QString::fromStdString(name->get<std::string>());
    } else if (t == "ping") {
        item.kind = IntakeItem::Kind::Ping;
    }
    return item;
}

void USBMuxHostManager::handleIntake(int64_t deviceID, uint64_t token, const std::vector<IntakeItem>& items)
{
    for (const IntakeItem& item : items) {
        // Looked up again for each item, because handling the one before may have ended the tunnel
        // or marked it closing.
        auto it = tunnels_.find(deviceID);
        if (it == tunnels_.end() || it->second.token != token || it->second.closing)
            return; // items of a tunnel already ended
        handleItem(deviceID, item);
    }
}

void USBMuxHostManager::handleOversizedFrame(int64_t deviceID, uint64_t token)
{
    auto it = tunnels_.find(deviceID);
    if (it == tunnels_.end() || it->second.token != token || it->second.closing)
        return;
    logLine(QStringLiteral("[USBMuxHostManager] Frame length out of range from %1, reopening tunnel")
                .arg(peerLabel(peers_[deviceID])));
    // From here on the tunnel's queued items are ignored and a write failure is not reported as
    // well. The entry itself stays until the reader's last block reaches handleSocketDisconnected.
    it->second.closing = true;
    it->second.socket->shutdown();
}

// Ends a tunnel and waits for its reader. It neither publishes nor notifies, so callers do both
// afterwards; prepareForSleep does so once for all tunnels.
void USBMuxHostManager::closeTunnel(int64_t deviceID)
{
    auto it = tunnels_.find(deviceID);
    if (it == tunnels_.end())
        return;
    Tunnel& t = it->second;
    // The writer lets go first, so nothing more is sent while the socket is shut down.
    writer_->remove(t.token);
    t.intake->stop();
    t.socket->shutdown();
    if (t.reader.joinable())
        t.reader.join(); // returns at once: the shut-down socket ends its read or wait
    // Only after the join: destroying a std::thread that is still joinable terminates the process.
    tunnels_.erase(it);
    peers_.erase(deviceID);
}

// The reader's final report. It doesn't test closing, since a tunnel marked so is finished here. A
// device that is still attached goes back to the retry list and is tried again at the next timer
// tick.
void USBMuxHostManager::handleSocketDisconnected(int64_t deviceID, uint64_t token)
{
    auto it = tunnels_.find(deviceID);
    if (it == tunnels_.end() || it->second.token != token)
        return;
    logLine(QStringLiteral("[USBMuxHostManager] USB Socket Disconnected: %1").arg(peerLabel(peers_[deviceID])));
    closeTunnel(deviceID);
    publish();
    notifyListeningPeers();
    auto attached = attachedDevices_.find(deviceID);
    if (attached != attachedDevices_.end()) {
        pendingDevices_[deviceID] = attached->second;
        startRetryTimerIfNeeded();
        logLine(QStringLiteral("[USBMuxHostManager] Device #%1 placed back into pending retry list.").arg(deviceID));
    }
}

// The writer knows tunnels only by token, hence the search. One already closing is passed over, as
// its end is under way.
void USBMuxHostManager::handleWriteFailure(uint64_t token)
{
    for (auto& [id, t] : tunnels_) {
        if (t.token != token || t.closing)
            continue;
        // A frame could not leave whole (or the queue overflowed): the stream
        // is no longer framed, so end the tunnel; the read loop reports it.
        logLine(QStringLiteral("[USBMuxHostManager] Write to %1 failed, closing tunnel").arg(peerLabel(peers_[id])));
        t.closing = true;
        t.socket->shutdown();
        return;
    }
}

// The device leaves attachedDevices_ first, so a connect still in flight finds no entry and closes
// its socket, and the lost tunnel isn't put up for retry.
void USBMuxHostManager::handleDeviceDetached(int64_t deviceID)
{
    attachedDevices_.erase(deviceID);
    pendingDevices_.erase(deviceID);
    stopRetryTimerIfIdle();
    if (!tunnels_.count(deviceID))
        return;
    logLine(QStringLiteral("[USBMuxHostManager] USB Physical Device Detached: %1").arg(peerLabel(peers_[deviceID])));
    closeTunnel(deviceID);
    publish();
    notifyListeningPeers();
}

// MARK: sleep and wake

void USBMuxHostManager::prepareForSleep()
{
    logLine(QStringLiteral(
        "[USBMuxHostManager] [ID0450.003] Preparing for system sleep: tearing down USB stack safely..."));
    stopRetryTimer();
    client_->stopMonitoring();
    // Voids connects still running on the thread pool: their results carry the old number and only
    // get their sockets closed.
    ++epoch_;
    // The ids are copied because closeTunnel erases from tunnels_.
    std::vector<int64_t> ids;
    for (const auto& [id, t] : tunnels_)
        ids.push_back(id);
    for (auto& [id, t] : tunnels_) { // shut all down first, then wait for the readers
        writer_->remove(t.token);
        t.intake->stop();
        t.socket->shutdown();
    }
    for (int64_t id : ids)
        closeTunnel(id);
    peers_.clear();
    attachedDevices_.clear();
    pendingDevices_.clear();
    connectsInFlight_.clear(); // their results belong to the old epoch and open nothing
    publish();
    notifyListeningPeers();
    logLine(QStringLiteral("[USBMuxHostManager] [ID0450.003] USB stack completely cleared for sleep."));
}

// Tears down again even if prepareForSleep already ran. On empty maps that only raises the epoch
// and notifies once more, and monitoring then starts from a clean state.
void USBMuxHostManager::restartAfterWake()
{
    logLine(QStringLiteral("[USBMuxHostManager] [ID0450.004] Resetting and restarting USB monitoring..."));
    prepareForSleep();
    client_->startMonitoring();
    logLine(QStringLiteral("[USBMuxHostManager] USB device monitoring started"));
    logLine(QStringLiteral("[USBMuxHostManager] [ID0450.004] USB monitoring restarted cleanly."));
}

// MARK: handshake and intake

QString USBMuxHostManager::hostNameOrDefault(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Mac Host") : trimmed;
}

QString USBMuxHostManager::localHostName()
{
    return QSysInfo::machineHostName();
}

QString USBMuxHostManager::replyHostName() const
{
    return hostNameOrDefault(hostNameProvider ? hostNameProvider() : localHostName());
}

void USBMuxHostManager::sendAuthStatus(int64_t deviceID, bool verdict)
{
    // The ordered type keeps the keys as written, with "type" first; the plain json type would
    // sort them.
    nlohmann::ordered_json reply = {
        {"type", "auth_status"}, {"isAllowed", verdict}, {"hostName", replyHostName().toStdString()}};
    // Compact output on one line. The replace handler puts a substitute character where a string
    // isn't valid UTF-8; the default handler would throw.
    const std::string text = reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    sendFrameToPeer(deviceID, QByteArray::fromStdString(text));
}

// Main-thread entry for a payload that didn't come through a reader; it is handled at once and not
// counted in the intake totals.
void USBMuxHostManager::handlePacket(const QByteArray& payload, int64_t deviceID)
{
    handleItem(deviceID, classify(payload));
}

void USBMuxHostManager::handleItem(int64_t deviceID, const IntakeItem& item)
{
    switch (item.kind) {
    case IntakeItem::Kind::Handshake:
        handleHandshake(deviceID, item.displayName);
        return;
    case IntakeItem::Kind::Ping:
        // From a reader, a ping gets here only if it was read while a handshake waited for its
        // verdict; otherwise the reader has answered it itself.
        sendFrameToPeer(deviceID, QByteArrayLiteral("{\"type\":\"pong\"}"));
        return;
    case IntakeItem::Kind::Data:
        break;
    }
    auto peer = peers_.find(deviceID);
    // Checked again here, since permission may have been withdrawn after the reader passed the
    // item on.
    if (peer == peers_.end() || !peer->second.isAllowed || !peer->second.displayName || !onReceiveData)
        return;
    onReceiveData(*peer->second.displayName, item.payload);
}

void USBMuxHostManager::handleHandshake(int64_t deviceID, const QString& displayName)
{
    const QString host = replyHostName();
    logLine(QStringLiteral("[USBMuxHostManager] Handshake from device %1: \"%2\" (hostName reply: %3)")
                .arg(deviceID)
                .arg(loggableName(displayName), host));
    auto peer = peers_.find(deviceID);
    if (peer != peers_.end())
        peer->second.displayName = displayName;
    // Without a hook nobody is allowed.
    const bool verdict = isPeerAllowed ? isPeerAllowed(displayName) : false;
    if (peer != peers_.end()) {
        peer->second.isAllowed = verdict;
        publish();
    }
    // Hands the verdict to the reader. Once the answered count has caught up with the read count,
    // the reader decides on pings and unpermitted data by itself again; with a further handshake
    // still queued it goes on passing everything here.
    if (auto t = tunnels_.find(deviceID); t != tunnels_.end()) {
        std::lock_guard lock(t->second.intake->mutex);
        ++t->second.intake->handshakesAnswered;
        t->second.intake->allowed = verdict;
    }
    sendAuthStatus(deviceID, verdict);
    notifyListeningPeers();
    logLine(QStringLiteral("[USBMuxHostManager] Permission for \"%1\": %2")
                .arg(loggableName(displayName), verdict ? QStringLiteral("ALLOWED") : QStringLiteral("DENIED")));
}

// Asks only for peers that have shaken hands, and acts only where the verdict differs from the
// stored one.
void USBMuxHostManager::refreshPermissions()
{
    bool changed = false;
    for (auto& [id, peer] : peers_) {
        if (!peer.displayName)
            continue;
        const bool verdict = isPeerAllowed ? isPeerAllowed(*peer.displayName) : false;
        if (verdict == peer.isAllowed)
            continue;
        peer.isAllowed = verdict;
        changed = true;
        if (auto t = tunnels_.find(id); t != tunnels_.end()) {
            std::lock_guard lock(t->second.intake->mutex);
            // Only the verdict changes; the handshake counts stay, because no handshake was
            // answered.
            t->second.intake->allowed = verdict;
        }
        // Goes out before publish() below, which works because sendFrameToPeer looks in the
        // snapshot for id and token only.
        sendAuthStatus(id, verdict);
        logLine(QStringLiteral("[USBMuxHostManager] Permission for \"%1\": %2")
                    .arg(loggableName(*peer.displayName), verdict ? QStringLiteral("ALLOWED") : QStringLiteral("DENIED")));
    }
    if (changed) {
        publish();
        notifyListeningPeers();
    }
}

// MARK: observation and sending (any thread)

void USBMuxHostManager::publish()
{
    // A new list is built and swapped in; the old one is never altered, so a thread still copying
    // it is not disturbed.
    auto next = std::make_shared<std::vector<PeerRef>>();
    for (const auto& [id, peer] : peers_) {
        auto t = tunnels_.find(id);
        if (t == tunnels_.end())
            continue;
        next->push_back(PeerRef{id, t->second.token, peer.displayName, peer.isAllowed});
    }
    {
        std::lock_guard lock(snapshotMutex_);
        snapshot_ = std::move(next);
    }
    // Emitted after the lock is released, so a directly connected slot may call snapshot readers
    // such as allowedPeerCount without blocking on the same mutex.
    emit connectedUSBPeersChanged();
}

std::vector<USBMuxHostManager::PeerRef> USBMuxHostManager::snapshot() const
{
    std::shared_ptr<const std::vector<PeerRef>> s;
    {
        std::lock_guard lock(snapshotMutex_);
        // Only the pointer is copied under the lock. The list is copied after it, so callers don't
        // hold up publish().
        s = snapshot_;
    }
    return *s;
}

void USBMuxHostManager::notifyListeningPeers()
{
    if (onListeningPeersChanged)
        onListeningPeersChanged();
}

// Includes named peers that were denied, and peers sharing a name count once.
QSet<QString> USBMuxHostManager::connectedPeerNames() const
{
    QSet<QString> names;
    for (const auto& p : snapshot())
        if (p.displayName)
            names.insert(*p.displayName);
    return names;
}

int USBMuxHostManager::allowedPeerCount() const
{
    int n = 0;
    for (const auto& p : snapshot())
        n += p.isAllowed ? 1 : 0;
    return n;
}

void USBMuxHostManager::enqueue(const std::vector<uint64_t>& tokens, const QByteArray& frame,
                                TunnelWriter::FrameKind kind)
{
    for (uint64_t token : tokens)
        writer_->enqueue(token, frame, kind);
}

void USBMuxHostManager::sendToPeerNamed(const QByteArray& payload, const QString& name)
{
    // The remote drops a frame above the limit and resets its reader.
    if (qsizetype(payload.size()) > qsizetype(PacketFramer::maxPayloadSize)) {
        logLine(QString("⚠️ [USBMuxHostManager] Not sent to %1: %2 bytes is more than a frame carries")
                    .arg(loggableName(name))
                    .arg(payload.size()));
        return;
    }
    // The snapshot is in order of device id, so of several peers with the same name the one with
    // the lowest id gets the payload.
    for (const auto& p : snapshot())
        if (p.displayName && *p.displayName == name) {
            writer_->enqueue(p.token, PacketFramer::buildFrame(payload));
            return;
        }
}

// Sends whatever the peer's permission, which the auth_status reply to a denied peer needs.
void USBMuxHostManager::sendFrameToPeer(int64_t deviceID, const QByteArray& payload)
{
    for (const auto& p : snapshot())
        if (p.id == deviceID) {
            writer_->enqueue(p.token, PacketFramer::buildFrame(payload));
            return;
        }
}

// The frame is built once for all allowed tunnels, and not at all when there are none.
void USBMuxHostManager::broadcastToAllowedPeers(const QByteArray& payload)
{
    std::vector<uint64_t> tokens;
    for (const auto& p : snapshot())
        if (p.isAllowed)
            tokens.push_back(p.token);
    if (!tokens.empty())
        enqueue(tokens, PacketFramer::buildFrame(payload), TunnelWriter::FrameKind::SystemInfo);
}

size_t USBMuxHostManager::queuedIntakeBytes() const
{
    return intakeTotals_->queued.load();
}

// The highest sum over all tunnels together, which may exceed the limit set for one.
size_t USBMuxHostManager::peakQueuedIntakeBytes() const
{
    return intakeTotals_->peak.load();
}

// Three bytes: the letter V, then left and right. Levels 0.5 and 1.0 give V, 127, 255.
QByteArray USBMuxHostManager::audioLevelPacket(float left, float right)
{
    QByteArray packet(3, Qt::Uninitialized);
    packet[0] = 'V';
    packet[1] = char(levelByte(left));
    packet[2] = char(levelByte(right));
    return packet;
}

void USBMuxHostManager::broadcastAudioPacket(const QByteArray& packet)
{
    std::vector<uint64_t> tokens;
    for (const auto& p : snapshot())
        if (p.isAllowed)
            tokens.push_back(p.token);
    // Queued as AudioLevel, so a slow remote may miss older levels instead of piling them up.
    if (!tokens.empty())
        enqueue(tokens, PacketFramer::buildFrame(packet), TunnelWriter::FrameKind::AudioLevel);
}

void USBMuxHostManager::broadcastAudioLevels(float left, float right)
{
    std::vector<uint64_t> tokens;
    for (const auto& p : snapshot())
        if (p.isAllowed)
            tokens.push_back(p.token);
    // The packet is computed only when somebody is allowed to receive it.
    if (!tokens.empty())
        enqueue(tokens, PacketFramer::buildFrame(audioLevelPacket(left, right)), TunnelWriter::FrameKind::AudioLevel);
}

} // namespace kestrune
