#include "widgets/meters/brennhalt/BrennhaltWavePlate.h"

#include "paint/LayerCache.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"
#include "widgets/meters/brennhalt/BrennhaltSkeletonGearView.h"
#include "widgets/meters/brennhalt/BrennhaltWaveShape.h"

#include <cmath>

namespace kestrune {

using namespace paint;

GradientStops BrennhaltWavePlate::plateStops() const
{
    if (isSilver)
        return {{0.00, grey(1.0)}, {0.15, grey(0.90)}, {0.28, grey(1.0)},
                {0.48, grey(0.76)}, {0.74, grey(0.52)}, {1.00, grey(0.88)}};
    return {{0.00, rgbF(0.98, 0.94, 0.90)}, {0.14, rgbF(0.95, 0.70, 0.52)}, {0.26, rgbF(1.00, 0.96, 0.92)},
            {0.44, rgbF(0.88, 0.50, 0.30)}, {0.74, rgbF(0.52, 0.18, 0.08)}, {1.00, rgbF(0.92, 0.62, 0.44)}};
}

std::vector<Shadow> BrennhaltWavePlate::plateShadows() const
{
    const double R = radius();
    return {Shadow {rgbF(0, 0, 0, 0.95), 0.035 * R, {0, -0.02 * R}},
            Shadow {rgbF(0, 0, 0, 0.85), 0.08 * R, {0, -0.045 * R}}};
}

std::vector<Shadow> brennhaltEngravingShadows(bool isSilver)
{
    if (isSilver)
        return {Shadow {rgbF(0, 0, 0, 0.35), 0.6, {0, 0.8}}, Shadow {Qt::transparent, 1.2, {0, 1.0}}};
    return {Shadow {rgbF(0, 0, 0, 0.65), 0.6, {0, 0.8}}, Shadow {rgbF(0.35, 0.10, 0.05, 0.4), 1.2, {0, 1.0}}};
}

std::optional<double> BrennhaltWavePlate::shadowCut(const QPainter& p) const
{
    const QTransform& world = p.worldTransform();
    if (p.hasClipping() || world.type() > QTransform::TxScale || !(world.m22() > 0))
        return std::nullopt;
    // How far the chained shadows reach from the plate, with the pixel each
    // blur's spread is rounded up by.
    const double scale = std::sqrt(std::abs(world.determinant()));
    double reach = 0;
    for (const Shadow& s : plateShadows())
        reach += 1.5 * s.radius + std::max(std::abs(s.offset.x()), std::abs(s.offset.y())) + 2 / std::max(scale, 0.1);
    const QRectF square(0, 0, diameter, diameter);
    const double below = BrennhaltWaveEdgePath {}.path(square).controlPointRect().bottom() + reach;
    // On a whole device row, where both clips meet.
    const double dpr = paint::painterPixelRatio(p);
    const double row = std::ceil(world.map(QPointF(0, below)).y() * dpr);
    const double at = (row / dpr - world.dy()) / world.m22();
    if (!std::isfinite(at) || at >= diameter)
        return std::nullopt;
    return at;
}

void BrennhaltWavePlate::paint(QPainter& p) const
{
    const double d = diameter, R = radius(), k = collarRadius();
    if (!brennhalt::drawable(d))
        return;
    const QRectF square(0, 0, d, d);
    const QPainterPath wave = BrennhaltWaveShape {}.path(square);

    if (isSilver) {
        const BrennhaltSkeletonGearView gear {k};
        const double g = gear.gearRadius();
        p.save();
        p.translate(gearCenter() - QPointF(g, g));
        gear.paint(p);
        p.restore();
    }

    const QLinearGradient plate = linearGradient(square, {0, 0}, {1, 1}, plateStops());
    auto fillPlate = [&](QPainter& q) { q.fillPath(wave, plate); };
    // The shadows' layer covers the plate and what they cast from it, not
    // the empty face above the hump: the blurs there would all be zero.
    const QRectF shadowed = wave.boundingRect() & square;
    const std::optional<double> cut = shadowCut(p);
    if (!cut) {
        withShadows(p, plateShadows(), fillPlate, shadowed);
    } else {
        // The shadows fall up, and the plate hides them below its edge:
        // they are cast only down to where nothing below reaches the face
        // (the same pixels above that row), the plate below it filled alone.
        p.save();
        p.setClipRect(QRectF(-d, -d, 3 * d, d + *cut), Qt::IntersectClip);
        withShadows(p, plateShadows(), fillPlate, shadowed);
        p.restore();
        p.save();
        p.setClipRect(QRectF(-d, *cut, 3 * d, 2 * d), Qt::IntersectClip);
        fillPlate(p);
        p.restore();
    }

    if (isSilver) {
        const QLinearGradient sheen = linearGradient(
            square, {0, 0}, {1, 1},
            {{0.00, Qt::transparent}, {0.16, grey(1, 0.35)}, {0.28, grey(1, 0.85)}, {0.42, grey(1, 0.2)},
             {0.60, Qt::transparent}});
        drawPlusLighter(p, square, [&](QPainter& q) { q.fillPath(wave, sheen); });
    }

    const QRectF collar(R - k, R - k, 2 * k, 2 * k);
    const GradientStops collarStops = isSilver
        ? GradientStops {{0.00, grey(1.0)}, {0.35, grey(1, 0.75)}, {0.70, rgbF(0, 0, 0, 0.65)}, {1.00, grey(1, 0.9)}}
        : GradientStops {{0.00, grey(1, 0.95)},
                         {0.35, rgbF(0.98, 0.88, 0.78, 0.6)},
                         {0.70, rgbF(0.35, 0.10, 0.05, 0.85)},
                         {1.00, grey(1, 0.6)}};
    strokePath(p, circle({R, R}, k), makePen(linearGradient(collar, {0, 0}, {1, 1}, collarStops), 1.4));

    const QColor lipMiddle = isSilver ? grey(1, 0.85) : rgbF(0.98, 0.90, 0.80, 0.75);
    strokePath(p, BrennhaltWaveEdgePath {}.path(square),
               makePen(linearGradient(square, {0, 0.5}, {1, 0.5},
                                      {{0.00, grey(1, 0.65)}, {0.28, grey(1.0)}, {0.65, lipMiddle}, {1.00, grey(1, 0.5)}}),
                       1.5));
}

} // namespace kestrune
