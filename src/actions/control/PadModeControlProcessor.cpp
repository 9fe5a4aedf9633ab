/*
 * Carries out CONTROL actions: output mute, scrolling, shortcuts, key macros and system actions.
 * Execute checks the URL, cancels the task still stored under the same URL and picks a handler by
 * prefix. Shortcuts and macros become coroutines that launch stores in a map by URL before it
 * starts them, and that call finish as their last step to remove themselves. The map is touched
 * only inside activeTasksQueue. Cancelling is a request: the coroutines look for it between
 * strokes and in the result of each pause.
 */
#include "actions/control/PadModeControlProcessor.h"

#include "actions/control/ActionUrl.h"
#include "actions/control/ControlHost.h"
#include "actions/control/MacroScript.h"
#include "actions/control/PadModeScrollProcessor.h"
#include "actions/control/SystemActions.h"
#include "actions/control/VirtualKeyCode.h"
#include "core/Log.h"
#include "core/MainThread.h"
#include "platform/AudioOutput.h"
#include "platform/InputSynth.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrune {

namespace {

// Milliseconds as nanoseconds; a count that does not fit is the longest wait.
std::chrono::nanoseconds milliseconds(int64_t ms)
{
    // The largest count whose product still fits is 9,223,372,036,854 ms; anything above it would
    // overflow the multiplication below.
    constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 1000000;
    if (ms > limit)
        return std::chrono::nanoseconds::max();
    return std::chrono::nanoseconds(ms * 1000000);
}

// Brings a pressed key up when the task ends in any way, even when its
// frame is torn down in the middle of the hold.
class HeldKey {
public:
    HeldKey(uint16_t keyCode, uint64_t flags)
        : keyCode_(keyCode)
        , flags_(flags)
    {
        // The key goes down as the object is made, so the object's lifetime is the hold.
        InputSynth::shared().postKey(keyCode_, true, modifiersForKeyFlags(flags_));
    }
    ~HeldKey() { release(); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;
    void release()
    {
        // An explicit release is followed by the destructor's; the flag makes the second one do
        // nothing, so the key-up is posted once.
        if (!down_)
            return;
        down_ = false;
        InputSynth& input = InputSynth::shared();
        input.postKey(keyCode_, false, modifiersForKeyFlags(flags_));
        if (flags_)
            input.releaseHeldModifiers();
    }

private:
    uint16_t keyCode_;
    uint64_t flags_;
    bool down_ = true;
};

} // namespace

// Down and up are posted together with no pause between them, so unlike pressKey this cannot be
// interrupted halfway and needs no HeldKey.
void typeKeyStroke(uint16_t keyCode, uint64_t flags)
{
    InputSynth& input = InputSynth::shared();
    const uint32_t mods = modifiersForKeyFlags(flags);
    input.postKey(keyCode, true, mods);
    input.postKey(keyCode, false, mods);
    if (flags)
        input.releaseHeldModifiers();
}

// The task and the values are taken by copy: the coroutine starts only when awaited and may be
// suspended during the hold, so it must own what it uses.
Async pressKey(ControlTaskPtr task, uint16_t keyCode, uint64_t flags, int64_t holdMs)
{
    HeldKey key(keyCode, flags);
    if (holdMs >= 1)
        (void)co_await task->sleepFor(milliseconds(holdMs)); // cut short by cancellation; the key comes up all the same
    key.release();
}

Async runMacroScript(ControlTaskPtr task, QString script)
{
    // The whole script is parsed before the first stroke, so the text is not read again while
    // typing.
    const std::vector<MacroStep> steps = parseMacroScript(script);
    for (const MacroStep& step : steps) {
        // pressKey returns no result, so this check is what ends the script after a cancel during
        // a hold.
        if (task->isCancelled())
            co_return;
        switch (step.kind) {
        case MacroStep::Kind::Wait:
        {
            const bool waited = co_await task->sleepFor(milliseconds(step.milliseconds));
            if (!waited)
                co_return;
            break;
        }
        case MacroStep::Kind::Press:
            co_await pressKey(task, step.keyCode, step.flags, step.milliseconds);
            break;
        case MacroStep::Kind::Turbo:
            for (int64_t j = 0; j < step.strokes; ++j) {
                if (task->isCancelled())
                    break;
                typeKeyStroke(step.keyCode, step.flags);
                // No gap follows the last stroke: 3 strokes have 2 gaps.
                if (j < step.strokes - 1) {
                    const bool waited = co_await task->sleepFor(std::chrono::nanoseconds(step.gapNs));
                    // Leaves the burst only; the check at the top of the next step then ends the
                    // script.
                    if (!waited)
                        break;
                }
            }
            break;
        }
    }
}

PadModeControlProcessor& PadModeControlProcessor::shared()
{
    static auto* instance = new PadModeControlProcessor; // never destroyed: tasks hold it
    return *instance;
}

PadModeControlProcessor::PadModeControlProcessor() = default;

PadModeControlProcessor::Repeat PadModeControlProcessor::repeatFor(const std::optional<ButtonConfig>& config)
{
    Repeat r;
    if (!config)
        return r;
    // An unset count, or one below 2, means a single run.
    r.count = config->turboCount && *config->turboCount >= 2 ? *config->turboCount : 1;
    // Repeats run on the main thread: without a wait between them a long run
    // would hold it to the end, unanswered and past stopping by a second
    // press. So at most one a millisecond, as in a macro's burst.
    r.pauseMs = std::max<int64_t>(config->turboIntervalMs.value_or(50), 1);
    return r;
}

void PadModeControlProcessor::execute(const std::optional<ButtonConfig>& config, const QString& url, ControlHost* hostManager)
{
    logLine("🎛️ CONTROL Mode Triggered: " + url);
    // A malformed URL stops here, before the cancel below, so it cannot end a running task.
    if (!isWellFormedActionUrl(url))
        return;

    // The key is the complete URL text, so two shortcuts that differ in any parameter run side by
    // side. After the cancel the press carries on and starts its action afresh.
    activeTasksQueue.sync([&] {
        auto it = activeTasks.find(url);
        if (it != activeTasks.end()) {
            it->second->cancel();
            activeTasks.erase(it);
        }
    });

    const auto items = urlQueryItems(url);
    // Points into the local list above and is valid only during this call. The handlers therefore
    // give their tasks copies of the values.
    const QList<UrlQueryItem>* query = items ? &*items : nullptr;
    if (url.startsWith(u"sys://volume"))
        handleVolume(query, hostManager);
    else if (url.startsWith(u"sys://scroll") || url.startsWith(u"sys://knob/scroll"))
        PadModeScrollProcessor::shared().execute(url);
    else if (url.startsWith(u"sys://shortcut"))
        handleShortcut(config, url, query);
    else if (url.startsWith(u"sys://macro"))
        handleMacro(config, url, query);
    else if (url.startsWith(u"sys://system"))
        handleSystem(url, query);
}

void PadModeControlProcessor::handleVolume(const QList<UrlQueryItem>* items, ControlHost* host)
{
    // A missing action compares unequal to the text, so it is turned away like any other action.
    if (!items || firstQueryValue(*items, QStringLiteral("action")) != u"toggle_mute")
        return;
    toggleOutputMute();
    if (host)
        host->pushSystemInfo();
}

bool PadModeControlProcessor::toggleOutputMute()
{
    AudioOutput& output = AudioOutput::shared();
    // An empty result means the state could not be read, which is not the same as unmuted; without
    // a known state there is nothing to invert.
    const auto muted = output.isMuted();
    if (!muted) {
        logLine("⚠️ System mute unchanged: no default output device could be read");
        return false;
    }
    if (!output.setMuted(!*muted)) {
        logLine("⚠️ System mute unchanged: the output device refused the change");
        return false;
    }
    logLine("🔊 System Mute Toggled");
    return true;
}

void PadModeControlProcessor::setOutputVolume(int64_t cc, double value)
{
    // NaN must be turned away here because clamp would pass it through unchanged. Other values are
    // limited, so 1.4 sets 1.0.
    if (cc != 1 || std::isnan(value))
        return;
    AudioOutput::shared().setVolume(std::clamp(value, 0.0, 1.0));
}

void PadModeControlProcessor::handleShortcut(const std::optional<ButtonConfig>& config, const QString& url,
    const QList<UrlQueryItem>* items)
{
    const auto key = items ? firstQueryValue(*items, QStringLiteral("key")) : std::nullopt;
    const auto code = key ? virtualKeyCode(*key) : std::nullopt;
    if (!code) {
        logLine("❌ Invalid shortcut URL: " + url);
        return;
    }
    // A code exists only if the list did, so items cannot be null here.
    const QString mods = firstQueryValue(*items, QStringLiteral("mods")).value_or(QString());
    auto task = ControlTask::create(url);
    // Calling shortcutTask only creates the suspended coroutine. Nothing is typed until launch has
    // stored the task and started it.
    launch(task, shortcutTask(task, *code, shortcutModifierFlags(mods), *key, mods, repeatFor(config)));
}

void PadModeControlProcessor::handleMacro(const std::optional<ButtonConfig>& config, const QString& url,
    const QList<UrlQueryItem>* items)
{
    if (items && firstQueryValue(*items, QStringLiteral("custom")) == u"true") {
        // With "custom=true" but no script, the press falls through to the lookup by id.
        if (const auto script = firstQueryValue(*items, QStringLiteral("script"))) {
            auto task = ControlTask::create(url);
            launch(task, customMacroTask(task, *script, repeatFor(config)));
            return;
        }
    }
    const auto id = items ? firstQueryValue(*items, QStringLiteral("id")) : std::nullopt;
    if (!id) {
        logLine("❌ Invalid macro URL: " + url);
        return;
    }
    uint64_t flags = 0;
    // Command+Shift+4 followed by Space is the macOS gesture for capturing a window; adding
    // Control sends the picture to the clipboard. Other ids end without a log line.
    if (*id == u"win_capture")
        flags = KeyFlagCommand | KeyFlagShift;
    else if (*id == u"win_capture_clip")
        flags = KeyFlagCommand | KeyFlagShift | KeyFlagControl;
    else
        return;
    const auto digit = virtualKeyCode(QStringLiteral("4"));
    const auto space = virtualKeyCode(QStringLiteral("space"));
    if (!digit || !space)
        return;
    auto task = ControlTask::create(url);
    launch(task, builtInMacroTask(task, *digit, *space, flags, *id));
}

void PadModeControlProcessor::handleSystem(const QString& url, const QList<UrlQueryItem>* items)
{
    const auto action = items ? firstQueryValue(*items, QStringLiteral("action")) : std::nullopt;
    if (!action) {
        logLine("❌ Invalid system URL: " + url);
        return;
    }
    const SystemAction* known = findSystemAction(*action);
    if (!known)
        return;
    const QString name = QString::fromUtf8(known->name);
    runSystemAction(planSystemAction(*known), [name](std::optional<QString> error) {
        // The name and the error are copied into the posted job, which may run after this handler
        // and the callback have returned.
        runOnMain([name, error] {
            if (error)
                logLine("❌ AppleScript Error: " + *error);
            else
                logLine("🖥️ System Action Executed: " + name);
        });
    });
}

void PadModeControlProcessor::launch(const ControlTaskPtr& task, Detached body)
{
    activeTasksQueue.sync([&] {
        // A press of the same URL on another thread may have stored its task
        // between our cancel and this store: cancel it too, so at most one
        // task per URL is ever left running.
        auto& slot = activeTasks[task->url()];
        if (slot && slot != task)
            slot->cancel();
        // Stored before the start, so that even a task that ends at once finds its entry to
        // remove.
        slot = task;
    });
    // Starting takes the handle out of body, so the destructor of body no longer destroys the
    // frame; from then on the coroutine frees itself.
    std::move(body).start();
}

void PadModeControlProcessor::finish(const ControlTaskPtr& task)
{
    activeTasksQueue.sync([&] {
        auto it = activeTasks.find(task->url());
        // The entry may already belong to a newer task of the same URL. Without the comparison, a
        // cancelled task that ends late would remove its successor, which a further press could
        // then no longer cancel.
        if (it != activeTasks.end() && it->second == task)
            activeTasks.erase(it);
    });
}

void PadModeControlProcessor::cancelAllTasks()
{
    activeTasksQueue.sync([&] {
        // The tasks may still be ending after this returns; their own finish then finds no entry
        // and changes nothing.
        for (auto& [url, task] : activeTasks)
            task->cancel();
        activeTasks.clear();
    });
}

bool PadModeControlProcessor::hasActiveTask(const QString& url)
{
    // Tells whether a task is stored, not whether a coroutine still runs: a cancelled one leaves
    // the map before it has ended.
    bool found = false;
    activeTasksQueue.sync([&] { found = activeTasks.count(url) > 0; });
    return found;
}

size_t PadModeControlProcessor::activeTaskCount()
{
    size_t n = 0;
    activeTasksQueue.sync([&] { n = activeTasks.size(); });
    return n;
}

Detached PadModeControlProcessor::shortcutTask(ControlTaskPtr task, uint16_t keyCode, uint64_t flags, QString key,
    QString mods, Repeat repeat)
{
    if (repeat.count <= 1) {
        // The first step is posted, so a second press may have cancelled the task before it gets
        // here.
        if (!task->isCancelled()) {
            typeKeyStroke(keyCode, flags);
            logLine("⌨️ Shortcut Executed: " + key + " + " + mods);
        }
        finish(task);
        co_return;
    }
    for (int64_t i = 0; i < repeat.count; ++i) {
        if (task->isCancelled())
            break;
        typeKeyStroke(keyCode, flags);
        // With a count of 3 and a pause of 50 ms the strokes fall at about 0, 50 and 100 ms, and
        // the task ends without a last wait.
        if (i < repeat.count - 1) {
            const bool waited = co_await task->sleepFor(milliseconds(repeat.pauseMs));
            if (!waited)
                break;
        }
    }
    if (!task->isCancelled())
        logLine("⌨️ Turbo Shortcut Executed: " + key + " (" + QString::number(repeat.count) + "x)");
    // Reached after a full run and after a cancel alike, so the entry does not stay behind.
    finish(task);
}

Detached PadModeControlProcessor::customMacroTask(ControlTaskPtr task, QString script, Repeat repeat)
{
    for (int64_t i = 0; i < repeat.count; ++i) {
        if (task->isCancelled())
            break;
        // A cancel inside the script only makes it return early. The pause below then gives false
        // at once, so no further round begins; in the last round the check before the log line
        // notices it.
        co_await runMacroScript(task, script);
        if (i < repeat.count - 1) {
            const bool waited = co_await task->sleepFor(milliseconds(repeat.pauseMs));
            if (!waited)
                break;
        }
    }
    if (!task->isCancelled())
        logLine(repeat.count >= 2 ? "⌨️ Custom Macro Executed (" + QString::number(repeat.count) + "x)"
                                  : QStringLiteral("⌨️ Custom Macro Executed"));
    finish(task);
}

Detached PadModeControlProcessor::builtInMacroTask(ControlTaskPtr task, uint16_t digitKey, uint16_t spaceKey,
    uint64_t flags, QString id)
{
    // Checked before the first stroke too, so a press cancelled before it
    // began does not start the capture twice.
    if (task->isCancelled()) {
        finish(task);
        co_return;
    }
    typeKeyStroke(digitKey, flags);
    // Gives the system 100 ms to react to the first stroke before Space is typed. A cancel in this
    // time leaves Space out.
    const bool waited = co_await task->sleepFor(std::chrono::milliseconds(100));
    if (!waited) {
        finish(task);
        co_return;
    }
    // Typed with no modifiers, because Space alone is the second half of the gesture.
    typeKeyStroke(spaceKey, 0);
    if (!task->isCancelled())
        logLine("⌨️ Macro Executed: " + id);
    finish(task);
}

} // namespace kestrune
