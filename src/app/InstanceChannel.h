#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

namespace kestrune {

// One host per data folder: a second start asks the running host to open its
// editor window (the desktop's "open the application again") and ends.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QObject* parent = nullptr);
    // The socket name, derived from the data folder.
    static QString serverName();
    // True when a running host took the request.
    static bool askRunningHostToReopen(int timeoutMs = 1000);
    // Becomes the running host's channel; false when it cannot listen.
    bool listen();

signals:
    void reopenRequested();

private:
    QLocalServer* server_ = nullptr;
};

} // namespace kestrune
