/*
 * Paints a glow as two blurred rounded strokes, the wider one first. Both are worked out from size
 * and rect's centre on each call, and extent uses the same two halos, so a change to either
 * carries into the bounds that callers reserve.
 */
#include "widgets/meters/vellmore/DialWindowGlow.h"

#include "paint/Effects.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

QRectF centred(QPointF c, double w, double h) { return {c.x() - w / 2, c.y() - h / 2, w, h}; }

void drawHalo(QPainter& p, const DialWindowGlow::Halo& h)
{
    const QPainterPath outline = continuousRoundedRect(h.frame, h.cornerRadius);
    const double half = h.lineWidth / 2;
    // One colour: only the stroke's coverage (at the colour's opacity, so
    // it blurs exactly as the colour's alpha would) is blurred, then takes
    // the colour.
    QColor opaque = h.color;
    opaque.setAlpha(255);
    drawShadowOf(p, Shadow {opaque, h.blurRadius, {}},
                 [&](QPainter& q) { strokePath(q, outline, makePen(withOpacity(Qt::black, h.color.alphaF()), h.lineWidth)); },
                 h.frame.adjusted(-half, -half, half, half));
}

} // namespace

DialWindowGlow dialWindowGlow(double cornerRadius, QSizeF size, const QRectF& rect) { return {cornerRadius, size, rect}; }

DialWindowGlow::Halo DialWindowGlow::outer() const
{
    // The floors hold for small windows: at 200 x 80, m is 80, so the line is max(9.6, 12) = 12
    // wide and the blur 16. The frame is then 206 x 86, 3 outside the window on each side, and the
    // radius grows by the same 3.
    const double m = std::min(size.width(), size.height());
    return {centred(rect.center(), size.width() + 6, size.height() + 6), cornerRadius + 3, std::max(0.12 * m, 12.0),
            std::max(0.2 * m, 16.0), rgbF(0, 0.28, 1.0, 0.88)};
}

DialWindowGlow::Halo DialWindowGlow::inner() const
{
    const double m = std::min(size.width(), size.height());
    return {centred(rect.center(), size.width() + 4, size.height() + 4), cornerRadius + 2, std::max(0.06 * m, 6.0),
            std::max(0.1 * m, 8.0), rgbF(0, 0.32, 1.0, 0.75)};
}

QRectF DialWindowGlow::extent() const
{
    QRectF r;
    for (const Halo& h : {outer(), inner()}) {
        // A blur of radius b (sigma b / 2) fades out within about 1.5 b.
        const double reach = h.lineWidth / 2 + std::ceil(1.5 * h.blurRadius) + 1;
        // r starts null, which the union ignores. The 12 wide outer line with blur 16 reaches 6 +
        // 24 + 1 = 31 past its frame.
        r |= h.frame.adjusted(-reach, -reach, reach, reach);
    }
    return r;
}

void DialWindowGlow::paint(QPainter& p) const
{
    // A zero size passes: the frames are larger than size, so there is still an outline to stroke.
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() < 0 || size.height() < 0)
        return;
    drawHalo(p, outer());
    drawHalo(p, inner());
}

} // namespace kestrune
