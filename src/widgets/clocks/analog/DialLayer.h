#pragma once
#include "paint/Effects.h"

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

namespace kestrune {

// One layer of an analog dial, as a face lists them back to front: a shape
// of a size, moved from the dial centre (x to the right, y down) and then
// turned clockwise about the centre, with its paint. Faces are tables of
// these, so their geometry reads (and is tested) without drawing;
// paintDialLayers draws them.
struct DialLayer {
    enum class Shape {
        Circle,       // size.width() across
        Rect,
        RoundedRect,  // continuous corners of cornerRadius
        Capsule,
        Text,         // one line of text, its box centred; size is the box
        Path,         // path, filled and stroked
        Group,        // children, in the group's frame
        Surface,      // draw() on a size.width() x size.height() area, its origin top left
    };

    QString name;
    Shape shape = Shape::Rect;
    QSizeF size;
    double cornerRadius = 0;
    QPointF move;
    double turn = 0;  // degrees

    // Brushes lie in the layer's own frame: origin at its centre, turned with it.
    QBrush fill = Qt::NoBrush;  // a text's colour
    QBrush stroke = Qt::NoBrush;
    double lineWidth = 0;
    bool strokeInside = false;           // the stroke's outer edge on the outline
    std::vector<double> dashes;          // points: on, off, ...
    std::vector<paint::Shadow> shadows;  // behind the layer, chained in order

    QString text;
    QFont font;
    QPainterPath path;  // in the layer's own frame
    std::vector<DialLayer> children;
    std::function<void(QPainter&, QSizeF)> draw;

    // Every field but draw, which compares by whether there is one.
    bool operator==(const DialLayer& other) const;

    // The outline of a Circle, Rect, RoundedRect or Capsule about the layer's origin.
    QPainterPath outline() const;
    // What the layer covers in its own frame, strokes included, shadows not.
    QRectF bounds() const;
};

// Draws layers back to front about center in p's coordinates. Shadows are
// cast in screen space, so a turned hand's shadow still falls down.
void paintDialLayers(QPainter& p, const std::vector<DialLayer>& layers, QPointF center);
void paintDialLayer(QPainter& p, const DialLayer& layer);

// The first layer (depth first) of that name, or null. It points into
// layers, so a face made for the call would leave it dangling.
const DialLayer* findDialLayer(const std::vector<DialLayer>& layers, const QString& name);
const DialLayer* findDialLayer(std::vector<DialLayer>&& layers, const QString& name) = delete;

} // namespace kestrune
