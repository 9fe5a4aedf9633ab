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

    // What the host does on terminationRequested: logs the signal and ends
    // the event loop at once. Logout and shutdown wait on no window: an
    // unsaved draft is given up, as Discard would, and no window is asked
    // to close (a close asks about unsaved changes).
    static void quitForSignal(int signal);

signals:
    void terminationRequested(int signal);

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kestrune
