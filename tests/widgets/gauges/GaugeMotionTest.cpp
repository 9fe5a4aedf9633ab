// How the looks move on a stepped clock: in place on first show and on a
// change of look, springs that settle and retarget smoothly, and the
// tachometer's sweep over the PAD's interval.
#include "GaugeTestSupport.h"

#include "widgets/gauges/looks/CrtRingLook.h"
#include "widgets/gauges/looks/RingGaugeLook.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kestrune;
using namespace kestrune::test;
using paint::kNoFrame;
using paint::SteppedClock;

namespace {

// Reads the animated state back under the element keys and spring constants the looks themselves
// use, so a test sees the ring's arc as a fraction (80 gives 0.8) and the needle in degrees from
// straight up.
struct Cell : GaugeCell {
    paint::Spring& ringArc() { return state.spring(RingGaugeGeometry::kArcElement, RingGaugeGeometry::kSpring); }
    paint::NeedleAnimator& needle() { return state.needle(TachometerGaugeView::kNeedleElement); }
};

FaceInputs tachometer(double value, double interval)
{
    FaceInputs in = gauge("cpu", "tachometer", value);
    in.interval = interval;
    return in;
}

} // namespace

TEST(GaugeMotion, NothingMovesOnFirstShow)
{
    for (const char* format : {"", "ring", "crt", "tachometer", "eq_bars", "linear_led", "radar", "power_cell"}) {
        Cell cell;
        FaceInputs in = gauge("cpu", format, 64, "64%");
        EXPECT_EQ(cell.show(in), kNoFrame) << format;
        in.values = std::vector<double> {10, 90, 40, 70};
        // A second cell is needed because the first has already shown this gauge, so it could no
        // longer test a first show.
        Cell cores;
        EXPECT_EQ(cores.show(in), kNoFrame) << format << " per core";
    }
}

TEST(GaugeMotion, RingSettlesWithinASecondAndRetargetsFromItsVelocity)
{
    Cell cell;
    cell.show(gauge("cpu", "ring", 20));
    EXPECT_EQ(cell.show(gauge("cpu", "ring", 80)), cell.clock.now()) << "a new level wants frames";
    cell.clock.advance(1.0);
    EXPECT_EQ(cell.show(gauge("cpu", "ring", 80)), kNoFrame) << "settled within 1 s";
    EXPECT_DOUBLE_EQ(cell.ringArc().value(), 0.8);

    cell.show(gauge("cpu", "ring", 20));
    cell.clock.advance(0.15);
    // Showing the same target again after the clock has moved brings the spring to the new time,
    // so the value and velocity read next are those of mid-flight.
    cell.show(gauge("cpu", "ring", 20));
    const double shown = cell.ringArc().value(), velocity = cell.ringArc().velocity();
    EXPECT_GT(shown, 0.2);
    EXPECT_LT(shown, 0.8);
    EXPECT_LT(velocity, 0) << "on its way down";
    // The clock stands still between this show and the last, so position and speed must both carry
    // over; only the target differs.
    cell.show(gauge("cpu", "ring", 90));
    EXPECT_DOUBLE_EQ(cell.ringArc().value(), shown) << "no jump on a new target";
    EXPECT_NEAR(cell.ringArc().velocity(), velocity, 1e-6) << "it turns from the speed it had";
    cell.clock.advance(2.0);
    EXPECT_EQ(cell.show(gauge("cpu", "ring", 90)), kNoFrame);
    EXPECT_DOUBLE_EQ(cell.ringArc().value(), 0.9);
}

TEST(GaugeMotion, TachometerSweepsOverTheIntervalAndJumpsAtZero)
{
    Cell cell;
    cell.show(tachometer(0, 2), {200, 200});
    QImage img;
    cell.show(tachometer(100, 2), {200, 200});
    // The needle runs from -120 at 0 to 120 at 100, so half of the 2 s interval leaves it at 0
    // degrees, pointing straight up.
    cell.clock.advance(1.0);
    EXPECT_EQ(cell.show(tachometer(100, 2), {200, 200}, &img), cell.clock.now());
    EXPECT_NEAR(cell.needle().value(), 0, 1e-9) << "half way after half the interval";
    const auto g = TachometerGaugeView::geometry({200, 200});
    EXPECT_TRUE(isRedDominant(at(img, g.pivot - QPointF(0, 50)))) << "straight up, red as the value is";
    cell.clock.advance(1.0);
    EXPECT_EQ(cell.show(tachometer(100, 2), {200, 200}), kNoFrame);
    EXPECT_DOUBLE_EQ(cell.needle().value(), 120);

    // 50 lies in the middle of the dial: -120 + 2.4 * 50 = 0.
    EXPECT_EQ(cell.show(tachometer(50, 0), {200, 200}), kNoFrame) << "an interval of 0 turns at once";
    EXPECT_DOUBLE_EQ(cell.needle().value(), 0);
}

TEST(GaugeMotion, AnIntervalFromTheUrlIsGuardedBeforeItDrivesTheNeedle)
{
    struct Case {
        double interval;
        // NaN and infinity fall back to a sweep of 1 s, a negative interval counts as 0, and 1e12
        // is held to 3600 s, hence half times of 0.5, 0 and 1800.
        double halfTime;  // seconds to half way; 0: at once
    } cases[] = {{std::numeric_limits<double>::quiet_NaN(), 0.5}, {std::numeric_limits<double>::infinity(), 0.5},
                 {-3, 0}, {1e12, 1800}};
    for (const Case& c : cases) {
        Cell cell;
        // The first show puts the needle at -120 without a sweep; the second starts the sweep that
        // is timed below.
        cell.show(tachometer(0, c.interval));
        const double next = cell.show(tachometer(100, c.interval));
        if (c.halfTime == 0) {
            EXPECT_EQ(next, kNoFrame) << c.interval;
            EXPECT_DOUBLE_EQ(cell.needle().value(), 120);
            continue;
        }
        cell.clock.advance(c.halfTime);
        cell.show(tachometer(100, c.interval));
        EXPECT_NEAR(cell.needle().value(), 0, 1e-6) << c.interval;
    }
}

TEST(GaugeMotion, AChangeOfLookDrawsAtRest)
{
    Cell cell;
    cell.show(gauge("cpu", "ring", 20));
    EXPECT_EQ(cell.show(gauge("cpu", "crt", 80)), kNoFrame);
    // Had the ring kept its spring from 20, going to 60 would ask for frames here.
    EXPECT_EQ(cell.show(gauge("cpu", "ring", 60)), kNoFrame) << "back to the ring: its old level is forgotten";
    EXPECT_EQ(cell.show(gauge("cpu", "tachometer", 10)), kNoFrame);
    EXPECT_EQ(cell.show(gauge("cpu", "tachometer", 90)), cell.clock.now()) << "within one look it moves";

    FaceInputs cores = gauge("cpu_core", "ring", 50);
    cores.values = std::vector<double> {10, 20};
    EXPECT_EQ(cell.show(cores), kNoFrame);
    // The overall value stays at 50 and the second core at 20, so the request for a frame can come
    // only from the first core's ring.
    cores.values = std::vector<double> {90, 20};
    EXPECT_EQ(cell.show(cores), cell.clock.now()) << "each core's ring has its spring";
}
