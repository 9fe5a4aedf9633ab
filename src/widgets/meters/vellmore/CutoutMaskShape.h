#pragma once
#include <QPainterPath>
#include <QRectF>

namespace kestrune {

// Masks that punch meter windows into a Vellmore bezel. Each path is the
// whole drawing rectangle plus the window outlines; filled with the
// even-odd rule (the paths carry it) it covers everything but the windows.

// One window, with continuous corners of cornerRadius (0 or less: square).
// The window is not cut to the drawing rectangle.
struct CutoutMaskShape {
    QRectF cutoutRect;
    double cornerRadius = 0;

    QPainterPath path(const QRectF& rect) const;
    bool operator==(const CutoutMaskShape&) const = default;
};

// Two windows sharing one corner radius; where they overlap the mask is
// filled again (even-odd).
struct DualCutoutMaskShape {
    QRectF topRect;
    QRectF bottomRect;
    double cornerRadius = 0;

    QPainterPath path(const QRectF& rect) const;
    bool operator==(const DualCutoutMaskShape&) const = default;
};

} // namespace kestrune
