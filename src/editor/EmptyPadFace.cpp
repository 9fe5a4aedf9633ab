/*
 * Paints the placeholder back to front, as each layer covers the one before: the well, the cap
 * over its own shadow, then the number. Radii and font follow the cell's side, while the outlines
 * stay 1 wide.
 */
#include "editor/EmptyPadFace.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"

#include <algorithm>
#include <limits>

namespace kestrune {

using namespace paint;

void drawEmptyPadFace(QPainter& p, QPointF center, double size, int64_t index)
{
    // Negated so that a NaN size is turned away as well.
    if (!(size > 0))
        return;
    const double wellR = 0.45 * size / 2, capR = 0.25 * size / 2;
    const QRectF well(center.x() - wellR, center.y() - wellR, 2 * wellR, 2 * wellR);
    const QRectF cap(center.x() - capR, center.y() - capR, 2 * capR, 2 * capR);
    const QPainterPath wellShape = circle(center, wellR), capShape = circle(center, capR);

    p.fillPath(wellShape, linearGradient(well, {0.5, 0}, {0.5, 1}, {{0, grey(0, 0.5)}, {1, grey(1, 0.05)}}));
    p.strokePath(wellShape, makePen(grey(0, 0.6), 1));

    const Shadow shadow {grey(0, 0.8), std::max(0.02 * size, 1.0), QPointF(0, std::max(0.01 * size, 1.0))};
    withShadow(p, shadow, [&](QPainter& sp) {
        sp.fillPath(capShape, linearGradient(cap, {0.5, 0}, {0.5, 1}, {{0, grey(1, 0.2)}, {1, grey(1, 0.05)}}));
    }, cap);
    p.strokePath(capShape, makePen(grey(1, 0.1), 1));

    // At the largest int64 value, index + 1 would overflow, so no number is drawn there; index 0
    // shows 1.
    const QString number = index < std::numeric_limits<int64_t>::max() ? QString::number(index + 1) : QString();
    drawTextAt(p, number, font(FontDesign::Rounded, 0.1 * size, FontWeight::Bold), center, grey(1, 0.15));
}

} // namespace kestrune
