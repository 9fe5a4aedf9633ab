#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"

namespace kestrune {

// The Brennhalt meters and clock as faces built from FaceInputs, on the
// gallery's "meters" sheet; the look is silver when theme (or, for the
// clock, format) contains "silver":
// "meters.brennhaltVU"          the VU meter: levels, channel, theme,
//                               label, text as the dials' value text;
// "meters.brennhaltContainer"   the themed container round a sample face
//                               printing text; label is its function name,
//                               value its subtext, style names its flags
//                               ("wave", "cap", "glass", "clock");
// "meters.brennhaltTolvaneScale" the VU scale on the dial face;
// "meters.brennhaltWaveMask"    the copper wave mask on the dial face:
//                               levelL for its lamp, label, text;
// "meters.brennhaltClock"       the clock: label, format, timezoneId.
void registerBrennhaltMeterFaces(FaceRegistry& registry);

} // namespace kestrune
