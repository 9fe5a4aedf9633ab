#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <optional>
#include <vector>

namespace kestrune::paint {

using DrawFn = std::function<void(QPainter&)>;

// An offscreen image covering bounds (logical points) at a device pixel
// ratio; paint into it with logical coordinates, then composite it.
class Layer {
public:
    Layer(const QRectF& bounds, double devicePixelRatio);
    // A layer aligned with p's device pixels. It covers what p can show (its
    // clip and device), cut down to bounds when given (in p's current
    // coordinates), widened by pad points on every side. paint() draws with
    // p's current transform (on a fresh pen, brush and font), so content lands
    // pixel for pixel; drawInto(p) composites in screen space, whatever p's
    // transform is by then.
    static Layer over(const QPainter& p, const QRectF& bounds = {}, double pad = 0);

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    // Logical bounds; screen space (p without its transform) for over().
    const QRectF& bounds() const { return bounds_; }
    // How many of the layer's logical units one unit of paint() coordinates
    // spans (the painter's scale for over(), 1 otherwise).
    double unitScale() const { return unitScale_; }
    bool isEmpty() const;

    // Runs fn with a painter set up in paint coordinates (antialiased), drawing
    // with mode: DestinationOut erases what fn draws from the layer.
    void paint(const DrawFn& fn, QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);
    // Keeps only what lies inside the mask shape (anti-aliased, DestinationIn).
    void clipTo(const QPainterPath& mask);
    // Keeps only what mask covers: its alpha counts, not its colour.
    void maskWith(const DrawFn& mask);
    // Every pixel takes color, its coverage multiplied by the colour's alpha.
    void tint(const QColor& color);
    // Blur radius in paint units (standard deviation radius / 2).
    void blur(double radius);
    // offset in the layer's logical units (screen points for over()).
    void drawInto(QPainter& p, QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver,
                  QPointF offset = {}, double opacity = 1.0) const;

private:
    QRectF bounds_;
    double dpr_ = 1;
    double unitScale_ = 1;
    bool screen_ = false;
    QTransform paintTransform_;
    QImage image_;
};

// A Gaussian blur of a premultiplied image, in place: exact kernels for small
// radii, three box passes for large ones. radius is the design's blur radius
// in pixels (standard deviation radius / 2).
// Blurs wider than a few pixels run at a reduced resolution, within a
// level or two of the same blur at full resolution, which this draws.
void gaussianBlur(QImage& image, double radius);
void gaussianBlurAtFullResolution(QImage& image, double radius);

// A shadow or glow: the content's coverage in color (its alpha times the
// colour's), blurred by radius points and moved by offset points. The offset
// is screen space: a shadow falls down the screen however the painter is
// turned, and radius and offset scale with the painter. A zero offset makes it
// a glow; a clear colour draws nothing.
struct Shadow {
    QColor color;
    double radius = 0;
    QPointF offset {};
};

// The effects below draw fn's content through one offscreen layer over what
// the painter shows; bounds (the content's extent in p's current coordinates)
// keeps that layer small. The layer reaches past bounds as far as a blur
// spreads, so halos never end at a frame's edge, and it starts without p's
// clip: a panel that clips itself casts its shadow outside its clip.

// Draws fn's content with its shadow behind it.
void withShadow(QPainter& p, const Shadow& shadow, const DrawFn& fn, const QRectF& bounds = {});
// Shadows in order; each is cast by everything before it, the earlier
// shadows included (two glows in a row: a glow inside a wider glow).
void withShadows(QPainter& p, const std::vector<Shadow>& shadows, const DrawFn& fn, const QRectF& bounds = {});
// The same for soft halos: the shadows are cast at one pixel a point (no
// coarser than the tightest radius), a quarter of the pixels at ratio 2
// and as soft to the eye, while fn's content stays sharp. Shadows tighter
// than 1.5 pixels so cast, or no bounds, take withShadows.
void withSoftShadows(QPainter& p, const std::vector<Shadow>& shadows, const DrawFn& fn, const QRectF& bounds);
// Only the soft halos withSoftShadows casts, not fn's content: for content
// drawn in pieces whose halos are kept apart from it. With only, just that
// halo of the chain (still cast by the content and the halos before it).
void drawSoftShadowsOf(QPainter& p, const std::vector<Shadow>& shadows, const DrawFn& fn, const QRectF& bounds,
                       std::optional<size_t> only = std::nullopt);
void withGlow(QPainter& p, const QColor& color, double radius, const DrawFn& fn, const QRectF& bounds = {});
// A glow in the content's own colours: its blurred copy at opacity behind
// it, so parts of several colours (LED segments) each glow in theirs, in
// one blur.
void withOwnGlow(QPainter& p, double radius, double opacity, const DrawFn& fn, const QRectF& bounds = {});
// Only the shadow fn's content would cast, not the content.
void drawShadowOf(QPainter& p, const Shadow& shadow, const DrawFn& fn, const QRectF& bounds = {});
// fn's content blurred as one group (it may spread into transparency).
void withBlur(QPainter& p, double radius, const DrawFn& fn, const QRectF& bounds = {});
// content shown only where mask draws; the mask's alpha counts, not its colour.
void withMask(QPainter& p, const DrawFn& mask, const DrawFn& content, const QRectF& bounds = {});
void withMask(QPainter& p, const QPainterPath& mask, const DrawFn& content, const QRectF& bounds = {});
// A compositing group: fn drawn as one layer (so its DestinationOut erases only
// within the group), then composited at opacity with mode.
void withGroup(QPainter& p, const DrawFn& fn, double opacity = 1.0,
               QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver, const QRectF& bounds = {});

// The shape's blurred silhouette in colour: a glow around it, drawn before
// the shape itself. Nothing for a radius of 0 or a clear colour.
void drawGlow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius);
// A drop shadow of the shape, offset (screen space) and blurred.
void drawDropShadow(QPainter& p, const QPainterPath& shape, const QColor& color, double blurRadius, QPointF offset);
// Fill, then a stroke along the same edge; a clear or absent pen draws nothing.
void fillAndStroke(QPainter& p, const QPainterPath& shape, const QBrush& fill, const QPen& stroke);

// fn's content drawn at 1 / factor of p's resolution, then scaled up
// smoothly into bounds (its extent in p's current coordinates): for soft
// content such as wide blurs and glows, which lose nothing visible and cost
// factor^2 less. A factor of 1 or less draws fn directly.
void withReducedResolution(QPainter& p, double factor, const DrawFn& fn, const QRectF& bounds);

// Soft content of black alone (its alpha is all that counts), such as
// shadows, at 1 / factor of the resolution into bounds.
struct ReducedBlack {
    double factor = 1;
    DrawFn fn;
    QRectF bounds;
};
// Each drawn as withReducedResolution draws it, in order. When p paints
// straight on a premultiplied image (unclipped, upright at one scale,
// SourceOver at full opacity) and every factor is above 1, they are
// scaled up and laid in one pass over the pixels, not by a smooth draw
// each over the whole area: the same picture within a level or two.
void withReducedResolutionBlack(QPainter& p, const std::vector<ReducedBlack>& layers);

// Draws what fn paints with the "plus lighter" blend: colours add up and clip at white.
void drawPlusLighter(QPainter& p, const QRectF& bounds, const DrawFn& fn);

} // namespace kestrune::paint
