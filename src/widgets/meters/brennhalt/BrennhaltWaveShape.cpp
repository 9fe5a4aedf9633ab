/*
 * Derives one edge curve from the width alone and uses it both open and closed into a region, so
 * fill and lip coincide.
 */
#include "widgets/meters/brennhalt/BrennhaltWaveShape.h"

#include "paint/Shapes.h"

namespace kestrune {

namespace {

QPainterPath waveEdge(double w)
{
    // At w = 200, c is 100, r is 22 and the baseline is 118.
    const double c = 0.5 * w, r = 0.22 * c, baseline = 1.18 * c;
    QPainterPath p;
    p.moveTo(0, baseline);
    p.cubicTo(QPointF(0.35 * c, 1.28 * c), QPointF(0.62 * c, c + r), QPointF(c - 0.88 * r, c + 0.45 * r));
    // connectPath joins the arc's start with a short straight segment.
    p.connectPath(paint::arc(QPointF(c, c), r, 155, 25));
    // Starts where the arc ended; its control points mirror the first curve's about x = c.
    p.cubicTo(QPointF(c + 0.38 * c, c + r), QPointF(c + 0.65 * c, 1.28 * c), QPointF(w, baseline));
    return p;
}

} // namespace

QPainterPath BrennhaltWaveShape::path(const QRectF& rect) const
{
    const double w = rect.width(), h = rect.height();
    QPainterPath p = waveEdge(w);
    // Runs down the right side, so h must exceed 0.59 w or the bottom corners rise above the
    // edge's ends.
    p.lineTo(w, h);
    p.lineTo(0, h);
    p.closeSubpath();
    return p;
}

QPainterPath BrennhaltWaveEdgePath::path(const QRectF& rect) const { return waveEdge(rect.width()); }

} // namespace kestrune
