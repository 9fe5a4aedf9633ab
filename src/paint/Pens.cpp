#include "paint/Pens.h"

#include "paint/Shapes.h"

#include <QPainterPathStroker>
#include <cmath>
#include <numeric>

namespace kestrune::paint {

namespace {
bool draws(const QPen& pen) { return pen.style() != Qt::NoPen && pen.widthF() > 0; }
} // namespace

QPen makePen(const QBrush& brush, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join, double miterLimit)
{
    if (!(width > 0))
        return QPen(Qt::NoPen);
    // SvgMiterJoin bevels past the limit, measured in line widths; that is the design's miter.
    QPen pen(brush, width, Qt::SolidLine, cap, join == Qt::MiterJoin ? Qt::SvgMiterJoin : join);
    pen.setMiterLimit(miterLimit);
    return pen;
}

QPen dashed(QPen pen, const std::vector<double>& dashes, double phase)
{
    if (!draws(pen))
        return pen;
    QList<qreal> pattern;
    for (int pass = 0; pass < (dashes.size() % 2 ? 2 : 1); ++pass)
        for (double d : dashes)
            pattern.append(std::max(d, 0.0));
    const double period = std::accumulate(pattern.begin(), pattern.end(), 0.0);
    if (pattern.isEmpty() || !(period > 0)) {
        pen.setStyle(Qt::SolidLine);
        return pen;
    }
    const double w = pen.widthF();
    for (qreal& d : pattern)
        d /= w;
    pen.setDashPattern(pattern);
    pen.setDashOffset(phase / w);
    return pen;
}

QPainterPath strokeOutline(const QPainterPath& path, const QPen& pen)
{
    if (!draws(pen) || path.isEmpty())
        return {};
    return QPainterPathStroker(pen).createStroke(path);
}

void strokePath(QPainter& p, const QPainterPath& path, const QPen& pen)
{
    const QPainterPath area = strokeOutline(path, pen);
    if (!area.isEmpty())
        p.fillPath(area, pen.brush());
}

QPainterPath innerStroke(const QPainterPath& outline, const QPen& pen)
{
    if (!draws(pen) || outline.isEmpty())
        return {};
    // Twice as wide, centred, then cut to the inside; dashes counted in widths keep their length.
    QPen twice = pen;
    twice.setWidthF(pen.widthF() * 2);
    if (pen.style() == Qt::CustomDashLine) {
        QList<qreal> pattern = pen.dashPattern();
        for (qreal& d : pattern)
            d /= 2;
        twice.setDashPattern(pattern);
        twice.setDashOffset(pen.dashOffset() / 2);
    }
    return strokeOutline(outline, twice).intersected(outline);
}

void strokeInside(QPainter& p, const QPainterPath& outline, const QPen& pen)
{
    const QPainterPath area = innerStroke(outline, pen);
    if (!area.isEmpty())
        p.fillPath(area, pen.brush());
}

QPainterPath innerCircleStroke(const QPointF& center, double radius, const QPen& pen)
{
    if (!draws(pen) || !(radius > 0) || !std::isfinite(radius))
        return {};
    const QPainterPath outer = circle(center, radius);
    if (pen.style() != Qt::SolidLine)
        return innerStroke(outer, pen);
    const double inner = radius - pen.widthF();
    return inner > 0 ? cutOut(outer, circle(center, inner)) : outer;
}

void strokeInsideCircle(QPainter& p, const QPointF& center, double radius, const QPen& pen)
{
    const QPainterPath area = innerCircleStroke(center, radius, pen);
    if (!area.isEmpty())
        p.fillPath(area, pen.brush());
}

} // namespace kestrune::paint
