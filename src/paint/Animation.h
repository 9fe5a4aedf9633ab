#pragma once
#include "paint/MonotonicClock.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>

namespace kestrune::paint {

// "No frame wanted": the next-frame time of something at rest.
inline constexpr double kNoFrame = std::numeric_limits<double>::infinity();

// The standard timing curves: ease-in (0.42, 0)-(1, 1), ease-out
// (0, 0)-(0.58, 1) and ease-in-out (0.42, 0)-(0.58, 1) as cubic Béziers.
enum class Curve { Linear, EaseIn, EaseOut, EaseInOut };
// Progress 0..1 of the curve at time fraction t (clamped to 0..1).
double curveProgress(Curve curve, double t);

// A spring as the views give it: response is the period in seconds of the
// undamped motion, dampingFraction 1 settles without overshoot and less
// than 1 overshoots (0.6 bounces, 0.825 a little). A damping below 0.01
// counts as 0.01, so every spring comes to rest. The views' springs all
// have a blend duration of 0, which is what a retarget does here.
struct SpringSpec {
    double response = 0.5;
    double dampingFraction = 1.0;
};

// How a change moves: at once, along a timed curve, or on a spring.
struct Animation {
    enum class Kind { None, Timed, Spring };
    Kind kind = Kind::None;
    Curve curve = Curve::Linear;
    double duration = 0;  // seconds, timed curves
    SpringSpec springSpec;

    static Animation none() { return {}; }
    static Animation timed(Curve curve, double seconds) { return {Kind::Timed, curve, seconds, {}}; }
    static Animation linear(double seconds) { return timed(Curve::Linear, seconds); }
    static Animation easeIn(double seconds) { return timed(Curve::EaseIn, seconds); }
    static Animation easeOut(double seconds) { return timed(Curve::EaseOut, seconds); }
    static Animation easeInOut(double seconds) { return timed(Curve::EaseInOut, seconds); }
    static Animation spring(double response, double dampingFraction)
    {
        return {Kind::Spring, Curve::Linear, 0, {response, dampingFraction}};
    }
    static Animation spring(SpringSpec spec) { return {Kind::Spring, Curve::Linear, 0, spec}; }
};

// One number that moves to its targets. A new target starts from what is
// shown at that moment (and, on a spring, from its velocity), so a change
// in mid-flight never jumps. Reads the time from its clock on every call.
class AnimatedValue {
public:
    explicit AnimatedValue(MonotonicClock clock = systemMonotonicClock());

    // Binds the value to target, as a view binds an animation to a value:
    // the first call shows target at once (nothing animates on first show),
    // an unchanged target starts nothing, a changed one animates. Returns
    // the value shown now.
    double follow(double target, const Animation& animation);
    // Moves to target from what is shown now; at once when nothing was
    // shown yet, for Animation::none(), a timed duration of 0 or less, or
    // a target that is not a finite number.
    void animateTo(double target, const Animation& animation);
    void jumpTo(double value);

    bool hasValue() const { return has_; }
    double value() const;     // shown now
    double velocity() const;  // units per second now
    double target() const { return to_; }
    bool isAnimating() const;
    // When the motion ends (a spring: when it is within 1/10000 of its
    // jump of the target); in the past when at rest.
    double endTime() const { return end_; }
    // Now while moving, kNoFrame at rest: what to ask the ticker for.
    double nextFrameTime() const;
    const MonotonicClock& clock() const { return clock_; }

private:
    void sample(double now, double& x, double& v) const;

    MonotonicClock clock_;
    bool has_ = false;
    double from_ = 0, to_ = 0, v0_ = 0;
    double start_ = 0, end_ = -kNoFrame;
    Animation animation_;
};

// A value on a fixed spring, bound to what a face draws.
class Spring : public AnimatedValue {
public:
    explicit Spring(SpringSpec spec = {}, MonotonicClock clock = systemMonotonicClock());
    double follow(double target) { return AnimatedValue::follow(target, Animation::spring(spec_)); }
    const SpringSpec& spec() const { return spec_; }
    void setSpec(SpringSpec spec) { spec_ = spec; }

private:
    SpringSpec spec_;
};

// A needle's angle: each new target starts a linear move of duration
// seconds from the angle shown at that moment (0.03 s on the VU dials and
// clocks, the PAD's update interval on the monitor meters); the same
// target starts nothing, a duration of 0 turns at once, the first angle
// is drawn in place.
class NeedleAnimator : public AnimatedValue {
public:
    static constexpr double kVUDuration = 0.03;
    explicit NeedleAnimator(MonotonicClock clock = systemMonotonicClock());
    double follow(double angle, double duration = kVUDuration)
    {
        return AnimatedValue::follow(angle, Animation::linear(duration));
    }
};

// Appearing and leaving with a fade and a scale from hiddenScale about the
// centre (the toast enters from 0.8). Progress 1 is shown, 0 gone; a
// spring may carry the scale past 1, the opacity stays within 0..1.
class Presence {
public:
    explicit Presence(double hiddenScale = 0.8, MonotonicClock clock = systemMonotonicClock());
    // The first call puts it in place without a transition.
    void setVisible(bool visible, const Animation& animation);
    bool isVisible() const { return visible_; }
    // Still to be drawn: shown, or on its way out.
    bool isDrawn() const;
    double progress() const { return progress_.value(); }
    double opacity() const;
    double scale() const;
    bool isAnimating() const { return progress_.isAnimating(); }
    double nextFrameTime() const { return progress_.nextFrameTime(); }

private:
    AnimatedValue progress_;
    double hiddenScale_;
    bool visible_ = false;
};

// Runs paint faded to opacity and scaled about rect's centre; the content
// is composited as one layer (covering rect), so overlapping parts do not
// show through each other. Nothing for opacity 0.
void drawFadedAndScaled(QPainter& p, const QRectF& rect, double opacity, double scale,
                        const std::function<void(QPainter&)>& paint);

// Rows of a scrolling list, for finding where a row lies.
struct RowMetrics {
    int rowCount = 0;
    double rowHeight = 0;
    double spacing = 0;         // between rows
    double topPadding = 0;      // above the first row
    double bottomPadding = 0;   // below the last row
    double viewportHeight = 0;
};

// The animated offset of a scrolling list (0 = top), which scrolls a row
// to the top of the visible area as far as the content allows.
class RowScroller {
public:
    // The list's default scroll motion.
    static Animation defaultAnimation() { return Animation::easeInOut(0.35); }
    explicit RowScroller(MonotonicClock clock = systemMonotonicClock());

    static double maxOffset(const RowMetrics& m);
    // The offset that puts the top of row at the top of the viewport, clamped to 0..maxOffset.
    static double offsetForRow(int row, const RowMetrics& m);

    void scrollToRow(int row, const RowMetrics& m, const Animation& animation = defaultAnimation());
    void scrollTo(double offset, const Animation& animation = defaultAnimation());
    void jumpTo(double offset) { offset_.jumpTo(offset); }
    double offset() const { return offset_.hasValue() ? offset_.value() : 0.0; }
    bool isAnimating() const { return offset_.isAnimating(); }
    double nextFrameTime() const { return offset_.nextFrameTime(); }

private:
    AnimatedValue offset_;
};

// A periodic timeline, the schedule a running count-up timer redraws on:
// its ticks lie at least minimumInterval apart, and paused it asks for
// none. Content drawn between two ticks (a roll's frame) shows the last
// tick's moment, so it reads the same.
class Timeline {
public:
    // The ticker serves a request up to this early, so frames are asked
    // for this much late.
    static constexpr double kEarlyTolerance = 0.002;
    explicit Timeline(double minimumInterval, MonotonicClock clock = systemMonotonicClock());

    // Runs the timeline and returns the moment to show: now when the
    // interval has passed since the last tick (the first call ticks at
    // once), else the last tick's moment.
    double tick();
    // Stops asking for frames; the next tick() starts afresh.
    void pause();
    bool isPaused() const { return paused_; }
    double lastTick() const { return last_; }
    // When the next tick is due while running, kNoFrame paused.
    double nextFrameTime() const;

private:
    MonotonicClock clock_;
    double interval_;
    double last_ = -kNoFrame;
    bool paused_ = true;
};

// The rolling number of the count-up timer's text: when the number
// changes, the characters that differ roll over 0.05 s as a counter
// counting up (the old one leaves upwards, the new one comes from below);
// the rest stands still. The first number and an unchanged one show as
// they are.
class NumericRoll {
public:
    static constexpr double kDuration = 0.05;
    explicit NumericRoll(MonotonicClock clock = systemMonotonicClock());

    void follow(int64_t value, const QString& text);
    // Shows text at once, ending a roll in flight.
    void jumpTo(int64_t value, const QString& text);
    const QString& text() const { return text_; }
    const QString& previousText() const { return previous_; }
    // 0 just after a change, 1 at rest.
    double progress() const;
    bool isAnimating() const { return progress() < 1.0; }
    double nextFrameTime() const;

    // Draws the text on one line in rect with the alignment, through the
    // kit's text functions (fractional sizes kept); characters are matched
    // from the right, so "9" -> "10" rolls both places. Only a rolling
    // character is clipped, to the line's band.
    void draw(QPainter& p, const QRectF& rect, const QFont& font, const QColor& color,
              Qt::Alignment alignment = Qt::AlignCenter) const;

private:
    MonotonicClock clock_;
    bool has_ = false;
    int64_t value_ = 0;
    QString text_, previous_;
    double start_ = -kNoFrame;
};

} // namespace kestrune::paint
