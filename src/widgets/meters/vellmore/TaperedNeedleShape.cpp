#include "widgets/meters/vellmore/TaperedNeedleShape.h"

namespace kestrune {

QPainterPath TaperedNeedleShape::path() const
{
    const double px = pivot.x(), py = pivot.y(), hb = baseWidth / 2;
    QPainterPath p;
    p.moveTo(px - hb, py);
    p.lineTo(px - 0.25, py - length);
    p.lineTo(px + 0.25, py - length);
    p.lineTo(px + hb, py);
    p.lineTo(px, py + hb);
    p.closeSubpath();
    return p;
}

} // namespace kestrune
