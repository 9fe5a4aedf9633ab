/*
 * Maps a scale type to its tick table, the boundary and end of its red zone and, where needed, its
 * own numeral sizes. scale() packs these with the diameter into a BrennhaltPrintedScale, which
 * does the drawing.
 */
#include "widgets/meters/brennhalt/InstrumentBrennhaltScaleCanvas.h"

#include <array>

namespace kestrune {

namespace {

// Percentage and battery share their marks; they differ in where they warn.
constexpr std::array<BrennhaltScaleTick, 11> kPercentTicks {{
    {0.0, "0", true},
    {0.1, nullptr, false},
    {0.2, "20", true},
    {0.3, nullptr, false},
    {0.4, "40", true},
    {0.5, nullptr, false},
    {0.6, "60", true},
    {0.7, nullptr, false},
    {0.8, "80", true},
    {0.9, nullptr, false},
    {1.0, "100", true},
}};

// Each position is (dBm + 90) / 60, rounded to three places: -70 gives 20 / 60 = 0.333.
constexpr std::array<BrennhaltScaleTick, 7> kWifiTicks {{
    {0.0, "-90", true},
    {0.167, "-80", true},
    {0.333, "-70", true},
    {0.5, "-60", true},
    {0.667, "-50", true},
    {0.833, "-40", true},
    {1.0, "-30", true},
}};

} // namespace

std::span<const BrennhaltScaleTick> InstrumentBrennhaltScaleCanvas::ticksFor(InstrumentScaleType type)
{
    switch (type) {
    case InstrumentScaleType::vuAudio:
        return kBrennhaltVUTicks;
    case InstrumentScaleType::wifiDbm:
        return kWifiTicks;
    case InstrumentScaleType::percentage:
    case InstrumentScaleType::batteryPercentage:
        break;
    }
    // Percentage and battery arrive here by break, as would a value outside the enum, so a table
    // comes back in every case.
    return kPercentTicks;
}

BrennhaltPrintedScale InstrumentBrennhaltScaleCanvas::scale() const
{
    // Whatever a case below leaves unset keeps the struct's default.
    BrennhaltPrintedScale s {diameter, ticksFor(scaleType)};
    switch (scaleType) {
    case InstrumentScaleType::vuAudio:
    case InstrumentScaleType::percentage:
        s.boundary = 0.8;
        break;
    case InstrumentScaleType::wifiDbm:
        // A quarter of the 60 dBm span puts the end of the red at -75 dBm.
        s.boundary = 0.25;
        s.redAtStart = true;
        s.numeralRatio = 0.085;
        s.numeralFloor = 3.9;
        break;
    case InstrumentScaleType::batteryPercentage:
        s.boundary = 0.2;
        s.redAtStart = true;
        break;
    }
    return s;
}

} // namespace kestrune
