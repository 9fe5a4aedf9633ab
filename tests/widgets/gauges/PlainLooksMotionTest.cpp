// How the plain looks move on a stepped clock: in place on first show,
// the wave's bounce, and one spring per core.
#include "GaugeTestSupport.h"

#include "widgets/gauges/looks/WaveFillLook.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;
using paint::kNoFrame;
using paint::SteppedClock;

namespace {

using Cell = GaugeCell;

// Draws the same cell repeatedly while a hand-stepped clock moves, and checks both the springs and
// the next frame time the face asks for. State that outlives a drawing sits in GaugeCell, so the
// first show sets the starting values and later shows can start motion. Time passes only through
// advance, which makes the results repeatable.
FaceInputs cores(const char* format, std::vector<double> values)
{
    FaceInputs in = gauge("cpu_core", format, 50, "50%");
    in.values = std::move(values);
    return in;
}

} // namespace

TEST(PlainLookMotion, NothingMovesOnFirstShow)
{
    // Each look gets new cells, so no spring from an earlier format can be under way. kNoFrame
    // means the face has nothing left to animate.
    for (const char* format : {"text", "bignumber", "bar", "dashboard", "dots", "wave", "cyberpunk", "minimal"}) {
        Cell single;
        EXPECT_EQ(single.show(gauge("cpu", format, 64, "64%")), kNoFrame) << format;
        Cell perCore;
        EXPECT_EQ(perCore.show(cores(format, {10, 90, 40, 70})), kNoFrame) << format << " per core";
    }
}

TEST(PlainLookMotion, WaveOvershootsThenSettles)
{
    Cell cell;
    // This first show places the spring at 0; without it, 60 would be the first value and nothing
    // would swing.
    cell.show(gauge("cpu", "wave", 0, "0%"));
    double peak = 0;
    // Fifty steps of 0.02 cover one second. The spring is read after each draw, at the time that
    // draw used.
    for (int i = 0; i < 50; ++i) {
        cell.show(gauge("cpu", "wave", 60, "60%"));
        peak = std::max(peak, cell.state.spring(WaveFillGeometry::kLevelElement, WaveFillGeometry::kSpring).value());
        cell.clock.advance(0.02);
    }
    EXPECT_GT(peak, 0.65) << "the surface swings past its level";
    cell.clock.advance(5);
    EXPECT_EQ(cell.show(gauge("cpu", "wave", 60, "60%")), kNoFrame);
    // Once at rest the spring holds its target exactly, not merely close to it.
    EXPECT_DOUBLE_EQ(cell.state.spring(WaveFillGeometry::kLevelElement, WaveFillGeometry::kSpring).value(), 0.6);
}

TEST(PlainLookMotion, EachCoreHasItsOwnSpring)
{
    const struct {
        const char* format;
        const char* element;  // core 0's; core 1's ends in 1
        paint::SpringSpec spec;
    } looks[] = {
        {"bar", "bar.core.", {0.4, 0.7}},
        {"dashboard", "dashboard.core.", {0.4, 0.7}},
        {"cyberpunk", "cyberpunk.core.", {0.3, 0.825}},
        {"minimal", "minimal.core.", {0.5, 1.0}},
    };
    for (const auto& l : looks) {
        Cell cell;
        cell.show(cores(l.format, {10, 20}));
        // Only core 0 changes. The clock has not moved, so a face in motion asks for its next
        // frame at the current time.
        EXPECT_EQ(cell.show(cores(l.format, {90, 20})), cell.clock.now()) << l.format;
        cell.clock.advance(0.1);
        cell.show(cores(l.format, {90, 20}));
        paint::Spring& first = cell.state.spring(QString(l.element) + "0", l.spec);
        paint::Spring& second = cell.state.spring(QString(l.element) + "1", l.spec);
        EXPECT_GT(first.value(), 0.1) << l.format;
        // Staying under 0.9 shows that the bar is on its way and did not jump.
        EXPECT_LT(first.value(), 0.9) << l.format;
        EXPECT_FALSE(second.isAnimating()) << l.format << ": the other core stays";
        EXPECT_DOUBLE_EQ(second.value(), 0.2) << l.format;
        cell.clock.advance(3);
        EXPECT_EQ(cell.show(cores(l.format, {90, 20})), kNoFrame) << l.format;
    }

    // The dots switch at once.
    Cell dots;
    dots.show(cores("dots", {10, 20}));
    EXPECT_EQ(dots.show(cores("dots", {90, 20})), kNoFrame);
}
