#pragma once
#include <QObject>

class QSocketNotifier;

namespace kestrune {

// Turns SIGINT and SIGTERM into a clean quit of the event loop.
class UnixSignals : public QObject {
    Q_OBJECT
public:
    explicit UnixSignals(QObject* parent = nullptr);
    ~UnixSignals() override;

signals:
    void terminationRequested(int signal);

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kestrune
