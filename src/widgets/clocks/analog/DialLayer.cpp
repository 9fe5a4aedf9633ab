/*
 * Turns a DialLayer table into pixels and answers geometry questions about it without drawing.
 * paintDialLayers puts the origin on the dial centre and hands each layer to paintDialLayer, which
 * applies the layer's placement, casts its shadows and draws its shape, calling itself for a
 * group's children. Drawing and bounds share the same placement and the same test for a visible
 * stroke, so the area given to the shadow helpers matches what is drawn.
 */
#include "widgets/clocks/analog/DialLayer.h"

#include "paint/LayerCache.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"

#include <QTransform>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

// Order counts: shadows are chained, so the same two swapped make a different layer.
bool sameShadows(const std::vector<Shadow>& a, const std::vector<Shadow>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].color != b[i].color || a[i].radius != b[i].radius || a[i].offset != b[i].offset)
            return false;
    return true;
}

// Both a brush and a positive width are needed. Qt would draw a zero-width pen as a hairline, so
// width 0 has to mean no stroke here.
bool strokes(const DialLayer& l) { return l.stroke.style() != Qt::NoBrush && l.lineWidth > 0; }

QPen strokePen(const DialLayer& l)
{
    const QPen pen = makePen(l.stroke, l.lineWidth);
    return l.dashes.empty() ? pen : dashed(pen, l.dashes);
}

void drawContent(QPainter& p, const DialLayer& l)
{
    switch (l.shape) {
    case DialLayer::Shape::Circle:
    case DialLayer::Shape::Rect:
    case DialLayer::Shape::RoundedRect:
    case DialLayer::Shape::Capsule: {
        const QPainterPath shape = l.outline();
        if (l.fill.style() != Qt::NoBrush)
            p.fillPath(shape, l.fill);
        // Stroked after the fill, so the line covers the fill's edge. A dashed inside circle 100
        // across with a 4-point line runs at radius (100 - 4) / 2 = 48 and covers 46 to 50.
        if (strokes(l)) {
            if (l.strokeInside && l.shape == DialLayer::Shape::Circle && !l.dashes.empty())
                // The circle inset by half the width, its dashes laid along the line they draw.
                strokePath(p, circle(QPointF(0, 0), (l.size.width() - l.lineWidth) / 2), strokePen(l));
            else if (l.strokeInside && l.shape == DialLayer::Shape::Circle)
                strokeInsideCircle(p, QPointF(0, 0), l.size.width() / 2, strokePen(l));
            else if (l.strokeInside)
                strokeInside(p, shape, strokePen(l));
            else
                strokePath(p, shape, strokePen(l));
        }
        break;
    }
    case DialLayer::Shape::Text:
        drawTextAt(p, l.text, l.font, QPointF(0, 0), l.fill.color());
        break;
    case DialLayer::Shape::Path:
        if (l.fill.style() != Qt::NoBrush)
            p.fillPath(l.path, l.fill);
        if (strokes(l))
            strokePath(p, l.path, strokePen(l));
        break;
    case DialLayer::Shape::Group:
        for (const DialLayer& child : l.children)
            paintDialLayer(p, child);
        break;
    case DialLayer::Shape::Surface:
        if (l.draw) {
            p.save();
            // The painter's origin is the layer's centre, while draw expects it at the top left of
            // its area.
            p.translate(-l.size.width() / 2, -l.size.height() / 2);
            l.draw(p, l.size);
            p.restore();
        }
        break;
    }
}

QTransform placement(const DialLayer& l)
{
    // Qt applies the last call first: moved, then turned.
    QTransform t;
    // A hand 50 long has move (0, -25); with turn 90 its centre lands on (25, 0), pointing at 3
    // o'clock.
    t.rotate(l.turn);
    t.translate(l.move.x(), l.move.y());
    return t;
}

} // namespace

bool DialLayer::operator==(const DialLayer& o) const
{
    // Two callables can't be compared, so Surface layers that differ only in what draw does count
    // as equal.
    return name == o.name && shape == o.shape && size == o.size && cornerRadius == o.cornerRadius && move == o.move
        && turn == o.turn && fill == o.fill && stroke == o.stroke && lineWidth == o.lineWidth
        && strokeInside == o.strokeInside && dashes == o.dashes && sameShadows(shadows, o.shadows) && text == o.text
        && font == o.font && path == o.path && children == o.children && bool(draw) == bool(o.draw);
}

QPainterPath DialLayer::outline() const
{
    const QRectF r(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    switch (shape) {
    case Shape::Circle:
        return circle(QPointF(0, 0), size.width() / 2);
    case Shape::Rect: {
        QPainterPath path;
        path.addRect(r);
        return path;
    }
    case Shape::RoundedRect:
        return continuousRoundedRect(r, cornerRadius);
    case Shape::Capsule:
        return capsule(r);
    // Text, Path, Group and Surface have no outline of their own and give an empty path.
    default:
        return {};
    }
}

QRectF DialLayer::bounds() const
{
    // A centred stroke reaches half its width past the outline, an inside one not at all: a circle
    // 100 across with a centred 4-point line covers 104.
    const double half = strokes(*this) && !strokeInside ? lineWidth / 2 : 0;
    switch (shape) {
    case Shape::Path:
        return path.boundingRect().adjusted(-half, -half, half, half);
    case Shape::Group: {
        // A group's own size plays no part. The union starts from a null rectangle, which adds
        // nothing, so an empty group covers nothing.
        QRectF all;
        for (const DialLayer& child : children)
            all |= placement(child).mapRect(child.bounds());
        return all;
    }
    default:
        return QRectF(-size.width() / 2 - half, -size.height() / 2 - half, size.width() + 2 * half,
                      size.height() + 2 * half);
    }
}

void paintDialLayer(QPainter& p, const DialLayer& l)
{
    p.save();
    // Combined with the painter's current transform, so a child is placed within its group's
    // frame.
    p.setTransform(placement(l), true);
    // A wide halo is soft: cast at one pixel a point it looks the same.
    const auto content = [&](QPainter& q) { drawContent(q, l); };
    if (l.shadows.empty())
        drawContent(p, l);
    else if (l.shadows.size() == 1)
        withSoftShadows(p, l.shadows, content, l.bounds());
    else
        withShadows(p, l.shadows, content, l.bounds());
    p.restore();
}

void paintDialLayers(QPainter& p, const std::vector<DialLayer>& layers, QPointF center)
{
    p.save();
    p.translate(center);
    for (const DialLayer& l : layers)
        paintDialLayer(p, l);
    p.restore();
}

const DialLayer* findDialLayer(const std::vector<DialLayer>& layers, const QString& name)
{
    // A layer is tested before its children, and those before its next sibling.
    for (const DialLayer& l : layers) {
        if (l.name == name)
            return &l;
        if (const DialLayer* inner = findDialLayer(l.children, name))
            return inner;
    }
    return nullptr;
}

} // namespace kestrune
