#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"
#include "widgets/meters/vellmore/VellmoreVUMeterView.h"

namespace kestrune {

// The Vellmore meters as faces built from FaceInputs, on the gallery's
// "meters" sheet:
// "meters.vellmoreContainer"    the panel round a sample face printing
//                               text; label is its name, theme its look;
// "meters.vellmoreStereoWindow" one stereo window alone, levelL, channel
//                               "r" captions it "RIGHT";
// "meters.vellmoreVU"           the VU meter: levels, channel, theme,
//                               label, text as its value text, lamps "VU"
//                               and "PEAK";
// "meters.vellmoreMonitor.<scale>" the monitor meter printing one scale
//                               type ("vuAudio", "percentage", "wifiDbm",
//                               "batteryPercentage") for a MONITOR PAD of
//                               kind, format, value, text and label, as
//                               the system monitor widget builds it;
// "meters.vellmoreClock"        the clock of a clock PAD: label, format,
//                               timezoneId (on the "clocks" sheet).
void registerVellmoreMeterFaces(FaceRegistry& registry);

class VellmoreVUMeterFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    VellmoreVUMeterView view() const;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;
};

} // namespace kestrune
