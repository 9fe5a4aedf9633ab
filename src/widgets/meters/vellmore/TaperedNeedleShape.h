#pragma once
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace kestrune {

// The Vellmore needle standing straight up from pivot: a wedge baseWidth
// wide at the pivot, a blunt tip always 0.5 points wide length above it,
// and a point baseWidth / 2 below the pivot. Absolute coordinates: the
// frame it is drawn in plays no part.
struct TaperedNeedleShape {
    QPointF pivot;
    double length = 0;
    double baseWidth = 0;

    QPainterPath path() const;
    QPainterPath path(const QRectF& /*frame*/) const { return path(); }

    bool operator==(const TaperedNeedleShape&) const = default;
};

} // namespace kestrune
