#pragma once
#include "paint/Animation.h"
#include "paint/LayerCache.h"
#include "widgets/WidgetFace.h"
#include "widgets/gauges/GaugeDispatch.h"
#include "widgets/meters/BrandClockTime.h"

#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

namespace kestrune {

// Where the Vellmore clock puts its parts in its window of w x h.
struct VellmoreClockFaceGeometry {
    double m = 0;                // min(w, h)
    double arcRadius = 0;        // min(1.35 h, 0.52 w)
    QPointF pivot;               // (w / 2, h / 2 + 0.86 r): often below the window
    double subDialDiameter = 0;  // max(min(0.28 w, 0.32 h) x 0.9, 18)
    QPointF minuteDialCenter;    // (0.18 w, 0.25 h)
    QPointF secondDialCenter;    // (0.82 w, 0.25 h)
    double needleLength = 0;     // (P.y - 0.06 h) x 0.75
    double needleBaseWidth = 0;  // max(0.016 m, 0.9)
    double capDiameter = 0;      // max(0.09 m, 8)
    double capGradientRadius = 0;  // max(0.055 m, 4)
};
VellmoreClockFaceGeometry vellmoreClockFaceGeometry(QSizeF window);

// The hour needle over the retrograde scale: -45 degrees at 0 h, 0 at 6 h,
// back to -45 at 12 h.
inline double vellmoreClockNeedleAngle(const BrandClockTime& t) { return t.hourFraction() * 90 - 45; }

// The Vellmore look of a clock PAD: the panel meter's backlit window with
// a needle on a 12-hour retrograde scale and two sub-dials for the minutes
// and seconds, black when the theme contains "black", blue otherwise. It
// shows the preview moment (previewReferenceDate) in the PAD's zone, and
// keeps a 0.1 s timer on the cell's ticker while shown, as the Brennhalt
// clock does; nothing drawn reads it.
struct SystemMonitorVellmoreClockView {
    QString label;
    QString theme;
    QSizeF size;
    std::optional<QString> timezoneId;

    bool isBlackTheme() const { return theme.contains(u"black"); }
    bool isVividBlue() const { return theme.contains(u"blue"); }
    BrandClockTime time() const;
    // The window the container gives the face.
    QSizeF windowSize() const;

    static paint::TickTimer& timer(FaceState& state);

    // Draws at (0, 0) of size, showing t; the needle's angle lives in
    // needle. An empty or non-finite size draws nothing.
    void paint(QPainter& p, const BrandClockTime& t, paint::NeedleAnimator& needle,
               paint::LayerCache& cache = paint::LayerCache::shared()) const;
    // The preview moment, with the needle and the timer in ctx's state.
    void paint(QPainter& p, FaceContext& ctx) const;

    bool operator==(const SystemMonitorVellmoreClockView&) const = default;
};

// The system monitor widget's brand row for "vl_" clocks: the clock of
// those inputs, drawn at the top left of the rectangle it is painted in.
std::unique_ptr<WidgetFace> makeVellmoreClockView(const BrandClockInputs& inputs);

} // namespace kestrune
