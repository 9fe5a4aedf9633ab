#pragma once
#include "paint/Animation.h"
#include "paint/LayerCache.h"
#include "widgets/WidgetFace.h"
#include "widgets/gauges/GaugeDispatch.h"
#include "widgets/gauges/MonitorItemGaugeRegistry.h"
#include "widgets/meters/vellmore/InstrumentVellmoreScaleCanvas.h"

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

namespace kestrune {

// Where the face of the Vellmore monitor meter lies in its window of
// w x h: the needle turns about the pivot of the container's backlight.
struct VellmoreMeterFaceGeometry {
    double m = 0;  // min(w, h)
    double arcRadius = 0;
    QPointF pivot;
    double needleLength = 0;     // 0.75 (P.y - 0.06 h)
    double needleBaseWidth = 0;  // max(0.016 m, 0.9)
    double capDiameter = 0;      // max(0.045 m, 5)
    double lampRowInset = 0;     // max(0.16 w, 20) from either side
    double lampRowCenterY = 0;   // 0.19 h
    double scoreTrailing = 0;    // max(0.07 w, 8)
    double scoreBottom = 0;      // max(0.06 h, 5), before the style's offset
};
VellmoreMeterFaceGeometry vellmoreMeterFaceGeometry(QSizeF window);

// The needle of a 90-degree panel meter: -45 at 0, +45 at 1 and beyond (a
// value that is not a number too), linear between, never below -45.
double vellmoreMeterNeedleAngle(double value);
// "ALERT": low (below 0.2) for the Wi-Fi and battery scales, high (above
// 0.8) for the others.
bool vellmoreMeterIsAlert(double value, InstrumentScaleType scaleType);
// The "RUN" and "ALERT" lamps: asked for by the style, and a window of 50
// points or more across its smaller side.
bool vellmoreMeterShowsLamps(double m, const MonitorItemGaugeStyle& style);

// One figure of the computer on a Vellmore panel meter: the container's
// backlit window and bezel with the figure's name, the scale of the
// style's type, a needle over 90 degrees that moves over the PAD's update
// interval, the "RUN" and "ALERT" lamps and the figure's text in the
// lower right corner. Drawn at (0, 0) of size; the container's layers and
// the scale with its lamps come from the layer cache.
struct SystemMonitorVellmoreMeterView {
    double value = 0;   // 0...1 along the scale
    QString text;       // the score, as the widget formats it
    QString label;      // on the bezel, as given
    QString theme;      // "vl_black" or "vlblack" exactly: black; else blue
    MonitorItemGaugeStyle style;
    QSizeF size;
    double interval = 1;  // seconds a needle move takes; 0 turns at once

    bool operator==(const SystemMonitorVellmoreMeterView&) const = default;

    bool isBlackTheme() const;
    double needleAngle() const { return vellmoreMeterNeedleAngle(value); }
    bool isAlert() const { return vellmoreMeterIsAlert(value, style.scaleType); }
    // The window the container gives the face.
    QSizeF windowSize() const;
    InstrumentVellmoreScaleCanvas scale(QSizeF window) const;
    bool showsScore() const { return style.showScoreInVlDial && !text.isEmpty(); }
    // Monospaced medium, max(0.12 m x vlScoreFontScale, 8.5) points.
    QFont scoreFont(QSizeF window) const;
    // The box the score is right- and bottom-aligned in: its lower right
    // corner max(0.07 w, 8) in from the right and max(0.06 h, 5) -
    // vlScoreOffsetY up from the bottom.
    QRectF scoreBox(QSizeF window) const;

    // The needle's angle lives in needle. An empty or non-finite size
    // draws nothing.
    void paint(QPainter& p, paint::NeedleAnimator& needle,
               paint::LayerCache& cache = paint::LayerCache::shared()) const;
    // The same with the needle under element of the cell's state.
    void paint(QPainter& p, FaceContext& ctx, const QString& element = QStringLiteral("needle")) const;
};

// The system monitor widget's brand row for "vl_black" and "vl_blue"
// meters: the meter of those inputs, centred in the rectangle it is
// painted in.
std::unique_ptr<WidgetFace> makeVellmoreMeter(const BrandMeterInputs& inputs);

} // namespace kestrune
