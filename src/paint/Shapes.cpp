#include "paint/Shapes.h"

#include <algorithm>
#include <cmath>

namespace kestrune::paint {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

QPainterPath unshared(QPainterPath path)
{
    // Setting a point writes, and a write makes the data the path's own.
    if (path.elementCount() > 0) {
        const QPainterPath::Element e = path.elementAt(0);
        path.setElementPositionAt(0, e.x, e.y);
    }
    return path;
}

QPainterPath continuousRoundedRect(const QRectF& rect, double radius)
{
    return continuousRoundedRect(rect, radius, radius, radius, radius);
}

QPainterPath continuousRoundedRect(const QRectF& rect, double topLeft, double topRight, double bottomRight,
                                   double bottomLeft)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    // The smoothed corner reaches 1.528 radii along each edge; where an edge is
    // too short for its two corners the radii shrink so the outline never folds.
    constexpr double reach = 1.52866483;
    const double limit = std::min(r.width(), r.height()) / 2.0;
    double rad[4] = {topRight, bottomRight, bottomLeft, topLeft};
    for (double& v : rad)
        v = std::clamp(v, 0.0, limit);
    double fit = 1.0;
    auto share = [&](double edge, double a, double b) {
        if (a + b > 0)
            fit = std::min(fit, edge / (reach * (a + b)));
    };
    share(r.width(), rad[3], rad[0]);
    share(r.height(), rad[0], rad[1]);
    share(r.width(), rad[1], rad[2]);
    share(r.height(), rad[2], rad[3]);
    if (!(rad[0] + rad[1] + rad[2] + rad[3] > 0)) {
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
    for (int c = 0; c < 4; ++c) {
        const QPointF& o = corners[c][0];
        const QPointF& in = corners[c][1];
        const QPointF& out = corners[c][2];
        const double cr = std::min(rad[c], limit) * std::min(fit, 1.0);
        auto at = [&](const P& p) { return o - in * (p.along * cr) + out * (p.across * cr); };
        const QPointF p0 = cr > 0 ? at(k[0]) : o;
        if (c == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        if (!(cr > 0))
            continue;
        // k[] lists the incoming half; the outgoing half mirrors it.
        path.cubicTo(at(k[1]), at(k[2]), at(k[3]));
        path.cubicTo(at(k[4]), at(k[5]), at(k[6]));
        // The last segment runs along the outgoing edge: "across" is distance from the corner.
        path.cubicTo(o + out * (k[7].across * cr), o + out * (k[8].across * cr), o + out * (k[9].across * cr));
    }
    path.closeSubpath();
    return path;
}

QPainterPath topRoundedRect(const QRectF& rect, double radius)
{
    return continuousRoundedRect(rect, radius, radius, 0, 0);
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
    QPainterPath path = arc(center, radius, 0, 360);
    path.closeSubpath();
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

QPainterPath trimmedCircle(const QPointF& center, double radius, double from, double to, double turnDegrees)
{
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    if (!(to > from) || !(radius > 0))
        return {};
    QPainterPath path = arc(center, radius, turnDegrees + from * 360.0, turnDegrees + to * 360.0);
    if (to - from >= 1.0)
        path.closeSubpath();
    return path;
}

QPainterPath levelArc(const QPointF& center, double radius, double fraction)
{
    return trimmedCircle(center, radius, 0, fraction, -90);
}

QPainterPath cutOut(const QPainterPath& outer, const QPainterPath& inner)
{
    QPainterPath path = outer;
    path.addPath(inner);
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

QPainterPath cutOut(const QPainterPath& outer, const QPainterPath& firstHole, const QPainterPath& secondHole)
{
    QPainterPath path = cutOut(outer, firstHole);
    path.addPath(secondHole);
    return path;
}

QTransform turnAbout(const QPointF& pivot, double degrees)
{
    QTransform t;
    t.translate(pivot.x(), pivot.y());
    t.rotate(degrees);
    t.translate(-pivot.x(), -pivot.y());
    return t;
}

} // namespace kestrune::paint
