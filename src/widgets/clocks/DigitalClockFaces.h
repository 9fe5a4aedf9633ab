#pragma once
#include "widgets/FaceRegistry.h"
#include "widgets/WidgetFace.h"
#include "widgets/clocks/digital/DigitalClockView.h"
#include "widgets/clocks/kitchen/KitchenTimerPadView.h"
#include "widgets/clocks/timer/VexorTimerView.h"

namespace kestrune {

// The digital clock as the previews make it (views::DigitalClock): date,
// themeColor, format, label and timezoneId, one picture from the layer
// cache. It stands still: the owner redraws it with a new date.
class DigitalClockFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    DigitalClockView view() const;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;
};

// The count-up timer as the previews make it (views::VexorTimer), from
// startTime, storedTime, themeColor, format and label. Stopped, it is one
// picture from the layer cache, and a new reading rolls its digits over
// 0.05 s; running, it reads the time at each tick of a timeline at least
// kTimerFrameInterval apart and shows each reading at once. The brand
// looks are drawn by the face registered as views::UnifiedDigitalTimer.
class VexorTimerFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    VexorTimerView view() const;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;
};

// The kitchen timer (views::KitchenTimerPad) from format, label and
// themeColor, one picture from the layer cache.
class KitchenTimerPadFace : public InputsFace {
public:
    using InputsFace::InputsFace;
    KitchenTimerPadView view() const;
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override;
};

// The three views under their preview names, and for the gallery one entry
// per look: "clocks.digital1" ... "clocks.digital10", "clocks.timer.digital1" ... "clocks.timer.digital10",
// "clocks.timer.brand", "clocks.kitchen.<format>".
void registerDigitalClockFaces(FaceRegistry& registry);

} // namespace kestrune
