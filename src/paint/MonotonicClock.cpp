/*
 * Reads the steady clock in plain seconds, hands it or a stepped value out as a callable clock,
 * and finds the next point on a periodic grid.
 */
#include "paint/MonotonicClock.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace kestrune::paint {

double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double wallSecondsAt(double monotonic)
{
    using namespace std::chrono;
    const double wall = duration<double>(system_clock::now().time_since_epoch()).count();
    return wall - (monotonicSeconds() - monotonic);
}

MonotonicClock systemMonotonicClock() { return &monotonicSeconds; }

SteppedClock::SteppedClock(double start)
    : now_(std::make_shared<double>(start))
{
}

MonotonicClock SteppedClock::clock() const
{
    // The lambda shares ownership of the time, so it outlives the SteppedClock.
    return [now = now_] { return *now; };
}

double nextTickAfter(double now, double period, double start)
{
    if (!(period > 0))
        return std::numeric_limits<double>::infinity();
    // The slack skips a tick that now has all but reached: period 0.7, start 0, now 1.3999999999
    // gives 2.1.
    const double k = std::floor((now - start) / period + 1e-9) + 1.0;
    double t = start + k * period;
    // Rounding can put t on now itself; a tick must lie ahead.
    if (t <= now)
        t += period;
    return t;
}

} // namespace kestrune::paint
