/*
 * Computes motion from the clock instead of stepping it: a caller sets a target, then reads the
 * value on each frame, and the result follows from the start time, the end time and now, so a late
 * frame still lands in the right place. AnimatedValue does this for one number, through
 * curveProgress() on timed curves and SpringMotion on springs, and Spring, NeedleAnimator,
 * Presence and RowScroller build on it. Timeline and NumericRoll read clocks of their own. After
 * each frame nextFrameTime() tells the caller when to draw again, or kNoFrame.
 */
#include "paint/Animation.h"

#include "paint/Effects.h"
#include "paint/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrune::paint {

namespace {

// x(t) or y(t) of a cubic Bézier from (0,0) to (1,1) with inner control values a, b.
double bezier(double a, double b, double t)
{
    const double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

// Derivative of bezier() with respect to t, the divisor of the Newton step.
double bezierSlope(double a, double b, double t)
{
    const double u = 1 - t;
    return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
}

// Finds the t where the curve's x equals x and returns y there. For ease-in-out at x = 0.5, x(0.5)
// is already 0.5, so the first pass returns y(0.5) = 0.5.
double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    // Newton on x(t) = x, then bisection where the slope is too flat.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double err = bezier(x1, x2, t) - x;
        if (std::fabs(err) < 1e-7)
            return bezier(y1, y2, t);
        const double d = bezierSlope(x1, x2, t);
        if (std::fabs(d) < 1e-6)
            break;
        t = std::clamp(t - err / d, 0.0, 1.0);
    }
    // With x and both inner control values in 0..1, x(t) never falls, so the root stays between lo
    // and hi. The first probe is x itself, later ones are midpoints.
    double lo = 0, hi = 1;
    t = x;
    for (int i = 0; i < 40; ++i) {
        const double v = bezier(x1, x2, t);
        if (std::fabs(v - x) < 1e-7)
            break;
        (v < x ? lo : hi) = t;
        t = (lo + hi) / 2;
    }
    return bezier(y1, y2, t);
}

// NaN counts as equal to NaN; otherwise follow() would see a new target on every call while the
// figure is missing.
bool sameTarget(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The damped oscillator x'' = -w^2 (x - target) - 2 zeta w x', solved in
// closed form for the displacement d from the target.
struct SpringMotion {
    // Angular frequency, damping ratio, and the displacement from the target and velocity at t =
    // 0.
    double w, zeta, d0, v0;

    SpringMotion(const SpringSpec& spec, double d, double v)
        : w(2 * std::numbers::pi / std::max(spec.response, 1e-3))
        , zeta(std::max(spec.dampingFraction, 0.01))
        , d0(d)
        , v0(v)
    {
    }

    void at(double t, double& d, double& v) const
    {
        // The critical case needs its own formula: at zeta = 1 both wd below and r2 - r1 in the
        // last branch are 0 and would be divided by.
        if (zeta < 1) {
            const double wd = w * std::sqrt(1 - zeta * zeta);
            const double b = (v0 + zeta * w * d0) / wd;
            const double e = std::exp(-zeta * w * t);
            const double c = std::cos(wd * t), s = std::sin(wd * t);
            d = e * (d0 * c + b * s);
            v = e * ((b * wd - zeta * w * d0) * c - (d0 * wd + zeta * w * b) * s);
        } else if (zeta == 1) {
            const double b = v0 + w * d0;
            const double e = std::exp(-w * t);
            d = e * (d0 + b * t);
            v = e * (b - w * (d0 + b * t));
        } else {
            const double root = std::sqrt(zeta * zeta - 1);
            const double r1 = -w * (zeta - root), r2 = -w * (zeta + root);
            const double c2 = (v0 - r1 * d0) / (r2 - r1), c1 = d0 - c2;
            const double e1 = std::exp(r1 * t), e2 = std::exp(r2 * t);
            d = c1 * e1 + c2 * e2;
            v = c1 * r1 * e1 + c2 * r2 * e2;
        }
    }

    // How long until position and velocity stay within a ten-thousandth of the jump.
    double settleTime() const
    {
        // Speed divided by w is a length, so it can be compared with the displacement. The floor
        // of 1e-9 makes a spring already on its target settle in 0 s.
        const double scale = std::max(std::fabs(d0), std::fabs(v0) / w);
        const double eps = std::max(1e-4 * scale, 1e-9);
        if (scale < eps)
            return 0;
        if (zeta < 1) {
            const double wd = w * std::sqrt(1 - zeta * zeta);
            // |d| + |v| / w stays below three times the amplitude's envelope.
            const double amp = 3 * std::hypot(d0, (v0 + zeta * w * d0) / wd);
            // Solves amp * exp(-zeta w t) = eps for t. Response 0.5, damping 0.6 and a jump of 1
            // from rest give amp 3.75 and eps 0.0001, so ln(37500) / 7.54, about 1.4 s.
            return std::max(0.0, std::log(amp / eps) / (zeta * w));
        }
        // No such envelope is used here, so the time is searched in steps of a fiftieth of the
        // period (0.01 s for a response of 0.5), up to 60 s.
        const double step = (2 * std::numbers::pi / w) / 50;
        for (double t = 0; t < 60; t += step) {
            double d, v;
            at(t, d, v);
            if (std::fabs(d) + std::fabs(v) / w < eps) {
                // Both terms only shrink from here on for a damping of 1 or more.
                return t;
            }
        }
        return 60;
    }
};

} // namespace

double curveProgress(Curve curve, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case Curve::Linear: return t;
    case Curve::EaseIn: return cubicBezier(0.42, 0, 1, 1, t);
    case Curve::EaseOut: return cubicBezier(0, 0, 0.58, 1, t);
    case Curve::EaseInOut: return cubicBezier(0.42, 0, 0.58, 1, t);
    }
    return t;
}

AnimatedValue::AnimatedValue(MonotonicClock clock)
    : clock_(clock ? std::move(clock) : systemMonotonicClock())
{
}

// Position and velocity at one moment. From end_ on it gives exactly to_ and no velocity, which
// drops the spring's last small remainder; a clock before start_ gives from_.
void AnimatedValue::sample(double now, double& x, double& v) const
{
    const double t = now - start_;
    if (!has_ || now >= end_ || t < 0) {
        x = has_ && t < 0 ? from_ : to_;
        v = 0;
        return;
    }
    if (animation_.kind == Animation::Kind::Spring) {
        const SpringMotion m(animation_.springSpec, from_ - to_, v0_);
        double d;
        m.at(t, d, v);
        x = to_ + d;
        return;
    }
    const double dur = animation_.duration;
    const double f = t / dur;
    x = from_ + (to_ - from_) * curveProgress(animation_.curve, f);
    // The slope is a forward difference over a ten-thousandth of the duration, cut at the end of
    // the curve. Linear from 0 to 10 in 2 s gives 0.001 / 0.0002 = 5 units per second.
    const double h = 1e-4;
    const double f2 = std::min(1.0, f + h);
    v = f2 > f ? (to_ - from_) * (curveProgress(animation_.curve, f2) - curveProgress(animation_.curve, f)) / ((f2 - f) * dur)
               : 0.0;
}

double AnimatedValue::value() const
{
    double x, v;
    sample(clock_(), x, v);
    return x;
}

double AnimatedValue::velocity() const
{
    double x, v;
    sample(clock_(), x, v);
    return v;
}

bool AnimatedValue::isAnimating() const { return has_ && clock_() < end_; }

double AnimatedValue::nextFrameTime() const
{
    const double now = clock_();
    return has_ && now < end_ ? now : kNoFrame;
}

// An end_ of minus infinity lies before every clock reading, so the value is at rest immediately.
void AnimatedValue::jumpTo(double value)
{
    has_ = true;
    from_ = to_ = value;
    v0_ = 0;
    start_ = clock_();
    end_ = -kNoFrame;
    animation_ = Animation::none();
}

void AnimatedValue::animateTo(double target, const Animation& animation)
{
    // The negated comparison also sends a NaN duration down the instant path, so sample() never
    // divides by a duration of 0.
    const bool instant = !has_ || animation.kind == Animation::Kind::None || !std::isfinite(target)
        || (animation.kind == Animation::Kind::Timed && !(animation.duration > 0));
    if (instant) {
        jumpTo(target);
        return;
    }
    // The old motion must be sampled before the fields below are overwritten, with one clock
    // reading for position, velocity and the new start.
    const double now = clock_();
    double x, v;
    sample(now, x, v);
    // After a jump to NaN or infinity there is no point to move from.
    if (!std::isfinite(x)) {
        jumpTo(target);
        return;
    }
    from_ = x;
    // Only a spring can take over the velocity; a timed curve starts with its own slope.
    v0_ = animation.kind == Animation::Kind::Spring ? v : 0.0;
    to_ = target;
    start_ = now;
    animation_ = animation;
    if (animation.kind == Animation::Kind::Spring)
        end_ = now + SpringMotion(animation.springSpec, from_ - to_, v0_).settleTime();
    else
        end_ = now + animation.duration;
    // A spring already at rest on its target has a settle time of 0 and would otherwise keep its
    // animation for nothing.
    if (end_ <= now)
        jumpTo(target);
}

double AnimatedValue::follow(double target, const Animation& animation)
{
    if (!has_) {
        jumpTo(target);
        return target;
    }
    // Compared with the target, not the value shown, so calling this on every frame leaves a
    // motion on its course. A different animation for the same target is ignored.
    if (!sameTarget(target, to_))
        animateTo(target, animation);
    return value();
}

// The running motion holds its own copy of the spec, so setSpec() takes effect at the next change
// of target.
Spring::Spring(SpringSpec spec, MonotonicClock clock)
    : AnimatedValue(std::move(clock))
    , spec_(spec)
{
}

// Angles are plain numbers: a move from 350 to 10 runs back through 180, not across 360.
NeedleAnimator::NeedleAnimator(MonotonicClock clock)
    : AnimatedValue(std::move(clock))
{
}

Presence::Presence(double hiddenScale, MonotonicClock clock)
    : progress_(std::move(clock))
    , hiddenScale_(hiddenScale)
{
}

void Presence::setVisible(bool visible, const Animation& animation)
{
    const bool first = !progress_.hasValue();
    visible_ = visible;
    if (first)
        progress_.jumpTo(visible ? 1.0 : 0.0);
    else
        progress_.follow(visible ? 1.0 : 0.0, animation);
}

bool Presence::isDrawn() const { return visible_ || progress_.isAnimating(); }

double Presence::opacity() const { return progress_.hasValue() ? std::clamp(progress_.value(), 0.0, 1.0) : 0.0; }

// With hiddenScale 0.8, progress 0.5 gives 0.9, and a spring's overshoot to 1.1 gives 1.02.
double Presence::scale() const
{
    const double p = progress_.hasValue() ? progress_.value() : 0.0;
    return hiddenScale_ + (1 - hiddenScale_) * p;
}

void drawFadedAndScaled(QPainter& p, const QRectF& rect, double opacity, double scale,
                        const std::function<void(QPainter&)>& paint)
{
    if (!(opacity > 0) || !(scale > 0))
        return;
    p.save();
    // Moving the centre to the origin and back keeps it fixed while the rest scales around it.
    const QPointF c = rect.center();
    p.translate(c);
    p.scale(scale, scale);
    p.translate(-c);
    if (opacity >= 1) {
        paint(p);
    } else {
        const QPaintDevice* device = p.device();
        // The layer is painted in rect's own coordinates and scaled when drawn. Content outside
        // rect is cut here, but not in the opaque branch.
        Layer layer(rect, device ? device->devicePixelRatioF() : 1.0);
        layer.paint(paint);
        p.setOpacity(p.opacity() * opacity);
        layer.drawInto(p);
    }
    p.restore();
}

RowScroller::RowScroller(MonotonicClock clock)
    : offset_(std::move(clock))
{
}

// Ten rows of 40 with spacing 8 and paddings of 10 make 492; a viewport of 300 leaves 192.
double RowScroller::maxOffset(const RowMetrics& m)
{
    const int n = std::max(0, m.rowCount);
    const double content = m.topPadding + n * m.rowHeight + std::max(0, n - 1) * m.spacing + m.bottomPadding;
    return std::max(0.0, content - m.viewportHeight);
}

// With those rows, row 3 lies at 10 + 3 * 48 = 154, while row 5 at 250 is held to 192.
double RowScroller::offsetForRow(int row, const RowMetrics& m)
{
    const int r = std::clamp(row, 0, std::max(0, m.rowCount - 1));
    return std::clamp(m.topPadding + r * (m.rowHeight + m.spacing), 0.0, maxOffset(m));
}

void RowScroller::scrollToRow(int row, const RowMetrics& m, const Animation& animation)
{
    scrollTo(offsetForRow(row, m), animation);
}

void RowScroller::scrollTo(double offset, const Animation& animation)
{
    // The list has been showing 0 until now; without this, animateTo() would take the first scroll
    // for a first show and jump.
    if (!offset_.hasValue())
        offset_.jumpTo(0);
    offset_.animateTo(offset, animation);
}

Timeline::Timeline(double minimumInterval, MonotonicClock clock)
    : clock_(clock ? std::move(clock) : systemMonotonicClock())
    , interval_(minimumInterval > 0 ? minimumInterval : 0)
{
}

double Timeline::tick()
{
    const double now = clock_();
    // A hair of slack: a request for last + interval may come back a rounding error short of it.
    if (paused_ || now >= last_ + interval_ - 1e-9) {
        paused_ = false;
        // Counted from the actual tick, so a late one delays the next instead of causing a burst:
        // with interval 0.1, a tick at 1.13 makes the next due at 1.23.
        last_ = now;
    }
    return last_;
}

void Timeline::pause() { paused_ = true; }

// Without the added tolerance, a frame served early would fall short of the interval, and tick()
// would return the old moment again.
double Timeline::nextFrameTime() const { return paused_ ? kNoFrame : last_ + interval_ + kEarlyTolerance; }

NumericRoll::NumericRoll(MonotonicClock clock)
    : clock_(clock ? std::move(clock) : systemMonotonicClock())
{
}

void NumericRoll::follow(int64_t value, const QString& text)
{
    if (!has_) {
        has_ = true;
        value_ = value;
        text_ = previous_ = text;
        return;
    }
    // Same number, new wording: the text is swapped in place and a roll in flight keeps its
    // timing.
    if (value == value_) {
        text_ = text;
        return;
    }
    // A change in mid-roll starts from the text shown last.
    previous_ = text_;
    text_ = text;
    value_ = value;
    start_ = clock_();
}

void NumericRoll::jumpTo(int64_t value, const QString& text)
{
    has_ = true;
    value_ = value;
    text_ = previous_ = text;
    start_ = -kNoFrame;
}

// The initial start_ of minus infinity makes t infinite, which clamps to 1, so a first number is
// at rest.
double NumericRoll::progress() const
{
    const double t = (clock_() - start_) / kDuration;
    return std::clamp(t, 0.0, 1.0);
}

double NumericRoll::nextFrameTime() const { return isAnimating() ? clock_() : kNoFrame; }

void NumericRoll::draw(QPainter& p, const QRectF& rect, const QFont& font, const QColor& color,
                       Qt::Alignment alignment) const
{
    const double width = textWidth(font, text_);
    const double h = lineHeight(font);
    double x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - width;
    else if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - width / 2;
    double top = rect.top();
    if (alignment & Qt::AlignBottom)
        top = rect.bottom() - h;
    else if (alignment & Qt::AlignVCenter)
        top = rect.center().y() - h / 2;
    const double baseline = top + ascent(font);
    const double f = progress();
    if (f >= 1 || text_ == previous_) {
        drawTextOnBaseline(p, text_, font, QPointF(x, baseline), color);
        return;
    }

    // setOpacity() replaces the painter's opacity, so the caller's value is kept to multiply into
    // both fades.
    const double opacity = p.opacity();
    const qsizetype n = text_.size(), m = previous_.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QString ch = text_.mid(i, 1);
        // Index of the old character in the same place from the right. For "9" to "10", j is -1
        // and then 0: the 1 rises alone and the 0 replaces the 9. For "100" to "99" the leading 1
        // has no partner and vanishes at once.
        const qsizetype j = m - n + i;
        const QString old = j >= 0 ? previous_.mid(j, 1) : QString();
        // Placed as in the whole line, so a roll lines up with the text at rest.
        const double cx = x + textWidth(font, text_.left(i));
        if (old == ch) {
            drawTextOnBaseline(p, ch, font, QPointF(cx, baseline), color);
            continue;
        }
        p.save();
        // Cuts the rolling characters to the line's height, with a margin of h on either side so a
        // wider old character is not trimmed.
        p.setClipRect(QRectF(cx - h, top, textWidth(font, ch) + 2 * h, h), Qt::IntersectClip);
        if (!old.isEmpty()) {
            p.setOpacity(opacity * (1 - f));
            drawTextOnBaseline(p, old, font, QPointF(cx, baseline - f * h), color);
        }
        p.setOpacity(opacity * f);
        // At f = 0.25 the old character is a quarter line up at 75% opacity, and the new one three
        // quarters down at 25%.
        drawTextOnBaseline(p, ch, font, QPointF(cx, baseline + (1 - f) * h), color);
        p.restore();
    }
}

} // namespace kestrune::paint
