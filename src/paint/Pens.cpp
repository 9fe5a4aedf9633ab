/*
 * Builds pens, turns strokes into areas and paints those areas as fills. makePen and dashed
 * prepare a QPen, strokeOutline converts it and a path into an outline, and the stroke functions
 * fill that outline with the pen's brush, so QPainter's own stroking is not used. fillPath and
 * fillEachOutline both split a path into groups of contours, the first by boxes on the device, the
 * second by crossings and distances between points. Set the width before calling dashed, which
 * divides by it. No state is kept between calls.
 */
#include "paint/Pens.h"

#include "paint/Shapes.h"

#include <QPainterPathStroker>
#include <cmath>
#include <numeric>
#include <vector>
#include <QPaintDevice>

namespace kestrune::paint {

namespace {
// The stroke areas below start with this test, so a zero-width pen made elsewhere also gives an
// empty area.
bool draws(const QPen& pen) { return pen.style() != Qt::NoPen && pen.widthF() > 0; }
} // namespace

QPen makePen(const QBrush& brush, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join, double miterLimit)
{
    // Written as a negation so that a NaN width gives NoPen too.
    if (!(width > 0))
        return QPen(Qt::NoPen);
    // SvgMiterJoin bevels past the limit, measured in line widths; that is the design's miter.
    QPen pen(brush, width, Qt::SolidLine, cap, join == Qt::MiterJoin ? Qt::SvgMiterJoin : join);
    pen.setMiterLimit(miterLimit);
    return pen;
}

QPen dashed(QPen pen, const std::vector<double>& dashes, double phase)
{
    // Also keeps the divisions by the width below away from zero.
    if (!draws(pen))
        return pen;
    QList<qreal> pattern;
    // An odd list goes in twice to make pairs: 4, 2, 1 becomes 4, 2, 1, 4, 2, 1, where the second
    // 4 is a blank. Negative lengths count as 0.
    for (int pass = 0; pass < (dashes.size() % 2 ? 2 : 1); ++pass)
        for (double d : dashes)
            pattern.append(std::max(d, 0.0));
    const double period = std::accumulate(pattern.begin(), pattern.end(), 0.0);
    if (pattern.isEmpty() || !(period > 0)) {
        pen.setStyle(Qt::SolidLine);
        return pen;
    }
    // With a width of 2, dashes of 6 and 3 points at phase 4 become 3 and 1.5 widths at offset 2.
    // Setting the pattern also makes the style CustomDashLine, which innerStroke looks for.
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

void fillPath(QPainter& p, const QPainterPath& path, const QBrush& brush)
{
    // Each contour's box on the device (its control points hold the
    // curve), a pixel wider on every side: contours whose boxes meet, or
    // nest, go together. Past a few hundred contours the grouping would
    // cost more than it saves.
    const int n = path.elementCount();
    std::vector<int> starts;
    for (int i = 0; i < n; ++i)
        if (path.elementAt(i).isMoveTo())
            starts.push_back(i);
    constexpr size_t kMostContours = 256;
    // A single contour has nothing to part from, and the pair loop below grows with the square of
    // the count: 256 contours make 32,640 pairs.
    if (starts.size() < 2 || starts.size() > kMostContours) {
        p.fillPath(path, brush);
        return;
    }
    // The world transform leaves out the device's pixel ratio, so the boxes are multiplied by it
    // to make the margin of 1 a real pixel.
    const QPaintDevice* device = p.device();
    const double dpr = device ? std::max(1.0, device->devicePixelRatioF()) : 1.0;
    const QTransform world = p.worldTransform();
    const size_t count = starts.size();
    std::vector<QRectF> boxes(count);
    for (size_t c = 0; c < count; ++c) {
        const int end = c + 1 < count ? starts[c + 1] : n;
        double l = path.elementAt(starts[c]).x, t = path.elementAt(starts[c]).y, r = l, b = t;
        for (int i = starts[c]; i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            l = std::min(l, e.x);
            r = std::max(r, e.x);
            t = std::min(t, e.y);
            b = std::max(b, e.y);
        }
        // Under a rotation this is the box round the turned box: larger than needed, which can
        // only join more contours.
        const QRectF onDevice = world.mapRect(QRectF(QPointF(l, t), QPointF(r, b)));
        boxes[c] = QRectF(onDevice.topLeft() * dpr, onDevice.bottomRight() * dpr).adjusted(-1, -1, 1, 1);
    }
    // Groups by union of meeting boxes.
    std::vector<size_t> group(count);
    std::iota(group.begin(), group.end(), size_t(0));
    // Follows the links to the contour that stands for the group, shortening the chain on the way.
    auto root = [&](size_t c) {
        while (group[c] != c)
            c = group[c] = group[group[c]];
        return c;
    };
    // Contours sharing an antialiased pixel must be filled together, or that pixel is blended
    // twice. If one ends at x = 10 and the next starts at 11.5, their boxes reach 11 and 10.5 and
    // meet; a start at 13 keeps them apart.
    for (size_t a = 0; a < count; ++a)
        for (size_t b = a + 1; b < count; ++b)
            if (boxes[a].intersects(boxes[b]))
                group[root(b)] = root(a);
    std::vector<QPainterPath> parts(count);
    size_t used = 0;
    for (size_t c = 0; c < count; ++c) {
        QPainterPath& part = parts[root(c)];
        if (part.isEmpty()) {
            // A new path is even-odd; without the original's rule, overlapping contours of a
            // winding path would cancel out.
            part.setFillRule(path.fillRule());
            ++used;
        }
        const int end = c + 1 < count ? starts[c + 1] : n;
        for (int i = starts[c]; i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo())
                part.moveTo(e);
            else if (e.isLineTo())
                part.lineTo(e);
            else if (e.isCurveTo()) {
                // A cubic takes three elements: first control point, second control point, end.
                const QPainterPath::Element c1 = path.elementAt(i + 1), c2 = path.elementAt(i + 2);
                part.cubicTo(e, c1, c2);
                i += 2;
            }
        }
    }
    if (used < 2) {
        p.fillPath(path, brush);
        return;
    }
    for (const QPainterPath& part : parts)
        if (!part.isEmpty())
            p.fillPath(part, brush);
}

void fillEachOutline(QPainter& p, const QPainterPath& area, const QBrush& brush)
{
    std::vector<QPainterPath> pieces;
    for (int i = 0, n = area.elementCount(); i < n; ++i) {
        const QPainterPath::Element e = area.elementAt(i);
        if (e.type == QPainterPath::MoveToElement || pieces.empty()) {
            pieces.emplace_back();
            pieces.back().setFillRule(area.fillRule());
            pieces.back().moveTo(e);
        } else if (e.type == QPainterPath::LineToElement) {
            pieces.back().lineTo(e);
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
            pieces.back().cubicTo(e, area.elementAt(i + 1), area.elementAt(i + 2));
            i += 2;
        }
    }
    // Pieces that cross, or have points within two points of each other (a
    // closed ring's last dash meets its first), may share a pixel: they
    // fill as one.
    std::vector<QRectF> reach;
    for (const QPainterPath& piece : pieces)
        reach.push_back(piece.boundingRect().adjusted(-2, -2, 2, 2));
    const auto near = [&](size_t a, size_t b) {
        // Cheap tests come first. Boxes grown by 2 on each side that still miss each other cannot
        // hold points less than 2 apart.
        if (!reach[a].intersects(reach[b]))
            return false;
        if (pieces[a].intersects(pieces[b]))
            return true;
        for (int i = 0; i < pieces[a].elementCount(); ++i) {
            const QPointF u = pieces[a].elementAt(i);
            if (!reach[b].contains(u))
                continue;
            for (int j = 0; j < pieces[b].elementCount(); ++j) {
                const QPointF d = u - QPointF(pieces[b].elementAt(j));
                // Squared distance against 2 * 2, so exactly two points apart is not near. Control
                // points count as points here.
                if (QPointF::dotProduct(d, d) < 4)
                    return true;
            }
        }
        return false;
    };
    std::vector<size_t> group(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        group[i] = i;
        for (size_t j = 0; j < i; ++j)
            if (group[j] != group[i] && near(i, j)) {
                // Joining renames a whole group. If piece 2 is near both 0 and 1, it first takes
                // label 0, then everything labelled 0 becomes 1, leaving 1, 1, 1. The piece whose
                // index is the label stays in its group, so the fill loop below meets each group
                // once.
                const size_t from = group[i], to = group[j];
                for (size_t k = 0; k <= i; ++k)
                    if (group[k] == from)
                        group[k] = to;
            }
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (group[i] != i)
            continue;
        // A group is named after any of its pieces, not always its first.
        QPainterPath fill = pieces[i];
        for (size_t j = 0; j < pieces.size(); ++j)
            if (j != i && group[j] == i)
                fill.addPath(pieces[j]);
        p.fillPath(fill, brush);
    }
}

void strokeEachPiece(QPainter& p, const QPainterPath& path, const QPen& pen)
{
    fillEachOutline(p, strokeOutline(path, pen), pen.brush());
}

void strokePath(QPainter& p, const QPainterPath& path, const QPen& pen)
{
    const QPainterPath area = strokeOutline(path, pen);
    if (!area.isEmpty())
        fillPath(p, area, pen.brush());
}

QPainterPath innerStroke(const QPainterPath& outline, const QPen& pen)
{
    if (!draws(pen) || outline.isEmpty())
        return {};
    // Twice as wide, centred, then cut to the inside; dashes counted in widths keep their length.
    QPen twice = pen;
    twice.setWidthF(pen.widthF() * 2);
    if (pen.style() == Qt::CustomDashLine) {
        // A pattern of 3 and 1.5 at width 2 is 6 and 3 points; at width 4 it must read 1.5 and
        // 0.75 to stay so.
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
    // A ring has no line for dashes to run along, so those pens are stroked and clipped.
    if (pen.style() != Qt::SolidLine)
        return innerStroke(outer, pen);
    // Radius 10 and width 3 leave a hole of radius 7; from width 10 on there is no hole.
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
