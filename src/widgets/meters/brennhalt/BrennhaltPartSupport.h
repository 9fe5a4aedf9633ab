#pragma once
// What the Brennhalt housing parts share: the size guard and the padded
// cached layer. Not for callers of the parts.
#include "paint/LayerCache.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace kestrune::brennhalt {

// Sizes drive line counts and blur radii: nothing is drawn for an empty
// or non-finite one.
inline bool drawable(double extent) { return std::isfinite(extent) && extent > 0; }
inline bool drawable(double w, double h) { return drawable(w) && drawable(h); }

// What p can paint on, in its own coordinates: its device's rectangle
// (and its clip's bounds), or nothing known (a null rect) under a turn.
// A part painted in bands skips what falls wholly outside a band.
inline QRectF visibleRect(const QPainter& p)
{
    const QPaintDevice* device = p.device();
    const QTransform& t = p.worldTransform();
    if (!device || t.type() > QTransform::TxScale || !t.isInvertible())
        return {};
    const double dpr = std::max(1.0, device->devicePixelRatioF());
    QRectF rect = t.inverted().mapRect(QRectF(0, 0, device->width() / dpr, device->height() / dpr));
    if (p.hasClipping())
        rect &= p.clipBoundingRect();
    return rect;
}

// How far a blur of radius points may be drawn below p's resolution (for
// withReducedResolution) and stay two device pixels wide: 1 to 4.
inline double blurReduction(const QPainter& p, double radius)
{
    const double px = radius * paint::painterPixelRatio(p) * std::sqrt(std::abs(p.worldTransform().determinant()));
    return std::isfinite(px) ? std::clamp(px / 2, 1.0, 4.0) : 1.0;
}

// The part's layer for key: its size x size frame at (0, 0) grown by pad
// points on every side for shadows, blurs and strokes past the frame.
// Whole points keep the frame on the same pixel grid as a direct paint.
template <class Paint>
void drawPaddedLayer(QPainter& p, const paint::LayerKey& key, QSizeF size, double pad, const Paint& paintFrame,
                     paint::LayerCache& cache)
{
    const double margin = std::ceil(std::max(0.0, pad));
    const QRectF rect(-margin, -margin, size.width() + 2 * margin, size.height() + 2 * margin);
    paint::drawCachedLayer(p, key, rect, [&](QPainter& lp) {
        lp.translate(margin, margin);
        paintFrame(lp);
    }, cache);
}

} // namespace kestrune::brennhalt
