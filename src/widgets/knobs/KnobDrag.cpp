/*
 * Turns pointer positions into changes of a knob's value. Both drag forms take the pointer's angle
 * about the centre, wrap its step from the previous angle, scale it to value units and clamp the
 * sum. An empty previousAngle_ marks the first change of a drag, which only sets the starting
 * point, and dragEnded empties it again.
 */
#include "widgets/knobs/KnobDrag.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {
constexpr double kPi = 3.141592653589793;
} // namespace

KnobBinding KnobBinding::constant(double value)
{
    return {[value] { return value; }, [](double) {}};
}

KnobBinding KnobBinding::of(double& variable)
{
    return {[&variable] { return variable; }, [&variable](double v) { variable = v; }};
}

double knobPointerAngle(QPointF location, QSizeF space)
{
    const double dx = location.x() - space.width() / 2;
    const double dy = location.y() - space.height() / 2;
    // With y growing downwards atan2 counts clockwise: a pointer straight below the centre gives
    // 90.
    double theta = std::atan2(dy, dx) * 180 / kPi;
    if (theta < 0)
        theta += 360;
    // A tiny negative angle plus 360 rounds to 360.
    return theta >= 360 ? 0.0 : theta;
}

double wrappedAngleStep(double angle, double previous)
{
    double delta = angle - previous;
    // From 350 to 10 the raw difference is -340, wrapped to 20, so crossing 3 o'clock goes on
    // clockwise instead of jumping back.
    if (delta > 180)
        delta -= 360;
    else if (delta < -180)
        delta += 360;
    return delta;
}

double clampKnobValue(double value)
{
    value = std::min(value, 100.0);
    return value < 0 ? 0.0 : value;
}

KnobTrackingDrag::KnobTrackingDrag(KnobBinding value, std::function<void(double)> onChange)
    : value_(std::move(value))
    , onChange_(std::move(onChange))
{
}

void KnobTrackingDrag::dragChanged(QPointF location, QSizeF space)
{
    const double theta = knobPointerAngle(location, space);
    if (!previousAngle_) {
        localValue_ = value_.read();
    } else {
        const double delta = wrappedAngleStep(theta, *previousAngle_);
        const double base = isDragging_ ? localValue_ : value_.read();
        // A quarter turn clockwise adds 90 x 15 / 360 = 3.75. At 100 it clamps back to 100, a step
        // of 0, and nothing is reported.
        const double candidate = clampKnobValue(delta * (sensitivityPerRotation / 360) + base);
        if (std::abs(candidate - base) > kMinimumStep) {
            localValue_ = candidate;
            if (onChange_)
                onChange_(candidate);
        }
    }
    isDragging_ = true;
    // Moves on even when the step was dropped, which is what keeps tiny steps from adding up.
    previousAngle_ = theta;
}

void KnobTrackingDrag::dragEnded()
{
    // Only a drag that began writes: idle, localValue is not the value.
    if (!isDragging_)
        return;
    // The drag is closed before the write, so a setter that asks for shownValue gets the binding's
    // value and not localValue_.
    previousAngle_.reset();
    isDragging_ = false;
    value_.write(localValue_);
}

KnobWriteThroughDrag::KnobWriteThroughDrag(KnobBinding value, std::function<void(double)> onChange)
    : value_(std::move(value))
    , onChange_(std::move(onChange))
{
}

void KnobWriteThroughDrag::dragChanged(QPointF location, QSizeF space)
{
    const double theta = knobPointerAngle(location, space);
    if (!previousAngle_) {
        // The binding is read here once per drag; later steps build on dragValue_, whatever the
        // getter returns meanwhile.
        dragValue_ = value_.read();
        previousAngle_ = theta;
        return;
    }
    const double delta = wrappedAngleStep(theta, *previousAngle_);
    dragValue_ = clampKnobValue(dragValue_ + delta * (sensitivityPerRotation / 360));
    value_.write(dragValue_);
    if (onChange_)
        onChange_(dragValue_);
    previousAngle_ = theta;
}

void KnobWriteThroughDrag::dragEnded() { previousAngle_.reset(); }

} // namespace kestrune
