#pragma once
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <optional>

namespace kestrune {

// The value a knob turns, read and written through its owner's pair of
// functions. A missing getter reads 0, a missing setter drops the write, so
// the editor's "reads 70, ignores writes" is just constant(70).
struct KnobBinding {
    std::function<double()> get;
    std::function<void(double)> set;

    double read() const { return get ? get() : 0.0; }
    void write(double value) const
    {
        if (set)
            set(value);
    }

    static KnobBinding constant(double value);
    // Reads and writes a variable that outlives the binding.
    static KnobBinding of(double& variable);
};

// The pointer's angle about the centre of the offered space (not the
// knob's): degrees clockwise from 3 o'clock, in [0, 360). The centre itself
// gives 0.
double knobPointerAngle(QPointF location, QSizeF space);
// angle - previous, wrapped once into -180...180; exactly +-180 stays.
double wrappedAngleStep(double angle, double previous);
// At most 100, then at least 0.
double clampKnobValue(double value);

// One knob's drag, driven by its host: the change handler runs for every
// change of the drag (the first time when it starts), the end handler once
// when it ends. Locations are in the widget's own points; space is its
// whole size, about whose centre the knob turns.
class KnobDrag {
public:
    // Value units per full turn of the pointer about the centre.
    static constexpr double sensitivityPerRotation = 15.0;

    virtual ~KnobDrag() = default;
    virtual void dragChanged(QPointF location, QSizeF space) = 0;
    virtual void dragEnded() = 0;
    // Between the first change and the end.
    virtual bool isDragging() const = 0;
    // The value the face draws now.
    virtual double shownValue() const = 0;
};

// The tracking form: the knob shows a value of its own while the pointer
// is down, reports every step of more than 0.001 through onChange and
// writes the value into the binding once, at the end. A step of 0.001 or
// less is dropped, not carried over, so a trembling pointer changes nothing.
class KnobTrackingDrag : public KnobDrag {
public:
    static constexpr double kMinimumStep = 0.001;

    // onChange may be empty.
    explicit KnobTrackingDrag(KnobBinding value, std::function<void(double)> onChange = {});

    void dragChanged(QPointF location, QSizeF space) override;
    void dragEnded() override;
    bool isDragging() const override { return isDragging_; }
    double shownValue() const override { return isDragging_ ? localValue_ : value_.read(); }

    const std::optional<double>& previousAngle() const { return previousAngle_; }
    double localValue() const { return localValue_; }

private:
    KnobBinding value_;
    std::function<void(double)> onChange_;
    std::optional<double> previousAngle_;
    double localValue_ = 0;
    bool isDragging_ = false;
};

// The write-through form: every change after the first writes the clamped
// drag value into the binding and reports it, also when it did not move;
// the end writes nothing. The face always draws the binding, so a binding
// that ignores writes leaves it still while dragValue accumulates.
class KnobWriteThroughDrag : public KnobDrag {
public:
    // onChange may be empty.
    explicit KnobWriteThroughDrag(KnobBinding value, std::function<void(double)> onChange = {});

    void dragChanged(QPointF location, QSizeF space) override;
    void dragEnded() override;
    bool isDragging() const override { return previousAngle_.has_value(); }
    double shownValue() const override { return value_.read(); }

    const std::optional<double>& previousAngle() const { return previousAngle_; }
    double dragValue() const { return dragValue_; }

private:
    KnobBinding value_;
    std::function<void(double)> onChange_;
    std::optional<double> previousAngle_;
    double dragValue_ = 0;
};

} // namespace kestrune
