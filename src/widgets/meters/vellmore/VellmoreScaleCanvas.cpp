/*
 * Paints a dial's arc, red range, tick marks, numbers and optional channel name from the fields of
 * one value. metrics() turns the smaller side into stroke widths, lengths and type sizes, and both
 * paint() and labelCenter() read it, so numbers stay clear of their marks at each size.
 * paintCached() replays paint() from a layer stored under layerKey().
 */
#include "widgets/meters/vellmore/VellmoreScaleCanvas.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/meters/MeterSize.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

// A dial angle (from 12 o'clock) as the kit's angle (from 3 o'clock).
double screenDegrees(double dialAngle) { return dialAngle - 90; }

} // namespace

// The ratios are set by hand because the marks are not evenly spaced. The list is built on the
// first call and the reference stays valid afterwards. "-1" and "+1" are minor, so paint() draws
// their marks without their text.
const std::vector<VellmoreScaleTick>& standardVellmoreTicks()
{
    static const std::vector<VellmoreScaleTick> ticks {
        {QStringLiteral("-20"), 0.00, false, true}, {QStringLiteral("-10"), 0.24, false, true},
        {QStringLiteral("-7"), 0.37, false, true},  {QStringLiteral("-5"), 0.50, false, true},
        {QStringLiteral("-3"), 0.63, false, true},  {QStringLiteral("-1"), 0.73, false, false},
        {QStringLiteral("0"), 0.82, true, true},    {QStringLiteral("+1"), 0.91, true, false},
        {QStringLiteral("+3"), 1.00, true, true},
    };
    return ticks;
}

VellmoreScaleCanvas::Metrics VellmoreScaleCanvas::metrics() const
{
    const double s = std::min(size.width(), size.height());
    // The values fill Metrics by position, so their order must match its fields. With s = 200 and
    // the default label fields they are 3, 4.4, 10, 6, 12, 14 and 15; the floors take over on
    // small dials.
    return {std::max(s * 0.015, 1.0), std::max(s * 0.022, 1.6), std::max(s * 0.05, 4.0), std::max(s * 0.03, 2.5),
            std::max(s * 0.06, 4.0),  std::max(s * labelSizeRatio, labelSizeFloor),  std::max(s * 0.075, 7.0)};
}

QColor VellmoreScaleCanvas::scaleColor() const { return isBlackTheme ? grey(0.92) : rgbF(0.02, 0.06, 0.14); }

QPointF VellmoreScaleCanvas::labelCenter(const VellmoreScaleTick& tick) const
{
    const Metrics k = metrics();
    const double length = tick.isMajor ? k.majorTick : k.minorTick;
    // The same interpolation places the mark in paint(). With the default angles a ratio of 0.5
    // gives 0, straight above the pivot.
    const double a = minAngle + (maxAngle - minAngle) * tick.ratio;
    return polarPoint(pivot, arcRadius - length - k.labelGap, screenDegrees(a));
}

QPointF VellmoreScaleCanvas::channelNameCenter() const
{
    if (isBlackTheme)
        return {pivot.x(), pivot.y() - 0.38 * arcRadius};
    // y grows downwards, so the min keeps the name's centre no lower than 82 % of the height when
    // the pivot lies far down.
    return {pivot.x(), std::min(pivot.y() - 0.45 * arcRadius, 0.82 * size.height())};
}

void VellmoreScaleCanvas::paint(QPainter& p) const
{
    if (!isDrawableSize(size))
        return;
    const Metrics k = metrics();
    const double s = std::min(size.width(), size.height());
    const QColor ink = scaleColor();
    const QColor red = rgbF(1.0, 0.2, 0.18);
    p.save();
    p.setBrush(Qt::NoBrush);
    // The sweep in order: normal arc up to the red range, the red range, normal arc after it.
    const QPen normalPen = makePen(withOpacity(ink, arcOpacity()), k.normalArcWidth);
    const QPen redPen = makePen(red, k.redArcWidth);
    // With the defaults these are -45, 28.8, 45 and 45: the third stretch is empty and the loop
    // skips it. Index 1 is the red one.
    const double ends[] = {minAngle, redStartAngle(), redEndAngle(), maxAngle};
    for (int i = 0; i < 3; ++i)
        if (ends[i + 1] > ends[i]) {
            p.setPen(i == 1 ? redPen : normalPen);
            p.drawPath(arc(pivot, arcRadius, screenDegrees(ends[i]), screenDegrees(ends[i + 1])));
        }

    const QFont labelFont = font(isBlackTheme ? FontDesign::Monospaced : FontDesign::Serif, k.labelSize,
                                 FontWeight::Bold);
    for (const VellmoreScaleTick& tick : ticks) {
        const double t = screenDegrees(minAngle + (maxAngle - minAngle) * tick.ratio);
        const double length = tick.isMajor ? k.majorTick : k.minorTick;
        p.setPen(makePen(withOpacity(tick.isRed ? red : ink, 0.95), tick.isMajor ? 1.2 : 0.75));
        p.drawLine(polarPoint(pivot, arcRadius, t), polarPoint(pivot, arcRadius - length, t));
        // Below 40 the marks remain and only their numbers are dropped.
        if (tick.isMajor && s >= 40)
            drawTextAt(p, tick.db, labelFont, labelCenter(tick), tick.isRed ? red : withOpacity(ink, 0.95));
    }

    if (!isSingle)
        drawTextAt(p, channelName, font(FontDesign::Monospaced, k.channelNameSize, FontWeight::Heavy),
                   channelNameCenter(), withOpacity(ink, isBlackTheme ? 0.8 : 0.9));
    p.restore();
}

LayerKey VellmoreScaleCanvas::layerKey() const
{
    // labelSizeRatio and labelSizeFloor belong here because metrics() reads them. The tick count
    // goes in before the ticks themselves, whose number varies.
    LayerKey key = LayerKey::of(QStringLiteral("vellmore.scale"), size, pivot, arcRadius, channelName, isSingle,
                                isBlackTheme, minAngle, maxAngle, redFrom, redTo, labelSizeRatio, labelSizeFloor,
                                int(ticks.size()));
    for (const VellmoreScaleTick& t : ticks)
        key << t.db << t.ratio << t.isRed << t.isMajor;
    return key;
}

void VellmoreScaleCanvas::paintCached(QPainter& p, LayerCache& cache) const
{
    if (isDrawableSize(size))
        drawCachedLayer(p, layerKey(), QRectF(QPointF(0, 0), size), [this](QPainter& lp) { paint(lp); }, cache);
}

} // namespace kestrune
