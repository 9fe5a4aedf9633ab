#pragma once
#include "paint/Gradients.h"

#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <vector>

namespace kestrune {

// The frame that makes a lit window look recessed behind its bezel, drawn
// over the bezel: a rim just outside the window, dark shades down from the
// top and in from the left, a blurred soft inner edge and a thin inner edge
// line lit at the lower right. Gradients run top to bottom (top shade), left
// to right (left shade) or corner to corner (rim and edges) of their frames.
struct VellmoreWindowShading {
    QRectF window;
    double cornerRadius = 0;

    double rimGrowth = 1.5;  // the rim's frame is this much larger, its radius grows by as much
    double rimWidth = 2.2;
    paint::GradientStops rimStops;
    paint::GradientStops topShadeStops;
    paint::GradientStops leftShadeStops;
    double softEdgeWidth = 8;
    double softEdgeBlur = 4;
    paint::GradientStops softEdgeStops;
    double edgeLineWidth = 1.6;
    paint::GradientStops edgeLineStops;

    // The single-window panels' shading (the Vellmore dial and container).
    static VellmoreWindowShading panel(const QRectF& window, double cornerRadius);
    // A window of the stereo meter: a finer rim and edges, and lighter
    // shades in the black look.
    static VellmoreWindowShading stereo(const QRectF& window, double cornerRadius, bool isBlackTheme);

    // All it may draw on: the window with its rim and edge line.
    QRectF extent() const;
    void paint(QPainter& p) const;
};

// Keeps, within each of boxes (pixels of layer's image; layer has no
// transform beyond its pixel ratio), only what shape covers, mapped to
// those pixels by toPixels: what one mask of shape over the whole image
// would do there. For masks opaque everywhere else.
void maskWithin(QPainter& layer, const QPainterPath& shape, const QTransform& toPixels, const std::vector<QRect>& boxes);

} // namespace kestrune
