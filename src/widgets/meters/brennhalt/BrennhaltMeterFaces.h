#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"
#include "widgets/gauges/GaugeDispatch.h"

#include <memory>

namespace kestrune {

// The VU widget (views::AnalogVUMeter, see AnalogVUMeterView.h), and the
// Brennhalt meters and clock as faces built from FaceInputs, on the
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
// "meters.brennhaltClock"       the clock: label, format, timezoneId;
// "meters.brennhaltMeter"       the monitor meter as the system monitor
//                               widget's row 2 builds it from kind, value,
//                               text, label and format; style "vuAudio"
//                               prints the VU scale, which no kind has.
void registerBrennhaltMeterFaces(FaceRegistry& registry);

// The system monitor widget's row 2 in the Brennhalt look: the meter of a
// figure, and the clock of a clock PAD.
std::unique_ptr<WidgetFace> makeBrennhaltMeterView(const BrandMeterInputs& inputs);
std::unique_ptr<WidgetFace> makeBrennhaltClockView(const BrandClockInputs& inputs);

} // namespace kestrune
