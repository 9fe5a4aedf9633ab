/*
 * Draws the lower part of the meter's face from back to front: the wave plate, the peak lamp, then
 * the channel name. paintOverPlate() can also run by itself over a plate that is already there,
 * which is why it repeats the size check of paint().
 */
#include "widgets/meters/brennhalt/InstrumentBrennhaltWaveMaskView.h"

#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"
#include "widgets/meters/brennhalt/BrennhaltWavePlate.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

// The floor takes over below a radius of 40, where 0.085 x 40 = 3.4.
double InstrumentBrennhaltWaveMaskView::lampDiameter() const { return std::max(0.085 * radius(), 3.4); }

QFont InstrumentBrennhaltWaveMaskView::nameFont() const
{
    return font(FontDesign::Serif, std::max(radius() * style.bhFontRatio, 7.0), FontWeight::Bold);
}

void InstrumentBrennhaltWaveMaskView::paintLamp(QPainter& p) const
{
    const double e = lampDiameter();
    const QPointF c = lampCenter();
    // The bezel goes first, as a dark disc of radius 0.75 e under a lamp of radius 0.5 e, so a
    // ring 0.25 e wide stays visible. At radius 100, e is 8.5 and the ring about 2.1.
    p.fillPath(circle(c, 0.75 * e), grey(0.08));
    const QPainterPath lamp = circle(c, e / 2);
    if (isPeak())
        withShadow(p, Shadow {withOpacity(palette::red(), 0.95), 1.2 * e, {}},
                   [&](QPainter& q) { q.fillPath(lamp, palette::red()); }, lamp.boundingRect());
    else
        p.fillPath(lamp, rgbF(0.30, 0.05, 0.03));
}

void InstrumentBrennhaltWaveMaskView::paintName(QPainter& p) const
{
    if (!showsName())
        return;
    TextStyle text(nameFont(), isSilver ? grey(0.32) : grey(1, 0.35), Qt::AlignCenter);
    text.tracking = style.bhTracking;
    text.minimumScale = 0.6;
    text.shadows = brennhaltEngravingShadows(isSilver);
    const QPointF c = nameCenter();
    // The box is centred on nameCenter(): at radius 100 it is 138 wide and runs from x = 31 to
    // 169.
    const double w = nameWidth(), h = lineHeight(text.font) + 2;
    drawLine(p, QRectF(c.x() - w / 2, c.y() - h / 2, w, h), channelName, text);
}

void InstrumentBrennhaltWaveMaskView::paint(QPainter& p) const
{
    if (!brennhalt::drawable(diameter))
        return;
    BrennhaltWavePlate {diameter, isSilver}.paint(p);
    paintOverPlate(p);
}

void InstrumentBrennhaltWaveMaskView::paintOverPlate(QPainter& p) const
{
    if (!brennhalt::drawable(diameter))
        return;
    paintLamp(p);
    paintName(p);
}

} // namespace kestrune
