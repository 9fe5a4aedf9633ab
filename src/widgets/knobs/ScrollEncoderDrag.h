#pragma once
#include "widgets/knobs/KnobDrag.h"

#include <functional>
#include <optional>

namespace kestrune {

// The pose of a scroll knob after a step: (pose + step) wrapped into
// 0 <= pose < 100. A remainder a hair below 0 would round up to 100 when
// 100 is added; that is the pose 0.
double scrollPoseAfterStep(double pose, double step);

// The drag of a scroll PAD's knob: every 6 degrees the pointer turns about
// the centre is one step (clockwise positive), handed to onScrollDelta
// before the knob's pose moves by it. A step under 0.1 between two changes
// is dropped, not carried over, so a slow turn sends nothing. The pose wraps
// every 100 steps; the bound value is carried for the owner and neither
// read nor written, and the receiver applies the PAD's axis, direction and
// dpi to the raw steps.
class ScrollEncoderDrag : public KnobDrag {
public:
    static constexpr double stepDegrees = 6.0;
    static constexpr double minimumStep = 0.1;
    static constexpr double startValue = 50.0;

    // onScrollDelta may be empty: the knob still turns.
    explicit ScrollEncoderDrag(KnobBinding value = {}, std::function<void(double)> onScrollDelta = {});

    // The first change of a drag only records the angle.
    void handleDragChanged(QPointF location, QSizeF space);
    void handleDragEnded();

    void dragChanged(QPointF location, QSizeF space) override { handleDragChanged(location, space); }
    void dragEnded() override { handleDragEnded(); }
    bool isDragging() const override { return isDragging_; }
    // The faces draw the pose, dragging or not.
    double shownValue() const override { return localValue_; }

    const std::optional<double>& previousAngle() const { return previousAngle_; }
    double localValue() const { return localValue_; }
    const KnobBinding& value() const { return value_; }

private:
    KnobBinding value_;
    std::function<void(double)> onScrollDelta_;
    std::optional<double> previousAngle_;
    double localValue_ = startValue;
    bool isDragging_ = false;
};

} // namespace kestrune
