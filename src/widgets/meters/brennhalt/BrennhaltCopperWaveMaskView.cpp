/*
 * Draws a dial's wave plate and, over it, a lamp that follows the level and an engraved caption.
 * paint() lays the plate first and hands the rest to paintOverPlate(), which can also run alone
 * over a plate already drawn. Both test the diameter, but the lamp and caption painters leave that
 * to their caller. Sizes and places derive from the diameter, and nothing is kept between calls.
 */
#include "widgets/meters/brennhalt/BrennhaltCopperWaveMaskView.h"

#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"
#include "widgets/meters/brennhalt/BrennhaltWavePlate.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

// The floor takes over below R = 40, where 0.085 R equals 3.4, so on smaller dials the lamp stops
// shrinking.
double BrennhaltCopperWaveMaskView::lampSize() const { return std::max(0.085 * radius(), 3.4); }

bool BrennhaltCopperWaveMaskView::showsCaption() const { return !channelName.isEmpty() && radius() >= 20; }

QString BrennhaltCopperWaveMaskView::captionName(const QString& channelName)
{
    const QString name = channelName.toUpper();
    // Compared after upper-casing, so "l" also gives "LEFT"; only the whole name matches, and "LR"
    // stays as it is.
    if (name == u"L")
        return QStringLiteral("LEFT");
    if (name == u"R")
        return QStringLiteral("RIGHT");
    return name;
}

QString BrennhaltCopperWaveMaskView::captionText() const
{
    const QString name = captionName(channelName);
    return valueText.isEmpty() ? name : name + QStringLiteral("  ") + valueText;
}

QFont BrennhaltCopperWaveMaskView::captionFont() const
{
    // At R = 100 the size is 11.5 for a name alone and 9.5 with a value text, which needs the
    // room.
    QFont f = font(FontDesign::Serif, std::max(radius() * captionFontRatio(), 4.5), FontWeight::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, captionTracking());
    return f;
}

void BrennhaltCopperWaveMaskView::paintLamp(QPainter& p) const
{
    const double s = lampSize();
    const QPointF c = lampCenter();
    const QRectF outer(c.x() - 0.75 * s, c.y() - 0.75 * s, 1.5 * s, 1.5 * s);
    const QRectF lens(c.x() - s / 2, c.y() - s / 2, s, s);
    p.fillPath(circle(c, 0.75 * s), grey(0.08));
    const GradientStops rim = isSilver ? evenStops({grey(1, 0.9), grey(0.5)})
                                       : evenStops({rgbF(0.98, 0.88, 0.78), rgbF(0.80, 0.45, 0.28)});
    strokePath(p, circle(c, 0.75 * s), makePen(linearGradient(outer, {0, 0}, {1, 1}, rim), 0.7));

    const bool lit = isActive();
    const QRadialGradient glass = radialGradient(
        lens, {0.5, 0.5}, 0, s / 2,
        lit ? evenStops({rgbF(1.0, 0.85, 0.75), rgbF(1.0, 0.20, 0.10), rgbF(0.85, 0.05, 0.02)})
            : evenStops({rgbF(0.42, 0.08, 0.05), rgbF(0.22, 0.03, 0.02), rgbF(0.10, 0.01, 0.01)}));
    // Both states share this fill; when lit it goes through two red glows without offset, so they
    // spread evenly. At R = 100, s is 8.5 and their radii are 10.2 and 21.25.
    auto lensFill = [&](QPainter& q) { q.fillPath(circle(c, s / 2), glass); };
    if (lit)
        withShadows(p, {Shadow {withOpacity(palette::red(), 0.95), 1.2 * s, {}},
                        Shadow {withOpacity(palette::red(), 0.6), 2.5 * s, {}}},
                    lensFill, lens);
    else
        lensFill(p);
}

void BrennhaltCopperWaveMaskView::paintCaption(QPainter& p) const
{
    if (!showsCaption())
        return;
    TextStyle style(captionFont(), isSilver ? grey(0.32) : grey(1, 0.2), Qt::AlignCenter);
    style.shadows = brennhaltEngravingShadows(isSilver);
    // One line at its own size: what runs past the dial is cut by its circle.
    const QPointF c = captionCenter();
    const double h = lineHeight(style.font) + 2;
    // The box is centred on the caption and far wider than the dial, from -300 to 500 at R = 100,
    // so long text stays centred.
    drawLine(p, QRectF(c.x() - 2 * diameter, c.y() - h / 2, 4 * diameter, h), captionText(), style);
}

void BrennhaltCopperWaveMaskView::paint(QPainter& p) const
{
    if (!brennhalt::drawable(diameter))
        return;
    BrennhaltWavePlate {diameter, isSilver}.paint(p);
    paintOverPlate(p);
}

void BrennhaltCopperWaveMaskView::paintOverPlate(QPainter& p) const
{
    if (!brennhalt::drawable(diameter))
        return;
    paintLamp(p);
    paintCaption(p);
}

} // namespace kestrune
