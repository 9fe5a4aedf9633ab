#include "paint/Shapes.h"

#include <algorithm>
#include <cmath>

namespace kestrune::paint {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

QPainterPath continuousRoundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    const double limit = std::min(r.width(), r.height()) / 2.0;
    // The smoothed corner reaches 1.528 radii along each edge; where the sides
    // are too short for that the radius shrinks so the outline never folds.
    constexpr double reach = 1.52866483;
    const double rad = std::clamp(std::min(radius, limit / reach), 0.0, limit);
    if (rad <= 0.0) {
        path.addRect(r);
        return path;
    }
    // One corner in a frame whose x runs along the incoming edge towards the
    // corner and whose y runs away from it along the outgoing edge.
    struct P { double along, across; };
    static constexpr P k[] = {
        {reach, 0}, {1.08849296, 0}, {0.86840694, 0}, {0.63149399, 0.07491100},
        {0.37282392, 0.16905899}, {0.16905899, 0.37282392}, {0.07491100, 0.63149399},
        {0, 0.86840694}, {0, 1.08849296}, {0, reach}};
    // corner point, direction of the incoming edge, direction of the outgoing edge
    const QPointF corners[4][3] = {
        {r.topRight(), {1, 0}, {0, 1}},
        {r.bottomRight(), {0, 1}, {-1, 0}},
        {r.bottomLeft(), {-1, 0}, {0, -1}},
        {r.topLeft(), {0, -1}, {1, 0}},
    };
    auto at = [&](int c, const P& p) {
        const QPointF& o = corners[c][0];
        const QPointF& in = corners[c][1];
        const QPointF& out = corners[c][2];
        return o - in * (p.along * rad) + out * (p.across * rad);
    };
    for (int c = 0; c < 4; ++c) {
        // k[] lists the incoming half; the outgoing half mirrors it.
        const QPointF p0 = at(c, k[0]);
        if (c == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.cubicTo(at(c, k[1]), at(c, k[2]), at(c, k[3]));
        path.cubicTo(at(c, k[4]), at(c, k[5]), at(c, k[6]));
        // The last segment runs along the outgoing edge: "across" is distance from the corner.
        const QPointF& o = corners[c][0];
        const QPointF& out = corners[c][2];
        path.cubicTo(o + out * (k[7].across * rad), o + out * (k[8].across * rad), o + out * (k[9].across * rad));
    }
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    const double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2.0);
    path.addRoundedRect(r, rad, rad);
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    const QRectF r = rect.normalized();
    return roundedRect(r, std::min(r.width(), r.height()) / 2.0);
}

QPainterPath circle(const QPointF& center, double radius)
{
    QPainterPath path;
    path.addEllipse(center, radius, radius);
    return path;
}

QPointF polarPoint(const QPointF& center, double radius, double degrees)
{
    const double t = degrees * kPi / 180.0;
    return {center.x() + radius * std::cos(t), center.y() + radius * std::sin(t)};
}

QPainterPath arc(const QPointF& center, double radius, double startDegrees, double endDegrees, bool clockwise)
{
    QPainterPath path;
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    // Qt's arcTo turns counter-clockwise for positive sweeps, from 3 o'clock, y up.
    double sweep = endDegrees - startDegrees;
    if (clockwise) {
        while (sweep < 0)
            sweep += 360;
    } else {
        while (sweep > 0)
            sweep -= 360;
    }
    path.arcMoveTo(box, -startDegrees);
    path.arcTo(box, -startDegrees, -sweep);
    return path;
}

QPainterPath cutOut(const QPainterPath& outer, const QPainterPath& inner)
{
    QPainterPath path = outer;
    path.addPath(inner);
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

} // namespace kestrune::paint
