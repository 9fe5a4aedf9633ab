#include "widgets/meters/vellmore/VellmoreWindowShading.h"

#include "paint/Effects.h"
#include "paint/Pens.h"
#include "paint/LayerCache.h"
#include "paint/Shapes.h"
#include "widgets/meters/MeterSize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrune {

using namespace paint;

namespace {

QColor black(double o) { return withOpacity(Qt::black, o); }
QColor white(double o) { return withOpacity(Qt::white, o); }

// Where along its axis (0...1) a gradient turns clear for good: its last
// stops are all transparent from there on, or 1.
double clearFrom(const GradientStops& stops)
{
    double from = 1;
    for (auto it = stops.rbegin(); it != stops.rend() && it->second.alpha() == 0; ++it)
        from = it->first;
    return from;
}

// Two device pixels in p's units: a fill's edge pixels that far past a
// gradient's clear end get nothing from it.
double twoDevicePixels(const QPainter& p)
{
    const QTransform t = p.deviceTransform();
    const double scale = std::sqrt(std::abs(t.determinant()));
    return scale > 0 ? 2 / scale : 0;
}

// content cut to the square-cornered window w, through a layer of whole
// device pixels: all its pixels but the outermost lie wholly inside w, so
// only those of its edges that fall between pixels are masked, pixel for
// pixel as one mask over the layer.
void withWindowMask(QPainter& p, const QRectF& w, const std::function<void(QPainter&)>& content)
{
    QPainterPath shape;
    shape.addRect(w);
    const QTransform world = p.worldTransform();
    Layer layer = Layer::over(p, w);
    const int width = layer.image().width(), height = layer.image().height();
    if (world.type() > QTransform::TxTranslate || p.hasClipping() || layer.isEmpty() || width < 3 || height < 3) {
        withMask(p, shape, content, w);
        return;
    }
    layer.paint(content);
    const double dpr = painterPixelRatio(p);
    const QRectF d = world.mapRect(w);
    const QRectF bounds = layer.bounds();
    const double left = bounds.left() * dpr, top = bounds.top() * dpr;
    // The side columns leave out the corner pixels the top and bottom rows
    // mask. A side the image's edge cuts lies wholly inside w: masking it
    // changes nothing.
    const bool topCut = d.top() * dpr != top, bottomCut = d.bottom() * dpr != top + height;
    const int sideTop = topCut ? 1 : 0, sideHeight = height - sideTop - (bottomCut ? 1 : 0);
    std::vector<QRect> edges;
    if (topCut)
        edges.emplace_back(0, 0, width, 1);
    if (bottomCut)
        edges.emplace_back(0, height - 1, width, 1);
    if (d.left() * dpr != left)
        edges.emplace_back(0, sideTop, 1, sideHeight);
    if (d.right() * dpr != left + width)
        edges.emplace_back(width - 1, sideTop, 1, sideHeight);
    {
        // The layer's image counts in device pixels.
        QPainter lp(&layer.image());
        maskWithin(lp, shape, world * QTransform::fromTranslate(-bounds.left(), -bounds.top()) * QTransform::fromScale(dpr, dpr),
                   edges);
    }
    layer.drawInto(p);
}

} // namespace

void maskWithin(QPainter& layer, const QPainterPath& shape, const QTransform& toPixels, const std::vector<QRect>& boxes)
{
    const double dpr = painterPixelRatio(layer);
    for (const QRect& box : boxes) {
        QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter mp(&mask);
            mp.setRenderHint(QPainter::Antialiasing);
            mp.setTransform(toPixels * QTransform::fromTranslate(-box.x(), -box.y()));
            mp.fillPath(shape, Qt::black);
        }
        mask.setDevicePixelRatio(dpr);
        layer.save();
        layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        drawImageAsIs(layer, QPointF(box.topLeft()) / dpr, mask);
        layer.restore();
    }
}

VellmoreWindowShading VellmoreWindowShading::panel(const QRectF& window, double cornerRadius)
{
    VellmoreWindowShading s;
    s.window = window;
    s.cornerRadius = cornerRadius;
    s.rimStops = {{0, black(1)}, {0.45, black(0.85)}, {0.75, white(0.15)}, {1, white(0.4)}};
    s.topShadeStops = {{0, black(0.98)}, {0.08, black(0.75)}, {0.22, black(0.35)}, {0.45, Qt::transparent}};
    s.leftShadeStops = {{0, black(0.88)}, {0.08, black(0.45)}, {0.22, Qt::transparent}};
    s.softEdgeStops = {{0, black(1)}, {0.3, black(0.8)}, {0.6, black(0.3)}, {0.85, Qt::transparent}};
    s.edgeLineStops = {{0, black(0.95)}, {0.45, black(0.5)}, {0.75, white(0.3)}, {1, white(0.65)}};
    return s;
}

VellmoreWindowShading VellmoreWindowShading::stereo(const QRectF& window, double cornerRadius, bool isBlackTheme)
{
    const bool b = isBlackTheme;
    VellmoreWindowShading s;
    s.window = window;
    s.cornerRadius = cornerRadius;
    s.rimGrowth = 1.2;
    s.rimWidth = 1.8;
    s.rimStops = {{0, black(1)}, {0.45, black(0.85)}, {0.75, white(0.12)}, {1, white(0.35)}};
    s.topShadeStops = {{0, black(b ? 0.7 : 0.95)}, {0.1, black(b ? 0.45 : 0.7)}, {0.25, black(b ? 0.15 : 0.3)},
                       {0.45, Qt::transparent}};
    s.leftShadeStops = {{0, black(b ? 0.6 : 0.85)}, {0.08, black(b ? 0.25 : 0.4)}, {0.22, Qt::transparent}};
    s.softEdgeWidth = 6;
    s.softEdgeBlur = 3;
    s.softEdgeStops = {{0, black(1)}, {0.3, black(0.8)}, {0.6, black(0.3)}, {0.85, Qt::transparent}};
    s.edgeLineWidth = 1.4;
    s.edgeLineStops = {{0, black(0.95)}, {0.45, black(0.5)}, {0.75, white(0.25)}, {1, white(0.6)}};
    return s;
}

QRectF VellmoreWindowShading::extent() const
{
    // One point more for the strokes' antialiased edge pixels.
    const double pad = std::max(rimGrowth / 2 + rimWidth / 2, edgeLineWidth / 2) + 1;
    return window.adjusted(-pad, -pad, pad, pad);
}

void VellmoreWindowShading::paint(QPainter& p) const
{
    if (!isDrawableSize(window.size()))
        return;
    const QRectF& w = window;
    const double c = std::max(0.0, cornerRadius);
    const QPainterPath shape = continuousRoundedRect(w, c);

    const QRectF rimFrame = w.adjusted(-rimGrowth / 2, -rimGrowth / 2, rimGrowth / 2, rimGrowth / 2);
    strokePath(p, continuousRoundedRect(rimFrame, c + rimGrowth),
               makePen(linearGradient(rimFrame, {0, 0}, {1, 1}, rimStops), rimWidth));

    auto shades = [&](QPainter& q) {
        // The shades fill only as far as they are not yet clear: the same
        // pixels, without blending the clear rest of the window.
        const double margin = twoDevicePixels(q);
        QRectF top = w;
        top.setHeight(std::min(w.height(), clearFrom(topShadeStops) * w.height() + margin));
        q.fillRect(top, linearGradient(w, {0.5, 0}, {0.5, 1}, topShadeStops));
        QRectF left = w;
        left.setWidth(std::min(w.width(), clearFrom(leftShadeStops) * w.width() + margin));
        q.fillRect(left, linearGradient(w, {0, 0.5}, {1, 0.5}, leftShadeStops));
        // A soft blurred band: half the resolution shows it the same for a quarter of the cost.
        const double reach = softEdgeWidth / 2 + 1.5 * softEdgeBlur + 2;
        withReducedResolution(q, 2, [&](QPainter& r) {
            // All black: blurring its coverage alone gives the same band.
            drawShadowOf(r, Shadow {Qt::black, softEdgeBlur, {}}, [&](QPainter& t) {
                strokePath(t, shape, makePen(linearGradient(w, {0, 0}, {1, 1}, softEdgeStops), softEdgeWidth));
            }, w.adjusted(-softEdgeWidth, -softEdgeWidth, softEdgeWidth, softEdgeWidth));
        }, w.adjusted(-reach, -reach, reach, reach));
    };
    if (c > 0)
        withMask(p, shape, shades, w);
    else
        withWindowMask(p, w, shades);

    strokePath(p, shape, makePen(linearGradient(w, {0, 0}, {1, 1}, edgeLineStops), edgeLineWidth));
}

} // namespace kestrune
