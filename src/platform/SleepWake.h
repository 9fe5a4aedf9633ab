#pragma once
#include <QObject>
#include <QString>
#include <memory>

namespace kestrune {

// Tells its owner that the computer is about to sleep and that it woke up.
// Signals are emitted on the thread the object lives on (the main thread).
class SleepWake : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True while the backend is listening to the system.
    virtual bool isWatching() const { return false; }

    // The backend reports through these; tests may call them directly.
    void notifyWillSleep() { emit willSleep(); }
    void notifyDidWake() { emit didWake(); }

signals:
    void willSleep();
    void didWake();
};

// logind's PrepareForSleep on the system bus (QtDBus honours DBUS_SYSTEM_BUS_ADDRESS).
std::unique_ptr<SleepWake> makeLinuxSleepWake();
// The same listener on the bus at that address (a private bus in tests).
std::unique_ptr<SleepWake> makeLogindSleepWake(const QString& busAddress);

} // namespace kestrune
