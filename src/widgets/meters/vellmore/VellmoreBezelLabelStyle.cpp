/*
 * Supplies glowing green lettering either as a TextStyle for drawLine or drawn directly about a
 * point; both routes take the same color and shadows, so a change there reaches both.
 */
#include "widgets/meters/vellmore/VellmoreBezelLabelStyle.h"

#include "paint/Pens.h"

namespace kestrune {

using namespace paint;

QColor VellmoreBezelLabelStyle::color() { return rgbF(0.0, 0.98, 0.22); }

std::vector<Shadow> VellmoreBezelLabelStyle::shadows()
{
    return {Shadow {rgbF(0.0, 1.0, 0.25, 0.9), 1.5, {}}, Shadow {rgbF(0.0, 0.9, 0.2, 0.55), 3.5, {}}};
}

TextStyle VellmoreBezelLabelStyle::apply(const QFont& font)
{
    TextStyle style(font, color(), Qt::AlignCenter);
    style.shadows = shadows();
    return style;
}

void VellmoreBezelLabelStyle::draw(QPainter& p, const QString& text, const QFont& font, QPointF center)
{
    // Returns before a box is measured or a shadow pass is set up for nothing.
    if (text.isEmpty())
        return;
    withShadows(p, shadows(), [&](QPainter& q) { drawTextAt(q, text, font, center, color()); },
                textBox(font, text, center));
}

} // namespace kestrune
