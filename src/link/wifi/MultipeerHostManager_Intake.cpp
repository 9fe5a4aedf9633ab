// Messages received from the remotes: over the session (the sign of life,
// ping, the permission question, the permission gate) and over USB; the
// immediate pointer, knob and display handlers both share; the main-thread
// half with its warm-up guard.
#include "link/wifi/MultipeerHostManager.h"

#include "actions/workspace/WorkspaceURL.h"
#include "core/Log.h"

#include <QMetaObject>
#include <QStringDecoder>
#include <cmath>

namespace kestrune {

namespace {

// Generous bounds a real remote never comes near; beyond them a field is
// taken as garbage rather than passed to the processors.
constexpr qsizetype maxIdentifierChars = 256;
constexpr qsizetype maxUrlChars = 16384;
constexpr qsizetype maxPathChars = 4096;
constexpr double maxPointerDelta = 100000.0;
constexpr int64_t maxDebounceMs = 600000;
constexpr qsizetype maxCachedIcons = 100000;
constexpr qsizetype unpermittedRawChars = 80;

// Why the message's fields are out of bounds, or nothing.
std::optional<QString> outOfBounds(const MultipeerMessage& m)
{
    auto tooLong = [](const std::optional<QString>& v, qsizetype limit) { return v && v->size() > limit; };
    if (m.type.size() > maxIdentifierChars)
        return QStringLiteral("type too long");
    if (tooLong(m.buttonId, maxIdentifierChars))
        return QStringLiteral("buttonId too long");
    if (tooLong(m.targetUrl, maxUrlChars))
        return QStringLiteral("targetUrl too long");
    if (tooLong(m.workspaceName, maxIdentifierChars))
        return QStringLiteral("workspaceName too long");
    if (tooLong(m.clickButton, maxIdentifierChars))
        return QStringLiteral("clickButton too long");
    if (tooLong(m.iconPath, maxPathChars))
        return QStringLiteral("iconPath too long");
    if ((m.dx && std::abs(*m.dx) > maxPointerDelta) || (m.dy && std::abs(*m.dy) > maxPointerDelta))
        return QStringLiteral("pointer delta out of range");
    if (m.debounceMs && (*m.debounceMs < 0 || *m.debounceMs > maxDebounceMs))
        return QStringLiteral("debounceMs out of range");
    if (m.cachedIcons && m.cachedIcons->size() > maxCachedIcons)
        return QStringLiteral("too many cachedIcons");
    return std::nullopt;
}

bool isLockedType(const QString& type)
{
    return type == "trigger" || type == "action" || type == "workspace_restore" || type == "sync_request";
}

} // namespace

void MultipeerHostManager::setIntakeServices(IntakeServices services)
{
    auto fresh = std::make_shared<const IntakeServices>(std::move(services));
    std::lock_guard lock(servicesMutex_);
    services_ = std::move(fresh);
}

std::shared_ptr<const IntakeServices> MultipeerHostManager::intakeServices() const
{
    std::lock_guard lock(servicesMutex_);
    return services_;
}

// ---- Wi-Fi ---------------------------------------------------------------------

void MultipeerHostManager::sessionDidReceiveData(PeerSession& session, const QByteArray& data, const PeerID& peer)
{
    handleReceivedData(session, data, peer);
}

void MultipeerHostManager::handleReceivedData(PeerSession& session, const QByteArray& data, const PeerID& peer)
{
    const QString peerName = peer.displayName();

    // 1. Every packet is a sign of life, whatever it holds.
    QMetaObject::invokeMethod(this, [this, peer] { captureActivePeer(peer); }, Qt::QueuedConnection);

    if (data.size() > maxPacketBytes) {
        logLine(QString("⚠️ Dropped oversized packet (%1 bytes) from ").arg(data.size()) + peerName);
        return;
    }

    // 2. A ping is known by its decoded type, so a label or address that
    // merely holds the same characters is no ping.
    QString error;
    const auto message = MultipeerMessage::decode(data, &error);
    if (message && message->type == "ping") {
        const QByteArray pong = MultipeerMessage::ofType("pong").encode();
        if (!pong.isEmpty())
            session.send(pong, {peer}, SendMode::Unreliable);
        return;
    }

    // The raw-packet line; a remote that is not permitted gets only a glimpse.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    if (!utf8.hasError() && !(message && message->type == "heartbeat")) {
        const bool allowed = isPeerAllowed(peerName);
        logLine("[ID0200.010_DEBUG] RAW PACKET from " + peerName + ": "
                + loggable(text, allowed ? -1 : unpermittedRawChars));
    }

    // 3. Decode.
    if (!message) {
        logLine(QString("⚠️ Dropped unreadable packet (%1 bytes) from ").arg(data.size()) + peerName + ": "
                + loggable(error, 120));
        return;
    }

    // 4. Any remote may ask whether it is permitted.
    if (message->type == "auth_request") {
        MultipeerMessage answer = MultipeerMessage::ofType("auth_status");
        answer.isAllowed = isPeerAllowed(peerName);
        const QByteArray bytes = answer.encode();
        if (!bytes.isEmpty())
            session.send(bytes, {peer}, SendMode::Reliable);
        return;
    }

    // 5. Everything else needs permission.
    if (!isPeerAllowed(peerName)) {
        logLine("🚫 Blocked action packet '" + loggable(message->type, 40) + "' from unpermitted peer " + peerName);
        return;
    }

    if (const auto problem = outOfBounds(*message)) {
        logLine("⚠️ Dropped packet '" + loggable(message->type, 40) + "' from " + peerName + ": " + *problem);
        return;
    }

    // 6. Icons are served on this queue.
    if (message->type == "icon_request" && message->iconPath) {
        serveIconRequest(*message->iconPath, std::nullopt, peer);
        return;
    }

    // 7. Fail-safe lock.
    if (isBusyWithHeavyTask() && isLockedType(message->type)) {
        logLine("⚠️ Dropped packet '" + message->type + "' from " + peerName + " due to fail-safe lock.");
        return;
    }

    // One request of a remote waits at a time: a flood is folded into it
    // here, before it costs the main thread or memory.
    if (message->type == "sync_request" && !admitSyncRequest(wifiSyncRequester(peer)))
        return;

    // 8. Pointer, knob and display at once; the rest on the main thread.
    if (runImmediateHandler(*message))
        return;
    QMetaObject::invokeMethod(
        this, [this, m = *message, peer] { processMessage(m, peer); }, Qt::QueuedConnection);
}

void MultipeerHostManager::captureActivePeer(const PeerID& peer)
{
    lastPingReceivedAt_ = now();
    QList<PeerID> peers = connectedPeers();
    if (peers.contains(peer))
        return;
    peers << peer;
    setConnectedPeers(std::move(peers));
    logLine("🩹 Self-healing: Captured active peer " + peer.displayName());
}

void MultipeerHostManager::processMessage(const MultipeerMessage& message, const PeerID& peer)
{
    const QString peerName = peer.displayName();
    const QString& type = message.type;

    // 1.-2. Warm-up guard: presses that come too soon after the host started
    // or the remote connected are discarded.
    const QDateTime at = now();
    const double sinceStart = double(hostStartTime_.msecsTo(at)) / 1000.0;
    const auto connectedAt = peerConnectedTime(peerName);
    const double sinceConnect = connectedAt ? double(connectedAt->msecsTo(at)) / 1000.0 : 0.0;
    const bool inWarmup = sinceStart < hostWarmupDuration || (connectedAt && sinceConnect < peerWarmupDuration);
    if (inWarmup && (type == "trigger" || type == "action" || type == "trackpad_gesture" || type == "workspace_restore")) {
        const QString reason = sinceStart >= hostWarmupDuration
            ? "Peer Reconnect (" + QString::asprintf("%.1f", sinceConnect) + "s)"
            : "Host Startup (" + QString::asprintf("%.1f", sinceStart) + "s)";
        const QString detail = message.buttonId.value_or(message.targetUrl.value_or(type));
        logLine("🛡️ [Warm-up Guard] Discarded '" + type + "' (" + detail + ") from " + peerName + " during " + reason);
        logLine("🛡️ 接続安定化ガード: " + detail + " を破棄 (" + reason + ")");
        return;
    }

    // 3. Presses.
    if (type == "trigger" || type == "action") {
        if (message.buttonId && message.targetUrl)
            handleTrigger(*message.buttonId, *message.targetUrl, message.debounceMs.value_or(250), peerName);
        return;
    }

    // 4. Window-layout restore; the name is query-encoded, so it can only
    // ever select a layout, never add to the address.
    if (type == "workspace_restore") {
        if (message.workspaceName && !message.workspaceName->isEmpty()) {
            if (const auto services = intakeServices(); services->workspaceRestore)
                services->workspaceRestore(workspaceRestoreURL(*message.workspaceName), peerName);
        }
        return;
    }

    // 5. Gestures bound to a shortcut.
    if (type == "trackpad_gesture") {
        if (!message.targetUrl)
            return;
        const QString& url = *message.targetUrl;
        if (url.startsWith("sys://shortcut")) {
            if (const auto services = intakeServices(); services->shortcutGesture)
                services->shortcutGesture(url);
        } else if (url != "sys://none") {
            logLine("⚠️ Unsupported trackpad gesture URL: " + loggable(url, 200));
        }
        return;
    }

    // 6. Sync requests; the permission may have been withdrawn meanwhile.
    if (type == "sync_request") {
        if (isPeerAllowed(peerName)) {
            if (message.cachedIcons)
                logLine(QString("📥 Sync requested (Cached icons: %1) from ").arg(message.cachedIcons->size()) + peerName);
            else
                logLine("📥 Sync requested from " + peerName);
            startSync(QList<PeerID> {peer}, std::nullopt, wifiSyncRequester(peer));
        } else {
            endSyncRequest(wifiSyncRequester(peer));
            sendAuthStatus(peer, false);
            logLine("🚫 Blocked sync_request from unpermitted peer " + peerName);
        }
        return;
    }
    // 7. Heartbeats and everything else: nothing.
}

// ---- immediate handlers ------------------------------------------------------------

bool MultipeerHostManager::runImmediateHandler(const MultipeerMessage& m)
{
    const QString& type = m.type;
    const auto services = intakeServices();
    if (type == "mouse_move" || type == "mouse_scroll" || type == "mouse_swipe") {
        if (!m.dx || !m.dy)
            return false;
        const auto& hook = type == "mouse_move" ? services->mouseMove
            : type == "mouse_scroll"            ? services->mouseScroll
                                                : services->mouseSwipe;
        if (hook)
            hook(*m.dx, *m.dy, m.buttonId);
        return true;
    }
    if (type == "mouse_click") {
        if (!m.clickButton)
            return false;
        if (services->mouseClick)
            services->mouseClick(m.buttonId, *m.clickButton);
        return true;
    }
    if (type == "mouse_drag_start" || type == "mouse_drag_end") {
        const auto& hook = type == "mouse_drag_start" ? services->mouseDragStart : services->mouseDragEnd;
        if (hook)
            hook();
        return true;
    }
    if (type == "control_cc") {
        if (!m.controlCC || !m.controlValue)
            return false;
        if (services->controlCC)
            services->controlCC(*m.controlCC, *m.controlValue);
        return true;
    }
    if (type == "display_brightness") {
        if (!m.targetDisplay || !m.brightnessValue)
            return false;
        if (services->displayBrightness)
            services->displayBrightness(double(*m.brightnessValue) / 255.0, *m.targetDisplay);
        pushSystemInfo();
        return true;
    }
    if (type == "display_blackout") {
        if (!m.targetDisplay)
            return false;
        if (services->displayBlackout)
            services->displayBlackout(*m.targetDisplay);
        pushSystemInfo();
        return true;
    }
    return false;
}

// ---- USB ---------------------------------------------------------------------------

void MultipeerHostManager::handleUSBData(const QString& peerName, const QByteArray& data)
{
    if (data.size() > maxPacketBytes) {
        logLine(QString("⚠️ Dropped oversized USB packet (%1 bytes) from ").arg(data.size()) + peerName);
        return;
    }
    // 1. Decode.
    QString error;
    const auto message = MultipeerMessage::decode(data, &error);
    if (!message) {
        logLine(QString("⚠️ Dropped unreadable USB packet (%1 bytes) from ").arg(data.size()) + peerName + ": "
                + loggable(error, 120));
        return;
    }

    // 2. Permission, asked again: it may have been withdrawn since the handshake.
    if (!isPeerAllowed(peerName)) {
        if (message->type == "sync_request")
            logLine("🧭 [DIAG] USB sync_request dropped: peer not allowed (" + peerName + ")");
        else
            logLine("🚫 Blocked USB packet '" + loggable(message->type, 40) + "' from unpermitted peer " + peerName);
        return;
    }

    if (const auto problem = outOfBounds(*message)) {
        logLine("⚠️ Dropped USB packet '" + loggable(message->type, 40) + "' from " + peerName + ": " + *problem);
        return;
    }

    // 3. Icons go back over the cable.
    if (message->type == "icon_request" && message->iconPath) {
        serveIconRequest(*message->iconPath, peerName, std::nullopt);
        return;
    }

    // 4. Fail-safe lock.
    if (isBusyWithHeavyTask() && isLockedType(message->type)) {
        if (message->type == "sync_request")
            logLine("🧭 [DIAG] USB sync_request dropped: host busy with heavy task (" + peerName + ")");
        return;
    }

    if (message->type == "sync_request" && !admitSyncRequest(usbSyncRequester(peerName)))
        return; // folded into the one that waits or runs

    // 5.-6. Pointer, knob and display at once; the rest on the main thread.
    if (runImmediateHandler(*message))
        return;
    QMetaObject::invokeMethod(
        this, [this, m = *message, peerName] { processUSBMessage(m, peerName); }, Qt::QueuedConnection);
}

void MultipeerHostManager::processUSBMessage(const MultipeerMessage& message, const QString& peerName)
{
    const QString& type = message.type;
    // 1. Presses: no warm-up over the cable.
    if (type == "trigger" || type == "action") {
        if (message.buttonId && message.targetUrl)
            handleTrigger(*message.buttonId, *message.targetUrl, message.debounceMs.value_or(250), peerName);
        return;
    }
    // 2. Window-layout restore.
    if (type == "workspace_restore" && message.workspaceName && !message.workspaceName->isEmpty()) {
        if (const auto services = intakeServices(); services->workspaceRestore)
            services->workspaceRestore(workspaceRestoreURL(*message.workspaceName), peerName);
        return;
    }
    // 3. Gestures: only shortcuts, the rest without a word.
    if (type == "trackpad_gesture" && message.targetUrl) {
        if (message.targetUrl->startsWith("sys://shortcut"))
            if (const auto services = intakeServices(); services->shortcutGesture)
                services->shortcutGesture(*message.targetUrl);
        return;
    }
    // 4. Sync requests: this remote only, over the cable.
    if (type == "sync_request") {
        if (isPeerAllowed(peerName)) {
            if (message.cachedIcons)
                logLine(QString("📥 USB Sync requested (Cached icons: %1) from ").arg(message.cachedIcons->size())
                        + peerName);
            else
                logLine("📥 USB Sync requested from " + peerName);
            startSync(std::nullopt, peerName, usbSyncRequester(peerName));
        } else {
            endSyncRequest(usbSyncRequester(peerName));
            logLine("🚫 Blocked sync_request from unpermitted USB peer " + peerName);
        }
    }
    // 5. Anything else ("auth_request" included): nothing.
}

} // namespace kestrune
