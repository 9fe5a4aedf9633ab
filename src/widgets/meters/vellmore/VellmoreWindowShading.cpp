#include "widgets/meters/vellmore/VellmoreWindowShading.h"

#include "paint/Effects.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/MeterSize.h"

#include <algorithm>
#include <cmath>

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

} // namespace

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

    withMask(p, shape, [&](QPainter& q) {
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
    }, w);

    strokePath(p, shape, makePen(linearGradient(w, {0, 0}, {1, 1}, edgeLineStops), edgeLineWidth));
}

} // namespace kestrune
