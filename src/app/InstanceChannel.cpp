/*
 * Lets a second start hand its request to the host already running on the same data folder, over a
 * local socket. Both sides derive the socket name from the storage root, so they meet without
 * being told where. The asking side blocks on its waits, while the listening side answers from the
 * event loop and turns the request into a signal. A start has to ask before it listens, because
 * listen removes the socket name when its first attempt fails.
 */
#include "app/InstanceChannel.h"

#include "core/DataFolder.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace kestrune {

namespace {
constexpr char request[] = "reopen\n";
}

InstanceChannel::InstanceChannel(QObject* parent)
    : QObject(parent)
{
}

QString InstanceChannel::serverName()
{
    // Hashing gives a name of fixed length without path separators, however long the folder path
    // is; 16 hex digits of it are kept.
    const QByteArray hash = QCryptographicHash::hash(storageRootPath().toUtf8(), QCryptographicHash::Sha256).toHex();
    return "kestrune-host-" + QString::fromLatin1(hash.left(16));
}

bool InstanceChannel::askRunningHostToReopen(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    // Each of the three waits has the full timeout to itself, so with 1000 ms the call can block
    // for about 3 seconds in the worst case.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running host answers once it has taken the request.
    return socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("ok");
}

bool InstanceChannel::listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName())) {
        // A socket file left by a host that died: nobody answered on it.
        QLocalServer::removeServer(serverName());
        if (!server_->listen(serverName()))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                const QByteArray line = s->readAll();
                if (line.startsWith("reopen")) {
                    // The answer is flushed before the signal, so slow slots do not make the
                    // asking start run into its timeout.
                    s->write("ok\n");
                    s->flush();
                    emit reopenRequested();
                }
                s->disconnectFromServer();
            });
        }
    });
    return true;
}

} // namespace kestrune
