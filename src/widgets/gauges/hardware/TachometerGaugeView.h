#pragma once
#include "widgets/WidgetFace.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>

namespace kestrune {

// The needle of the tachometer: a blade pointing up from the centre of its
// frame, with a short tail below.
struct NeedlePointerShape {
    double length = 0;
    double baseWidth = 0;
    QPainterPath path(const QRectF& rect) const;
};

// A rev counter in the hardware bezel: a 240 degree dial, red from 85 %,
// a needle sweeping over the update interval, the value, the caption, and
// the RUN and ALERT lamps.
struct TachometerGaugeView {
    static constexpr double kAlert = 85;
    static constexpr int kTicks = 21;
    static inline const QString kNeedleElement = QStringLiteral("tachometer.needle");

    TachometerGaugeView(double value, QString label, double minDim, double interval);

    double value;     // held to 0...100, NaN as 100
    QString label;    // shown upper-cased
    double minDim;    // carried; the drawing sizes itself from its frame
    double interval;  // seconds the needle takes to a new value, guarded as animationSeconds() does

    bool isAlert() const { return value >= kAlert; }
    // Degrees the upright needle turns clockwise: -120 at 0 %, +120 at 100 %.
    double needleAngle() const { return value / 100.0 * 240.0 - 120.0; }

    struct Tick {
        QPointF inner, outer;
        double width;
        bool red;
    };
    struct Geometry {
        QPointF pivot;  // (0.5 w, 0.52 h)
        double radius;  // 0.4 x short side
        double trackWidth, redZoneWidth;
        double needleLength, needleBaseWidth, hubDiameter;
        double readoutSize, captionSize;
        std::array<Tick, kTicks> ticks;
    };
    // Scale angles in degrees clockwise from 3 o'clock: t = 0 sits at -210.
    static double scaleAngle(double t) { return -210.0 + 240.0 * t; }
    static Geometry geometry(QSizeF size);

    // The bezel and its face in rect; the needle animates in ctx.state.
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const;
};

} // namespace kestrune
