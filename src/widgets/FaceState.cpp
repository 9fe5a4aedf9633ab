/*
 * Keeps one animator per element name in a map and hands out references, so motion carries over
 * from one redraw to the next. A change of look or variant empties the map. Timers also depend on
 * the ticker and the shown flag, and are started or stopped when either changes.
 */
#include "widgets/FaceState.h"

#include <algorithm>

namespace kestrune {

FaceState::FaceState(paint::MonotonicClock clock)
    : clock_(clock ? std::move(clock) : paint::systemMonotonicClock())
{
}

void FaceState::setLook(const QString& look)
{
    if (look == look_)
        return;
    look_ = look;
    // The variant goes too, so with a new look setLook() has to come before setVariant().
    variant_.clear();
    slots_.clear();
}

void FaceState::setVariant(const QString& variant)
{
    if (variant == variant_)
        return;
    variant_ = variant;
    slots_.clear();
}

template <class T, class... Args>
T& FaceState::slot(const QString& element, Args&&... args)
{
    std::unique_ptr<Slot>& s = slots_[element];
    // args count only when the animator is made; a later call with other arguments gets the
    // existing one as it is.
    if (!s || !std::holds_alternative<T>(*s))
        s = std::make_unique<Slot>(std::in_place_type<T>, std::forward<Args>(args)...);
    return std::get<T>(*s);
}

paint::Spring& FaceState::spring(const QString& element, paint::SpringSpec spec)
{
    paint::Spring& s = slot<paint::Spring>(element, spec, clock_);
    // slot() passes spec to a new spring only, so a changed spec reaches an existing one here.
    s.setSpec(spec);
    return s;
}

paint::NeedleAnimator& FaceState::needle(const QString& element) { return slot<paint::NeedleAnimator>(element, clock_); }

paint::AnimatedValue& FaceState::value(const QString& element) { return slot<paint::AnimatedValue>(element, clock_); }

paint::NumericRoll& FaceState::roll(const QString& element) { return slot<paint::NumericRoll>(element, clock_); }

paint::NeonBlink& FaceState::blink(const QString& element) { return slot<paint::NeonBlink>(element, clock_); }

paint::Presence& FaceState::presence(const QString& element, double hiddenScale)
{
    return slot<paint::Presence>(element, hiddenScale, clock_);
}

paint::TickTimer& FaceState::timer(const QString& element, double interval)
{
    std::unique_ptr<Slot>& s = slots_[element];
    // Another interval means a new timer: 0.1 and then 0.5 under one element replaces the first.
    if (!s || !std::holds_alternative<paint::TickTimer>(*s) || std::get<paint::TickTimer>(*s).interval() != interval)
        s = std::make_unique<Slot>(std::in_place_type<paint::TickTimer>, interval);
    paint::TickTimer& t = std::get<paint::TickTimer>(*s);
    // A timer made while hidden or without a ticker waits for runTimers() to start it.
    if (ticker_ && shown_)
        t.start(*ticker_);
    return t;
}

void FaceState::attachTicker(paint::Ticker* ticker)
{
    if (ticker == ticker_)
        return;
    ticker_ = ticker;
    runTimers();
}

void FaceState::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    runTimers();
}

void FaceState::runTimers()
{
    for (auto& [element, s] : slots_)
        if (auto* t = std::get_if<paint::TickTimer>(s.get())) {
            if (ticker_ && shown_)
                t->start(*ticker_);
            else
                t->stop();
        }
}

paint::Timeline& FaceState::timeline(const QString& element, double minimumInterval)
{
    return slot<paint::Timeline>(element, minimumInterval, clock_);
}

double FaceState::nextFrameTime() const
{
    // With no animators the loop leaves kNoFrame standing.
    double next = paint::kNoFrame;
    for (const auto& [element, s] : slots_)
        next = std::min(next, std::visit([](const auto& a) { return a.nextFrameTime(); }, *s));
    return next;
}

} // namespace kestrune
