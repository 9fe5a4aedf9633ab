// Sleep and wake from logind: PrepareForSleep(true) before the computer
// sleeps, PrepareForSleep(false) after it woke. A delay inhibitor gives the
// host the moment it needs to disconnect its remotes before the sleep.
#include "core/Log.h"
#include "platform/SleepWake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <atomic>

namespace kestrune {

namespace {

const char* const kService = "org.freedesktop.login1";
const char* const kPath = "/org/freedesktop/login1";
const char* const kInterface = "org.freedesktop.login1.Manager";

class LogindSleepWake final : public SleepWake {
    Q_OBJECT
public:
    explicit LogindSleepWake(const QString& busAddress)
        : bus_(busAddress.isEmpty() ? QDBusConnection::systemBus() : connectPrivate(busAddress))
        , privateBus_(!busAddress.isEmpty())
    {
        if (!bus_.isConnected()) {
            logLine("⚠️ [SleepWake] logind is not reachable over D-Bus; sleep and wake are not observed.");
            return;
        }
        // Only logind's own name may tell us that the computer sleeps.
        watching_ = bus_.connect(kService, kPath, kInterface, "PrepareForSleep", this,
                                 SLOT(prepareForSleep(bool)));
        if (watching_)
            takeInhibitor();
    }

    ~LogindSleepWake() override
    {
        if (bus_.isConnected())
            bus_.disconnect(kService, kPath, kInterface, "PrepareForSleep", this, SLOT(prepareForSleep(bool)));
        if (privateBus_)
            QDBusConnection::disconnectFromBus(bus_.name());
    }

    bool isWatching() const override { return watching_; }

private slots:
    void prepareForSleep(bool sleeping)
    {
        if (sleeping) {
            notifyWillSleep();
            inhibitor_ = QDBusUnixFileDescriptor(); // closing it lets the sleep go on
        } else {
            notifyDidWake();
            takeInhibitor();
        }
    }

private:
    static QDBusConnection connectPrivate(const QString& address)
    {
        static std::atomic<int> counter {0};
        return QDBusConnection::connectToBus(address, QString("kestrune-sleepwake-%1").arg(++counter));
    }

    void takeInhibitor()
    {
        if (inhibitor_.isValid())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
        call << QString("sleep") << QString("Kestrune") << QString("Disconnect the remotes before sleeping")
             << QString("delay");
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
            // Without logind (or without the right to delay) the sleep simply is not delayed.
            if (!reply.isError())
                inhibitor_ = reply.value();
            w->deleteLater();
        });
    }

    QDBusConnection bus_;
    bool privateBus_ = false;
    bool watching_ = false;
    QDBusUnixFileDescriptor inhibitor_;
};

} // namespace

std::unique_ptr<SleepWake> makeLinuxSleepWake()
{
    return std::make_unique<LogindSleepWake>(QString());
}

std::unique_ptr<SleepWake> makeLogindSleepWake(const QString& busAddress)
{
    return std::make_unique<LogindSleepWake>(busAddress);
}

} // namespace kestrune

#include "LogindSleepWake.moc"
