/*
 * Turns a scale type into a ready VellmoreScaleCanvas. The type picks the list of marks, the
 * stretch of the arc drawn in red and the numeral size, and canvas gathers these with the caller's
 * geometry. Painting, cached or not, goes through canvas, so both show the same scale.
 */
#include "widgets/meters/vellmore/InstrumentVellmoreScaleCanvas.h"

namespace kestrune {

namespace {

// A mark: its numeral, its place, red, major.
VellmoreScaleTick mark(const char* numeral, double ratio, bool isRed = false, bool isMajor = true)
{
    return {QString::fromLatin1(numeral), ratio, isRed, isMajor};
}

// Names for mark's two flags in the tables below: R sets isRed, minor clears isMajor.
constexpr bool R = true, minor = false;

} // namespace

const std::vector<VellmoreScaleTick>& instrumentVellmoreTicks(InstrumentScaleType type)
{
    // The tables are built once, on the first call that reaches them, and live until the program
    // ends, so the returned reference stays valid.
    static const std::vector<VellmoreScaleTick> percent {
        mark("0", 0.0),  mark("", 0.1, false, minor), mark("20", 0.2),  mark("", 0.3, false, minor),
        mark("40", 0.4), mark("", 0.5, false, minor), mark("60", 0.6),  mark("", 0.7, false, minor),
        mark("80", 0.8, R), mark("", 0.9, R, minor), mark("100", 1.0, R),
    };
    // The ratios as printed, not sixths.
    static const std::vector<VellmoreScaleTick> wifi {
        mark("-90", 0.0, R), mark("-80", 0.167, R), mark("-70", 0.333), mark("-60", 0.5),
        mark("-50", 0.667),  mark("-40", 0.833),    mark("-30", 1.0),
    };
    static const std::vector<VellmoreScaleTick> battery {
        mark("0", 0.0, R), mark("", 0.1, R, minor), mark("20", 0.2, R), mark("", 0.3, false, minor),
        mark("40", 0.4),   mark("", 0.5, false, minor), mark("60", 0.6), mark("", 0.7, false, minor),
        mark("80", 0.8),   mark("", 0.9, false, minor), mark("100", 1.0),
    };
    // The percentage case breaks out to the final return, which also serves a value outside the
    // listed types.
    switch (type) {
    case InstrumentScaleType::vuAudio:
        return standardVellmoreTicks();  // the VU dials' own
    case InstrumentScaleType::wifiDbm:
        return wifi;
    case InstrumentScaleType::batteryPercentage:
        return battery;
    case InstrumentScaleType::percentage:
        break;
    }
    return percent;
}

// The red arc is set apart from the marks' own red flags, so moving one does not move the other.
// For percentage both begin at 0.8, the mark "80".
double InstrumentVellmoreScaleCanvas::redFrom(InstrumentScaleType type)
{
    switch (type) {
    case InstrumentScaleType::vuAudio:
        return 0.82;
    case InstrumentScaleType::wifiDbm:
    case InstrumentScaleType::batteryPercentage:
        return 0;
    case InstrumentScaleType::percentage:
        break;
    }
    return 0.8;
}

// The dBm arc ends at 0.25, between the red "-80" at 0.167 and the plain "-70" at 0.333. The
// battery's ends right on its last red mark, "20".
double InstrumentVellmoreScaleCanvas::redTo(InstrumentScaleType type)
{
    switch (type) {
    case InstrumentScaleType::wifiDbm:
        return 0.25;
    case InstrumentScaleType::batteryPercentage:
        return 0.2;
    case InstrumentScaleType::vuAudio:
    case InstrumentScaleType::percentage:
        break;
    }
    return 1;
}

VellmoreScaleCanvas InstrumentVellmoreScaleCanvas::canvas() const
{
    const bool dbm = scaleType == InstrumentScaleType::wifiDbm;
    VellmoreScaleCanvas c {size, pivot, arcRadius, QString(), true, isBlackTheme, minAngle, maxAngle,
                           instrumentVellmoreTicks(scaleType)};
    c.redFrom = redFrom(scaleType);
    c.redTo = redTo(scaleType);
    c.labelSizeRatio = dbm ? 0.058 : 0.07;
    c.labelSizeFloor = dbm ? 4.6 : 5.5;
    return c;
}

} // namespace kestrune
