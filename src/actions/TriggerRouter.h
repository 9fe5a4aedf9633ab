#pragma once
#include "model/ButtonConfig.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

// What the router needs of the peer host. Main thread.
class RouterHost {
public:
    virtual ~RouterHost() = default;
    // The host's cached PAD of that identifier, or null.
    virtual const ButtonConfig* cachedButtonConfig(const QString& buttonId) const = 0;
    // Counts the press and answers "trigger_ack" to the remote (no log line).
    virtual void recordTriggerAck(const QString& buttonId, const QString& peerName) = 0;
    // The same, with the feedback timing and the host's log line.
    virtual void recordTriggerAckWithTiming(const QString& buttonId, const std::optional<QString>& timing,
        const QString& peerName) = 0;
    virtual void logTrigger(const QString& buttonId, const QString& target, const QString& status) = 0;
};

// The executors a press is handed to, by mode; set at start-up.
struct RouterExecutors {
    std::function<void(const ButtonConfig* config, const QString& url)> control;
    std::function<void(const ButtonConfig* config, const QString& url, const QString& peerName)> workspace;
    std::function<void(const ButtonConfig* config, const QString& url)> trackpad;
    std::function<void(const QString& buttonId, const QString& url, const QString& peerName)> trigger;
    // Brings the application forward or launches it; calls done on the main thread in every case.
    std::function<void(const QString& appName, std::function<void()> done)> activateTargetApp;
};

// Decides what a press of a PAD does: the mute shortcut, the debounce, the
// lookup in the host's own cache, the acknowledgement and the executor of
// the PAD's mode (turbo PADs repeat). Lives on the main thread.
class TriggerRouter {
public:
    enum class Mode { Trackpad, Control, Monitor, Workspace, Trigger };
    static constexpr const char* muteButtonId = "sys_volume_mute";
    // The mute shortcut carries out this action only, whatever the message says.
    static constexpr const char* muteActionURL = "sys://volume?action=toggle_mute";
    static constexpr double debounceFloorMs = 1200.0;
    // Above this many remembered PADs the stale ones are forgotten.
    static constexpr int maxRememberedPresses = 1024;

    using Clock = std::function<double()>; // milliseconds since 1970
    // Runs fn on the main thread after that many milliseconds.
    using Scheduler = std::function<void(int64_t ms, std::function<void()> fn)>;

    TriggerRouter(RouterHost& host, RouterExecutors executors, Clock clock = {}, Scheduler scheduler = {});
    ~TriggerRouter();

    void handleTrigger(const QString& buttonId, const QString& url, int64_t debounceMs, const QString& peerName);

    static Mode modeFor(const QString& target);
    // The application to bring forward before a TRIGGER target runs; empty for none.
    static QString applicationToActivate(const QString& target, const ButtonConfig& config);

    int rememberedPressCount() const { return int(lastTriggerTimes_.size()); }

private:
    void runTriggerAfterActivation(int64_t count, int64_t interval, const QString& buttonId, const QString& target,
        const QString& peerName);
    void runTurboRepeat(int64_t count, const QString& buttonId, const QString& target, const QString& peerName,
        int64_t interval);
    void turboStep(int64_t remaining, const QString& buttonId, const QString& target, const QString& peerName,
        int64_t interval);
    void forgetStalePresses(double now);

    RouterHost& host_;
    RouterExecutors executors_;
    Clock clock_;
    Scheduler scheduler_;
    std::unique_ptr<QObject> timerContext_; // its timers end with the router
    QHash<QString, double> lastTriggerTimes_;
    // Jobs that outlive the router see it gone through this token.
    std::shared_ptr<std::atomic<TriggerRouter*>> alive_;
};

} // namespace kestrune
