/*
 * Draws an analogue clock from parts that do not call one another: the back panel, the scale with
 * its numerals and label, and the hands. Each hand builds an upright outline about its pivot, and
 * a shared helper turns the painter, casts the shadow and fills the outline. The scale places
 * marks and numerals by angle, taking off 90 degrees so that zero is at the top. Nothing here
 * clips to the face, so the panel's square corners and a long label run past the circle unless the
 * caller cuts them.
 */
#include "widgets/meters/brennhalt/BrennhaltClockFace.h"

#include "paint/CachedShadow.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/meters/BrandClockTime.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;
using brennhalt::drawable;

namespace {

bool finitePoint(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Turns the upright hand about its own pivot, then casts its shadow down
// the screen and fills it.
void paintHand(QPainter& p, QPointF pivot, double angle, const QPainterPath& path, const QBrush& fill,
               const Shadow& shadow, LayerCache& cache)
{
    if (!finitePoint(pivot) || !std::isfinite(angle))
        return;
    p.save();
    // Passing true combines the turn with the transform already on p, so the hand stays where the
    // caller placed it.
    p.setTransform(turnAbout(pivot, angle / kDegreesToRadians), true);
    // The shadow goes first so that the fill covers the part of it under the hand.
    drawCachedShadowOf(p, path, shadow, cache);
    p.fillPath(path, fill);
    p.restore();
}

// The hand's view is laid out 2 px by 2 py, so its gradients run across that.
QRectF handFrame(QPointF pivot) { return {0, 0, 2 * pivot.x(), 2 * pivot.y()}; }

} // namespace

// The floor takes over below a width of 3.2.
double BrennhaltClockHand::tipWidth() const { return std::max(width / 4, 0.8); }

QPainterPath BrennhaltClockHand::path() const
{
    // With the pivot at (60, 60), length 50 and width 4, the base runs from x = 58 to 62, the
    // sides close to 1 apart at y = 16, and the point is at y = 10.
    const double px = pivot.x(), py = pivot.y(), L = length, w = width, t = tipWidth();
    QPainterPath p;
    p.moveTo(px - w / 2, py);
    p.lineTo(px - t / 2, py - 0.88 * L);
    p.lineTo(px, py - L);
    p.lineTo(px + t / 2, py - 0.88 * L);
    p.lineTo(px + w / 2, py);
    p.closeSubpath();
    return p;
}

QBrush BrennhaltClockHand::fill() const
{
    // The fade spans the whole frame, not the hand: in a frame 120 wide a hand from 58 to 62 shows
    // only its middle, close to 0.9 opacity for an opaque colour.
    return linearGradient(handFrame(pivot), {0, 0.5}, {1, 0.5}, evenStops({color, withOpacity(color, 0.8)}));
}

void BrennhaltClockHand::paint(QPainter& p, LayerCache& cache) const
{
    if (drawable(length, width))
        paintHand(p, pivot, angle, path(), fill(), shadow(), cache);
}

double BrennhaltSecondHand::shaftWidth() const { return std::max(0.016 * length, 0.9); }

double BrennhaltSecondHand::tipHalfWidth() const { return std::max(0.6 * halfWidth(), 0.5); }

QPainterPath BrennhaltSecondHand::path() const
{
    const double px = pivot.x(), py = pivot.y(), L = length, C = counterLength;
    // w is laid off on both sides of the pivot, so the tail is twice shaftWidth() across: at
    // length 100 that is 2 * 1.6 = 3.2.
    const double w = shaftWidth(), h = halfWidth(), t = tipHalfWidth();
    QPainterPath p;
    p.moveTo(px - w, py + C);
    p.lineTo(px + w, py + C);
    p.lineTo(px + h, py);
    p.lineTo(px + t, py - L);
    p.lineTo(px - t, py - L);
    p.lineTo(px - h, py);
    p.closeSubpath();
    return p;
}

QBrush BrennhaltSecondHand::fill() const
{
    return linearGradient(handFrame(pivot), {0, 0.5}, {1, 0.5},
                          evenStops({withOpacity(color, 0.85), color, withOpacity(color, 0.95)}));
}

void BrennhaltSecondHand::paint(QPainter& p, LayerCache& cache) const
{
    // A counter length of zero is allowed and ends the hand at its pivot; a negative one would
    // fold the tail up over the blade.
    if (drawable(length) && std::isfinite(counterLength) && counterLength >= 0)
        paintHand(p, pivot, angle, path(), fill(), shadow(), cache);
}

QColor BrennhaltFullClockScaleCanvas::ink() { return rgbF(0.05, 0.16, 0.13); }

double BrennhaltFullClockScaleCanvas::markLength(int mark) const { return (isMajor(mark) ? 0.095 : 0.045) * radius(); }

double BrennhaltFullClockScaleCanvas::markWidth(int mark)
{
    // Tested first so that the marks at 0, 15, 30 and 45 get the heaviest line whatever isMajor()
    // says of them.
    if (mark % 15 == 0)
        return 1.5;
    return isMajor(mark) ? 1.1 : 0.6;
}

QLineF BrennhaltFullClockScaleCanvas::markLine(int mark) const
{
    // Mark 0 gives -90, the top, and mark 15 gives 0, the right. All marks end at 0.81 r and
    // differ inward: at radius 100 a major one runs from 71.5 to 81.
    const double r = radius(), a = 6.0 * mark - 90;
    return {polarPoint({r, r}, 0.81 * r - markLength(mark), a), polarPoint({r, r}, 0.81 * r, a)};
}

double BrennhaltFullClockScaleCanvas::numeralSize(int number) const
{
    // Both floors take over at a radius of about 42, below which the numerals stop shrinking while
    // their circle does not.
    return isHeavyNumeral(number) ? std::max(0.12 * radius(), 5.0) : std::max(0.098 * radius(), 4.2);
}

QPointF BrennhaltFullClockScaleCanvas::numeralCenter(int number) const
{
    const double r = radius();
    // The remainder turns 12 into 0, which lands at the top like mark 0; 3 lands at the right.
    return polarPoint({r, r}, 0.6 * r, 30.0 * (number % 12) - 90);
}

double BrennhaltFullClockScaleCanvas::labelSize() const { return std::max(0.18 * radius(), 8.0); }

void BrennhaltFullClockScaleCanvas::paint(QPainter& p) const
{
    if (!drawable(diameter))
        return;
    const QColor strong = withOpacity(ink(), 0.9), faint = withOpacity(ink(), 0.4);
    for (int i = 0; i < 60; ++i) {
        p.setPen(makePen(isMajor(i) ? strong : faint, markWidth(i)));
        p.drawLine(markLine(i));
    }
    const QColor print = withOpacity(ink(), 0.425);
    for (int n = 1; n <= 12; ++n)
        drawTextAt(p, QString::number(n),
                   font(FontDesign::Serif, numeralSize(n), isHeavyNumeral(n) ? FontWeight::Black : FontWeight::Bold),
                   numeralCenter(n), print);
    if (showsLabel()) {
        TextStyle style(font(FontDesign::Serif, labelSize(), FontWeight::Bold), print, Qt::AlignCenter);
        style.tracking = 1.8;
        const QPointF c = labelCenter();
        const double h = lineHeight(style.font) + 2;
        // One line at its size; the face's circle cuts what runs past it.
        drawLine(p, QRectF(c.x() - 2 * diameter, c.y() - h / 2, 4 * diameter, h), label.toUpper(), style);
    }
}

void BrennhaltClockBackPanelView::paint(QPainter& p) const
{
    const double d = diameter;
    if (!drawable(d))
        return;
    const QRectF square(0, 0, d, d);
    const QPointF c(d / 2, d / 2);
    if (isSilver) {
        p.fillRect(square, linearGradient(square, {0.5, 0}, {0.5, 1},
                                          {{0.0, rgbF(0.88, 0.96, 0.48)}, {0.22, rgbF(0.72, 0.95, 0.28)},
                                           {0.5, rgbF(0.48, 0.94, 0.12)}, {0.78, rgbF(0.22, 0.9, 0.03)},
                                           {1.0, rgbF(0.12, 0.76, 0.01)}}));
        // A highlight centred above the middle, laid over the green and clear again at 0.75 of its
        // radius, about 0.34 d out.
        p.fillRect(square, radialGradient(square, {0.5, 0.38}, 0, 0.45 * d,
                                          {{0.0, grey(1, 0.35)}, {0.35, rgbF(0.88, 0.98, 0.5, 0.26)},
                                           {0.75, Qt::transparent}}));
    } else {
        p.fillRect(square, radialGradient(square, {0.5, 0.5}, 0, 0.5 * d,
                                          {{0.0, rgbF(0.1, 0.92, 0.8)}, {0.35, rgbF(0.05, 0.8, 0.7)},
                                           {0.65, rgbF(0.02, 0.62, 0.55)}, {0.84, rgbF(0.0, 0.32, 0.28)},
                                           {0.97, rgbF(0, 0, 0, 0.85)}, {1.0, Qt::black}}));
    }
    const QColor ring = isSilver ? rgbF(0.18, 0.24, 0.02) : rgbF(0.0, 0.2, 0.18);
    // drawPath() also fills with the painter's current brush, so without this the rings could come
    // out as discs. This brush and the last pen stay set on p afterwards.
    p.setBrush(Qt::NoBrush);
    p.setPen(makePen(withOpacity(ring, isSilver ? 0.25 : 0.35), 0.8));
    p.drawPath(circle(c, 0.42 * d));
    p.setPen(makePen(withOpacity(ring, isSilver ? 0.18 : 0.22), 0.6));
    p.drawPath(circle(c, 0.33 * d));

    // Opacities for the two fills below, in stop order: vignette from 0.74 of the radius to the
    // rim, shade from the top-left corner inwards, and light for the white at the lower right.
    struct Shade {
        double vignette[4];
        double shade[3];
        double light;
    };
    const Shade s = isSilver ? Shade {{0.06, 0.16, 0.32, 0.55}, {0.95, 0.72, 0.35}, 0.08}
                             : Shade {{0.08, 0.2, 0.38, 0.62}, {0.98, 0.78, 0.4}, 0.06};
    const QPainterPath disc = circle(c, d / 2);
    p.fillPath(disc, radialGradient(square, {0.5, 0.5}, 0, 0.5 * d,
                                    {{0.0, Qt::transparent},
                                     {0.6, Qt::transparent},
                                     {0.74, rgbF(0, 0, 0, s.vignette[0])},
                                     {0.84, rgbF(0, 0, 0, s.vignette[1])},
                                     {0.93, rgbF(0, 0, 0, s.vignette[2])},
                                     {1.0, rgbF(0, 0, 0, s.vignette[3])}}));
    // Comes after the rings and the vignette so that it darkens them too. The disc begins at about
    // 0.15 of the diagonal, so shade[1] is close to the darkest value seen and shade[0] falls
    // outside the circle.
    p.fillPath(disc, linearGradient(square, {0, 0}, {1, 1},
                                    {{0.0, rgbF(0, 0, 0, s.shade[0])},
                                     {0.15, rgbF(0, 0, 0, s.shade[1])},
                                     {0.3, rgbF(0, 0, 0, s.shade[2])},
                                     {0.52, Qt::transparent},
                                     {1.0, grey(1, s.light)}}));
}

} // namespace kestrune
