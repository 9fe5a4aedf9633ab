/*
 * Draws a fixed hour arc with its marks and numerals, either directly through paint() or as a
 * cached layer through paintCached(), which stores what paint() produces under layerKey(). Marks
 * and numerals both take their place from markAngle() and markLength(), so a numeral follows its
 * mark when either changes.
 */
#include "widgets/meters/vellmore/VellmoreRetrogradeHourScaleCanvas.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/meters/MeterSize.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

namespace {

QPointF fromNoon(QPointF c, double r, double degrees) { return polarPoint(c, r, degrees - 90); }

} // namespace

QColor VellmoreRetrogradeHourScaleCanvas::ink() const { return isBlackTheme ? grey(1) : grey(0.1); }

double VellmoreRetrogradeHourScaleCanvas::markLength(int i) const
{
    // The test for 4 must come before the test for 2, which multiples of 4 also pass. At m = 200
    // the lengths are 13, 9 and 5.
    if (i % 4 == 0)
        return std::max(0.065 * m(), 5.0);
    if (i % 2 == 0)
        return std::max(0.045 * m(), 3.5);
    return std::max(0.025 * m(), 2.0);
}

QLineF VellmoreRetrogradeHourScaleCanvas::markLine(int i) const
{
    const double a = markAngle(i);
    return {fromNoon(pivot, arcRadius, a), fromNoon(pivot, arcRadius - markLength(i), a)};
}

double VellmoreRetrogradeHourScaleCanvas::numeralSize() const { return std::max(0.07 * m(), 5.5); }

QPointF VellmoreRetrogradeHourScaleCanvas::numeralCenter(int i) const
{
    return fromNoon(pivot, arcRadius - markLength(i) - std::max(0.07 * m(), 4.5), markAngle(i));
}

void VellmoreRetrogradeHourScaleCanvas::paint(QPainter& p) const
{
    // Written as a negation so that a NaN radius is turned away too.
    if (!isDrawableSize(size) || !(arcRadius > 0))
        return;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(makePen(withOpacity(ink(), 0.85), 1.2));
    p.drawPath(arc(pivot, arcRadius, minAngle - 90, maxAngle - 90));
    const QFont numerals =
        font(isBlackTheme ? FontDesign::Monospaced : FontDesign::Serif, numeralSize(), FontWeight::Bold);
    for (int i = 0; i < kMarks; ++i) {
        p.setPen(makePen(withOpacity(ink(), markOpacity(i)), markWidth(i)));
        p.drawLine(markLine(i));
        // The index counts half hours, so i / 2 is the hour: i = 24 prints 12.
        if (i % 4 == 0 && showsNumerals())
            drawTextAt(p, QString::number(i / 2), numerals, numeralCenter(i), withOpacity(ink(), 0.95));
    }
    p.restore();
}

LayerKey VellmoreRetrogradeHourScaleCanvas::layerKey() const
{
    // Any further field that paint() comes to read must join this key, or a stale layer would be
    // shown.
    return LayerKey::of(QStringLiteral("vellmore.hourScale"), size, pivot, arcRadius, isBlackTheme, minAngle, maxAngle);
}

void VellmoreRetrogradeHourScaleCanvas::paintCached(QPainter& p, LayerCache& cache) const
{
    if (isDrawableSize(size))
        drawCachedLayer(p, layerKey(), QRectF(QPointF(0, 0), size), [this](QPainter& lp) { paint(lp); }, cache);
}

} // namespace kestrune
