/*
 * Turns the action URL of a scroll knob into wheel events. The URL is parsed on the calling
 * thread, and plain numbers go to the serial queue, where apply adds them to the accumulator of
 * one axis and posts the whole pixels through InputSynth. What is left below one pixel waits there
 * for the next turn, so slow turns still add up to motion. The accumulators are touched on that
 * queue alone and so need no lock.
 */
#include "actions/control/PadModeScrollProcessor.h"

#include "actions/control/ActionUrl.h"
#include "model/NumberText.h"
#include "platform/InputSynth.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {
constexpr double pixelsPerTurn = 12.0;

double numberOrOne(const std::optional<QString>& text)
{
    if (!text)
        return 1.0;
    return parseCDouble(*text).value_or(1.0);
}
} // namespace

PadModeScrollProcessor& PadModeScrollProcessor::shared()
{
    static auto* instance = new PadModeScrollProcessor;
    return *instance;
}

PadModeScrollProcessor::PadModeScrollProcessor() = default;

void PadModeScrollProcessor::execute(const QString& url)
{
    if (!isWellFormedActionUrl(url))
        return;
    const auto items = urlQueryItems(url);
    if (!items)
        return;
    std::optional<QString> axis, direction, dpi, delta;
    bool axisSeen = false, directionSeen = false, dpiSeen = false, deltaSeen = false;
    // The first item of each kind wins, even when it has no value; "dir" and "direction" count as
    // one kind.
    for (const auto& item : *items) {
        if (!axisSeen && item.name == u"axis") {
            axisSeen = true;
            axis = item.value;
        } else if (!directionSeen && (item.name == u"dir" || item.name == u"direction")) {
            directionSeen = true;
            direction = item.value;
        } else if (!dpiSeen && item.name == u"dpi") {
            dpiSeen = true;
            dpi = item.value;
        } else if (!deltaSeen && item.name == u"delta") {
            deltaSeen = true;
            delta = item.value;
        }
    }
    // No axis means horizontal; a value other than "x" or "X" means vertical.
    const bool horizontal = axis.value_or(QStringLiteral("x")).toLower() == u"x";
    const bool reversed = direction && *direction == u"ccw_plus";
    const double dpiValue = numberOrOne(dpi);
    const double deltaValue = numberOrOne(delta);
    queue.async([this, horizontal, reversed, dpiValue, deltaValue] {
        apply(horizontal, reversed, dpiValue, deltaValue);
    });
}

void PadModeScrollProcessor::apply(bool horizontal, bool reversed, double dpi, double delta)
{
    const double amount = dpi * delta * (reversed ? -1.0 : 1.0) * pixelsPerTurn;
    double& acc = horizontal ? scrollAccumulatorX : scrollAccumulatorY;
    acc += amount;
    if (!std::isfinite(acc)) {
        acc = 0; // a turn of inf or nan pixels scrolls nothing and leaves nothing behind
        return;
    }
    // Wheel values are 32-bit: a larger amount posts the limit and drops the rest.
    constexpr double limit = 2147483647.0;
    // With dpi 0.125 and delta 1 a turn is 1.5 pixels: 1 is posted and 0.5 stays, so the same turn
    // again makes 2.0 and posts 2. The lower bound is -limit, not the lowest int32, so that
    // negating whole below cannot overflow.
    const auto whole = int32_t(std::clamp(std::trunc(acc), -limit, limit));
    if (whole == 0)
        return;
    // Wheel 1 positive scrolls up; wheel 2 positive scrolls left, hence the
    // sign for the service's rightward dx.
    if (horizontal)
        InputSynth::shared().postScroll(-whole, 0);
    else
        InputSynth::shared().postScroll(0, whole);
    acc = std::abs(acc) > limit ? 0.0 : acc - whole;
}

void PadModeScrollProcessor::waitUntilIdle()
{
    queue.sync([] { });
}

} // namespace kestrune
