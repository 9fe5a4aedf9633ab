/*
 * Turns one press into one or more executor calls. The mute button takes a short path of its own;
 * other presses pass the debounce, the lookup of the host's cached config and an acknowledgement,
 * and then a switch on the prefix of their target. Targets without a listed prefix go to the
 * trigger executor, after an application is brought forward if one is named, and repeat when both
 * turbo values are positive. Jobs left with the main thread or a timer reach the router through a
 * shared token that its destructor sets to null.
 */
#include "actions/TriggerRouter.h"

#include "actions/PressFeedbackTiming.h"
#include "core/Log.h"
#include "core/MainThread.h"
#include "core/PercentEncoding.h"
#include "model/NumberText.h"

#include <QDateTime>
#include <QDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <limits>

namespace kestrune {

TriggerRouter::TriggerRouter(RouterHost& host, RouterExecutors executors, Clock clock, Scheduler scheduler)
    : host_(host)
    , executors_(std::move(executors))
    , clock_(clock ? std::move(clock) : Clock([] { return double(QDateTime::currentMSecsSinceEpoch()); }))
    , scheduler_(std::move(scheduler))
    , timerContext_(std::make_unique<QObject>())
    , alive_(std::make_shared<std::atomic<TriggerRouter*>>(this))
{
    // The lambda keeps a bare pointer to the context, which holds because both belong to this
    // router. Destroying the context drops the timers still waiting on it.
    if (!scheduler_)
        scheduler_ = [context = timerContext_.get()](int64_t ms, std::function<void()> fn) {
            // A timer waits at most about 24 days; longer intervals wait that long.
            const int wait = int(std::clamp<int64_t>(ms, 0, std::numeric_limits<int>::max()));
            // Clamped before the cast, so 3,000,000,000 ms waits 2,147,483,647 ms and a negative
            // wait becomes 0.
            QTimer::singleShot(wait, context, std::move(fn));
        };
}

TriggerRouter::~TriggerRouter()
{
    *alive_ = nullptr;
}

TriggerRouter::Mode TriggerRouter::modeFor(const QString& target)
{
    static const std::pair<const char*, Mode> table[] = {
        {"sys://trackpad", Mode::Trackpad},
        {"sys://control", Mode::Control},
        {"sys://volume", Mode::Control},
        {"sys://monitor/volume", Mode::Control},
        {"sys://knob/volume", Mode::Control},
        {"sys://dimmer", Mode::Control},
        {"sys://knob/dimmer", Mode::Control},
        {"sys://scroll", Mode::Control},
        {"sys://knob/scroll", Mode::Control},
        {"sys://shortcut", Mode::Control},
        {"sys://macro", Mode::Control},
        {"sys://monitor", Mode::Monitor},
        {"sys://workspace", Mode::Workspace},
    };
    for (const auto& [prefix, mode] : table)
        if (target.startsWith(QLatin1String(prefix)))
            return mode;
    return Mode::Trigger;
}

QString TriggerRouter::applicationToActivate(const QString& target, const ButtonConfig& config)
{
    if (target.startsWith("http://") || target.startsWith("https://") || target.startsWith("sys://"))
        return {};
    const QString lower = target.toLower();
    if (lower.endsWith(".app") || lower.endsWith(".app/")) {
        QString path = target;
        path.remove("file://");
        // A '%' that is no escape leaves the text as it was.
        const auto decoded = percentDecodeStrict(path.toUtf8());
        QString filePath = decoded ? QString::fromUtf8(*decoded) : target;
        while (filePath.endsWith('/') && filePath.size() > 1)
            filePath.chop(1);
        const QString component = filePath.section('/', -1);
        if (!component.isEmpty() && component != "/")
            return component;
        return config.targetApp.value_or(QString());
    }
    return config.targetApp.value_or(QString());
}

void TriggerRouter::handleTrigger(const QString& buttonId, const QString& url, int64_t debounceMs,
    const QString& peerName)
{
    // Tested before the debounce and the lookup, so each mute press counts, leaves no press time
    // behind and needs no PAD in the cache. The control executor gets a null config here.
    if (buttonId == QLatin1String(muteButtonId)) {
        // Only the mute action, never a URL the remote made up.
        runOnMain([alive = alive_, buttonId, peerName] {
            if (*alive)
                alive->load()->host_.recordTriggerAck(buttonId, peerName);
        });
        if (executors_.control)
            executors_.control(nullptr, QString::fromLatin1(muteActionURL));
        return;
    }

    const double now = clock_();
    // A button not seen before counts as pressed at time 0, which lets its first press through on
    // a clock that counts from 1970.
    const double last = lastTriggerTimes_.value(buttonId, 0.0);
    const bool isScroll = url.startsWith("sys://scroll");
    if (!isScroll) {
        // With debounceMs 300 the floor applies and a press 1000 ms after the last is dropped;
        // with 3000, one after 2500 ms is dropped too. A dropped press does not renew the stored
        // time, so the window runs from the last accepted press.
        const double elapsed = now - last;
        // A clock set back since the last press must not silence the PAD until it catches up.
        const bool discard = elapsed >= 0
            && (debounceMs <= 1200 ? elapsed < debounceFloorMs : elapsed < double(debounceMs));
        if (discard) {
            logLine("[ID0200.007] [Debounce] Discarded repeat trigger for " + buttonId + " from " + peerName);
            return;
        }
    }
    // Stored before the config lookup, so identifiers unknown to the host are debounced and
    // remembered too. The size limit below keeps them from piling up.
    lastTriggerTimes_.insert(buttonId, now);
    if (lastTriggerTimes_.size() > maxRememberedPresses)
        forgetStalePresses(now);

    const ButtonConfig* config = host_.cachedButtonConfig(buttonId);
    if (!config) {
        logLine("⚠️ [ID30050] No cached config for " + buttonId + ". Ignoring trigger from " + peerName + ".");
        return;
    }
    // Only a scroll press acts on the URL in the message; any other press runs the action stored
    // in the host's config.
    const QString target = trimmedWhitespaceAndNewlines(isScroll ? url : config->actionURL);
    if (target.isEmpty()) {
        runOnMain([alive = alive_, buttonId] {
            if (*alive)
                alive->load()->host_.logTrigger(buttonId, "(Unassigned)", "Skipped");
        });
        return;
    }

    // A timing set on the PAD wins over the one worked out from its target.
    std::optional<QString> timing = config->feedbackTiming;
    if (!timing)
        timing = pressFeedbackTimingText(target, config);
    runOnMain([alive = alive_, buttonId, timing, peerName] {
        if (*alive)
            alive->load()->host_.recordTriggerAckWithTiming(buttonId, timing, peerName);
    });

    switch (modeFor(target)) {
    case Mode::Control:
        if (executors_.control)
            executors_.control(config, target);
        return;
    case Mode::Workspace:
        if (executors_.workspace)
            executors_.workspace(config, target, peerName);
        return;
    // A monitor press has no executor: it is acknowledged and logged, nothing more.
    case Mode::Monitor:
        logLine("📊 VIEW Mode Triggered: " + target);
        return;
    case Mode::Trackpad:
        if (executors_.trackpad)
            executors_.trackpad(config, target);
        return;
    case Mode::Trigger:
        break;
    }

    const QString appName = applicationToActivate(target, *config);
    const int64_t count = config->turboCount.value_or(0);
    const int64_t interval = config->turboIntervalMs.value_or(0);
    if (appName.isEmpty()) {
        if (count > 0 && interval > 0)
            runTurboRepeat(count, buttonId, target, peerName, interval);
        else if (executors_.trigger)
            executors_.trigger(buttonId, target, peerName);
        return;
    }
    if (!executors_.activateTargetApp) {
        runTriggerAfterActivation(count, interval, buttonId, target, peerName);
        return;
    }
    // The callback holds the token weakly, so an activation that is slow to finish does not
    // prolong its life. The lock and the pointer test are both needed before the router is used.
    std::weak_ptr<std::atomic<TriggerRouter*>> weak = alive_;
    executors_.activateTargetApp(appName, [weak, count, interval, buttonId, target, peerName] {
        auto alive = weak.lock();
        if (alive && *alive)
            alive->load()->runTriggerAfterActivation(count, interval, buttonId, target, peerName);
    });
}

void TriggerRouter::runTriggerAfterActivation(int64_t count, int64_t interval, const QString& buttonId,
    const QString& target, const QString& peerName)
{
    // The same rule as on the path without an application: a count or an interval below 1 means a
    // single trigger.
    if (count < 1 || interval < 1) {
        if (executors_.trigger)
            executors_.trigger(buttonId, target, peerName);
        return;
    }
    runTurboRepeat(count, buttonId, target, peerName, interval);
}

void TriggerRouter::runTurboRepeat(int64_t count, const QString& buttonId, const QString& target,
    const QString& peerName, int64_t interval)
{
    // Repeats are paced by main-thread timers: nothing sleeps on a shared
    // pool thread, and a router that is gone stops them.
    runOnMain([alive = alive_, count, buttonId, target, peerName, interval] {
        if (auto* router = alive->load())
            router->turboStep(count, buttonId, target, peerName, interval);
    });
}

void TriggerRouter::turboStep(int64_t remaining, const QString& buttonId, const QString& target,
    const QString& peerName, int64_t interval)
{
    if (remaining <= 0)
        return;
    if (executors_.trigger)
        executors_.trigger(buttonId, target, peerName);
    // Stops before a timer is set for nothing. A count of 3 at 200 ms triggers at about 0, 200 and
    // 400 ms, with two timers.
    if (remaining == 1)
        return;
    // The texts are captured by value, since the references passed in may be gone when the timer
    // fires.
    scheduler_(interval, [alive = alive_, remaining, buttonId, target, peerName, interval] {
        if (auto* router = alive->load())
            router->turboStep(remaining - 1, buttonId, target, peerName, interval);
    });
}

void TriggerRouter::forgetStalePresses(double now)
{
    // A press older than ten minutes debounces nothing a remote would send.
    for (auto it = lastTriggerTimes_.begin(); it != lastTriggerTimes_.end();)
        it = (now - it.value() > 600'000.0) ? lastTriggerTimes_.erase(it) : std::next(it);
    // When too many recent presses remain, the one with the smallest time goes first. Each removal
    // scans the whole table, which stays cheap while handleTrigger calls this as soon as the limit
    // is passed.
    while (lastTriggerTimes_.size() > maxRememberedPresses) {
        auto oldest = lastTriggerTimes_.begin();
        for (auto it = lastTriggerTimes_.begin(); it != lastTriggerTimes_.end(); ++it)
            if (it.value() < oldest.value())
                oldest = it;
        lastTriggerTimes_.erase(oldest);
    }
}

} // namespace kestrune
