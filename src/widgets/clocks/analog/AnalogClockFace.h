#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"
#include "widgets/clocks/analog/AnalogClockView.h"

namespace kestrune {

// The analog clock as the editor's previews make it (views::AnalogClock):
// date, themeColor, format, label and timezoneId from FaceInputs, drawn
// through the layer cache. It stands still: the owner redraws it with a
// new date.
class AnalogClockFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    AnalogClockView view() const;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;
};

// views::AnalogClock, and for the gallery "clocks.analog1" to
// "clocks.analog11", each face at R = 10, 25, 30 and 100.
void registerAnalogClockFaces(FaceRegistry& registry);

} // namespace kestrune
