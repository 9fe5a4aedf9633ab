// Sleep and wake from logind's PrepareForSleep, on a private D-Bus daemon
// where the test plays logind.
#include "HostTestFixture.h"
#include "support/DBusDaemon.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Builds the signal with a single boolean body: true announces sleep, false the wake after it. The
// tests send both forms from the connection that owns logind's name.
QDBusMessage prepareForSleep(bool sleeping)
{
    QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                                     "PrepareForSleep");
    signal << sleeping;
    return signal;
}

// The test's own connection to the private bus, owning logind's name.
struct FakeLogind {
    explicit FakeLogind(const QString& address)
        : bus(QDBusConnection::connectToBus(address, "test-logind"))
    {
        // Both steps must succeed: a live connection that did not get the name would be just
        // another sender. Tests assert `owns` before they send anything.
        owns = bus.isConnected() && bus.registerService("org.freedesktop.login1");
    }
    // Qt keeps named connections in a registry, and connectToBus() with a known name hands back
    // the old one. Without this the next test would get a connection to a daemon that is gone.
    ~FakeLogind() { QDBusConnection::disconnectFromBus("test-logind"); }
    QDBusConnection bus;
    bool owns = false;
};

} // namespace

TEST(LogindSleepWakeTest, PrepareForSleepFromLogindOnly)
{
    DBusDaemon daemon;
    KESTRUNE_REQUIRE_DBUS(daemon);
    FakeLogind logind(daemon.address());
    ASSERT_TRUE(logind.owns);

    auto watcher = makeLogindSleepWake(daemon.address());
    ASSERT_TRUE(watcher->isWatching());
    QStringList seen;
    QObject::connect(watcher.get(), &SleepWake::willSleep, [&] { seen << "sleep"; });
    QObject::connect(watcher.get(), &SleepWake::didWake, [&] { seen << "wake"; });

    // Anyone else on the bus may send the same signal; it is not logind's word.
    QProcess stranger;
    stranger.start("dbus-send", {"--bus=" + daemon.address(), "--type=signal", "/org/freedesktop/login1",
                                    "org.freedesktop.login1.Manager.PrepareForSleep", "boolean:true"});
    ASSERT_TRUE(stranger.waitForFinished(5000));
    ASSERT_EQ(stranger.exitCode(), 0);
    // Silence cannot be waited for, so the loop runs for a fixed spell. Exit code 0 above shows
    // that dbus-send did its part, so an empty list means the signal was ignored.
    spin(200);
    EXPECT_TRUE(seen.isEmpty());

    ASSERT_TRUE(logind.bus.send(prepareForSleep(true)));
    ASSERT_TRUE(waitFor([&] { return seen.size() == 1; }, 3000));
    ASSERT_TRUE(logind.bus.send(prepareForSleep(false)));
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }, 3000));
    EXPECT_EQ(seen, (QStringList {"sleep", "wake"}));
}

TEST(LogindSleepWakeTest, NoBusMeansNotWatching)
{
    // Capture starts before the watcher is made, because the message is logged during creation.
    LogCapture log;
    auto watcher = makeLogindSleepWake("unix:path=/nonexistent/kestrune-bus");
    EXPECT_FALSE(watcher->isWatching());
    EXPECT_TRUE(log.contains("⚠️ [SleepWake] logind is not reachable over D-Bus"));
}

TEST_F(PeerHostTest, HostSleepsAndWakesWithLogind)
{
    DBusDaemon daemon;
    KESTRUNE_REQUIRE_DBUS(daemon);
    FakeLogind logind(daemon.address());
    ASSERT_TRUE(logind.owns);

    auto o = options();
    const QString address = daemon.address();
    // The lambda holds its own copy of the address, and the host calls it to build its watcher on
    // the private bus.
    o.makeSleepWake = [address] { return makeLogindSleepWake(address); };
    host = std::make_unique<MultipeerHostManager>(o);
    ASSERT_TRUE(host->sleepWake()->isWatching());
    FakeRemote ipad(*transport, "iPad");
    ASSERT_TRUE(ipad.connect());

    ASSERT_TRUE(logind.bus.send(prepareForSleep(true)));
    ASSERT_TRUE(waitFor([&] { return log.contains("🌙 Mac entering sleep"); }, 3000));
    EXPECT_EQ(ipad.remote.state(), PeerState::NotConnected);
    ASSERT_TRUE(logind.bus.send(prepareForSleep(false)));
    // Advertising resumes some time after the wake signal, so the remote may only reconnect once
    // this line is logged.
    ASSERT_TRUE(waitFor([&] { return log.contains("📡 Resuming P2P Advertiser after sleep stabilization..."); }, 3000));
    ASSERT_TRUE(ipad.connect());
}
