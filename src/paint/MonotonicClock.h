#pragma once
#include <functional>
#include <memory>

namespace kestrune::paint {

// Seconds on a clock that never jumps (not the wall clock); animations,
// blinks and the frame ticker read time only through one of these, so
// tests step time instead of waiting for it.
using MonotonicClock = std::function<double()>;

// The process's steady clock, in seconds since an arbitrary origin.
double monotonicSeconds();
MonotonicClock systemMonotonicClock();

// The wall-clock time, in seconds since the Unix epoch, of a moment on a
// monotonic clock: the wall clock now, less how long ago the moment was on
// the process's steady clock. Read afresh at every call, so a step of the
// wall clock or a suspend shows at once; for a stepped clock the moments
// keep their spacing.
double wallSecondsAt(double monotonic);

// A clock that moves only when told. Copies share one time, so a clock
// handed to an animator follows the test's steps.
class SteppedClock {
public:
    explicit SteppedClock(double start = 100.0);
    double now() const { return *now_; }
    void advance(double seconds) { *now_ += seconds; }
    void set(double seconds) { *now_ = seconds; }
    MonotonicClock clock() const;
    operator MonotonicClock() const { return clock(); }

private:
    std::shared_ptr<double> now_;
};

// The first moment after now that lies on the grid start + k * period, so
// faces with the same period (1 s, 0.1 s) want the same frames.
double nextTickAfter(double now, double period, double start = 0.0);

} // namespace kestrune::paint
