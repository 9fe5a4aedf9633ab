#pragma once
#include "core/SerialQueue.h"
#include "monitor/AudioLevelMeter.h"
#include "monitor/DelayedWork.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrune {

class PulseMonitorCapture;
class SleepWake;

// The system-audio level meter: records what the computer plays, turns it
// into smoothed left/right levels and sends the 3-byte level packet at most
// 60 times a second. With no remote listening it drops buffers unprocessed
// (soft standby) and stops capturing after the idle time-out (deep sleep);
// the next remote brings it back. Every operation may be called from any
// thread except where noted.
class SystemAudioCaptureManager {
public:
    struct Hooks {
        // Audio queue: every connected, permitted USB remote (should only queue the write).
        std::function<void(const QByteArray&)> sendToUSBRemotes;
        // Main thread: permitted Wi-Fi peers that are not also attached by USB.
        std::function<void(const QByteArray&)> sendToWiFiRemotesNotOnUSB;
    };

    // The process-wide instance; follows logind's sleep and wake.
    static SystemAudioCaptureManager& shared();

    SystemAudioCaptureManager();
    ~SystemAudioCaptureManager();
    SystemAudioCaptureManager(const SystemAudioCaptureManager&) = delete;
    SystemAudioCaptureManager& operator=(const SystemAudioCaptureManager&) = delete;

    void setHooks(Hooks hooks);

    bool isCapturing() const;
    bool isSoftStandby() const { return softStandby_; }

    // Returns at once. A start while one is starting or running adds no second stream.
    void startCapture();
    void stopCapture();
    // The number of listening remotes (connected Wi-Fi peers plus permitted
    // USB remotes); handled on the audio queue.
    void updatePeerCount(int count);

    // Follows the computer's sleep and wake from this source (main thread;
    // the shared instance follows logind's).
    void followSleepWake(std::unique_ptr<SleepWake> source);
    void handleSleepNotification();
    void handleWakeNotification();
    void scheduleRestart(std::chrono::milliseconds delay);
    void restartCapture();

    // Injectable timings (defaults 300 s and 2.0 s).
    void setIdleTimeout(std::chrono::milliseconds timeout) { idleTimeoutMs_ = timeout.count(); }
    void setWakeRestartDelay(std::chrono::milliseconds delay) { wakeDelayMs_ = delay.count(); }

    // Waits until everything queued on the audio queue has run.
    void waitUntilIdle();

private:
    enum class CaptureState { Stopped, Starting, Capturing };

    void processAudioBuffer(const std::vector<float>& samples, size_t frames, int channels); // audio queue
    void armDeepSleep();   // audio queue
    void deepSleepCheck(); // audio queue
    std::shared_ptr<PulseMonitorCapture> takeCapture(); // any state -> stopped
    void disposeLater(std::shared_ptr<PulseMonitorCapture> capture);

    mutable std::mutex stateMutex_;
    std::shared_ptr<PulseMonitorCapture> capture_; // the stream, starting or running
    CaptureState state_ = CaptureState::Stopped;
    uint64_t generation_ = 0; // tells the callbacks of an old stream apart

    std::mutex hooksMutex_;
    std::shared_ptr<const Hooks> hooks_;

    std::atomic<bool> softStandby_ {false}; // written on the audio queue only
    AudioLevelMeter meter_;                 // audio queue only
    std::atomic<int64_t> idleTimeoutMs_ {300000};
    std::atomic<int64_t> wakeDelayMs_ {2000};
    std::atomic<bool> stopping_ {false};

    std::unique_ptr<SleepWake> sleepWake_;

    SerialQueue audioQueue_ {"com.kestrune.audioCaptureQueue"};
    SerialQueue idleQueue_ {"com.kestrune.captureIdleQueue"};
    SerialQueue restartQueue_ {"com.kestrune.audioRestartQueue"};
    DelayedWork idleDeepSleepWorkItem_ {idleQueue_};
    DelayedWork restartWorkItem_ {restartQueue_};
};

} // namespace kestrune
