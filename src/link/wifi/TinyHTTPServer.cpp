#include "link/wifi/TinyHTTPServer.h"

#include "core/Log.h"
#include "core/PercentEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <unordered_set>

#include <sys/socket.h>

namespace kestrune {

namespace {
constexpr qsizetype kMaxRequestBytes = 8192;

QByteArray errorReply(const char* status, const char* body)
{
    const QByteArray b(body);
    return QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
        + QByteArray::number(b.size()) + "\r\nConnection: close\r\n\r\n" + b;
}
QByteArray badRequest() { return errorReply("400 Bad Request", "Bad Request"); }

// The host's transaction folders (".import-*": files an undo keeps, files
// being staged) are its own, never the remote's.
bool inWorkFolder(const QString& path, const QString& root)
{
    const QString relative = path.mid(root.size());
    for (const QString& part : relative.split('/', Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1String(".import-")))
            return true;
    return false;
}

bool isInside(const QString& path, const QString& root)
{
    return path == root || path.startsWith(root.endsWith('/') ? root : root + '/');
}

// An IPv4 client reaches the dual-stack listener as ::ffff:a.b.c.d; count it
// under its IPv4 address.
QHostAddress sourceOf(const QTcpSocket* socket)
{
    QHostAddress a = socket->peerAddress();
    bool isV4 = false;
    const quint32 v4 = a.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4);
    a.setScopeId({});
    return a;
}

// Closes with a reset, so the kernel drops what a stalled client left
// unread at once instead of holding it for an orphaned connection.
void resetConnection(QTcpSocket* socket)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd >= 0) {
        const linger lg {1, 0};
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    }
    socket->abort();
}

} // namespace

class HttpConnection;

class HttpWorker : public QObject {
public:
    HttpWorker(TinyHTTPServer* owner, TinyHTTPServer::Limits limits)
        : owner_(owner)
        , limits_(limits)
    {
    }
    ~HttpWorker() override;

    // Runs on the worker thread. Returns the error text, empty on success.
    QString bind(uint16_t port)
    {
        closeServer();
        auto* server = new QTcpServer(this);
        // Room for a burst of clients while a flood is being turned away.
        server->setListenBacklogSize(limits_.maxConnections);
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

    const TinyHTTPServer::Limits& limits() const { return limits_; }
    const QString& docRoot() const { return owner_->docRoot(); }
    void released(HttpConnection* connection, const QHostAddress& source);

private:
    void accept(QTcpServer* server);

    TinyHTTPServer* owner_;
    const TinyHTTPServer::Limits limits_;
    QTcpServer* server_ = nullptr;
    uint16_t port_ = 0;
    std::unordered_set<HttpConnection*> connections_;
    QHash<QHostAddress, int> perSource_;
};

// One accepted client: reads its request line within the head time limit,
// then feeds it the reply as fast as it takes it, and closes.
class HttpConnection : public QObject {
public:
    HttpConnection(HttpWorker* worker, QTcpSocket* socket, QHostAddress source)
        : QObject(worker)
        , worker_(worker)
        , socket_(socket)
        , source_(std::move(source))
    {
        socket_->setParent(this);
        // What follows the request line is never looked at: keep no more of
        // it than the line may take.
        socket_->setReadBufferSize(kMaxRequestBytes);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { drop(); });
        connect(socket_, &QTcpSocket::readyRead, this, [this] { readSome(); });
        connect(socket_, &QTcpSocket::readChannelFinished, this, [this] {
            if (state_ != State::Head)
                return;
            if (request_.isEmpty())
                drop();
            else
                respond();
        });
        connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (state_ == State::Done || e == QAbstractSocket::RemoteHostClosedError)
                return;
            // A failed send is not reported; the connection goes all the same.
            if (state_ == State::Head)
                logLine("[TinyHTTPServer] Receive error: " + socket_->errorString());
            drop();
        });
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
            if (state_ != State::Sending)
                return;
            timer_.start(worker_->limits().writeTimeoutMs);
            feed();
        });
        connect(socket_, &QTcpSocket::disconnected, this, [this] {
            state_ = State::Done;
            timer_.stop();
            deleteLater();
        });
        timer_.start(worker_->limits().headTimeoutMs);
        readSome();
    }
    ~HttpConnection() override { worker_->released(this, source_); }

private:
    enum class State { Head, Sending, Done };

    void readSome()
    {
        if (state_ != State::Head) {
            socket_->skip(socket_->bytesAvailable());
            return;
        }
        request_.append(socket_->read(kMaxRequestBytes - request_.size()));
        // The request line is all that matters: answer as soon as it is
        // complete, or when no more of it may be read.
        if (request_.contains("\r\n") || request_.size() >= kMaxRequestBytes)
            respond();
    }

    void respond()
    {
        state_ = State::Sending;
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            drop();
            return;
        }
        TinyHTTPServer::Reply reply = TinyHTTPServer::replyFor(request_, worker_->docRoot());
        request_ = QByteArray();
        body_ = std::move(reply.body);
        bodyBytes_ = reply.bodyBytes;
        timer_.start(worker_->limits().writeTimeoutMs);
        socket_->write(reply.head);
        feed();
    }

    // Keeps about two pieces queued in the socket, so a client that does not
    // read holds that much of the file and no more.
    void feed()
    {
        while (state_ == State::Sending && body_ && bodyBytes_ > 0
            && socket_->bytesToWrite() < TinyHTTPServer::replyPieceBytes) {
            const QByteArray piece = body_->read(std::min(bodyBytes_, TinyHTTPServer::replyPieceBytes));
            if (piece.isEmpty()) {
                // The file failed or shrank: a short body must not pass for the whole.
                drop();
                return;
            }
            bodyBytes_ -= piece.size();
            socket_->write(piece);
        }
        if (state_ == State::Sending && bodyBytes_ <= 0) {
            body_.reset();
            state_ = State::Done;
            socket_->disconnectFromHost(); // flushes, then closes; the write limit still runs
            if (socket_->state() == QAbstractSocket::UnconnectedState) {
                timer_.stop();
                deleteLater();
            } else {
                connect(socket_, &QTcpSocket::bytesWritten, &timer_,
                    [this] { timer_.start(worker_->limits().writeTimeoutMs); });
            }
        }
    }

    void drop()
    {
        state_ = State::Done;
        timer_.stop();
        body_.reset();
        resetConnection(socket_);
        deleteLater();
    }

    HttpWorker* worker_;
    QTcpSocket* socket_;
    const QHostAddress source_;
    QTimer timer_ {this};
    State state_ = State::Head;
    QByteArray request_;
    std::unique_ptr<QFile> body_;
    int64_t bodyBytes_ = 0;
};

HttpWorker::~HttpWorker()
{
    // Connections report to this worker when they go: let them go first.
    while (!connections_.empty())
        delete *connections_.begin();
}

void HttpWorker::accept(QTcpServer* server)
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        const QHostAddress source = sourceOf(socket);
        int& fromSource = perSource_[source];
        if (int(connections_.size()) >= limits_.maxConnections || fromSource >= limits_.maxConnectionsPerAddress) {
            if (fromSource == 0)
                perSource_.remove(source);
            resetConnection(socket);
            socket->deleteLater();
            continue;
        }
        ++fromSource;
        connections_.insert(new HttpConnection(this, socket, source));
    }
}

void HttpWorker::released(HttpConnection* connection, const QHostAddress& source)
{
    connections_.erase(connection);
    auto it = perSource_.find(source);
    if (it != perSource_.end() && --it.value() <= 0)
        perSource_.erase(it);
}

TinyHTTPServer::Reply::Reply() = default;
TinyHTTPServer::Reply::Reply(QByteArray h)
    : head(std::move(h))
{
}
TinyHTTPServer::Reply::Reply(Reply&&) noexcept = default;
TinyHTTPServer::Reply& TinyHTTPServer::Reply::operator=(Reply&&) noexcept = default;
TinyHTTPServer::Reply::~Reply() = default;

TinyHTTPServer::TinyHTTPServer(QString docRoot, std::vector<uint16_t> candidatePorts, Limits limits, QObject* parent)
    : QObject(parent)
    , docRoot_(QDir::cleanPath(std::move(docRoot)))
    , candidatePorts_(std::move(candidatePorts))
    , limits_(limits)
{
    if (!candidatePorts_.empty())
        activePort_ = candidatePorts_.front();
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName("com.kestrune.http");
    worker_ = new HttpWorker(this, limits_);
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

TinyHTTPServer::Reply TinyHTTPServer::replyFor(const QByteArray& request, const QString& docRoot)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(request);
    if (utf8.hasError())
        return Reply(badRequest());
    const QString requestLine = text.section("\r\n", 0, 0);
    const QStringList parts = requestLine.split(' ');
    if (parts.size() < 2 || parts[0] != "GET")
        return Reply(badRequest());
    const auto decodedBytes = percentDecodeStrict(parts[1].toUtf8());
    if (!decodedBytes || decodedBytes->contains('\0'))
        return Reply(badRequest());
    QStringDecoder utf8Target(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString target = utf8Target.decode(*decodedBytes);
    if (utf8Target.hasError())
        return Reply(badRequest());

    const QString root = QDir::cleanPath(docRoot);
    const QString joined = QDir::cleanPath(root + '/' + target);
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (!isInside(joined, root))
        return Reply(errorReply("403 Forbidden", "Forbidden"));
    const QFileInfo info(joined);
    if (info.exists() || info.isSymLink()) {
        // Symbolic links are followed; what they lead to must stay inside.
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty() || canonicalRoot.isEmpty() || !isInside(canonical, canonicalRoot))
            return Reply(info.exists() ? errorReply("403 Forbidden", "Forbidden") : errorReply("404 Not Found", "Not Found"));
        if (inWorkFolder(canonical, canonicalRoot))
            return Reply(errorReply("404 Not Found", "Not Found"));
    }
    if (inWorkFolder(joined, root))
        return Reply(errorReply("404 Not Found", "Not Found"));
    // Only regular files: opening a FIFO would block the server's thread.
    if (!info.exists() || !info.isFile())
        return Reply(errorReply("404 Not Found", "Not Found"));
    auto file = std::make_unique<QFile>(info.canonicalFilePath());
    if (!file->open(QIODevice::ReadOnly))
        return Reply(errorReply("500 Internal Server Error", "Internal Server Error"));
    // The first piece is read before anything is sent, so a file that cannot
    // be read at all still gets its 500.
    const int64_t size = file->size();
    const QByteArray first = file->read(std::min(size, replyPieceBytes));
    if (file->error() != QFileDevice::NoError)
        return Reply(errorReply("500 Internal Server Error", "Internal Server Error"));
    // A file that shrank since its size was taken is served as it was read.
    const int64_t length = first.size() < std::min(size, replyPieceBytes) ? first.size() : size;
    // No Access-Control-Allow-Origin: the remote is no browser, and the
    // header would let any web page read the data folder through localhost.
    Reply reply("HTTP/1.1 200 OK\r\nContent-Type: " + mimeType(joined) + "\r\nContent-Length: "
        + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n" + first);
    reply.bodyBytes = length - first.size();
    if (reply.bodyBytes > 0)
        reply.body = std::move(file);
    return reply;
}

} // namespace kestrune
