#pragma once
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QThread;

namespace kestrune {

class HttpWorker;

// Serves the data folder to the remotes: GET only, one request per
// connection, on the first free port of its candidates (8000 to 8010).
class TinyHTTPServer : public QObject {
    Q_OBJECT
public:
    explicit TinyHTTPServer(QString docRoot, std::vector<uint16_t> candidatePorts = defaultPorts(),
        QObject* parent = nullptr);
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
    // The whole reply to one request text: what the server sends before it closes.
    static QByteArray responseFor(const QByteArray& request, const QString& docRoot);

private:
    friend class HttpWorker;
    void listenerFailed(uint16_t port, const QString& error);

    const QString docRoot_;
    const std::vector<uint16_t> candidatePorts_;
    std::atomic<uint16_t> activePort_ {8000};
    std::atomic<bool> isRunning_ {false};
    std::unique_ptr<QThread> thread_;
    HttpWorker* worker_ = nullptr; // lives on thread_
};

} // namespace kestrune
