#pragma once
#include "model/ButtonConfig.h"
#include "paint/Animation.h"
#include "paint/LayerCache.h"
#include "widgets/FaceState.h"

#include <QColor>
#include <QDateTime>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

namespace kestrune {

// Everything a widget preview is drawn from. The grid's preview dispatcher
// fills it from the PAD and the sample figures; a face reads what it needs.
struct FaceInputs {
    ButtonConfig pad;                  // the PAD as stored
    QString kind;                      // monitor kind: "cpu", "clock", "vumeter", ...
    QString format;                    // look name, compared exactly
    QString label;                     // caption
    QColor themeColor = Qt::white;     // the PAD's widget colour
    double value = 0;                  // the figure, per cent for most kinds
    QString text;                      // the figure as displayed
    std::optional<std::vector<double>> values;  // per-core loads
    double levelL = 0, levelR = 0;     // audio levels, 0...1
    QDateTime date;                    // the moment a clock shows
    std::optional<QString> timezoneId; // "Local", "UTC", an identifier, or none
    double interval = 1.0;             // the PAD's update interval, seconds

    // What the VU meter, knob, dimmer, scroll and timer views take besides.
    QString theme;                     // look family: "vintage", "modern", "vl_black", "bh_silver", ...
    QString channel;                   // VU channel: "l", "r" or "lr"
    QString style;                     // knob style of dimmer and scroll PADs ("rotary2", "type=dj", ...)
    bool isBlackout = false;           // dimmer: the display is blacked out
    int targetDisplay = 0;             // dimmer: 0 = all displays, 1 to 4
    QString axis;                      // scroll: "x" or "y"
    QString direction;                 // scroll: "cw_plus", ...
    double dpi = 0;                    // scroll
    std::optional<QDateTime> startTime;  // count-up timer: running since then
    double storedTime = 0;             // count-up timer: seconds already counted
    double minDim = 0;                 // unified digital clock: the size it is laid out for

    bool operator==(const FaceInputs&) const = default;
};

// What a face gets besides its inputs while it draws.
struct FaceContext {
    explicit FaceContext(FaceState& s, paint::LayerCache& c = paint::LayerCache::shared())
        : state(s)
        , cache(c)
        , now(s.now())
    {
    }
    FaceState& state;          // the cell's animators; see FaceState
    paint::LayerCache& cache;  // where static layers go (scales, housings, glows)
    double now;                // this frame's time on the state's clock
};

// A widget preview: a value made from its inputs for one drawing, which
// paints itself into any painter (grid cell, 256 x 256 icon, test image)
// within a rectangle. It keeps nothing between drawings: springs and
// needles live in ctx.state, layers that do not change in ctx.cache. What
// it draws depends on its inputs, its state and ctx.now alone, so a face
// that wants no frame looks the same until its inputs change (FaceCell
// keeps such a picture). Previews take no pointer input.
class WidgetFace {
public:
    virtual ~WidgetFace() = default;
    virtual void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const = 0;
    // The next moment the face would look different with the same inputs:
    // now while an animation runs, the next blink or clock tick; kNoFrame
    // when it stands still. Asked after paint(). By default, what the
    // state's animators want.
    virtual double nextFrameTime(const FaceContext& ctx) const { return ctx.state.nextFrameTime(); }
    bool isAnimating(const FaceContext& ctx) const { return nextFrameTime(ctx) < paint::kNoFrame; }
};

// A face drawn straight from the generic inputs, as the registry makes it.
class InputsFace : public WidgetFace {
public:
    explicit InputsFace(FaceInputs inputs)
        : in_(std::move(inputs))
    {
    }
    const FaceInputs& inputs() const { return in_; }

protected:
    FaceInputs in_;
};

} // namespace kestrune
