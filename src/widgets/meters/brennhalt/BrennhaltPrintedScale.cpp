/*
 * Strokes a dial's scale directly onto a painter: two arcs that meet at the boundary, then each
 * tick with its numeral if it has one. Arcs, marks and numerals take their places from the same
 * angleOf and arcRadius, so they stay aligned at any diameter. paintCached runs the same paint
 * into a layer that layerKey identifies.
 */
#include "widgets/meters/brennhalt/BrennhaltPrintedScale.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

QColor BrennhaltPrintedScale::ink() { return rgbF(0.01, 0.14, 0.12); }

QColor BrennhaltPrintedScale::red() { return rgbF(0.88, 0.18, 0.08); }

QLineF BrennhaltPrintedScale::markLine(const BrennhaltScaleTick& tick) const
{
    // With diameter 200, c is 100 and R is 81: a major mark at 0.5 has angle -90 and runs straight
    // up from (100, 27.8) to (100, 19).
    const QPointF c(center(), center());
    const double a = angleOf(tick.val), R = arcRadius();
    return {polarPoint(c, R - depth(tick.isMajor), a), polarPoint(c, R, a)};
}

// The floor takes over below c = 43.8 or so with the default ratio: at c = 24 the ratio alone
// would give 2.52, the floor gives 4.6.
double BrennhaltPrintedScale::numeralSize() const { return std::max(numeralRatio * center(), numeralFloor); }

QPointF BrennhaltPrintedScale::numeralCenter(const BrennhaltScaleTick& tick) const
{
    // Measured from the mark's inner end, so numerals of long marks sit nearer the centre: at c =
    // 100 on radius 61.2, against 65.4 for short ones.
    return polarPoint({center(), center()}, arcRadius() - depth(tick.isMajor) - 0.11 * center(), angleOf(tick.val));
}

void BrennhaltPrintedScale::paint(QPainter& p) const
{
    if (!brennhalt::drawable(diameter))
        return;
    const QPointF c(center(), center());
    const double R = arcRadius(), start = angleOf(0), edge = angleOf(boundary), end = angleOf(1);
    p.save();
    // drawPath also fills with the current brush, so a caller's brush would fill the arcs.
    p.setBrush(Qt::NoBrush);
    // The red zone is always the heavier line.
    p.setPen(redAtStart ? makePen(red(), 1.5) : makePen(ink(), 1.1));
    p.drawPath(arc(c, R, start, edge));
    p.setPen(redAtStart ? makePen(ink(), 1.1) : makePen(red(), 1.5));
    p.drawPath(arc(c, R, edge, end));

    const QFont numerals = font(FontDesign::Serif, numeralSize(), FontWeight::Bold);
    for (const BrennhaltScaleTick& tick : ticks) {
        const QColor colour = isRed(tick.val) ? red() : ink();
        p.setPen(makePen(colour, lineWidth(tick.isMajor)));
        p.drawLine(markLine(tick));
        if (tick.label && showsNumerals())
            drawTextAt(p, QString::fromLatin1(tick.label), numerals, numeralCenter(tick), colour);
    }
    p.restore();
}

LayerKey BrennhaltPrintedScale::layerKey() const
{
    // Holds every field paint reads; a new field that alters the picture must join it, or an old
    // layer would be shown for the new look.
    LayerKey key = LayerKey::of(QStringLiteral("brennhalt.printedScale"), diameter, boundary, redAtStart, numeralRatio,
                                numeralFloor);
    // The marks go in by content, so equal tables share a layer wherever they are stored.
    for (const BrennhaltScaleTick& tick : ticks)
        key << tick.val << QString::fromLatin1(tick.label ? tick.label : "") << tick.isMajor;
    return key;
}

void BrennhaltPrintedScale::paintCached(QPainter& p, LayerCache& cache) const
{
    if (brennhalt::drawable(diameter))
        // Numerals and strokes stay inside the arc's circle, well within the square.
        drawCachedLayer(p, layerKey(), QRectF(0, 0, diameter, diameter), [this](QPainter& lp) { paint(lp); }, cache);
}

} // namespace kestrune
