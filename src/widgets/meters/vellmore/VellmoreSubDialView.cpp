/*
 * Draws a small clock dial in two stages: a cached face that does not depend on the time, then the
 * hand and centre cap, painted afresh on each call. paintDial() makes the face inside a circular
 * mask, and paint() turns an upright hand about the centre, so a moving angle never rebuilds the
 * face. Sizes scale with the radius, with floors that keep thin parts visible on tiny dials.
 */
#include "widgets/meters/vellmore/VellmoreSubDialView.h"

#include "paint/CachedShadow.h"
#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/BrandClockTime.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

// The finite test is needed because infinity would pass d > 0.
bool drawable(double d) { return std::isfinite(d) && d > 0; }

// A point at distance r from c, degrees clockwise from 12 o'clock.
QPointF fromNoon(QPointF c, double r, double degrees) { return polarPoint(c, r, degrees - 90); }

// Disc, glow ring, vignette, rim and ticks: what never moves.
void paintDial(QPainter& p, const VellmoreSubDialView& v)
{
    const double D = v.diameter, R = v.radius();
    const QRectF square(0, 0, D, D);
    const QPointF c(R, R);
    const bool black = v.isBlackTheme;
    p.fillPath(circle(c, R), rgbF(0, 0, 0, black ? 0.65 : 0.16));
    if (black) {
        p.fillPath(circle(c, R), radialGradient(square, {0.5, 0.5}, 0, R,
                                                {{0.0, rgbF(0, 0.16, 0.75, 0.04)}, {0.4, rgbF(0, 0.22, 0.9, 0.24)},
                                                 {0.75, rgbF(0, 0.28, 1.0, 0.48)}, {1.0, rgbF(0, 0.32, 1.0, 0.72)}}));
        // The ring is stroked almost on the disc's edge, so its outer half and the blur spill
        // over; the circular mask in paint() cuts them off.
        withBlur(p, 1.2, [&](QPainter& q) {
            strokePath(q, circle(c, (D - 0.4) / 2), makePen(rgbF(0, 0.32, 1.0, 0.6), v.glowRingWidth()));
        }, square);
    } else {
        strokePath(p, circle(c, (D - 1) / 2), makePen(rgbF(0.05, 0.55, 1.0, 0.75), v.glowRingWidth()));
        // Laid after the ring, so the darkening towards the edge also dims the ring. The centre
        // stays clear out to 0.58 R.
        p.fillPath(circle(c, R), radialGradient(square, {0.5, 0.5}, 0, R,
                                                {{0.0, Qt::transparent}, {0.58, Qt::transparent},
                                                 {0.86, rgbF(0, 0, 0, 0.35)}, {1.0, rgbF(0, 0, 0, 0.85)}}));
    }
    strokeInsideCircle(p, c, R,
                       makePen(linearGradient(square, {0.5, 0}, {0.5, 1},
                                              {{0.0, grey(1, black ? 0.35 : 0.22)}, {1.0, rgbF(0, 0, 0, 0.7)}}),
                               0.8));
    // One tick every 30 degrees. Those at 0, 90, 180 and 270 start further in, at 0.66 R, and all
    // end at 0.88 R.
    for (int k = 0; k < 12; ++k) {
        const bool quarter = k % 3 == 0;
        p.setPen(makePen(withOpacity(v.inkColor(), quarter ? 0.8 : 0.35), quarter ? 1.0 : 0.6));
        p.drawLine(fromNoon(c, (quarter ? 0.66 : 0.78) * R, 30.0 * k), fromNoon(c, 0.88 * R, 30.0 * k));
    }
}

} // namespace

QColor VellmoreSubDialView::inkColor() const { return isBlackTheme ? grey(1) : grey(0.12); }

QColor VellmoreSubDialView::handColor() const
{
    if (!isMinute)
        return rgbF(1.0, 0.38, 0.0);
    return isBlackTheme ? grey(0.9) : grey(0.15);
}

double VellmoreSubDialView::handWidth() const { return std::max(0.04 * radius(), 0.6); }

QRectF VellmoreSubDialView::handRect() const
{
    const double R = radius(), w = handWidth();
    // The rectangle's lower edge sits on the centre, which makes it turn like a hand. For R = 50
    // it is 2 wide and runs from y = 14 to y = 50.
    return {R - w / 2, R - 0.72 * R, w, 0.72 * R};
}

double VellmoreSubDialView::glowRingWidth() const { return std::max(0.12 * radius(), isBlackTheme ? 1.8 : 1.6); }

double VellmoreSubDialView::capDiameter() const { return std::max(0.2 * radius(), 2.5); }

void VellmoreSubDialView::paint(QPainter& p, LayerCache& cache) const
{
    const double D = diameter, R = radius();
    if (!drawable(D))
        return;
    const QRectF square(0, 0, D, D);
    const QPointF c(R, R);
    // The key holds just the diameter and the look because paintDial() depends on nothing else.
    // Minute and second dials of equal size and look therefore share one layer; a new input to the
    // face must be added here.
    drawCachedLayer(p, LayerKey::of(QStringLiteral("vellmore.subDial"), D, isBlackTheme), square, [&](QPainter& lp) {
        withMask(lp, circle(c, R), [&](QPainter& q) { paintDial(q, *this); }, square);
    }, cache);

    // The hand and its glow stay on the disc: 0.72 R plus a 1.5 glow inside R from 9 points.
    if (std::isfinite(angle)) {
        // A non-finite angle leaves out the hand alone; the face and cap are still drawn.
        QPainterPath hand;
        hand.addRect(handRect());
        const Shadow glow = !isMinute ? Shadow {rgbF(1.0, 0.3, 0.0, 0.6), 1.5, {}}
                                      : Shadow {rgbF(0, 0, 0, isBlackTheme ? 0.5 : 0.2), 1.0, {}};
        p.save();
        // The angle is converted from radians to degrees, so pi / 2 becomes 90 and points at 3
        // o'clock. Passing true combines the turn with the painter's present transform, which
        // keeps the dial where the caller put it.
        p.setTransform(turnAbout(c, angle / kDegreesToRadians), true);
        drawCachedShadowOf(p, hand, glow, cache);
        p.fillPath(hand, handColor());
        p.restore();
    }
    const double cap = capDiameter();
    // The cap comes last to cover the hand's inner end, after restore() so that it is drawn
    // without the turn.
    p.fillPath(circle(c, cap / 2), grey(0.12));
    p.setBrush(Qt::NoBrush);
    p.setPen(makePen(withOpacity(inkColor(), 0.6), 0.5));
    p.drawPath(circle(c, cap / 2));
}

} // namespace kestrune
