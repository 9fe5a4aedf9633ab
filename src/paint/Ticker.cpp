/*
 * Merges timed frame requests from many clients into passes driven by one single-shot timer. A
 * Subscription forwards its request by id to the clients_ map, reschedule() arms the timer for the
 * earliest one, and fireDue() hands the frame to the clients that are due and arms the timer
 * again. While firing_ is set, requests and removals only change the map, and the end of the pass
 * reschedules once for them all. TickTimer repeats by asking for its next frame from inside the
 * current one.
 */
#include "paint/Ticker.h"

#include "core/MainThread.h"
#include "paint/Animation.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kestrune::paint {

namespace {
// Requests this close to the frame ride along with it: a timer rounded to
// whole milliseconds must not leave a client for the next pass.
constexpr double kTolerance = 0.002;
} // namespace

Ticker& Ticker::shared() { return mainThreadInstance<Ticker>(); }

// Starting lastFrame_ at the negated kNoFrame puts the last frame far in the past, so the first
// request is not held back by the frame interval.
Ticker::Ticker(MonotonicClock clock, QObject* parent)
    : QObject(parent)
    , clock_(clock ? std::move(clock) : systemMonotonicClock())
    , scheduledAt_(kNoFrame)
    , lastFrame_(-kNoFrame)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Ticker::fireDue);
}

Ticker::~Ticker() = default;

Ticker::Subscription Ticker::subscribe(FrameFn onFrame)
{
    const int id = nextId_++;
    clients_.emplace(id, Client {std::move(onFrame), kNoFrame});
    return Subscription(this, id);
}

double Ticker::scheduledTime() const { return timer_.isActive() ? scheduledAt_ : kNoFrame; }

void Ticker::request(int id, double at)
{
    const auto it = clients_.find(id);
    if (it == clients_.end() || std::isnan(at) || !(at < it->second.requested))
        return;
    it->second.requested = at;
    // The timer is touched only when this request moves it earlier. With the last frame at 10.000,
    // a request for 10.005 counts as 10.0167, so a timer already set for that time stays.
    if (!firing_ && (!timer_.isActive() || std::max(at, lastFrame_ + kFrameInterval) < scheduledAt_))
        reschedule();
}

void Ticker::cancelRequest(int id)
{
    const auto it = clients_.find(id);
    if (it != clients_.end())
        it->second.requested = kNoFrame;
    // A timer left for nobody fires once and finds nothing due; stopping it
    // keeps an idle host from waking at all.
    if (!firing_)
        reschedule();
}

void Ticker::unsubscribe(int id)
{
    clients_.erase(id);
    if (!firing_)
        reschedule();
}

void Ticker::reschedule()
{
    double earliest = kNoFrame;
    for (const auto& [id, c] : clients_)
        earliest = std::min(earliest, c.requested);
    if (earliest == kNoFrame) {
        timer_.stop();
        scheduledAt_ = kNoFrame;
        return;
    }
    const double at = std::max(earliest, lastFrame_ + kFrameInterval);
    const double wait = std::max(0.0, at - clock_());
    scheduledAt_ = at;
    // Rounding up keeps the timer from being set short of the target. The cap is one day in
    // milliseconds and keeps the value within int; a wake before the request is due serves nobody
    // and arms the timer again.
    timer_.start(int(std::min(std::ceil(wait * 1000.0), 86400000.0)));
}

void Ticker::fireDue()
{
    if (firing_)
        return;
    const double now = clock_();
    // After a frame at 10.000, a call at 10.010 is put off, while one at 10.015 passes because the
    // tolerance lifts it over 10.0167.
    if (now + kTolerance < lastFrame_ + kFrameInterval) {
        reschedule();  // too soon after the last frame
        return;
    }
    firing_ = true;
    // Ids are collected first because a callback may add or remove clients, which could invalidate
    // a running iteration. Clearing each request before its callback lets the callback ask for its
    // next frame without losing it.
    std::vector<int> due;
    for (auto& [id, c] : clients_)
        if (c.requested <= now + kTolerance) {
            due.push_back(id);
            c.requested = kNoFrame;
        }
    for (int id : due) {
        const auto it = clients_.find(id);
        if (it == clients_.end())
            continue;
        // A copy: the client may unsubscribe from inside its frame.
        const FrameFn fn = it->second.onFrame;
        if (fn)
            fn(now);
    }
    if (!due.empty()) {
        lastFrame_ = now;
        ++frames_;
    }
    // Cleared before the signal, so a slot that requests a frame arms the timer in the usual way.
    firing_ = false;
    if (!due.empty())
        emit frameFired(now);
    reschedule();
}

Ticker::Subscription::Subscription(Subscription&& other) noexcept
    : ticker_(std::exchange(other.ticker_, nullptr))
    , id_(other.id_)
{
}

Ticker::Subscription& Ticker::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // The old subscription must end first, or its client would stay in the map with no holder
        // left to remove it.
        reset();
        ticker_ = std::exchange(other.ticker_, nullptr);
        id_ = other.id_;
    }
    return *this;
}

Ticker::Subscription::~Subscription() { reset(); }

void Ticker::Subscription::reset()
{
    if (ticker_)
        ticker_->unsubscribe(id_);
    ticker_ = nullptr;
}

void Ticker::Subscription::requestFrame(double at)
{
    if (ticker_)
        ticker_->request(id_, at);
}

void Ticker::Subscription::cancel()
{
    if (ticker_)
        ticker_->cancelRequest(id_);
}

double Ticker::Subscription::requestedTime() const
{
    if (!ticker_)
        return kNoFrame;
    const auto it = ticker_->clients_.find(id_);
    return it == ticker_->clients_.end() ? kNoFrame : it->second.requested;
}

TickTimer::TickTimer(double interval)
    : interval_(interval)
    , lastTick_(std::nan(""))
{
}

void TickTimer::start(Ticker& ticker)
{
    if (!(std::isfinite(interval_) && interval_ > 0) || (isRunning() && ticker_ == &ticker))
        return;
    ticker_ = &ticker;
    // The callback captures this, which stays valid because the type cannot be copied or moved and
    // its subscription ends with it.
    subscription_ = ticker.subscribe([this](double now) {
        lastTick_ = now;
        ++ticks_;
        // A frame served a little early must not ask for the same grid point again.
        subscription_.requestFrame(nextTickAfter(now + interval_ / 2, interval_));
    });
    subscription_.requestFrame(nextTickAfter(ticker.now(), interval_));
}

void TickTimer::stop()
{
    subscription_.reset();
    ticker_ = nullptr;
}

} // namespace kestrune::paint
