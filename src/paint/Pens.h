#pragma once
#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <vector>

namespace kestrune::paint {

// The design's miter limit: a join whose miter would be longer than ten line
// widths is bevelled (SVG's rule; Qt's own MiterJoin cuts at two widths).
constexpr double kMiterLimit = 10.0;

// The design's strokes: flat caps and miter joins unless asked otherwise. A
// width of 0 (or less) strokes nothing, unlike QPen's cosmetic hairline.
// Qt::MiterJoin follows the design's rule with miterLimit (the longest miter
// in line widths); the brush may be a gradient.
QPen makePen(const QBrush& brush, double width, Qt::PenCapStyle cap = Qt::FlatCap,
             Qt::PenJoinStyle join = Qt::MiterJoin, double miterLimit = kMiterLimit);
inline QPen makePen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::FlatCap,
                    Qt::PenJoinStyle join = Qt::MiterJoin, double miterLimit = kMiterLimit)
{
    return makePen(QBrush(color), width, cap, join, miterLimit);
}

inline QPen makePen(Qt::GlobalColor color, double width, Qt::PenCapStyle cap = Qt::FlatCap,
                    Qt::PenJoinStyle join = Qt::MiterJoin, double miterLimit = kMiterLimit)
{
    return makePen(QBrush(color), width, cap, join, miterLimit);
}

// The pen with a dash pattern given in points (drawn, blank, drawn, ...; an
// odd list repeats once, as in SVG), laid from the path's start at phase
// points. Qt counts dashes in pen widths; this converts. An empty list or a
// pattern without length leaves the line solid. Draw dashed pens with
// strokePath below: QPainter counts dashes of lines under one pixel wide in
// whole pixels.
QPen dashed(QPen pen, const std::vector<double>& dashes, double phase = 0);

// The area a stroke of pen covers along path, centred on it: caps, joins,
// miter limit and dashes included; empty for a pen that draws nothing.
QPainterPath strokeOutline(const QPainterPath& path, const QPen& pen);
// Fills path as QPainter::fillPath does, pixel for pixel, but contours
// lying apart on the device (dashes, separate arcs) go in fills of their
// own: Qt's antialiased fill slows down far more than linearly with the
// size of one path.
void fillPath(QPainter& p, const QPainterPath& path, const QBrush& brush);
// Fills each outline of area (each of its subpaths) on its own, save
// those that cross or come within two points of each other: finer than
// fillPath's device boxes, which meet for the dashes round a dial or the
// ridges round a knob. Nested outlines (a ring's two edges) are not kept
// together, so give this none.
void fillEachOutline(QPainter& p, const QPainterPath& area, const QBrush& brush);
// A dashed or many-piece stroke, each dash filled on its own.
void strokeEachPiece(QPainter& p, const QPainterPath& path, const QPen& pen);

// Fills strokeOutline with the pen's brush: exact for any width and dash
// pattern.
void strokePath(QPainter& p, const QPainterPath& path, const QPen& pen);

// A stroke lying inside the closed outline (its outer edge on the outline),
// as the design's strokes drawn "inside the shape".
QPainterPath innerStroke(const QPainterPath& outline, const QPen& pen);
void strokeInside(QPainter& p, const QPainterPath& outline, const QPen& pen);
// The same for a circle, exact and without path clipping: the ring from
// radius - width out to radius, the whole disc when the width reaches the
// centre. Dashed pens take innerStroke's road.
QPainterPath innerCircleStroke(const QPointF& center, double radius, const QPen& pen);
void strokeInsideCircle(QPainter& p, const QPointF& center, double radius, const QPen& pen);

// sRGB colour from 0-255 components and an opacity 0-1.
inline QColor rgb(int r, int g, int b, double opacity = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(float(opacity));
    return c;
}
// sRGB colour from 0-1 components, as the design writes them.
inline QColor rgbF(double r, double g, double b, double opacity = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}
// Grey of level g (0-1) at an opacity.
inline QColor grey(double g, double opacity = 1.0) { return rgbF(g, g, g, opacity); }
// The same colour at an opacity (multiplied with its own).
inline QColor withOpacity(QColor c, double opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

} // namespace kestrune::paint
