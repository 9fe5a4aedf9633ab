/*
 * Keeps one recording of the system's audio running while it is wanted and turns its buffers into
 * level packets. Samples arrive on the stream's loop thread, are copied to the audio queue,
 * metered there and handed to the hooks, the Wi-Fi one by way of the main thread. stateMutex_
 * guards the stream, its state and a generation number that lets callbacks of a replaced stream be
 * ignored. Standby changes on the audio queue, while delayed restarts and the disposal of failed
 * streams run on the restart queue.
 */
#include "monitor/SystemAudioCaptureManager.h"

#include "core/Log.h"
#include "core/MainThread.h"
#include "core/Numbers.h"
#include "monitor/PulseMonitorCapture.h"
#include "platform/SleepWake.h"

#include <QCoreApplication>

namespace kestrune {

namespace {

void log(const QString& text)
{
    logLine(QStringLiteral("[SystemAudioCaptureManager] ") + text);
}

double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

SystemAudioCaptureManager& SystemAudioCaptureManager::shared()
{
    // Lives for the process, so no exit-time teardown races its queues.
    static SystemAudioCaptureManager* instance = [] {
        auto* m = new SystemAudioCaptureManager;
        if (QCoreApplication::instance())
            runOnMain([m] { m->followSleepWake(makeLinuxSleepWake()); });
        return m;
    }();
    return *instance;
}

SystemAudioCaptureManager::SystemAudioCaptureManager()
    : hooks_(std::make_shared<const Hooks>())
{
}

SystemAudioCaptureManager::~SystemAudioCaptureManager()
{
    // Set before the capture is taken: a startCapture already past its check holds stateMutex_
    // until capture_ is set, so takeCapture waits and finds that stream, and a later one sees the
    // flag and refuses.
    stopping_ = true;
    idleDeepSleepWorkItem_.shutdown();
    restartWorkItem_.shutdown();
    if (auto capture = takeCapture())
        capture->stop();
    // Queued work holds a bare this, so the queues are drained before the members go, the restart
    // queue twice to cover work added meanwhile.
    restartQueue_.sync([] {});
    idleQueue_.sync([] {});
    audioQueue_.sync([] {});
    restartQueue_.sync([] {});
}

void SystemAudioCaptureManager::followSleepWake(std::unique_ptr<SleepWake> source)
{
    sleepWake_ = std::move(source);
    if (!sleepWake_)
        return;
    // The source is also the context object of the connections, so replacing it drops the old
    // connections with it.
    QObject::connect(sleepWake_.get(), &SleepWake::willSleep, sleepWake_.get(), [this] { handleSleepNotification(); });
    QObject::connect(sleepWake_.get(), &SleepWake::didWake, sleepWake_.get(), [this] { handleWakeNotification(); });
}

void SystemAudioCaptureManager::setHooks(Hooks hooks)
{
    // A buffer being processed keeps the snapshot it already took, so a swap cannot change the
    // hooks halfway through a packet.
    auto next = std::make_shared<const Hooks>(std::move(hooks));
    std::lock_guard lock(hooksMutex_);
    hooks_ = std::move(next);
}

bool SystemAudioCaptureManager::isCapturing() const
{
    std::lock_guard lock(stateMutex_);
    return state_ == CaptureState::Capturing;
}

// The mutex stays held to the end, so an onStarted that arrives early waits and cannot have its
// Capturing overwritten by Starting. Starting counts as busy, which keeps a second call from
// opening another stream.
void SystemAudioCaptureManager::startCapture()
{
    std::lock_guard lock(stateMutex_);
    if (stopping_ || state_ != CaptureState::Stopped)
        return;
    const uint64_t generation = ++generation_;

    PulseMonitorCapture::Callbacks callbacks;
    callbacks.onSamples = [this](const float* data, size_t frames, int channels) {
        if (softStandby_)
            return; // nobody listens: no work at all
        // The metering runs later on another thread, so it needs its own copy; 480 frames of 2
        // channels make 960 floats.
        std::vector<float> copy(data, data + frames * size_t(channels));
        audioQueue_.async([this, copy = std::move(copy), frames, channels] {
            processAudioBuffer(copy, frames, channels);
        });
    };
    callbacks.onStarted = [this, generation] {
        std::lock_guard lock(stateMutex_);
        if (generation != generation_)
            return;
        state_ = CaptureState::Capturing;
        log(QStringLiteral("✅ System audio capture started successfully."));
    };
    callbacks.onStartFailed = [this, generation](const QString& error) {
        std::shared_ptr<PulseMonitorCapture> dead;
        {
            std::lock_guard lock(stateMutex_);
            if (generation != generation_)
                return;
            log(QStringLiteral("❌ Error starting audio capture: ") + error);
            // This runs on the loop thread, where stop() is not allowed, so the stream is only
            // moved out here and stopped on the restart queue.
            dead = std::move(capture_);
            state_ = CaptureState::Stopped;
        }
        disposeLater(std::move(dead));
    };
    callbacks.onStoppedByItself = [this, generation](const QString& error) {
        std::shared_ptr<PulseMonitorCapture> dead;
        {
            std::lock_guard lock(stateMutex_);
            if (generation != generation_)
                return;
            log(QStringLiteral("⚠️ Stream stopped with error: ") + error);
            dead = std::move(capture_);
            state_ = CaptureState::Stopped;
        }
        disposeLater(std::move(dead));
        // A stream that had been running is tried again after the wake delay, 2000 ms by default;
        // a failed start schedules nothing.
        scheduleRestart(std::chrono::milliseconds(wakeDelayMs_.load()));
    };

    auto capture = std::make_shared<PulseMonitorCapture>(std::move(callbacks));
    QString error;
    if (!capture->start(&error)) {
        log(QStringLiteral("❌ Error starting audio capture: ") + error);
        return;
    }
    capture_ = std::move(capture);
    state_ = CaptureState::Starting;
}

// Detaches the stream and raises the generation, so its late callbacks no longer match: a stream
// started as 5 finds 6 and returns without touching the state or scheduling a restart. Callers
// stop the result after the lock is released, because stop() joins the loop thread, whose
// callbacks wait for the same mutex. The result is null when there was no stream.
std::shared_ptr<PulseMonitorCapture> SystemAudioCaptureManager::takeCapture()
{
    std::lock_guard lock(stateMutex_);
    ++generation_;
    state_ = CaptureState::Stopped;
    return std::move(capture_);
}

// A stream that failed is torn down off its own loop thread.
void SystemAudioCaptureManager::disposeLater(std::shared_ptr<PulseMonitorCapture> capture)
{
    if (capture)
        restartQueue_.async([capture] { capture->stop(); });
}

void SystemAudioCaptureManager::stopCapture()
{
    {
        // Another thread may take the stream between this check and takeCapture; the null result
        // then ends the call quietly.
        std::lock_guard lock(stateMutex_);
        if (state_ == CaptureState::Stopped || !capture_)
            return;
    }
    if (auto capture = takeCapture()) {
        capture->stop();
        log(QStringLiteral("System audio capture stopped."));
    }
}

void SystemAudioCaptureManager::updatePeerCount(int count)
{
    audioQueue_.async([this, count] {
        if (stopping_)
            return;
        if (count < 1) {
            if (!softStandby_) {
                log(QStringLiteral("🌙 No remote peers connected. Entering Soft Standby (Drop Frame mode, timeout: %1s).")
                        .arg(idleTimeoutMs_.load() / 1000));
                softStandby_ = true;
            }
            armDeepSleep();
            return;
        }
        idleDeepSleepWorkItem_.cancel();
        if (softStandby_) {
            log(QStringLiteral("🚀 Remote peer connected (%1 peers). Exiting Soft Standby (0ms latency resume).").arg(count));
            softStandby_ = false;
        }
        // The state is copied out under the lock because startCapture locks the same non-recursive
        // mutex.
        bool stopped = false;
        {
            std::lock_guard lock(stateMutex_);
            stopped = state_ == CaptureState::Stopped;
        }
        if (stopped) {
            log(QStringLiteral("☀️ Remote peer connected. Starting capture from Deep Sleep."));
            startCapture();
        }
    });
}

void SystemAudioCaptureManager::armDeepSleep()
{
    // The timer fires on the idle queue and passes the check to the audio queue, where it lines up
    // with updatePeerCount: a remote counted first has cleared softStandby_, and the check does
    // nothing.
    idleDeepSleepWorkItem_.schedule(std::chrono::milliseconds(idleTimeoutMs_.load()), [this] {
        audioQueue_.async([this] { deepSleepCheck(); });
    });
}

void SystemAudioCaptureManager::deepSleepCheck()
{
    if (stopping_ || !softStandby_ || !isCapturing())
        return;
    log(QStringLiteral("💤 Idle timeout (%1s) reached with 0 peers. Entering Deep Sleep (stopCapture).")
            .arg(idleTimeoutMs_.load() / 1000));
    // softStandby_ stays set, so the next count of 1 or more clears it, finds the state Stopped
    // and starts capture again.
    stopCapture();
}

void SystemAudioCaptureManager::handleSleepNotification()
{
    log(QStringLiteral("🌙 Mac entering sleep. Stopping audio capture to release sleep assertions."));
    // Cancelled first, so that a waiting restart does not bring the stream back while the computer
    // goes to sleep.
    restartWorkItem_.cancel();
    idleDeepSleepWorkItem_.cancel();
    if (auto capture = takeCapture())
        capture->stop();
}

// Schedules a restart whether or not a stream ran before the sleep; restartCapture arms the idle
// timer again if standby is on.
void SystemAudioCaptureManager::handleWakeNotification()
{
    const int64_t delay = wakeDelayMs_.load();
    log(QStringLiteral("☀️ Wake notification detected. Scheduling stream restart in %1s.")
            .arg(shortestDoubleText(double(delay) / 1000.0)));
    scheduleRestart(std::chrono::milliseconds(delay));
}

void SystemAudioCaptureManager::scheduleRestart(std::chrono::milliseconds delay)
{
    restartWorkItem_.schedule(delay, [this] {
        if (stopping_)
            return;
        log(QStringLiteral("🔄 Executing scheduled capture restart."));
        restartCapture();
    });
}

void SystemAudioCaptureManager::restartCapture()
{
    // startCapture refuses any state but Stopped, so the old stream is taken out first.
    if (auto capture = takeCapture())
        capture->stop();
    startCapture();
    // A capture brought back while nobody listens must still fall asleep.
    audioQueue_.async([this] {
        if (!stopping_ && softStandby_)
            armDeepSleep();
    });
}

void SystemAudioCaptureManager::waitUntilIdle()
{
    audioQueue_.sync([] {});
}

void SystemAudioCaptureManager::processAudioBuffer(const std::vector<float>& samples, size_t frames, int channels)
{
    // Checked again because buffers may have been queued before standby began.
    if (softStandby_)
        return;
    const auto levels = meter_.process({SampleFormat::Float32, channels, frames, samples.data()}, monotonicSeconds());
    if (!levels)
        return;
    const QByteArray packet = vuLevelMessage(levels->left, levels->right);
    // The hooks run outside the lock, so a slow one does not hold up setHooks, and the shared
    // pointer keeps them alive until the main thread has made its call.
    std::shared_ptr<const Hooks> hooks;
    {
        std::lock_guard lock(hooksMutex_);
        hooks = hooks_;
    }
    if (hooks->sendToUSBRemotes)
        hooks->sendToUSBRemotes(packet);
    if (hooks->sendToWiFiRemotesNotOnUSB)
        runOnMain([hooks, packet] { hooks->sendToWiFiRemotesNotOnUSB(packet); });
}

} // namespace kestrune
