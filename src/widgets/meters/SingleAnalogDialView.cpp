/*
 * Draws an analogue level dial in three steps: a static face, a turning needle and a cap over the
 * pivot. The size and isSingle give one geometry, and face() passes its pivot and radius on to the
 * background, so the scale and the needle share a centre. Face and cap go through the layer cache.
 * The needle's angle is kept in the NeedleAnimator the caller passes in, which has to last from
 * one paint to the next for the needle to move smoothly.
 */
#include "widgets/meters/SingleAnalogDialView.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/meters/MeterSize.h"
#include "widgets/meters/PivotCap.h"
#include "widgets/meters/VUMeterNeedleModifier.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

bool isModernDialTheme(const QString& theme) { return theme == QLatin1String("modern"); }

AnalogDialColors AnalogDialColors::of(const QString& theme)
{
    if (isModernDialTheme(theme))
        return {.scale = rgbF(0.2, 0.85, 1.0),
                .red = rgbF(1.0, 0.15, 0.45),
                .lettering = rgbF(0.1, 0.55, 0.8),
                .needleBottom = rgbF(0.3, 0.95, 1.0),
                .needleTop = rgbF(1.0, 0.2, 0.5),
                .needleShadow = rgbF(0.3, 0.95, 1.0, 0.7),
                .needleShadowRadius = 2.5,
                .capCenter = Qt::white,
                .capEdge = grey(0.2)};
    return {.scale = rgbF(0.95, 0.84, 0.58),
            .red = rgbF(0.95, 0.22, 0.15),
            .lettering = rgbF(0.75, 0.62, 0.42),
            .needleBottom = rgbF(0.15, 0.15, 0.18),
            .needleTop = rgbF(0.95, 0.22, 0.15),
            .needleShadow = rgbF(0, 0, 0, 0.3),
            .needleShadowRadius = 1.0,
            .capCenter = grey(0.5),
            .capEdge = grey(0.12)};
}

AnalogDialGeometry analogDialGeometry(QSizeF size, bool isSingle)
{
    const double w = size.width(), h = size.height(), m = std::min(w, h);
    AnalogDialGeometry g;
    g.pivot = QPointF(0.5 * w, (isSingle ? 0.8 : 0.94) * h);
    // A 200 x 100 single dial has m = 100, so its pivot is (100, 80), its arc radius 65 and its
    // needle 62.4 long. With isSingle false the pivot is (100, 94) and the radius min(82, 92) =
    // 82.
    g.arcRadius = isSingle ? 0.65 * m : std::min(0.82 * h, 0.46 * w);
    g.needleLength = 0.96 * g.arcRadius;
    g.needleBaseWidth = std::max((isSingle ? 0.022 : 0.025) * m, 1.5);
    g.capGradientRadius = std::max((isSingle ? 0.05 : 0.06) * m, 4.0);
    g.capDiameter = std::max((isSingle ? 0.08 : 0.1) * m, 8.0);
    return g;
}

double analogNeedleAngle(double level, double minAngle, double maxAngle)
{
    if (std::isnan(level))
        return maxAngle;
    // With limits of -46 and 46, level 0.5 gives 0 (straight up) and level 1.2 overshoots to 64.4.
    const double a = minAngle + level * (maxAngle - minAngle);
    // Finite limits with a result that is not finite mean an infinite level or an overflow, which
    // is settled below. If a limit itself is broken, the bad angle is passed on and the needle
    // modifier leaves the needle where it was.
    if (std::isfinite(a) || !std::isfinite(minAngle) || !std::isfinite(maxAngle))
        return a;
    return level > 0 ? maxAngle : minAngle;
}

QString analogDialBadgeText(const QString& label, const QString& channelName)
{
    static const QStringList stock {QStringLiteral("VU"),      QStringLiteral("VU L"),     QStringLiteral("VU R"),
                                    QStringLiteral("LEFT CH"), QStringLiteral("RIGHT CH"), QStringLiteral("L ch"),
                                    QStringLiteral("R ch")};
    // The comparison is case-sensitive, so "vu" is kept as a label of its own. Any channel name
    // other than "L", an empty one included, reads as "R ch".
    if (label.isEmpty() || stock.contains(label))
        return channelName == QLatin1String("L") ? QStringLiteral("L ch") : QStringLiteral("R ch");
    return label;
}

MeterScaleBackgroundView::Metrics MeterScaleBackgroundView::metrics() const
{
    const double m = std::min(size.width(), size.height());
    Metrics k;
    // Each measure grows with the shorter side but has a floor that keeps it visible on small
    // dials: a single dial's major tick is 5.5 at m = 100 and stays at 4 below about m = 73.
    k.majorTick = std::max((isSingle ? 0.055 : 0.06) * m, 4.0);
    k.minorTick = std::max((isSingle ? 0.03 : 0.035) * m, 2.5);
    k.numeralSize = std::max((isSingle ? 0.075 : 0.065) * m, 6.0);
    k.numeralInset = std::max((isSingle ? 0.06 : 0.05) * m, 4.0);
    k.normalArcWidth = std::max(0.015 * m, 1.0);
    k.redArcWidth = std::max(0.025 * m, 1.8);
    k.majorTickWidth = std::max(0.018 * m, 1.2);
    k.minorTickWidth = std::max(0.012 * m, 0.8);
    return k;
}

namespace {

// Degrees clockwise from 3 o'clock of a position along the scale.
double scaleDegrees(double ratio, double minAngle, double maxAngle)
{
    // Dial angles count from straight up, hence the 90 taken off: ratio 0.5 between -46 and 46
    // gives -90, which is 12 o'clock.
    return minAngle + (maxAngle - minAngle) * ratio - 90;
}

} // namespace

QPointF MeterScaleBackgroundView::numeralCenter(const MeterScaleMark& mark) const
{
    const Metrics k = metrics();
    const double length = mark.isMajor ? k.majorTick : k.minorTick;
    // Measured inward from the arc past the mark's own tick: with radius 65 and m = 100 on a
    // single dial, a major numeral sits 65 - 5.5 - 6 = 53.5 from the pivot.
    return polarPoint(pivot, arcRadius - length - k.numeralInset, scaleDegrees(mark.ratio, minAngle, maxAngle));
}

void MeterScaleBackgroundView::paint(QPainter& p) const
{
    if (!isDrawableSize(size))
        return;
    const double w = size.width(), h = size.height(), m = std::min(w, h);
    const AnalogDialColors c = AnalogDialColors::of(theme);
    const Metrics k = metrics();
    p.save();
    p.setBrush(Qt::NoBrush);

    p.setPen(makePen(withOpacity(c.lettering, 0.18), 0.8));
    // The inset of 1 keeps the outer half of the 0.8 wide stroke inside the frame, where the
    // cached layer would otherwise cut it.
    p.drawPath(continuousRoundedRect(QRectF(1, 1, w - 2, h - 2), isSingle ? 8 : 6));

    // The two arcs meet at 0.82, the position of the "0" mark. This number has to move together
    // with the first red mark in kMeterScaleMarks, or the red arc and the red ticks would start at
    // different places.
    const double redStart = scaleDegrees(0.82, minAngle, maxAngle);
    p.setPen(makePen(withOpacity(c.scale, 0.85), k.normalArcWidth));
    p.drawPath(arc(pivot, arcRadius, scaleDegrees(0, minAngle, maxAngle), redStart));
    p.setPen(makePen(c.red, k.redArcWidth));
    p.drawPath(arc(pivot, arcRadius, redStart, scaleDegrees(1, minAngle, maxAngle)));

    const QFont numeralFont = font(FontDesign::Monospaced, k.numeralSize, FontWeight::Bold);
    for (const MeterScaleMark& mark : kMeterScaleMarks) {
        const double t = scaleDegrees(mark.ratio, minAngle, maxAngle);
        const double length = mark.isMajor ? k.majorTick : k.minorTick;
        p.setPen(makePen(mark.isRed ? c.red : c.scale, mark.isMajor ? k.majorTickWidth : k.minorTickWidth));
        p.drawLine(polarPoint(pivot, arcRadius, t), polarPoint(pivot, arcRadius - length, t));
        if (mark.isMajor && mark.numeral && m >= 40)
            drawTextAt(p, QString::fromLatin1(mark.numeral), numeralFont, numeralCenter(mark),
                       mark.isRed ? c.red : c.lettering);
    }

    if (isSingle) {
        const QFont badgeFont = font(FontDesign::Monospaced, std::max(0.08 * m, 8.0), FontWeight::Bold);
        // The 16 taken off here is the 8 points of padding at each end that bw adds back, so a
        // long label is shortened instead of pushing the badge past the frame.
        const QString text = elided(badgeFont, analogDialBadgeText(label, channelName), std::max(0.0, w - 16));
        const double bw = textWidth(badgeFont, text) + 16, bh = lineHeight(badgeFont) + 5;
        const QRectF badge(w / 2 - bw / 2, h - std::max(0.04 * m, 4.0) - bh, bw, bh);
        p.setPen(makePen(withOpacity(c.lettering, 0.3), 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(badge, bh / 2));
        drawTextAt(p, text, badgeFont, badge.center(), withOpacity(c.scale, 0.88));
    } else {
        const QFont nameFont = font(FontDesign::Monospaced, std::max(0.1 * m, 8.0), FontWeight::Black);
        const QFont vuFont = font(FontDesign::Rounded, std::max(0.08 * m, 7.0), FontWeight::Bold);
        const QString vu = QStringLiteral("VU");
        // Both captions share one centre line, set by the taller font and 3 points below the top
        // edge. Text is placed by its centre, so half its width is added on the left and taken off
        // on the right to keep 6 points at each side.
        const double y = 3 + std::max(lineHeight(nameFont), lineHeight(vuFont)) / 2;
        drawTextAt(p, channelName, nameFont, QPointF(6 + textWidth(nameFont, channelName) / 2, y),
                   withOpacity(c.scale, 0.9));
        drawTextAt(p, vu, vuFont, QPointF(w - 6 - textWidth(vuFont, vu) / 2, y), withOpacity(c.lettering, 0.85));
    }
    p.restore();
}

LayerKey MeterScaleBackgroundView::layerKey() const
{
    // These are the inputs paint reads; a new one has to be added here too, or a changed dial
    // could be given an old face.
    return LayerKey::of(QStringLiteral("meters.analogDial.face"), size, channelName, theme, label, isSingle, pivot,
                        arcRadius, minAngle, maxAngle);
}

void MeterScaleBackgroundView::paintCached(QPainter& p, LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    drawCachedLayer(p, layerKey(), QRectF(QPointF(0, 0), size), [this](QPainter& lp) { paint(lp); }, cache);
}

MeterScaleBackgroundView SingleAnalogDialView::face() const
{
    const AnalogDialGeometry g = geometry();
    // Filled by position, so the order must follow the fields of MeterScaleBackgroundView.
    // Swapping two of the neighbouring strings would still compile.
    return {size, channelName, theme, label, isSingle, g.pivot, g.arcRadius, minAngle, maxAngle};
}

void SingleAnalogDialView::paint(QPainter& p, NeedleAnimator& needle, LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    const double w = size.width(), h = size.height();
    const AnalogDialGeometry g = geometry();
    const AnalogDialColors c = AnalogDialColors::of(theme);
    p.save();
    // Intersecting keeps any clip the caller has set, and cuts off a needle that overshoots.
    p.setClipRect(QRectF(0, 0, w, h), Qt::IntersectClip);
    face().paintCached(p, cache);

    const QPainterPath blade = NeedleShape {g.pivot, g.needleLength, g.needleBaseWidth}.path();
    // The gradient spans the whole frame from bottom to top, not just the blade. On a 200 x 100
    // single dial the pivot lies at 0.2 of it and the tip at about 0.82, so neither end shows a
    // pure end colour. It is filled under the turned painter, so the colours turn with the blade.
    const QLinearGradient fill =
        linearGradient(QRectF(0, 0, w, h), {0.5, 1}, {0.5, 0}, {{0, c.needleBottom}, {1, c.needleTop}});
    drawTurnedNeedle(p, needle, {needleAngle(), g.pivot, NeedleAnimator::kVUDuration}, blade, fill,
                     Shadow {c.needleShadow, c.needleShadowRadius, {}}, cache);

    // Drawn after the needle so that it covers the blade's base at the pivot.
    PivotCap cap;
    cap.center = g.pivot;
    cap.diameter = g.capDiameter;
    cap.gradientRadius = g.capGradientRadius;
    cap.stops = {{0, c.capCenter}, {1, c.capEdge}};
    cap.shadow = Shadow {rgbF(0, 0, 0, 0.5), 1.5, {0, 1}};
    cap.paintCached(p, cache);
    p.restore();
}

void SingleAnalogDialView::paint(QPainter& p, FaceContext& ctx, const QString& element) const
{
    // The cell's state keeps the angle between paints; two dials in one cell need different
    // element names, or they would drive the same needle.
    paint(p, ctx.state.needle(element), ctx.cache);
}

} // namespace kestrune
