#include "link/wifi/TinyHTTPServer.h"

#include "core/Log.h"
#include "core/PercentEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QStringDecoder>
#include <optional>

namespace kestrune {

namespace {
constexpr qsizetype kMaxRequestBytes = 8192;
constexpr int kIdleTimeoutMs = 10000; // a client that sends nothing useful is dropped
constexpr int kMaxConnections = 512;

QByteArray errorReply(const char* status, const char* body)
{
    const QByteArray b(body);
    return QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
        + QByteArray::number(b.size()) + "\r\nConnection: close\r\n\r\n" + b;
}
QByteArray badRequest() { return errorReply("400 Bad Request", "Bad Request"); }

bool isInside(const QString& path, const QString& root)
{
    return path == root || path.startsWith(root.endsWith('/') ? root : root + '/');
}

} // namespace

class HttpWorker : public QObject {
public:
    explicit HttpWorker(TinyHTTPServer* owner)
        : owner_(owner)
    {
    }

    // Runs on the worker thread. Returns the error text, empty on success.
    QString bind(uint16_t port)
    {
        closeServer();
        auto* server = new QTcpServer(this);
        if (!server->listen(QHostAddress::Any, port)) {
            QString err = server->errorString();
            delete server;
            return err.isEmpty() ? QStringLiteral("bind failed") : err;
        }
        server_ = server;
        port_ = port;
        connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
        connect(server, &QTcpServer::acceptError, this, [this, server](QAbstractSocket::SocketError) {
            if (server != server_)
                return;
            owner_->listenerFailed(port_, server->errorString());
        });
        return {};
    }

    void closeServer()
    {
        if (server_) {
            server_->disconnect(this);
            server_->close();
            server_->deleteLater();
            server_ = nullptr;
        }
    }

    bool listening() const { return server_ && server_->isListening(); }

private:
    void accept(QTcpServer* server)
    {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            if (open_ >= kMaxConnections) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            ++open_;
            serve(socket);
        }
    }

    void serve(QTcpSocket* socket)
    {
        auto* buffer = new QByteArray;
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->start(kIdleTimeoutMs);
        auto done = std::make_shared<bool>(false);
        auto finish = [this, socket, buffer, done](const QByteArray* reply) {
            if (*done)
                return;
            *done = true;
            delete buffer;
            if (reply && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(*reply);
                socket->disconnectFromHost(); // flushes, then closes
            } else {
                socket->abort();
            }
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->deleteLater();
        };
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --open_;
            socket->deleteLater();
        });
        connect(idle, &QTimer::timeout, this, [finish] { finish(nullptr); });
        connect(socket, &QTcpSocket::errorOccurred, this, [socket, finish, done](QAbstractSocket::SocketError e) {
            if (*done || e == QAbstractSocket::RemoteHostClosedError)
                return;
            logLine("[TinyHTTPServer] Receive error: " + socket->errorString());
            finish(nullptr);
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, finish, done] {
            if (*done)
                return;
            buffer->append(socket->read(kMaxRequestBytes - buffer->size()));
            // The request line is all that matters: answer as soon as it is
            // complete, or when no more of it may be read.
            if (buffer->contains("\r\n") || buffer->size() >= kMaxRequestBytes) {
                const QByteArray reply = TinyHTTPServer::responseFor(*buffer, owner_->docRoot());
                finish(&reply);
            }
        });
        connect(socket, &QTcpSocket::readChannelFinished, this, [this, buffer, finish, done] {
            if (*done)
                return;
            if (buffer->isEmpty()) {
                finish(nullptr);
                return;
            }
            const QByteArray reply = TinyHTTPServer::responseFor(*buffer, owner_->docRoot());
            finish(&reply);
        });
    }

    TinyHTTPServer* owner_;
    QTcpServer* server_ = nullptr;
    uint16_t port_ = 0;
    int open_ = 0;
};

TinyHTTPServer::TinyHTTPServer(QString docRoot, std::vector<uint16_t> candidatePorts, QObject* parent)
    : QObject(parent)
    , docRoot_(QDir::cleanPath(std::move(docRoot)))
    , candidatePorts_(std::move(candidatePorts))
{
    if (!candidatePorts_.empty())
        activePort_ = candidatePorts_.front();
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName("com.kestrune.http");
    worker_ = new HttpWorker(this);
    worker_->moveToThread(thread_.get());
    connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

TinyHTTPServer::~TinyHTTPServer()
{
    stop();
    thread_->quit();
    thread_->wait();
}

std::vector<uint16_t> TinyHTTPServer::defaultPorts()
{
    std::vector<uint16_t> ports;
    for (uint16_t p = 8000; p <= 8010; ++p)
        ports.push_back(p);
    return ports;
}

void TinyHTTPServer::start()
{
    stop();
    isRunning_ = true;
    for (uint16_t port : candidatePorts_) {
        if (!isRunning_)
            return;
        QString error;
        QMetaObject::invokeMethod(worker_, [&] { error = worker_->bind(port); }, Qt::BlockingQueuedConnection);
        if (error.isEmpty()) {
            logLine(QString("[TinyHTTPServer] ✅ Ready on port %1").arg(port));
            activePort_ = port;
            logLine(QString("[TinyHTTPServer] 🚀 Successfully bound to port %1, root: %2").arg(port).arg(docRoot_));
            return;
        }
        listenerFailed(port, error);
    }
    logLine("❌ [TinyHTTPServer] All candidate ports (8000-8010) failed to bind.");
}

void TinyHTTPServer::stop()
{
    isRunning_ = false;
    QMetaObject::invokeMethod(worker_, [this] { worker_->closeServer(); }, Qt::BlockingQueuedConnection);
}

bool TinyHTTPServer::isListening() const
{
    bool result = false;
    QMetaObject::invokeMethod(worker_, [&] { result = worker_->listening(); }, Qt::BlockingQueuedConnection);
    return result;
}

void TinyHTTPServer::listenerFailed(uint16_t port, const QString& error)
{
    logLine(QString("[TinyHTTPServer] ⚠️ Port %1 failed: %2").arg(port).arg(error));
    if (!isRunning_ || activePort_ != port)
        return;
    // The listener that serves (or the one the last start bound) is gone:
    // search again from the first port a second later.
    QPointer<TinyHTTPServer> self(this);
    QTimer::singleShot(1000, this, [self] {
        if (self)
            self->start();
    });
}

QByteArray TinyHTTPServer::mimeType(const QString& path)
{
    const QString name = path.section('/', -1);
    const int dot = name.lastIndexOf('.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (ext == "png")
        return "image/png";
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "gif")
        return "image/gif";
    if (ext == "json")
        return "application/json";
    return "application/octet-stream";
}

QByteArray TinyHTTPServer::responseFor(const QByteArray& request, const QString& docRoot)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(request);
    if (utf8.hasError())
        return badRequest();
    const QString requestLine = text.section("\r\n", 0, 0);
    const QStringList parts = requestLine.split(' ');
    if (parts.size() < 2 || parts[0] != "GET")
        return badRequest();
    const auto decodedBytes = percentDecodeStrict(parts[1].toUtf8());
    if (!decodedBytes || decodedBytes->contains('\0'))
        return badRequest();
    QStringDecoder utf8Target(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString target = utf8Target.decode(*decodedBytes);
    if (utf8Target.hasError())
        return badRequest();

    const QString root = QDir::cleanPath(docRoot);
    const QString joined = QDir::cleanPath(root + '/' + target);
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (!isInside(joined, root))
        return errorReply("403 Forbidden", "Forbidden");
    const QFileInfo info(joined);
    if (info.exists() || info.isSymLink()) {
        // Symbolic links are followed; what they lead to must stay inside.
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty() || canonicalRoot.isEmpty() || !isInside(canonical, canonicalRoot))
            return info.exists() ? errorReply("403 Forbidden", "Forbidden") : errorReply("404 Not Found", "Not Found");
    }
    if (!info.exists() || info.isDir())
        return errorReply("404 Not Found", "Not Found");
    QFile file(info.canonicalFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return errorReply("500 Internal Server Error", "Internal Server Error");
    const QByteArray body = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return errorReply("500 Internal Server Error", "Internal Server Error");
    // No Access-Control-Allow-Origin: the remote is no browser, and the
    // header would let any web page read the data folder through localhost.
    return "HTTP/1.1 200 OK\r\nContent-Type: " + mimeType(joined) + "\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace kestrune
