#pragma once
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QFile;
class QThread;

namespace kestrune {

class HttpWorker;

// What the server lets clients hold; tests shorten the times.
struct TinyHTTPServerLimits {
    int maxConnections = 512;
    // Well above the few icon fetches a remote runs at once, so that one
    // peer cannot take the slots every other client needs.
    int maxConnectionsPerAddress = 32;
    // From the accept to a complete request line.
    int headTimeoutMs = 3000;
    // The longest a client may go without taking any more of its reply.
    int writeTimeoutMs = 10000;
};

// Serves the data folder to the remotes: GET only, one request per
// connection, on the first free port of its candidates (8000 to 8010).
class TinyHTTPServer : public QObject {
    Q_OBJECT
public:
    using Limits = TinyHTTPServerLimits;

    explicit TinyHTTPServer(QString docRoot, std::vector<uint16_t> candidatePorts = defaultPorts(),
        Limits limits = Limits(), QObject* parent = nullptr);
    ~TinyHTTPServer() override;

    static std::vector<uint16_t> defaultPorts();

    // Blocks while it tries the ports in order; returns when one is bound or all failed.
    void start();
    void stop();

    uint16_t activePort() const { return activePort_.load(); }
    bool isRunning() const { return isRunning_.load(); }
    bool isListening() const;
    const QString& docRoot() const { return docRoot_; }

    static QByteArray mimeType(const QString& path);

    // The answer to one request text. A file goes out in pieces as the
    // client takes them: head holds the reply's start (the whole reply for
    // an error), body the open file the rest is read from.
    struct Reply {
        QByteArray head;
        std::unique_ptr<QFile> body;
        int64_t bodyBytes = 0; // still to be read from body
        Reply();
        explicit Reply(QByteArray h);
        Reply(Reply&&) noexcept;
        Reply& operator=(Reply&&) noexcept;
        ~Reply();
    };
    static Reply replyFor(const QByteArray& request, const QString& docRoot);
    static constexpr int64_t replyPieceBytes = 64 * 1024;

private:
    friend class HttpWorker;
    void listenerFailed(uint16_t port, const QString& error);

    const QString docRoot_;
    const std::vector<uint16_t> candidatePorts_;
    const Limits limits_;
    std::atomic<uint16_t> activePort_ {8000};
    std::atomic<bool> isRunning_ {false};
    std::unique_ptr<QThread> thread_;
    HttpWorker* worker_ = nullptr; // lives on thread_
};

} // namespace kestrune
