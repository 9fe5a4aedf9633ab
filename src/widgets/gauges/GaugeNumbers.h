#pragma once
#include <cstdint>

namespace kestrune {

// A percentage held to 0...100 for the hardware looks and the tachometer.
// NaN counts as 100, as a minimum taken with a non-number gives the bound.
double clampedPercent(double value);
// The same for a 0...1 fraction (a needle level): NaN counts as 1.
double clampedUnit(double value);
// A level fraction: percent / 100 held to 0...1 (NaN as 0, so nothing lights).
double levelFraction(double percent);

// How many of count segments a percentage lights: the fraction times
// count, halves away from zero.
int litCount(double percent, int count);

// The PAD's update interval as an animation duration. It comes from the
// PAD's URL, perhaps from an imported file: a value that is no number
// counts as 1 s, a negative one as 0, and nothing lasts beyond an hour.
int64_t intervalMilliseconds(double intervalSeconds);
double animationSeconds(double intervalSeconds);

} // namespace kestrune
