#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <functional>

namespace kestrune::paint {

// An offscreen image covering bounds (logical points) at a device pixel
// ratio; paint into it with logical coordinates, then composite it.
class Layer {
public:
    Layer(const QRectF& bounds, double devicePixelRatio);
    QImage& image() { return image_; }
    const QRectF& bounds() const { return bounds_; }
    // Runs fn with a painter set up in logical coordinates (antialiased).
    void paint(const std::function<void(QPainter&)>& fn);
    // Keeps only what lies inside the mask shape (anti-aliased, DestinationIn).
    void clipTo(const QPainterPath& mask);
    void blur(double radius);
    void drawInto(QPainter& p, QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver,
                  QPointF offset = {}) const;

private:
    QRectF bounds_;
    double dpr_;
    QImage image_;
};

// A Gaussian-like blur (three box passes) of a premultiplied image, in place.
// radius is the design's blur radius in pixels (standard deviation radius / 2).
void gaussianBlur(QImage& image, double radius);

// The shape's blurred silhouette in colour: a glow around it, drawn before
// the shape itself. Nothing for a radius of 0 or a clear colour.
void drawGlow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius);
// A drop shadow of the shape, offset and blurred.
void drawDropShadow(QPainter& p, const QPainterPath& shape, const QColor& color, double blurRadius, QPointF offset);
// Fill, then a stroke along the same edge; a clear or absent pen draws nothing.
void fillAndStroke(QPainter& p, const QPainterPath& shape, const QBrush& fill, const QPen& stroke);

// Draws what fn paints with the "plus lighter" blend: colours add up and clip at white.
void drawPlusLighter(QPainter& p, const QRectF& bounds, const std::function<void(QPainter&)>& fn);

} // namespace kestrune::paint
