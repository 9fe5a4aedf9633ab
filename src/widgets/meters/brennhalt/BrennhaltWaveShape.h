#pragma once
#include <QPainterPath>
#include <QRectF>

namespace kestrune {

// The copper wave over the lower part of a Brennhalt dial. Its edge runs in
// from both sides at 0.59 w, rises in an S-curve and passes in a 230 degree
// circular hump of radius 0.11 w over the point (0.5 w, 0.5 w), where the
// needle pivots on a square dial. Coordinates from the top-left corner of
// the rectangle asked for, whose origin plays no part.

// The region below the edge down to the frame's bottom: the hub under the
// pivot is covered.
struct BrennhaltWaveShape {
    QPainterPath path(const QRectF& rect) const;
};

// The edge alone, open, for a lip stroked along the top of the wave. It
// depends on the width only.
struct BrennhaltWaveEdgePath {
    QPainterPath path(const QRectF& rect) const;
};

} // namespace kestrune
