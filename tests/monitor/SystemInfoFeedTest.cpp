/*
 * Exercises the feed that samples a machine's figures and sends them to connected peers, with both
 * ends faked. Machine writes small text files in a temporary directory, the probes read them
 * through MonitorRoots, and the feed hands its results to FakeHost through hooks. Sends are
 * counted after waitUntilIdle, while published samples reach the host on the application's thread,
 * so a test must let events run before it counts those. The tests go from choosing the period,
 * through the timer that uses it, to who receives a push, how long readings are cached and what
 * happens when the feed is destroyed early.
 */
#include "monitor/SystemInfoFeed.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <limits>
#include <mutex>

using namespace kestrune;

namespace {

// The peer host's side of the hooks: what is connected, and what was sent.
struct FakeHost {
    // These are atomic so that a test can set or read them while the hooks are called from another
    // thread.
    std::atomic<bool> wifiConnected {false};
    std::atomic<int> usbAllowed {0};
    std::atomic<bool> wifiFails {false};
    // Counts how often the feed asks for Wi-Fi remotes. The timer test uses it as a count of
    // pushes, since it needs no connected peer.
    std::atomic<int> gateChecks {0};
    QStringList urls;
    // Guards the three lists below. It is mutable so that the const counters can lock it.
    mutable std::mutex m;
    QList<QByteArray> wifiSent, usbSent;
    QList<SystemSample> published;

    // The hooks capture this object's address, so the host has to outlive the feed. The tests
    // declare the host first, which makes it the last to be destroyed.
    SystemInfoFeed::Hooks hooks()
    {
        SystemInfoFeed::Hooks h;
        h.cachedActionURLs = [this] { return urls; };
        h.publishSystemSample = [this](const SystemSample& s) {
            // Publication belongs on the application's thread, whichever thread did the sampling.
            EXPECT_TRUE(QThread::currentThread() == QCoreApplication::instance()->thread());
            std::lock_guard lock(m);
            published << s;
        };
        h.hasWiFiRemotes = [this] {
            ++gateChecks;
            return wifiConnected.load();
        };
        h.usbAllowedPeerCount = [this] { return usbAllowed.load(); };
        h.sendToWiFiRemotes = [this](const QByteArray& b) {
            std::lock_guard lock(m);
            // The bytes are recorded before the result is decided, so a send that fails still
            // counts as one attempt.
            wifiSent << b;
            return !wifiFails;
        };
        h.sendToUSBRemotes = [this](const QByteArray& b) {
            std::lock_guard lock(m);
            usbSent << b;
        };
        h.displayState = [] {
            // The two displays differ in both brightness and blackout, so a message that mixed up
            // their keys would show it.
            return DisplayDimmerState {{{"0", 100.0}, {"1", 30.0}}, {{"0", false}, {"1", true}}};
        };
        return h;
    }
    int sent(bool wifi) const
    {
        std::lock_guard lock(m);
        return int((wifi ? wifiSent : usbSent).size());
    }
    int publishedCount() const
    {
        std::lock_guard lock(m);
        return int(published.size());
    }
};

// A small machine: one core, one disk at the tree's root, one Wi-Fi interface.
struct Machine {
    QTemporaryDir dir;
    // The starting state is the baseline for later changes. Memory in use works out as (1000 -
    // 250) / 1000, or 75 %.
    Machine()
    {
        setCPU(100, 100);
        setWiFi(-56);
        setDisks(true);
        test::writeFile(dir.path() + "/meminfo", "MemTotal: 1000 kB\nMemAvailable: 250 kB\n");
    }
    // One directory serves as all four roots, so the file names written by the setters must not
    // collide.
    MonitorRoots roots() const { return {dir.path(), dir.path(), dir.path(), dir.path()}; }
    // The counters are running totals, as in Linux's /proc/stat, so a load figure comes from the
    // difference between two calls and not from one pair of numbers.
    void setCPU(int busy, int idle)
    {
        test::writeFile(dir.path() + "/stat",
            QByteArray("cpu0 ") + QByteArray::number(busy) + " 0 0 " + QByteArray::number(idle) + "\n");
    }
    // Two filler lines take the place of the header of /proc/net/wireless. The signal level is the
    // number after the link quality and carries a trailing dot, as the kernel writes it.
    void setWiFi(int dbm)
    {
        test::writeFile(dir.path() + "/net/wireless",
            "h\nh\nwlan0: 0000 50. " + QByteArray::number(dbm) + ". -256 0 0 0 0 0 0\n");
    }
    // Taking the disk away leaves an empty file instead of deleting it, so the probe reads a table
    // with no mounts.
    void setDisks(bool present)
    {
        test::writeFile(dir.path() + "/self/mountinfo",
            present ? "28 1 8:1 / / rw - ext4 /dev/sda1 rw\n" : "");
    }
};

} // namespace

// The result is the shortest period that the URLs ask for, held to 60 s at the top but not limited
// at the bottom. Zero, -4 and minus infinity come back as they are, and the timer applies its own
// floor later.
TEST(MonitorInterval, ShortestPeriodThePadsAskFor)
{
    struct Case {
        QStringList urls;
        double period;
    };
    // A monitor URL with no usable interval counts as 2 s, and that includes numbers with a space
    // before or after. Of two interval keys the first one wins, so 3 and 0.5 give 3. With no
    // monitor URL, or with a volume URL beside one, the answer is 0.2 s. The scheme is matched by
    // case, so SYS is not taken for a monitor. An infinite interval never beats a finite one,
    // hence 5 in the mixed case.
    const Case cases[] = {
        {{}, 0.2},
        {{"https://example.com", "sys://shortcut?keys=cmd+c"}, 0.2},
        {{"sys://monitor/cpu?interval=0.5"}, 0.5},
        {{"sys://monitor/cpu"}, 2.0},
        {{"sys://monitor/cpu", "sys://monitor/mem?interval=5"}, 2.0},
        {{"sys://monitor/cpu?interval=120"}, 60.0},
        {{"sys://volume?theme=bh_knob", "sys://monitor/cpu?interval=1.5"}, 0.2},
        {{"sys://vol", "sys://monitor/cpu?interval=5"}, 0.2},
        {{"sys://monitor/cpu?interval=fast"}, 2.0},
        {{"sys://monitor/cpu?interval= 1"}, 2.0},
        {{"sys://monitor/cpu?interval=1 "}, 2.0},
        {{"sys://monitor/cpu?interval"}, 2.0},
        {{"sys://monitor/cpu?interval=1e-1"}, 0.1},
        {{"sys://monitor/cpu?interval=3&interval=0.5"}, 3.0},
        {{"sys://monitor/cpu?interval=0"}, 0.0},
        {{"sys://monitor/cpu?interval=-4"}, -4.0},
        {{"sys://monitor/cpu?interval=nan"}, 2.0},
        {{"sys://monitor/cpu?interval=inf", "sys://monitor/mem?interval=5"}, 5.0},
        {{"sys://monitor/cpu?interval=-inf"}, -std::numeric_limits<double>::infinity()},
        {{"SYS://monitor/cpu?interval=0.5"}, 0.2},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SystemInfoFeed::monitorInterval(c.urls), c.period) << c.urls.join(' ').toStdString();
}

TEST(MonitorTimer, TickKeepsThePeriodWithinATenthOfASecond)
{
    FakeHost host;
    Machine machine;
    PadModeMonitorProcessor probes(machine.roots());
    SystemInfoFeed feed(host.hooks(), &probes);
    // There is no period until the timer has been started.
    EXPECT_FALSE(feed.timerPeriod());
    host.urls = {"sys://monitor/cpu"};
    feed.startMonitorTimer();
    EXPECT_DOUBLE_EQ(*feed.timerPeriod(), 2.0);

    // 1.95 differs from the running 2.0 by 0.05, under a tenth, so the timer is left alone. The
    // next step, 1.5, differs by 0.5 and replaces it.
    host.urls = {"sys://monitor/cpu?interval=1.95"};
    feed.monitorTimerTick();
    EXPECT_DOUBLE_EQ(*feed.timerPeriod(), 2.0);
    host.urls = {"sys://monitor/cpu?interval=1.5"};
    feed.monitorTimerTick();
    EXPECT_DOUBLE_EQ(*feed.timerPeriod(), 1.5);
    // With no URLs left the period drops to the 0.2 s default, and the timer keeps a period
    // instead of stopping.
    host.urls = {};
    feed.monitorTimerTick();
    EXPECT_DOUBLE_EQ(*feed.timerPeriod(), 0.2);
}

// monitorInterval lets these values through, so the floor has to be applied where the timer is
// armed. Without it a zero or negative period would fire without pause.
TEST(MonitorTimer, ZeroOrNegativeIntervalDoesNotSpin)
{
    FakeHost host;
    Machine machine;
    PadModeMonitorProcessor probes(machine.roots());
    SystemInfoFeed feed(host.hooks(), &probes);
    for (const char* url : {"sys://monitor/cpu?interval=0", "sys://monitor/cpu?interval=-3",
             "sys://monitor/cpu?interval=1e-9", "sys://monitor/cpu?interval=-inf"}) {
        host.urls = {url};
        // The same feed is started again for the next URL, so the count begins afresh while a
        // timer from the previous round may still be running.
        host.gateChecks = 0;
        feed.startMonitorTimer();
        EXPECT_DOUBLE_EQ(*feed.timerPeriod(), 0.2);
        test::spin(900);
        // About four ticks of 0.2 s, each one push through the gate; no re-arming churn.
        EXPECT_GE(host.gateChecks.load(), 2) << url;
        // The upper bound catches a second timer left running or a period below the floor. 900 ms
        // at 0.2 s has room for four ticks, and two more are allowed for timing.
        EXPECT_LE(host.gateChecks.load(), 6) << url;
        EXPECT_DOUBLE_EQ(*feed.timerPeriod(), SystemInfoFeed::kDefaultMinimumPeriod);
    }
}

// With no receiver the feed does not sample at all. With one, the sample is also published
// locally, and the two transports are served independently of each other.
TEST(SystemInfoPush, WhoReceivesTheFigures)
{
    struct Case {
        const char* name;
        bool wifi;
        int usb;
        bool wifiFails;
        int wifiSends, usbSends;
        bool sampled;
    };
    // The usb column is a number of peers while usbSends counts calls, so two peers still mean one
    // send. In the last row the failed Wi-Fi attempt is counted and USB gets its copy all the
    // same.
    const Case cases[] = {
        {"nobody connected", false, 0, false, 0, 0, false},
        {"Wi-Fi only", true, 0, false, 1, 0, true},
        {"USB only", false, 1, false, 0, 1, true},
        {"both", true, 2, false, 1, 1, true},
        {"failed Wi-Fi send keeps USB", true, 1, true, 1, 1, true},
    };
    for (const Case& c : cases) {
        FakeHost host;
        Machine machine;
        PadModeMonitorProcessor probes(machine.roots());
        SystemInfoFeed feed(host.hooks(), &probes);
        host.wifiConnected = c.wifi;
        host.usbAllowed = c.usb;
        host.wifiFails = c.wifiFails;
        feed.pushSystemInfo();
        // The sends have to be finished before they are counted, otherwise a zero could just mean
        // too early.
        feed.waitUntilIdle();
        EXPECT_EQ(host.sent(true), c.wifiSends) << c.name;
        EXPECT_EQ(host.sent(false), c.usbSends) << c.name;
        if (c.sampled)
            EXPECT_TRUE(test::waitFor([&] { return host.publishedCount() == 1; }, 2000)) << c.name;
        else {
            // Runs any queued delivery first, so that a sample published by mistake would be
            // counted.
            QCoreApplication::processEvents();
            EXPECT_EQ(host.publishedCount(), 0) << c.name;
        }
        if (c.wifiSends && c.usbSends) {
            std::lock_guard lock(host.m);
            EXPECT_EQ(host.wifiSent[0], host.usbSent[0]) << c.name; // encoded once
        }
    }
}

// Four pushes on a hand-driven clock show which figures are fresh and which come from a cache.
TEST(SystemInfoPush, MessageCarriesEveryKeyAndTheCachesHoldTheirTimes)
{
    FakeHost host;
    host.usbAllowed = 1;
    Machine machine;
    PadModeMonitorProcessor probes(machine.roots());
    SystemInfoFeed feed(host.hooks(), &probes);
    auto now = std::chrono::steady_clock::time_point(std::chrono::hours(1000));
    // The clock reads the local variable by reference, so adding to now moves the feed's time
    // without any real waiting.
    feed.setClock([&now] { return now; });

    // The offset is added to the clock and not measured from the start. The four pushes therefore
    // happen at 0, 1, 6 and 31 s.
    auto pushAt = [&](std::chrono::milliseconds offset) {
        now += offset;
        feed.pushSystemInfo();
        feed.waitUntilIdle();
        std::lock_guard lock(host.m);
        return SystemInfoMessage::decode(host.usbSent.last());
    };

    auto first = pushAt(std::chrono::milliseconds(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->cpu, 0); // first sample: baseline only
    // The list is present but empty, because a load per core needs two readings.
    EXPECT_EQ(first->cpuCores, QList<double>());
    EXPECT_EQ(first->mem, 75.0);
    EXPECT_EQ(first->wifi, -56);
    ASSERT_TRUE(first->disks);
    EXPECT_EQ(first->disks->size(), 1);
    EXPECT_EQ(first->battery, 100); // no battery
    EXPECT_TRUE(first->isCharging);
    // These are optionals, so this checks that they are present and says nothing of their values.
    // A muted flag of false would pass as well.
    EXPECT_TRUE(first->gpu && first->isMuted && first->displayBrightness && first->displayBlackout);
    EXPECT_EQ(first->displayBrightness->value("1"), 30.0);
    EXPECT_EQ(first->displayBlackout->value("1"), true);

    // Busy time grows by 30 and idle time by 10, so the core was busy for 30 of 40 units, or 75 %.
    machine.setCPU(130, 110);
    machine.setWiFi(-70);
    machine.setDisks(false);
    auto second = pushAt(std::chrono::seconds(1));
    EXPECT_EQ(second->cpuCores, QList<double>({75.0}));
    EXPECT_EQ(second->wifi, -56);     // cached for 5 s
    EXPECT_EQ(second->disks->size(), 1); // cached for 30 s

    // At 6 s the Wi-Fi reading from the first push is older than 5 s and is taken again, while the
    // disk list is still within its 30 s.
    auto third = pushAt(std::chrono::seconds(5));
    EXPECT_EQ(third->wifi, -70);
    EXPECT_EQ(third->disks->size(), 1);

    // At 31 s the disk list has expired too, and the empty mount table finally shows.
    auto fourth = pushAt(std::chrono::seconds(25));
    EXPECT_EQ(fourth->disks->size(), 0);

    // Publication trails the sends, so all four samples must have arrived before they are indexed
    // below.
    ASSERT_TRUE(test::waitFor([&] { return host.publishedCount() == 4; }, 2000));
    std::lock_guard lock(host.m);
    EXPECT_EQ(host.published[1].cpuCores, QList<double>({75.0}));
    EXPECT_EQ(host.published[2].wifi, -70);
    EXPECT_EQ(host.published[3].disks.size(), 0);
    EXPECT_EQ(host.published[0].mem, 75.0);
}

TEST(SystemInfoPush, FeedGoneBeforeItsSampleIsPublished)
{
    FakeHost host;
    host.wifiConnected = true;
    Machine machine;
    PadModeMonitorProcessor probes(machine.roots());
    {
        // The inner scope destroys the feed after its send is done but before the application's
        // thread has handled events.
        SystemInfoFeed feed(host.hooks(), &probes);
        feed.pushSystemInfo();
        feed.waitUntilIdle();
    }
    // Handling events now must not deliver the sample of a feed that no longer exists. The send
    // made earlier still stands.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.publishedCount(), 0);
    EXPECT_EQ(host.sent(true), 1);
}
