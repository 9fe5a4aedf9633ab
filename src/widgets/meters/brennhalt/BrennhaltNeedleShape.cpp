/*
 * Sizes the needle from the face radius and traces it as one closed path of seven points,
 * clockwise from the tip.
 */
#include "widgets/meters/brennhalt/BrennhaltNeedleShape.h"

#include <algorithm>

namespace kestrune {

BrennhaltNeedleShape BrennhaltNeedleShape::forFaceRadius(double r)
{
    // The floor of 1.2 holds below r = 33.3; r = 100 gives 3.6.
    return {QPointF(r, r), 0.82 * r, std::max(0.036 * r, 1.2)};
}

QPainterPath BrennhaltNeedleShape::path() const
{
    const double px = pivot.x(), py = pivot.y(), L = length, h = baseWidth / 2;
    QPainterPath p;
    p.moveTo(px, py - L);
    p.lineTo(px + 0.35, py - L);
    p.lineTo(px + h, py);
    p.lineTo(px + 0.7 * h, py + 0.15 * L);
    p.lineTo(px - 0.7 * h, py + 0.15 * L);
    p.lineTo(px - h, py);
    p.lineTo(px - 0.35, py - L);
    p.closeSubpath();
    return p;
}

} // namespace kestrune
