// "icon_request": a file of the data folder, Base64 in "icon_response".
#include "link/wifi/MultipeerHostManager.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "model/SafeDataPath.h"

#include <QFile>
#include <filesystem>

namespace kestrune {

void MultipeerHostManager::serveIconRequest(const QString& iconPath, const std::optional<QString>& usbPeerName,
                                            const std::optional<PeerID>& peer)
{
    // 1. The remote's path as the logs name it: one leading '/' and every "../" dropped.
    QString cleaned = iconPath.startsWith(u'/') ? iconPath.mid(1) : iconPath;
    cleaned.replace(QStringLiteral("../"), QString());
    QString shown = cleaned; // one log line, whatever the remote sent
    shown.replace(u'\n', u' ').replace(u'\r', u' ');

    // 2.-4. Only a regular file that really lies inside the data folder is
    // served: no absolute path, no ".." part, no symbolic link leading out.
    // (A folder, a device or a pipe would block or fail the read.)
    const auto path = safeDataPath(storageRootPath(), cleaned);
    std::error_code ec;
    QByteArray bytes;
    bool found = false;
    if (path && std::filesystem::is_regular_file(std::filesystem::path(path->toStdString()), ec)) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
            found = file.error() == QFileDevice::NoError;
        }
    }
    if (!found) {
        // 5. Not found; the remote hears nothing.
        logLine("[MultipeerHostManager] Icon not found on disk: " + shown);
        return;
    }

    // 6. The answer.
    MultipeerMessage answer = MultipeerMessage::ofType("icon_response");
    answer.iconPath = iconPath;
    answer.iconData = QString::fromLatin1(bytes.toBase64());
    const QByteArray data = answer.encode();
    if (data.isEmpty())
        return;
    const QString size = QString::number(bytes.size());

    // 7. Over the cable it came on.
    if (usbPeerName) {
        if (links_.usbSendToPeerNamed)
            links_.usbSendToPeerNamed(*usbPeerName, data);
        logLine("[MultipeerHostManager] Served icon_response via USB to " + *usbPeerName + " for " + shown + " ("
                + size + " bytes)");
        return;
    }
    // 8. Over the session.
    const auto s = session();
    if (peer && s) {
        s->send(data, {*peer}, SendMode::Reliable);
        logLine("[MultipeerHostManager] Served icon_response via Wi-Fi to " + peer->displayName() + " for " + shown
                + " (" + size + " bytes)");
    }
    // 9. Nowhere to answer: nothing.
}

} // namespace kestrune
