/*
 * Builds the outline of a tapered needle, paints it in a glowing gradient, and sets up a domed cap
 * for its pivot. The outline always stands upright; turning it is left to drawTurnedNeedle.
 */
#include "widgets/meters/vellmore/TaperedNeedleShape.h"

#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"

namespace kestrune {

QPainterPath TaperedNeedleShape::path() const
{
    const double px = pivot.x(), py = pivot.y(), hb = baseWidth / 2;
    QPainterPath p;
    // y grows downwards, so the tip is at py - length. Pivot (100, 90), length 60 and base 4 give
    // corners at (98, 90) and (102, 90), a tip at y = 30 and a tail at (100, 92).
    p.moveTo(px - hb, py);
    p.lineTo(px - 0.25, py - length);
    p.lineTo(px + 0.25, py - length);
    p.lineTo(px + hb, py);
    p.lineTo(px, py + hb);
    p.closeSubpath();
    return p;
}

void drawVellmoreNeedle(QPainter& p, paint::NeedleAnimator& needle, const VUMeterNeedleModifier& turn,
                        const TaperedNeedleShape& shape, const QRectF& frame, double glowRadius,
                        paint::LayerCache& cache)
{
    using namespace paint;
    // The gradient spans the frame, not the needle, so a longer needle reaches further into the
    // red.
    const QLinearGradient fill = linearGradient(frame, {0.5, 1}, {0.5, 0},
                                                evenStops({rgbF(0.12, 0.12, 0.15), rgbF(1.0, 0.38, 0), rgbF(1.0, 0.12, 0)}));
    drawTurnedNeedle(p, needle, turn, shape.path(), fill, Shadow {rgbF(1.0, 0.3, 0, 0.65), glowRadius, {}}, cache);
}

PivotCap vellmorePivotCap(QPointF center, double diameter, double gradientRadius)
{
    using namespace paint;
    PivotCap cap;
    cap.center = center;
    cap.diameter = diameter;
    cap.gradientRadius = gradientRadius;
    cap.stops = evenStops({grey(0.4), grey(0.12), Qt::black});
    cap.ringColor = grey(0.6, 0.35);
    cap.ringWidth = 0.6;
    cap.shadow = Shadow {rgbF(0, 0, 0, 0.7), 1.5, {0, 1}};
    return cap;
}

} // namespace kestrune
