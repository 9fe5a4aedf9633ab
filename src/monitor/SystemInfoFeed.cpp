/*
 * Samples the machine's figures on a timer and sends them to the connected remotes. Each tick on
 * the main thread passes a gate that wants at least one remote, then queues one job on the sampler
 * queue, which reads the probes, publishes the sample to the host and sends the encoded message.
 * The tick also works out the period again, so changed PADs take effect without a restart. The
 * Wi-Fi and disk caches belong to the sampler queue and need no lock.
 */
#include "monitor/SystemInfoFeed.h"

#include "core/MainThread.h"
#include "model/NumberText.h"
#include "model/UrlQuery.h"

#include <QPointer>

#include <cmath>

namespace kestrune {

SystemInfoFeed::SystemInfoFeed(Hooks hooks, PadModeMonitorProcessor* probes, QObject* parent)
    : QObject(parent)
    , hooks_(std::move(hooks))
    , probes_(probes ? probes : &PadModeMonitorProcessor::shared())
    , clock_([] { return std::chrono::steady_clock::now(); })
{
    monitorTimer_ = new QTimer(this);
    monitorTimer_->setTimerType(Qt::PreciseTimer);
    connect(monitorTimer_, &QTimer::timeout, this, &SystemInfoFeed::monitorTimerTick);
}

SystemInfoFeed::~SystemInfoFeed()
{
    // Set first so that a job still waiting skips its sampling; the sync then waits for a running
    // one, which uses this.
    stopping_ = true;
    samplerQueue_.sync([] {});
}

// Takes the smallest period asked for, starting from 60: "interval=5" beside a volume PAD gives
// 0.2, and "interval=90" alone gives 60. The matched flag tells that last case from a list in
// which no PAD asks, which gives 0.2.
double SystemInfoFeed::monitorInterval(const QStringList& actionURLs)
{
    double minimum = 60.0;
    bool matched = false;
    for (const QString& url : actionURLs) {
        double asks = 0;
        if (url.startsWith(QLatin1String("sys://monitor"))) {
            asks = 2.0;
            if (const auto items = urlQueryItems(url))
                if (const auto value = firstQueryValue(*items, QStringLiteral("interval")))
                    if (const auto number = parseCDouble(*value))
                        // "nan" is no number to wait for; -inf is floored with the rest.
                        asks = std::isnan(*number) ? 2.0 : *number;
        } else if (url.startsWith(QLatin1String("sys://volume")) || url.startsWith(QLatin1String("sys://vol"))) {
            asks = 0.2;
        } else {
            continue;
        }
        matched = true;
        if (asks < minimum)
            minimum = asks;
    }
    return matched ? minimum : 0.2;
}

double SystemInfoFeed::monitorInterval() const
{
    return monitorInterval(hooks_.cachedActionURLs ? hooks_.cachedActionURLs() : QStringList());
}

double SystemInfoFeed::timerPeriodFor(double interval, double floor)
{
    // An interval of 5 stays 5, while 0 or an infinity becomes the floor.
    return std::isfinite(interval) && interval >= floor ? interval : floor;
}

double SystemInfoFeed::effectivePeriod(double interval) const
{
    return timerPeriodFor(interval, minimumPeriod_);
}

void SystemInfoFeed::startMonitorTimer()
{
    const double period = effectivePeriod(monitorInterval());
    timerPeriod_ = period;
    // 0.2 s becomes 200 ms. The lower bound of 1 matters for a tiny minimum period, as a QTimer at
    // 0 fires on every pass of the event loop.
    monitorTimer_->start(std::max(1, int(std::lround(period * 1000.0))));
}

void SystemInfoFeed::monitorTimerTick()
{
    pushSystemInfo();
    // Compares the floored periods, so a PAD asking for 0 does not restart the timer on every
    // tick. From 2.0 to 2.05 the timer is left alone, from 2.0 to 0.2 it is restarted.
    const double next = effectivePeriod(monitorInterval());
    if (!timerPeriod_ || std::fabs(next - *timerPeriod_) > 0.1)
        startMonitorTimer();
}

std::optional<double> SystemInfoFeed::timerPeriod() const
{
    return timerPeriod_;
}

void SystemInfoFeed::setClock(Clock clock)
{
    clock_ = std::move(clock);
}

void SystemInfoFeed::pushSystemInfo()
{
    if (stopping_)
        return;
    const bool wifi = hooks_.hasWiFiRemotes && hooks_.hasWiFiRemotes();
    // Remotes on a cable want the figures as much as the wireless ones.
    if (!wifi && !(hooks_.usbAllowedPeerCount && hooks_.usbAllowedPeerCount() >= 1))
        return;
    // Only the push that turns the flag from false to true queues a job. The job clears it before
    // sampling, so at most one waits behind the one running.
    if (pending_.exchange(true))
        return;
    samplerQueue_.async([this] {
        pending_ = false;
        if (!stopping_)
            collectAndSendSystemInfo();
    });
}

void SystemInfoFeed::waitUntilIdle()
{
    samplerQueue_.sync([] {});
}

void SystemInfoFeed::collectAndSendSystemInfo()
{
    PadModeMonitorProcessor& probes = *probes_;
    const CPULoad cpu = probes.readCPULoad();
    const double gpu = probes.readGPULoad();
    const double mem = probes.readMemoryUsage();
    const int64_t volume = probes.readVolume();
    const bool muted = probes.readMute();
    const BatteryState battery = probes.readBattery();

    const auto now = clock_();
    using Seconds = std::chrono::duration<double>;
    // With ticks at 0, 2, 4 and 6 s the Wi-Fi figure is read at 0 and 6, and the cached value
    // serves in between.
    if (!lastWiFiUpdate_ || Seconds(now - *lastWiFiUpdate_).count() >= kWiFiRefreshSeconds) {
        cachedWiFiRSSI_ = probes.readWiFiRSSI();
        lastWiFiUpdate_ = now;
    }
    if (!lastDiskUpdate_ || Seconds(now - *lastDiskUpdate_).count() >= kDiskRefreshSeconds) {
        cachedDiskInfo_ = probes.readDiskInfos();
        lastDiskUpdate_ = now;
    }

    if (hooks_.publishSystemSample) {
        // The values follow the order of SystemSample's fields; reordering those would silently
        // swap figures of the same type.
        SystemSample sample {cpu.total, cpu.cores, gpu, mem, volume, cachedWiFiRSSI_, battery.percent,
            battery.isCharging, cachedDiskInfo_};
        // The destructor drains the sampler queue but not the main thread's, so this call may run
        // after the feed is gone.
        QPointer<SystemInfoFeed> self(this);
        runOnMain([self, sample = std::move(sample)] {
            if (self && self->hooks_.publishSystemSample)
                self->hooks_.publishSystemSample(sample);
        });
    }

    // Asked again because the remotes may have left while the probes were read.
    const bool wifiWanted = hooks_.hasWiFiRemotes && hooks_.hasWiFiRemotes();
    const int usbCount = hooks_.usbAllowedPeerCount ? hooks_.usbAllowedPeerCount() : 0;
    if (!wifiWanted && usbCount < 1)
        return;

    SystemInfoMessage message;
    message.cpu = cpu.total;
    message.cpuCores = cpu.cores;
    message.gpu = gpu;
    message.mem = mem;
    message.volume = volume;
    message.wifi = cachedWiFiRSSI_;
    message.battery = battery.percent;
    message.isCharging = battery.isCharging;
    message.disks = cachedDiskInfo_;
    message.isMuted = muted;
    // Without the hook the maps are empty but still set, so they are encoded as empty objects.
    const DisplayDimmerState dimmer = hooks_.displayState ? hooks_.displayState() : DisplayDimmerState {};
    message.displayBrightness = dimmer.brightnessPercentByDisplay;
    message.displayBlackout = dimmer.blackoutByDisplay;
    // One non-finite figure drops the whole message, though the host has already been handed its
    // sample.
    const std::optional<QByteArray> bytes = message.encode();
    if (!bytes)
        return;

    // A failed wireless send must not cost the cabled remotes their figures.
    if (wifiWanted && hooks_.sendToWiFiRemotes)
        (void)hooks_.sendToWiFiRemotes(*bytes);
    if (usbCount >= 1 && hooks_.sendToUSBRemotes)
        hooks_.sendToUSBRemotes(*bytes);
}

} // namespace kestrune
