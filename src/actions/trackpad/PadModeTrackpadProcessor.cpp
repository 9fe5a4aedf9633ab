/*
 * Turns pad gestures and action URLs into pointer moves, clicks, drags and wheel steps through
 * InputSynth, and swipes into control actions. The public gesture calls only put a block on
 * queue_; s_ is read and written inside such blocks, so the code counts on the queue running them
 * one at a time and in order. Moves and scrolls first refresh their settings from the config the
 * host holds for the active button, while clicks and drags use the state as it stands. The blocks
 * capture this, so the processor must outlive them.
 */
#include "actions/trackpad/PadModeTrackpadProcessor.h"

#include "actions/control/ActionUrl.h"
#include "actions/control/PadModeControlProcessor.h"
#include "core/Log.h"
#include "core/PercentEncoding.h"
#include "model/NumberText.h"
#include "platform/InputSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

namespace kestrune {

namespace {

// The limit is the same on both sides, so the smallest int32_t never occurs and negating a wheel
// value in accumulateScroll cannot overflow.
constexpr double wheelLimit = double(std::numeric_limits<int32_t>::max());

void pause()
{
    // Sleeps on the queue, so a click delays the gestures queued behind it, not the caller.
    std::this_thread::sleep_for(std::chrono::microseconds(PadModeTrackpadProcessor::clickPauseMicroseconds));
}

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// The query of an action URL as the URL parser gives it; nothing for a URL
// that does not parse or has no query.
std::optional<QList<UrlQueryItem>> queryOf(const QString& url)
{
    if (!isWellFormedActionUrl(url))
        return std::nullopt;
    return urlQueryItems(url);
}

double scrollRatioOf(const ButtonConfig& config)
{
    if (config.scrollAccelRatio && std::isfinite(*config.scrollAccelRatio))
        return *config.scrollAccelRatio;
    return PadModeTrackpadProcessor::defaultScrollAccelRatio;
}

} // namespace

PadModeTrackpadProcessor& PadModeTrackpadProcessor::shared()
{
    static PadModeTrackpadProcessor instance;
    return instance;
}

PadModeTrackpadProcessor::PadModeTrackpadProcessor(ControlExecutor control)
    : control_(std::move(control))
{
    // An executor passed in replaces the shared control processor, and swipes then go to it alone.
    if (!control_)
        control_ = [](const QString& url, ControlHost* host) {
            PadModeControlProcessor::shared().execute(std::nullopt, url, host);
        };
}

std::optional<double> PadModeTrackpadProcessor::accelFromText(const QString& text)
{
    const std::optional<double> value = parseCDouble(text);
    // "nan" and "inf" read as numbers, but they must never reach the pointer.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    // A number out of range is pulled to the nearer limit, not refused. Only text without a finite
    // number returns nothing, and refreshSettings then keeps the accel it had.
    return std::clamp(*value, minAccel, maxAccel);
}

// Returns the name of the query parameter that holds the swipe's action, or an empty string when
// neither axis passes the threshold. With a threshold of T, dx = -3T and dy = -2T give "g_3up":
// the vertical axis wins even when the horizontal one is longer.
QString PadModeTrackpadProcessor::swipeItemFor(double dx, double dy)
{
    // Vertical first: a slanted swipe that is clearly up or down goes there.
    if (dy < -swipeThreshold)
        return QStringLiteral("g_3up");
    if (dy > swipeThreshold)
        return QStringLiteral("g_3down");
    if (dx < -swipeThreshold)
        return QStringLiteral("g_3left");
    if (dx > swipeThreshold)
        return QStringLiteral("g_3right");
    return {};
}

void PadModeTrackpadProcessor::moveCursor(const std::optional<QString>& buttonId, double dx, double dy, HostPtr host)
{
    queue_.async([this, buttonId, dx, dy, host = std::move(host)] {
        // Without an id the gesture belongs to the button that was active before.
        if (buttonId)
            s_.currentActiveButtonId = buttonId;
        refreshSettings(host.get());
        postMove(dx, dy);
    });
}

void PadModeTrackpadProcessor::scroll(const std::optional<QString>& buttonId, HostPtr host, double dx, double dy)
{
    queue_.async([this, buttonId, dx, dy, host = std::move(host)] {
        if (buttonId)
            s_.currentActiveButtonId = buttonId;
        refreshSettings(host.get());
        accumulateScroll(dx, dy);
    });
}

void PadModeTrackpadProcessor::click(const std::optional<QString>& buttonId, const QString& button)
{
    queue_.async([this, buttonId, button] {
        if (buttonId)
            s_.currentActiveButtonId = buttonId;
        postClick(button);
    });
}

void PadModeTrackpadProcessor::beginDrag()
{
    queue_.async([this] {
        s_.isDragging = true;
        postDragButton(true);
    });
}

void PadModeTrackpadProcessor::endDrag()
{
    queue_.async([this] {
        s_.isDragging = false;
        postDragButton(false);
    });
}

void PadModeTrackpadProcessor::releaseDragIfHeld()
{
    // The check runs inside the block, so it sees a beginDrag queued just before it. Unlike
    // endDrag, it posts no release when nothing is held.
    queue_.async([this] {
        if (!s_.isDragging)
            return;
        s_.isDragging = false;
        postDragButton(false);
    });
}

void PadModeTrackpadProcessor::handleSwipe(const std::optional<QString>& buttonId, HostPtr host, double dx, double dy)
{
    queue_.async([this, buttonId, dx, dy, host = std::move(host)] { runSwipe(buttonId, host.get(), dx, dy); });
}

void PadModeTrackpadProcessor::execute(const std::optional<ButtonConfig>& config, const QString& url, HostPtr host)
{
    queue_.async([this, config, url, host = std::move(host)] { runEntry(config, url, host); });
}

void PadModeTrackpadProcessor::waitUntilIdle()
{
    // The empty block runs after those already queued, so its return means they are done.
    queue_.sync([] { });
}

PadModeTrackpadProcessor::State PadModeTrackpadProcessor::state()
{
    State copy;
    queue_.sync([&] { copy = s_; });
    return copy;
}

// Loads the settings of the active button from its cached config, not from the URL given to
// execute. Each early return leaves the settings in s_ as they were.
void PadModeTrackpadProcessor::refreshSettings(TrackpadHost* host)
{
    if (!s_.currentActiveButtonId || !host)
        return;
    const std::optional<ButtonConfig> config = host->cachedButtonConfig(*s_.currentActiveButtonId);
    if (!config)
        return;
    const std::optional<QList<UrlQueryItem>> items = queryOf(config->actionURL);
    if (!items)
        return;
    if (!items->isEmpty()) {
        // A setting the PAD does not carry keeps the value the previous PAD gave it.
        if (const auto text = firstQueryValue(*items, QStringLiteral("accel")))
            if (const auto accel = accelFromText(*text))
                s_.currentAccel = *accel;
        // The match is exact: "TRUE" or "yes" turns natural scrolling off.
        if (const auto natural = firstQueryValue(*items, QStringLiteral("naturalScroll")))
            s_.currentNaturalScroll = *natural == QLatin1String("true") || *natural == QLatin1String("1");
    }
    // Unlike accel, a missing ratio does not keep the previous button's value; it goes back to the
    // default.
    s_.currentScrollAccelRatio = scrollRatioOf(*config);
}

void PadModeTrackpadProcessor::postMove(double dx, double dy)
{
    InputSynth& input = InputSynth::shared();
    if (!finite(dx, dy) || !input.available())
        return;
    const QPointF at = input.pointerPosition();
    // Deltas are relative to where the pointer is now: at x = 100, a dx of 4 with accel 1.5 moves
    // it to 106. Finite inputs can still overflow here, hence the second check.
    const QPointF target(at.x() + dx * s_.currentAccel, at.y() + dy * s_.currentAccel);
    if (!finite(target.x(), target.y()))
        return;
    input.movePointer(target, s_.isDragging);
}

void PadModeTrackpadProcessor::postClick(const QString& button)
{
    const bool left = button == QLatin1String("left");
    const bool right = button == QLatin1String("right");
    const bool twice = button == QLatin1String("double");
    if (!left && !right && !twice)
        return;
    InputSynth& input = InputSynth::shared();
    if (!input.available())
        return;
    // Read once, so press and release, and both halves of a double click, land on the same spot.
    const QPointF at = input.pointerPosition();
    const MouseButton b = right ? MouseButton::Right : MouseButton::Left;
    // X has no click count: two clicks within the double-click time are a double click.
    input.postButton(b, true, at, 1);
    pause();
    input.postButton(b, false, at, 1);
    if (!twice)
        return;
    pause();
    input.postButton(b, true, at, 2);
    pause();
    input.postButton(b, false, at, 2);
}

void PadModeTrackpadProcessor::postDragButton(bool down)
{
    InputSynth& input = InputSynth::shared();
    if (!input.available())
        return;
    input.postButton(MouseButton::Left, down, input.pointerPosition(), 1);
}

void PadModeTrackpadProcessor::accumulateScroll(double dx, double dy)
{
    const double factor = s_.currentAccel * s_.currentScrollAccelRatio;
    const double sign = s_.currentNaturalScroll ? 1.0 : -1.0;
    const double addX = dx * sign * factor;
    const double addY = dy * sign * factor;
    // A NaN added to an accumulator would stay there and spoil every later scroll, so such a delta
    // is dropped first.
    if (!finite(addX, addY))
        return;
    // Kept within the wheel's 32-bit range, so a flood of huge deltas posts
    // at most the largest wheel value and the remainder stays meaningful.
    s_.scrollAccumulatorX = std::clamp(s_.scrollAccumulatorX + addX, -wheelLimit, wheelLimit);
    s_.scrollAccumulatorY = std::clamp(s_.scrollAccumulatorY + addY, -wheelLimit, wheelLimit);
    // Wheel values are whole, so the fraction waits for the next call. With a factor of 0.5 and
    // natural scrolling, a dy of 1.5 adds 0.75 and posts nothing; the same delta again makes 1.5,
    // posts 1 and leaves 0.5. Truncating toward zero treats both directions alike.
    const auto wx = int32_t(std::trunc(s_.scrollAccumulatorX));
    const auto wy = int32_t(std::trunc(s_.scrollAccumulatorY));
    if (wx == 0 && wy == 0)
        return;
    // Wheel 1 (vertical) positive scrolls up, wheel 2 (horizontal) positive
    // scrolls left; the input service counts right as positive.
    InputSynth::shared().postScroll(-wx, wy);
    s_.scrollAccumulatorX -= wx;
    s_.scrollAccumulatorY -= wy;
}

void PadModeTrackpadProcessor::runSwipe(const std::optional<QString>& buttonId, TrackpadHost* host, double dx, double dy)
{
    if (!buttonId || !host)
        return;
    const std::optional<ButtonConfig> config = host->cachedButtonConfig(*buttonId);
    if (!config)
        return;
    const std::optional<QList<UrlQueryItem>> items = queryOf(config->actionURL);
    if (!items)
        return;
    const QString name = swipeItemFor(dx, dy);
    if (name.isEmpty())
        return;
    const std::optional<QString> value = firstQueryValue(*items, name);
    if (!value || *value == QLatin1String("sys://none"))
        return;
    // The editor encodes the nested address once more than the query needs.
    const std::optional<QByteArray> decoded = percentDecodeStrict(value->toUtf8());
    // A malformed percent sequence drops the swipe instead of running a half-decoded address.
    if (!decoded)
        return;
    control_(QString::fromUtf8(*decoded), host->controlHost());
}

void PadModeTrackpadProcessor::runEntry(const std::optional<ButtonConfig>& config, const QString& url, const HostPtr& host)
{
    logLine(QStringLiteral("🖱️ TRACKPAD Mode Triggered: ") + url);
    // An entry without a config clears the active button, so refreshSettings returns at once and
    // the earlier settings stay in force.
    s_.currentActiveButtonId = config ? std::optional<QString>(config->id()) : std::nullopt;
    hostManager_ = host;

    const std::optional<QList<UrlQueryItem>> items = queryOf(url);
    if (!items) {
        logLine(QStringLiteral("❌ TRACKPAD: Invalid URL format: ") + url);
        return;
    }
    refreshSettings(host.get());
    logLine(QStringLiteral("🌀 TRACKPAD EXECUTE: parsed naturalScroll=")
        + (s_.currentNaturalScroll ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(" from URL: ") + url);

    const std::optional<QString> action = firstQueryValue(*items, QStringLiteral("action"));
    if (!action)
        return;

    if (*action == QLatin1String("move")) {
        const auto number = [&](const char* name) -> std::optional<double> {
            const auto text = firstQueryValue(*items, QString::fromLatin1(name));
            const auto value = text ? parseCDouble(*text) : std::nullopt;
            return value && std::isfinite(*value) ? value : std::nullopt;
        };
        const std::optional<double> dx = number("dx");
        const std::optional<double> dy = number("dy");
        // Both deltas are required: dx=5 without a dy is refused, not read as a dy of 0.
        if (!dx || !dy) {
            logLine(QStringLiteral("❌ TRACKPAD: Invalid dx/dy in: ") + url);
            return;
        }
        if (config)
            s_.currentActiveButtonId = config->id();
        refreshSettings(host.get());
        postMove(*dx, *dy);
    } else if (*action == QLatin1String("click")) {
        // A click without a button parameter is a left click.
        const QString button = firstQueryValue(*items, QStringLiteral("button")).value_or(QStringLiteral("left"));
        if (config)
            s_.currentActiveButtonId = config->id();
        postClick(button);
        logLine(QStringLiteral("🖱️ TRACKPAD Click: ") + button);
    } else if (*action == QLatin1String("drag_toggle")) {
        // Shares its flag with beginDrag and endDrag, so a toggle during a drag releases the
        // button.
        s_.isDragging = !s_.isDragging;
        postDragButton(s_.isDragging);
        logLine(QStringLiteral("🖱️ TRACKPAD Drag Lock: ") + (s_.isDragging ? QStringLiteral("ON") : QStringLiteral("OFF")));
    } else {
        logLine(QStringLiteral("❌ TRACKPAD: Unknown action '") + *action + QStringLiteral("' in: ") + url);
    }
}

} // namespace kestrune
