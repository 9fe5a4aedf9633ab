#include "widgets/knobs/ScrollEncoderDrag.h"

#include <cmath>

namespace kestrune {

double scrollPoseAfterStep(double pose, double step)
{
    double wrapped = std::fmod(pose + step, 100.0);
    if (wrapped < 0)
        wrapped += 100;
    return wrapped >= 100 ? 0.0 : wrapped;
}

ScrollEncoderDrag::ScrollEncoderDrag(KnobBinding value, std::function<void(double)> onScrollDelta)
    : value_(std::move(value))
    , onScrollDelta_(std::move(onScrollDelta))
{
}

void ScrollEncoderDrag::handleDragChanged(QPointF location, QSizeF space)
{
    const double angle = knobPointerAngle(location, space);
    // A location without a place would leave a NaN angle for the rest of the drag.
    if (!std::isfinite(angle))
        return;
    if (previousAngle_) {
        const double step = wrappedAngleStep(angle, *previousAngle_) / stepDegrees;
        if (std::abs(step) >= minimumStep) {
            if (onScrollDelta_)
                onScrollDelta_(step);
            localValue_ = scrollPoseAfterStep(localValue_, step);
            // The receiver ended the drag (hid the knob, say): it stays ended.
            if (!previousAngle_)
                return;
        }
    }
    isDragging_ = true;
    previousAngle_ = angle;
}

void ScrollEncoderDrag::handleDragEnded()
{
    previousAngle_.reset();
    isDragging_ = false;
}

} // namespace kestrune
