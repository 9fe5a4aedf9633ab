#pragma once
#include "paint/Animation.h"
#include "paint/LayerCache.h"
#include "widgets/WidgetFace.h"
#include "widgets/meters/VUMeterScale.h"

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kestrune {

// Where the parts of a Vellmore dial of size w x h lie. Window-relative
// values (pivot, lamp row) are in the window's own coordinates.
struct VellmoreDialGeometry {
    double sideMargin = 0, topInset = 0, bottomBand = 0;
    QRectF window;  // in the dial's coordinates
    double q = 0;   // min(window width, window height)
    double arcRadius = 0;
    QPointF pivot;  // usually below the window, hidden by the bezel
    double needleLength = 0, needleBaseWidth = 0;
    double capGlowRadius = 0, capDiameter = 0;
    bool showsLamps = false;  // q >= 50
    double lampRowInset = 0;
    QPointF lampRowCenter;
    double captionSize = 0;
    QPointF captionCenter;  // in the dial's coordinates
};
VellmoreDialGeometry vellmoreDialGeometry(QSizeF size);

// One channel of a VU meter in the Vellmore look: a lit window (blue, or
// dark brushed aluminium when isBlackTheme) with its dB scale, a tapered
// needle and two pilot lamps (left green and always lit, right red above
// 0.82), under glass, set in the machined plate with a glowing green
// caption below the window and, in the black look, a blue glow around the
// window. The look follows isBlackTheme; theme is carried, not read. Drawn
// at (0, 0) of size; everything but the needle, cap and lamps comes from
// the layer cache.
struct SingleVellmoreDialView {
    double level = 0;
    QString channelName;  // "LEFT" or "RIGHT"
    QString theme;
    bool isBlackTheme = false;
    QString label;        // the caption; empty: channelName
    QString valueText;    // appended to the caption after two spaces
    QString leftPilotText;
    QString rightPilotText;
    QSizeF size;
    bool isSingle = true;
    VUMeterScaleConfig scaleConfig = VUMeterScaleConfig::vellmore();

    bool operator==(const SingleVellmoreDialView&) const = default;

    VellmoreDialGeometry geometry() const { return vellmoreDialGeometry(size); }
    // levelToNeedleAngle over scaleConfig's angles.
    double needleAngle() const { return levelToNeedleAngle(level, scaleConfig); }
    // The right lamp: lit above 0.82, and for a level that is not a number
    // (the needle then stands at full scale).
    bool isPeakLit() const { return clampUnit(level) > 0.82; }
    QString caption() const;

    // The needle's angle lives in needle (0.03 s linear moves). An empty or
    // non-finite size draws nothing.
    void paint(QPainter& p, paint::NeedleAnimator& needle,
               paint::LayerCache& cache = paint::LayerCache::shared()) const;
    // The same with the needle under element of the cell's state.
    void paint(QPainter& p, FaceContext& ctx, const QString& element = QStringLiteral("needle")) const;
};

} // namespace kestrune
