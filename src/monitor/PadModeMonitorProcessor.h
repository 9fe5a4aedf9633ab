#pragma once
#include "monitor/SystemInfoMessage.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kestrune {

// Where the probes look; tests point them at fixture trees.
struct MonitorRoots {
    QString proc = QStringLiteral("/proc");
    QString sys = QStringLiteral("/sys");
    QString dev = QStringLiteral("/dev");
    QString fs = QStringLiteral("/"); // prefix of the mount points handed to statvfs
};

struct CPULoad {
    double total = 0;    // percent of all processors
    QList<double> cores; // percent per logical processor, in the kernel's order
};

struct BatteryState {
    int64_t percent = 100;
    bool isCharging = true;
};

// The live-figure probes of the "sys_info" feed. Every probe answers at once
// and never fails outward: a missing file or an odd value gives the probe's
// fallback. Callable from any thread; only the CPU probe keeps state.
class PadModeMonitorProcessor {
public:
    explicit PadModeMonitorProcessor(MonitorRoots roots = {});
    static PadModeMonitorProcessor& shared();

    // First call after start: 0 and no cores (it only takes the baseline).
    CPULoad readCPULoad();
    double readGPULoad();      // 0 without a readable gpu_busy_percent
    double readMemoryUsage();  // (total - available) / total; 40 when unreadable
    int64_t readVolume();      // 0 to 100; 50 when unreadable
    bool readMute();           // false when unreadable
    BatteryState readBattery();  // no battery: 100 and charging
    QList<DiskInfo> readDiskInfos(); // local disk file systems, one entry per device
    int64_t readWiFiRSSI();    // dBm of the first wireless interface; 0 without one

    const MonitorRoots& roots() const { return roots_; }

private:
    struct CoreTicks {
        int id = 0;
        uint64_t busy = 0;
        uint64_t idle = 0;
    };
    bool readCoreTicks(std::vector<CoreTicks>& out) const;

    MonitorRoots roots_;
    std::mutex cpuInfoLock_;
    std::vector<CoreTicks> prevCPUInfo_; // guarded by cpuInfoLock_
    bool hasPrevCPUInfo_ = false;        // guarded by cpuInfoLock_
};

} // namespace kestrune
