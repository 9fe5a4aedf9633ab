#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"
#include "widgets/meters/SingleAnalogDialView.h"
#include "widgets/meters/vellmore/SingleVellmoreDialView.h"

namespace kestrune {

// The meter dials as gallery faces, built from FaceInputs: channel "r" shows
// the right channel (levelR), any other the left (levelL); label is the
// caption. The VU widget itself (views::AnalogVUMeter) is not one of them.
// "meters.analogDial"     the standard single dial, theme "modern" or vintage;
// "meters.analogDialRow"  one row of the standard stereo pair;
// "meters.vellmoreDial"   the Vellmore dial, black for theme "vl_black" or
//                         "vlblack", blue otherwise; text is its value text,
//                         the lamps read "VU" and "PEAK".
void registerMeterFaces(FaceRegistry& registry);

class AnalogDialFace : public InputsFace {
public:
    explicit AnalogDialFace(FaceInputs inputs, bool isSingle = true)
        : InputsFace(std::move(inputs))
        , isSingle_(isSingle)
    {
    }
    SingleAnalogDialView view(QSizeF size) const;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;

private:
    bool isSingle_;
};

class VellmoreDialFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    SingleVellmoreDialView view(QSizeF size) const;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;
};

} // namespace kestrune
