#pragma once
#include "core/SerialQueue.h"

#include <QString>

namespace kestrune {

// Turns the turns of a scroll knob into wheel motion on one axis, keeping
// the fractions of a pixel between turns. Turns are applied one at a time,
// in order, on the processor's own queue.
class PadModeScrollProcessor {
public:
    static PadModeScrollProcessor& shared();
    PadModeScrollProcessor();

    // Reads "axis", "dir"/"direction", "dpi" and "delta" from the knob's URL
    // and queues the turn; returns at once. A URL it cannot use is ignored.
    void execute(const QString& url);

    // Waits until every queued turn is applied (for tests and shut-down).
    void waitUntilIdle();

private:
    void apply(bool horizontal, bool reversed, double dpi, double delta);

    double scrollAccumulatorX = 0; // queue only
    double scrollAccumulatorY = 0; // queue only
    // Last: destroyed first, so queued turns still find the accumulators.
    SerialQueue queue{"com.kestrune.mac.scrollProcessor"};
};

} // namespace kestrune
