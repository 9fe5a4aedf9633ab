/*
 * Builds fill paths that cover a rectangle except for one or two windows, by handing its outline
 * and theirs to cutOut.
 */
#include "widgets/meters/vellmore/CutoutMaskShape.h"

#include "paint/Shapes.h"

namespace kestrune {

namespace {

QPainterPath window(const QRectF& rect, double radius)
{
    if (radius > 0)
        return paint::continuousRoundedRect(rect, radius);
    QPainterPath p;
    p.addRect(rect);
    return p;
}

QPainterPath whole(const QRectF& rect)
{
    QPainterPath p;
    p.addRect(rect);
    return p;
}

} // namespace

QPainterPath CutoutMaskShape::path(const QRectF& rect) const
{
    // cutoutRect is taken in the same coordinates as rect, not relative to rect's corner.
    return paint::cutOut(whole(rect), window(cutoutRect, cornerRadius));
}

QPainterPath DualCutoutMaskShape::path(const QRectF& rect) const
{
    return paint::cutOut(whole(rect), window(topRect, cornerRadius), window(bottomRect, cornerRadius));
}

} // namespace kestrune
