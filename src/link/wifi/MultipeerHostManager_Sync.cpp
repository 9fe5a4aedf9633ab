// Deployment of the PAD assignments to the permitted remotes: target
// selection, "sync_start", one envelope per target, the fallback
// configuration, and the host's own address.
#include "link/wifi/MultipeerHostManager.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/RegularFile.h"
#include "link/usb/PacketFramer.h"
#include "link/wifi/SyncEnvelope.h"
#include "link/wifi/TinyHTTPServer.h"

#include <QLocale>
#include <QMetaObject>
#include <QThreadPool>
#include <algorithm>

namespace kestrune {

struct MultipeerHostManager::SyncJob {
    WeakRef host;
    QList<PeerID> wifiTargets;
    QStringList usbTargets;
    std::function<QSet<QString>()> usbNames;
    std::function<void(const QString&, const QByteArray&)> usbSend;
    QString requester; // the sync request this job answers, if any
};

namespace {

// Queues fn on the main thread with the host, while the host exists.
void onMain(const MultipeerHostManager::WeakRef& ref, std::function<void(MultipeerHostManager&)> fn)
{
    ref.with([&](MultipeerHostManager& host) {
        MultipeerHostManager* h = &host;
        QMetaObject::invokeMethod(h, [h, fn = std::move(fn)] { fn(*h); }, Qt::QueuedConnection);
    });
}

// The local time without a date, in the user's medium style (seconds, no zone).
QString mediumTimeText(const QDateTime& at)
{
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return locale.toString(at.time(), format.trimmed());
}

// Sends to every peer in one go; when that fails (one of them left), to
// each alone, so that the others still hear it. The peers that got it.
int sendToEach(PeerSession& session, const QByteArray& data, const QList<PeerID>& peers, QStringList* errors = nullptr)
{
    if (peers.isEmpty())
        return 0;
    QString error;
    if (session.send(data, peers, SendMode::Reliable, &error))
        return int(peers.size());
    int sent = 0;
    for (const PeerID& peer : peers) {
        QString one;
        if (session.send(data, {peer}, SendMode::Reliable, &one))
            ++sent;
        else if (errors)
            *errors << one;
    }
    return sent;
}

} // namespace

bool MultipeerHostManager::admitSyncRequest(const QString& remote)
{
    std::lock_guard lock(syncRequestsMutex_);
    if (syncRequesters_.contains(remote))
        return false;
    syncRequesters_.insert(remote);
    return true;
}

void MultipeerHostManager::endSyncRequest(const QString& remote)
{
    if (remote.isEmpty())
        return;
    std::lock_guard lock(syncRequestsMutex_);
    syncRequesters_.remove(remote);
}

QString MultipeerHostManager::wifiSyncRequester(const PeerID& peer)
{
    return QStringLiteral("wifi ") + peer.uid().toString() + u' ' + peer.displayName();
}

QString MultipeerHostManager::usbSyncRequester(const QString& peerName)
{
    return QStringLiteral("usb ") + peerName;
}

void MultipeerHostManager::syncToPeers(const std::optional<QList<PeerID>>& peers,
                                       const std::optional<QString>& usbPeerName)
{
    startSync(peers, usbPeerName, QString());
}

void MultipeerHostManager::startSync(const std::optional<QList<PeerID>>& peers,
                                     const std::optional<QString>& usbPeerName, const QString& requester)
{
    emit syncRequested(peers.value_or(QList<PeerID> {}));

    // 1.-2. USB targets: the asking remote, or every attached one unless Wi-Fi peers were named.
    QStringList usbCandidates;
    if (usbPeerName) {
        usbCandidates << *usbPeerName;
    } else if (!peers && links_.usbConnectedPeerNames) {
        const QSet<QString> names = links_.usbConnectedPeerNames();
        usbCandidates = QStringList(names.begin(), names.end());
        usbCandidates.sort(); // a set has no order; a stable one is easier to follow
    }
    QStringList usbTargets;
    for (const QString& name : usbCandidates)
        if (isPeerAllowed(name) && !usbTargets.contains(name))
            usbTargets << name;

    // 3.-4. Wi-Fi targets.
    QList<PeerID> wifiCandidates;
    if (peers)
        wifiCandidates = *peers;
    else if (!usbPeerName)
        wifiCandidates = connectedPeers();
    QList<PeerID> wifiTargets;
    for (const PeerID& peer : wifiCandidates)
        if (isPeerAllowed(peer.displayName()) && !wifiTargets.contains(peer))
            wifiTargets << peer;

    // 5. Nobody to send to.
    if (wifiTargets.isEmpty() && usbTargets.isEmpty()) {
        endSyncRequest(requester);
        logLine("⚠️ No authorized target peers. Sync skipped.");
        QMetaObject::invokeMethod(
            this, [this] { setBroadcastStatus("Send skipped: No authorized peers"); }, Qt::QueuedConnection);
        return;
    }
    // 7. No way to send.
    if (!session() && usbTargets.isEmpty()) {
        endSyncRequest(requester);
        logLine("❌ No session available for broadcast.");
        QMetaObject::invokeMethod(this, [this] { setBroadcastStatus("Error: No session"); }, Qt::QueuedConnection);
        return;
    }

    // 6. The job holds the fail-safe lock until it ends, whichever way.
    acquireHeavyTaskLock();
    SyncJob job {weakRef(), wifiTargets, usbTargets, links_.usbConnectedPeerNames, links_.usbSendToPeerNamed,
                 requester};
    QThreadPool::globalInstance()->start([job = std::move(job)] { buildSyncEnvelope(job); });
}

void MultipeerHostManager::buildSyncEnvelope(const SyncJob& job)
{
    // 1. The host, or nothing at all.
    std::shared_ptr<PeerSession> session;
    int hostPort = 8000;
    QDateTime at;
    if (!job.host.with([&](MultipeerHostManager& h) {
            session = h.session();
            if (h.httpServer())
                hostPort = h.httpServer()->activePort();
            at = h.now();
        }))
        return;

    // The release is the job's last act, on every path.
    struct Release {
        const WeakRef& host;
        const QString& requester;
        ~Release()
        {
            onMain(host, [requester = requester](MultipeerHostManager& h) {
                h.releaseHeavyTaskLock();
                h.endSyncRequest(requester);
                emit h.syncFinished();
            });
        }
    } release {job.host, job.requester};

    auto setStatus = [&](const QString& text) {
        onMain(job.host, [text](MultipeerHostManager& h) { h.setBroadcastStatus(text); });
    };
    auto setSyncTime = [&] {
        onMain(job.host, [text = mediumTimeText(at)](MultipeerHostManager& h) { h.setLastSyncTime(text); });
    };
    auto failed = [&](const QString& why) {
        logLine("❌ Error processing config for broadcast: " + why);
        setStatus("Error: Send failed");
    };

    // 2. The file, or the fallback for the Wi-Fi remotes.
    const auto read = readRegularFile(storageRootPath() + "/config.json");
    if (!read) {
        logLine("❌ config.json not found in any path. Sending fallback.");
        const int sent = job.wifiTargets.isEmpty() ? 0 : sendFallbackConfig(job, session);
        if (sent > 0)
            setSyncTime();
        // The fallback goes over Wi-Fi only: with nobody reached, say so.
        setStatus(sent > 0 ? QStringLiteral("Sending: Fallback") : QStringLiteral("Error: Send failed"));
        return;
    }

    // 3. Found.
    const QByteArray& bytes = *read;
    logLine(QString("✅ Found config.json: %1 bytes").arg(bytes.size()));

    // 4. "sync_start" to every target.
    const QByteArray start = json::dump(json::ordered_json {{"type", "sync_start"}});
    if (session)
        sendToEach(*session, start, job.wifiTargets);
    for (const QString& name : job.usbTargets)
        if (job.usbSend)
            job.usbSend(name, start);

    // 5.-6. The file's object.
    QString why;
    auto base = json::parse(bytes, &why);
    if (!base)
        return failed("config.json is not valid JSON: " + why);
    if (!base->is_object())
        return failed("the top level of config.json is not an object");

    // 7. The run's base.
    const QString updatedAt = at.toUTC().toString(Qt::ISODate);
    SyncEnvelope::stamp(*base, updatedAt, localIPv4Address(), hostPort);

    // 8. The cache follows the file just read; a file it cannot read leaves the cache as it was.
    {
        const auto pads = base->find(base->contains("pads") ? "pads" : "buttons");
        if (pads != base->end()) {
            if (auto fresh = padsByIdentifier(*pads)) {
                const auto count = fresh->size();
                onMain(job.host, [fresh = std::move(*fresh)](MultipeerHostManager& h) mutable {
                    h.replaceCache(std::move(fresh));
                });
                logLine(QString("📦 Button config cache updated: %1 entries").arg(count));
            }
        }
    }

    // 9. One envelope per Wi-Fi target; a failed send stops nobody else.
    int sentWifi = 0;
    int sentUsb = 0;
    for (const PeerID& peer : job.wifiTargets) {
        if (!session) {
            failed("no session for Wi-Fi peer " + peer.displayName());
            continue;
        }
        const QByteArray envelope = SyncEnvelope::encodeFor(*base);
        logLine(QString("[ID0200.005] 📦 Prepared sync envelope for %1: %2 bytes")
                    .arg(peer.displayName())
                    .arg(envelope.size()));
        QString error;
        if (session->send(envelope, {peer}, SendMode::Reliable, &error))
            ++sentWifi;
        else
            failed(error);
    }

    // 10. One envelope per USB target, only to a remote that is still attached.
    for (const QString& name : job.usbTargets) {
        if (!job.usbSend || !job.usbNames || !job.usbNames().contains(name)) {
            failed("USB peer " + name + " is not attached");
            continue;
        }
        const QByteArray envelope = SyncEnvelope::encodeFor(*base);
        if (qsizetype(envelope.size()) > qsizetype(PacketFramer::maxPayloadSize)) {
            failed("the envelope for USB peer " + name + " is larger than a frame carries");
            continue;
        }
        job.usbSend(name, envelope);
        ++sentUsb;
        logLine(QString("[USBMuxHostManager] 📦 Sent sync envelope to USB peer %1: %2 bytes")
                    .arg(name)
                    .arg(envelope.size()));
    }

    // 11. What really happened.
    const int wanted = int(job.wifiTargets.size() + job.usbTargets.size());
    const int sent = sentWifi + sentUsb;
    if (sent == wanted) {
        logLine(QString("🚀 Transmitted to %1 peers (Wi-Fi: %2, USB: %3) successfully!").arg(sent).arg(sentWifi).arg(sentUsb));
        setSyncTime();
        setStatus(QString("Sync successful (to %1 devices)").arg(sent));
    } else if (sent > 0) {
        logLine(QString("⚠️ Transmitted to %1 of %2 peers (Wi-Fi: %3, USB: %4).")
                    .arg(sent)
                    .arg(wanted)
                    .arg(sentWifi)
                    .arg(sentUsb));
        setSyncTime();
        setStatus(QString("Error: Send failed (reached %1 of %2 devices)").arg(sent).arg(wanted));
    }
    // Nobody reached: the error line and status are already set.
}

int MultipeerHostManager::sendFallbackConfig(const SyncJob& job, const std::shared_ptr<PeerSession>& session)
{
    if (!session)
        return 0;
    // 150 blank PADs, BANKs 1 to 5.
    std::vector<ButtonConfig> pads;
    pads.reserve(150);
    for (int bank = 1; bank <= 5; ++bank) {
        for (int n = 1; n <= 30; ++n) {
            ButtonConfig pad;
            pad.page = bank;
            pad.index = n - 1;
            pad.label = QString("Button %1-%2").arg(bank).arg(n);
            pad.colorClass = "standby-gray";
            pad.debounceMs = 250;
            pad.iconPath = QString();
            pad.style = "filled";
            pad.fillColor = "standby-gray";
            pad.borderColor = "clear";
            pads.push_back(std::move(pad));
        }
    }
    QDateTime at;
    if (!job.host.with([&](MultipeerHostManager& h) { at = h.now(); }))
        return 0;
    MultipeerMessage message = MultipeerMessage::ofType("sync");
    message.updatedAt = at.toUTC().toString(Qt::ISODate);
    message.buttons = std::move(pads);
    const QByteArray data = message.encode();
    if (data.isEmpty()) {
        logLine("[ID0200.006] Serialization error: the fallback configuration could not be encoded");
        return 0;
    }
    QStringList errors;
    const int sent = sendToEach(*session, data, job.wifiTargets, &errors);
    if (!errors.isEmpty())
        logLine("[ID0200.006] Serialization error: " + errors.join("; "));
    if (sent > 0)
        logLine(QString("[ID0200.006] Transmitted fallback config to %1 peers.").arg(sent));
    return sent;
}

} // namespace kestrune
