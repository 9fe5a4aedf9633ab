/*
 * Checks the system probes against directory trees that stand in for /proc, /sys, /dev and the
 * mounted file systems, then against the tools of the running machine. MonitorRoots tells a
 * PadModeMonitorProcessor where to look: at checked-in fixtures, at a temporary tree the test
 * rewrites, or by default at the real system. CPU load is worked out from the difference between
 * two reads, so those tests read once for a baseline before they expect a figure. Volume and mute
 * come from the process-wide AudioOutput instead, which the test replaces with a fake.
 */
#include "monitor/PadModeMonitorProcessor.h"
#include "platform/AudioOutput.h"
#include "support/TempHome.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/statvfs.h>

using namespace kestrune;

namespace {

// The order of the four roots is proc, sys, dev, fs; all are strings, so a swapped pair would
// still compile.
MonitorRoots fixtureRoots(const QString& name)
{
    const QString base = QStringLiteral(KESTRUNE_TEST_DIR "/fixtures/") + name;
    return {base + "/proc", base + "/sys", base + "/dev", base + "/fs"};
}

// Builds one line in the field order of /proc/stat. The two guest fields at the end are always 0.
QByteArray statLine(const char* cpu, uint64_t user, uint64_t nice, uint64_t system, uint64_t idle,
    uint64_t iowait = 0, uint64_t irq = 0, uint64_t softirq = 0, uint64_t steal = 0)
{
    return QByteArray(cpu) + ' ' + QByteArray::number(quint64(user)) + ' ' + QByteArray::number(quint64(nice)) + ' '
        + QByteArray::number(quint64(system)) + ' ' + QByteArray::number(quint64(idle)) + ' '
        + QByteArray::number(quint64(iowait)) + ' ' + QByteArray::number(quint64(irq)) + ' '
        + QByteArray::number(quint64(softirq)) + ' ' + QByteArray::number(quint64(steal)) + " 0 0\n";
}

// A /proc/stat the test rewrites between calls.
struct StatTree {
    QTemporaryDir dir;
    // All four roots are the same directory, so the file written as "stat" is the one found under
    // the proc root.
    MonitorRoots roots() const { return {dir.path(), dir.path(), dir.path(), dir.path()}; }
    // The summary "cpu" line never changes between writes. A total taken from it would stay at 0,
    // so the totals expected below can only come from the per-core lines. A failed ASSERT here
    // leaves write() but not the calling test.
    void write(const QByteArray& cores)
    {
        ASSERT_TRUE(test::writeFile(dir.path() + "/stat",
            "cpu  1 2 3 4 5 6 7 8 0 0\n" + cores + "intr 12345 0 0\nctxt 999\nbtime 1700000000\n"));
    }
};

class FakeAudio final : public AudioOutput {
public:
    // An empty optional stands for an output that cannot tell its volume or mute state.
    std::optional<double> vol;
    std::optional<bool> muted;
    bool available() const override { return true; }
    std::optional<double> volume() override { return vol; }
    bool setVolume(double) override { return false; }
    std::optional<bool> isMuted() override { return muted; }
    bool setMuted(bool) override { return false; }
};

} // namespace

TEST(CPULoadProbe, FirstSampleIsZeroThenPerCoreFromTheDifference)
{
    StatTree tree;
    tree.write(statLine("cpu0", 100, 0, 100, 800) + statLine("cpu1", 0, 0, 0, 1000));
    PadModeMonitorProcessor probes(tree.roots());
    const CPULoad first = probes.readCPULoad();
    EXPECT_EQ(first.total, 0);
    EXPECT_TRUE(first.cores.isEmpty());

    // cpu0: 60 busy (user, nice, system, irq, softirq, steal) + 40 idle (idle + iowait);
    // cpu1: no tick elapsed at all.
    tree.write(statLine("cpu0", 110, 10, 110, 830, 10, 10, 10, 10) + statLine("cpu1", 0, 0, 0, 1000));
    const CPULoad second = probes.readCPULoad();
    ASSERT_EQ(second.cores.size(), 2);
    EXPECT_DOUBLE_EQ(second.cores[0], 60.0);
    EXPECT_DOUBLE_EQ(second.cores[1], 0.0);
    // The total weighs cores by elapsed ticks, 60 of 100, and is not the mean of the cores, which
    // would be 30.
    EXPECT_DOUBLE_EQ(second.total, 60.0);

    // Nothing elapsed anywhere: 0 and no cores.
    const CPULoad idle = probes.readCPULoad();
    EXPECT_EQ(idle.total, 0);
    EXPECT_TRUE(idle.cores.isEmpty());
}

TEST(CPULoadProbe, CountersBeyond32BitsAndAChangingProcessorCount)
{
    StatTree tree;
    // Above 2^32 (about 4.29 billion), so counters cut to 32 bits would be caught.
    const uint64_t big = 5'000'000'000ULL;
    tree.write(statLine("cpu0", big, 0, 0, big) + statLine("cpu1", big, 0, 0, big) + statLine("cpu2", 100, 0, 0, 100));
    PadModeMonitorProcessor probes(tree.roots());
    probes.readCPULoad();

    // cpu1 went offline, cpu3 came online, cpu2's counters went back (reset).
    tree.write(statLine("cpu0", big + 300, 0, 0, big + 100) + statLine("cpu2", 0, 0, 0, 0)
        + statLine("cpu3", 50, 0, 0, 50));
    CPULoad load = probes.readCPULoad();
    ASSERT_EQ(load.cores.size(), 3);
    // 300 busy ticks of 400 elapsed. From here on the index follows the order of the lines, not
    // the processor number: cores[1] is cpu2 and cores[2] is cpu3, so baselines have to be matched
    // by name.
    EXPECT_DOUBLE_EQ(load.cores[0], 75.0);
    // The counters fell from 100 to 0; an unsigned subtraction without a check would wrap to a
    // huge load.
    EXPECT_DOUBLE_EQ(load.cores[1], 0.0);
    EXPECT_DOUBLE_EQ(load.cores[2], 0.0); // no baseline yet
    // Only cpu0 counts towards the total, 300 of 400, because cpu2 and cpu3 give no usable
    // difference.
    EXPECT_DOUBLE_EQ(load.total, 75.0);

    tree.write(statLine("cpu0", big + 300, 0, 0, big + 200) + statLine("cpu2", 0, 0, 0, 0)
        + statLine("cpu3", 150, 0, 0, 50));
    load = probes.readCPULoad();
    ASSERT_EQ(load.cores.size(), 3);
    EXPECT_DOUBLE_EQ(load.cores[0], 0.0);
    // cpu3 now has a baseline: busy goes from 50 to 150 while idle stays at 50.
    EXPECT_DOUBLE_EQ(load.cores[2], 100.0);
    // 100 busy ticks from cpu3 out of 200 elapsed, 100 each on cpu0 and cpu3.
    EXPECT_DOUBLE_EQ(load.total, 50.0);
}

TEST(CPULoadProbe, UnreadableStatKeepsTheBaseline)
{
    StatTree tree;
    PadModeMonitorProcessor probes(tree.roots());
    EXPECT_TRUE(probes.readCPULoad().cores.isEmpty()); // no file yet
    tree.write(statLine("cpu0", 0, 0, 0, 0));
    probes.readCPULoad(); // baseline
    ASSERT_TRUE(QFile::remove(tree.dir.path() + "/stat"));
    EXPECT_TRUE(probes.readCPULoad().cores.isEmpty());
    tree.write(statLine("cpu0", 10, 0, 0, 30));
    // 10 busy ticks of 40 elapsed. Had the failed read dropped the baseline, this would count as a
    // first sample and give 0.
    EXPECT_DOUBLE_EQ(probes.readCPULoad().total, 25.0);
}

TEST(MetricProbes, LaptopTree)
{
    // The expected numbers belong to the fixture files, so a change to that tree has to be made
    // here too.
    PadModeMonitorProcessor probes(fixtureRoots("laptop"));
    EXPECT_DOUBLE_EQ(probes.readMemoryUsage(), 25.0); // (16 - 12) / 16
    EXPECT_DOUBLE_EQ(probes.readGPULoad(), 37.0);     // card1; card0 has no counter
    const BatteryState battery = probes.readBattery();
    EXPECT_EQ(battery.percent, 83);
    EXPECT_TRUE(battery.isCharging);
    EXPECT_EQ(probes.readWiFiRSSI(), -56);
}

TEST(MetricProbes, DesktopTreeFallsBack)
{
    PadModeMonitorProcessor probes(fixtureRoots("desktop"));
    EXPECT_DOUBLE_EQ(probes.readMemoryUsage(), 40.0); // no MemAvailable
    EXPECT_DOUBLE_EQ(probes.readGPULoad(), 0.0);      // counter is not a number
    const BatteryState battery = probes.readBattery(); // only a mouse battery
    EXPECT_EQ(battery.percent, 100);
    EXPECT_TRUE(battery.isCharging);
    EXPECT_EQ(probes.readWiFiRSSI(), 0); // no wireless interface
    EXPECT_TRUE(probes.readCPULoad().cores.isEmpty());

    // With nothing readable at all each probe still returns a plain value: 40 % memory, a full
    // battery, no disks and no signal. The memory figure is the same fallback as for a missing
    // MemAvailable.
    PadModeMonitorProcessor nothing({"/nonexistent", "/nonexistent", "/nonexistent", "/nonexistent"});
    EXPECT_DOUBLE_EQ(nothing.readMemoryUsage(), 40.0);
    EXPECT_EQ(nothing.readBattery().percent, 100);
    EXPECT_TRUE(nothing.readDiskInfos().isEmpty());
    EXPECT_EQ(nothing.readWiFiRSSI(), 0);
}

TEST(MetricProbes, BatteryFieldsMissingAndWiFiAsUnsignedByte)
{
    QTemporaryDir dir;
    const QString base = dir.path();
    ASSERT_TRUE(test::writeFile(base + "/class/power_supply/BAT1/type", "Battery\n"));
    ASSERT_TRUE(test::writeFile(base + "/class/power_supply/BAT1/status", "Full\n"));
    // The first two lines stand for the table's headings. The signal level is the third number
    // after the interface name and may end in a dot.
    ASSERT_TRUE(test::writeFile(base + "/net/wireless",
        "h1\nh2\nwlan0: 0000   54.  200.  -256  0 0 0 0 0 0\nwlan1: 0000 30. -80. -256 0 0 0 0 0 0\n"));
    PadModeMonitorProcessor probes({base, base, base, base});
    const BatteryState battery = probes.readBattery();
    EXPECT_EQ(battery.percent, 100); // no capacity
    // A battery that reports "Full" is not charging, whereas a machine without a battery is
    // reported as charging.
    EXPECT_FALSE(battery.isCharging);
    // 200 - 256 = -56. The -80 of wlan1 is already signed and must not be picked.
    EXPECT_EQ(probes.readWiFiRSSI(), -56); // the first interface, 200 as a signed byte
}

TEST(DiskProbe, RealDisksOnlyOncePerDeviceWithLabels)
{
    const MonitorRoots roots = fixtureRoots("laptop");
    // The fixture mount points are ordinary directories on one real file system, so each disk
    // found must report that file system's size. f_blocks counts units of f_frsize, hence the
    // product.
    struct statvfs st {};
    ASSERT_EQ(statvfs(roots.fs.toLocal8Bit().constData(), &st), 0);
    const auto total = int64_t(st.f_blocks) * int64_t(st.f_frsize);

    PadModeMonitorProcessor probes(roots);
    const QList<DiskInfo> disks = probes.readDiskInfos();
    QStringList names;
    for (const DiskInfo& d : disks) {
        names << d.name;
        EXPECT_EQ(d.total, total) << d.name.toStdString();
        // Free space can change while the test runs, so it is only held between bounds.
        EXPECT_GT(d.free, 0);
        EXPECT_LE(d.free, d.total);
    }
    // Not /boot/efi, snaps, overlays, pseudo file systems, the bind mount of
    // /home, or /mnt/gone whose mount point cannot be read.
    EXPECT_EQ(names, QStringList({"/", "My Data", "USB STICK"}));

    PadModeMonitorProcessor desktop(fixtureRoots("desktop"));
    // Two mounts of the same device count as one disk, reported under the root's name.
    const QList<DiskInfo> one = desktop.readDiskInfos(); // btrfs root and @home subvolume
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].name, "/");
}

TEST(VolumeProbes, FromTheAudioOutputWithFallbacks)
{
    struct Case {
        std::optional<double> vol;
        std::optional<bool> muted;
        int64_t volume;
        bool mute;
    };
    // 0.427 gives 42 because the fraction is cut off, not rounded. Unknown values fall back to 50
    // and unmuted, but a known volume of 0.0 must stay 0 and not be taken for a missing one.
    const Case cases[] = {
        {0.427, true, 42, true},
        {1.5, false, 100, false}, // software boost past 100 %
        {std::nullopt, std::nullopt, 50, false},
        {0.0, std::nullopt, 0, false},
    };
    // One processor serves all the cases, so it has to look up the shared output at each read and
    // not hold on to an earlier one.
    PadModeMonitorProcessor probes;
    for (const Case& c : cases) {
        auto fake = std::make_unique<FakeAudio>();
        // Filled in before the move below, after which this pointer is empty.
        fake->vol = c.vol;
        fake->muted = c.muted;
        AudioOutput::setShared(std::move(fake));
        EXPECT_EQ(probes.readVolume(), c.volume);
        EXPECT_EQ(probes.readMute(), c.mute);
    }
    // The shared output outlives the test, so the fake is taken out again for the tests that
    // follow.
    AudioOutput::setShared(nullptr);
}

namespace {
// Returns an empty string if the program is missing, takes longer than 10 s or exits with an
// error; callers must check for that before they parse.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}
} // namespace

TEST(MetricProbesOnThisMachine, AgreeWithFreeDfAndNproc)
{
    PadModeMonitorProcessor probes;

    // free -b: "Mem: total used free shared buff/cache available"
    const QString free = run("free", {"-b"});
    if (free.isEmpty())
        GTEST_SKIP() << "free is not available";
    QStringList mem;
    for (const QString& line : free.split('\n'))
        if (line.startsWith("Mem:"))
            mem = line.split(' ', Qt::SkipEmptyParts);
    // The label and six numbers: index 1 is the total and index 6 the available memory.
    ASSERT_GE(mem.size(), 7);
    const double total = mem[1].toDouble(), available = mem[6].toDouble();
    // Two percentage points of slack, since memory use moves between the two readings.
    EXPECT_NEAR(probes.readMemoryUsage(), (total - available) / total * 100.0, 2.0);

    // Sets the baseline. The 50 ms pause lets a few clock ticks pass, as the counters advance in
    // ticks.
    probes.readCPULoad();
    QThread::msleep(50);
    const CPULoad load = probes.readCPULoad();
    const int online = run("getconf", {"_NPROCESSORS_ONLN"}).trimmed().toInt();
    const int nproc = run("nproc", {}).trimmed().toInt();
    // If no tick was counted the list may be empty, and then there is nothing to compare.
    if (!load.cores.isEmpty()) {
        EXPECT_EQ(load.cores.size(), online);
        EXPECT_GE(load.cores.size(), nproc); // nproc honours the affinity mask
    }
    for (double core : load.cores) {
        EXPECT_GE(core, 0.0);
        EXPECT_LE(core, 100.0);
    }

    // Every disk we report is a file system df shows with the same size.
    const QString df = run("df", {"-B1", "--output=size,avail,target"});
    ASSERT_FALSE(df.isEmpty());
    QList<QPair<int64_t, int64_t>> rows;
    for (const QString& line : df.split('\n').mid(1)) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        // The mount point may hold spaces and split into more fields, so at least three are
        // accepted and only the two leading numbers used.
        if (f.size() >= 3)
            rows.append({f[0].toLongLong(), f[1].toLongLong()});
    }
    for (const DiskInfo& d : probes.readDiskInfos()) {
        bool found = false;
        // The size must match to the byte, but free space only within 256 MiB, because other
        // programs may write between the two readings. The comparison is with df's available
        // space.
        for (const auto& [size, avail] : rows)
            if (size == d.total && std::llabs(avail - d.free) < 256LL * 1024 * 1024)
                found = true;
        EXPECT_TRUE(found) << d.name.toStdString() << " " << d.total;
    }
}
