#pragma once
#include "core/SerialQueue.h"
#include "monitor/PadModeMonitorProcessor.h"
#include "monitor/SystemInfoMessage.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace kestrune {

// One sample of the figures the host shows and publishes.
struct SystemSample {
    double cpu = 0;
    QList<double> cpuCores;
    double gpu = 0;
    double mem = 0;
    int64_t volume = 0;
    int64_t wifi = 0;
    int64_t battery = 0;
    bool isCharging = false;
    QList<DiskInfo> disks;
    bool operator==(const SystemSample&) const = default;
};

// The software dimmer's figures as "sys_info" carries them, keyed "0" to "4".
struct DisplayDimmerState {
    QMap<QString, double> brightnessPercentByDisplay;
    QMap<QString, bool> blackoutByDisplay;
};

// The periodic "sys_info" push: a repeating main-thread timer whose period
// follows the MONITOR PADs, a sampler on its own serial queue that keeps the
// Wi-Fi and disk caches, and sends through hooks that the peer host wires.
// Create, start and destroy it on the main thread; an owner destroys it
// before the things its hooks reach.
class SystemInfoFeed : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Main thread: the action URL of every cached PAD.
        std::function<QStringList()> cachedActionURLs;
        // Main thread: store one sample into the host's observable figures.
        std::function<void(const SystemSample&)> publishSystemSample;
        // Any thread: the session exists and at least one Wi-Fi peer is connected.
        std::function<bool()> hasWiFiRemotes;
        // Any thread: connected USB remotes whose permission flag is set.
        std::function<int()> usbAllowedPeerCount;
        // Sampler queue: one unreliable send to the connected, permitted Wi-Fi
        // peers (none permitted: nothing sent, success). False on a send error.
        std::function<bool(const QByteArray&)> sendToWiFiRemotes;
        // Sampler queue: frame once and write to every connected, permitted USB remote.
        std::function<void(const QByteArray&)> sendToUSBRemotes;
        // Sampler queue: the dimmer's current maps; empty maps when unset.
        std::function<DisplayDimmerState()> displayState;
    };
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The fastest period the system asks for itself (a volume PAD): no PAD
    // makes the timer tick faster.
    static constexpr double kMonitorPeriodFloor = 0.2; // seconds
    static constexpr double kDefaultMinimumPeriod = kMonitorPeriodFloor;
    static constexpr double kWiFiRefreshSeconds = 5.0;
    static constexpr double kDiskRefreshSeconds = 30.0;

    explicit SystemInfoFeed(Hooks hooks, PadModeMonitorProcessor* probes = nullptr, QObject* parent = nullptr);
    ~SystemInfoFeed() override;

    // Shortest period in seconds that the PADs ask for: "interval" of a
    // "sys://monitor" URL (2.0 when unusable, the floor when not finite),
    // 0.2 for volume PADs, at most 60.0; 0.2 when no PAD asks. Unbounded
    // below otherwise, as the PADs give it.
    static double monitorInterval(const QStringList& actionURLs);
    double monitorInterval() const;
    // The period a timer runs at for that interval: never below floor, and
    // the floor for a zero, negative or non-finite one.
    static double timerPeriodFor(double interval, double floor = kMonitorPeriodFloor);

    // (Re)schedules the repeating timer at monitorInterval(), never below
    // the minimum period so that a period of 0 or less cannot spin.
    void startMonitorTimer();
    // The timer's body: push, then reschedule when the period moved by more than 0.1 s.
    void monitorTimerTick();
    // The push gate: samples and sends when a Wi-Fi peer is connected or a
    // permitted USB remote is attached. Any thread; returns at once, and a
    // push while one waits in the queue adds nothing.
    void pushSystemInfo();

    // Seconds of the running timer; nothing before startMonitorTimer.
    std::optional<double> timerPeriod() const;
    void setMinimumPeriod(double seconds) { minimumPeriod_ = seconds; }
    void setClock(Clock clock); // call before the first push
    // Waits until queued samples have been taken and sent (tests, shutdown).
    void waitUntilIdle();

private:
    double effectivePeriod(double interval) const;
    void collectAndSendSystemInfo(); // sampler queue

    Hooks hooks_;
    PadModeMonitorProcessor* probes_;
    Clock clock_;
    QTimer* monitorTimer_ = nullptr;
    std::optional<double> timerPeriod_;
    double minimumPeriod_ = kDefaultMinimumPeriod;
    std::atomic<bool> pending_ {false};
    std::atomic<bool> stopping_ {false};

    // Sampler queue only.
    std::optional<std::chrono::steady_clock::time_point> lastDiskUpdate_;
    QList<DiskInfo> cachedDiskInfo_;
    std::optional<std::chrono::steady_clock::time_point> lastWiFiUpdate_;
    int64_t cachedWiFiRSSI_ = 0;

    SerialQueue samplerQueue_ {"com.kestrune.sysInfoQueue"}; // last: drained first
};

} // namespace kestrune
