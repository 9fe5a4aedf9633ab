#pragma once
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace kestrune {

// The Brennhalt needle standing straight up from pivot: a blade from
// baseWidth at the pivot to a flat tip 0.7 points wide length above it, and
// a tail 0.15 length deep below the pivot narrowing to 0.7 baseWidth. The
// widest points lie on the pivot's line, so turning about the pivot keeps
// the root centred on the hub. Absolute coordinates: the frame plays no part.
struct BrennhaltNeedleShape {
    QPointF pivot;
    double length = 0;
    double baseWidth = 0;

    // The dial's needle for a face of radius R: pivot (R, R), length 0.82 R,
    // base max(0.036 R, 1.2).
    static BrennhaltNeedleShape forFaceRadius(double faceRadius);

    QPainterPath path() const;
    QPainterPath path(const QRectF& /*frame*/) const { return path(); }

    bool operator==(const BrennhaltNeedleShape&) const = default;
};

} // namespace kestrune
