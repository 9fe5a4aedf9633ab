/*
 * Measures and paints a small lamp with a caption beside it, and places two such lamps in a row.
 * The lamp and caption positions derive from size, which measures the text in the same font that
 * paint uses, so a change of font moves them together.
 */
#include "widgets/meters/vellmore/LedIndicatorView.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

namespace {

QFont captionFont() { return font(FontDesign::Monospaced, LedIndicatorView::kCaptionSize, FontWeight::Bold); }

} // namespace

QSizeF LedIndicatorView::size() const
{
    const QFont f = captionFont();
    // Without a caption the gap goes too, leaving a frame as wide as the lamp. The height still
    // allows for a line of text.
    const double caption = label.isEmpty() ? 0.0 : kSpacing + textWidth(f, label);
    return {kLampDiameter + caption, std::max(kLampDiameter, lineHeight(f))};
}

QRectF LedIndicatorView::lampRect() const
{
    const double h = size().height();
    return {0, (h - kLampDiameter) / 2, kLampDiameter, kLampDiameter};
}

QPointF LedIndicatorView::captionCenter() const
{
    const QSizeF s = size();
    // A caption 20 wide is centred at 4.5 + 3 + 10 = 17.5 in a frame 27.5 wide.
    return {kLampDiameter + kSpacing + textWidth(captionFont(), label) / 2, s.height() / 2};
}

QColor LedIndicatorView::captionColor() const
{
    return isOn ? withOpacity(color, 0.9) : withOpacity(Qt::white, 0.25);
}

void LedIndicatorView::paint(QPainter& p) const
{
    const QRectF lamp = lampRect();
    const QPainterPath disc = circle(lamp.center(), kLampDiameter / 2);
    // A dark lamp takes the same path as a lit one, its shadow merely transparent.
    const QColor glow = isOn ? color : QColor(Qt::transparent);
    withShadow(p, Shadow {glow, kGlowRadius, {}}, [&](QPainter& q) {
        q.fillPath(disc, isOn ? color : withOpacity(Qt::white, 0.12));
        q.strokePath(disc, makePen(withOpacity(Qt::white, isOn ? 0.8 : 0.2), 0.5));
    }, lamp.adjusted(-0.5, -0.5, 0.5, 0.5));
    if (!label.isEmpty())
        drawTextAt(p, label, captionFont(), captionCenter(), captionColor());
}

// Each lamp is centred by its own height. For the two not to overlap, width must hold both frames
// and twice the inset.
void paintLedRow(QPainter& p, const LedIndicatorView& left, const LedIndicatorView& right, double width,
                 double inset, double centerY)
{
    const QSizeF ls = left.size(), rs = right.size();
    p.save();
    p.translate(inset, centerY - ls.height() / 2);
    left.paint(p);
    p.restore();
    p.save();
    p.translate(width - inset - rs.width(), centerY - rs.height() / 2);
    right.paint(p);
    p.restore();
}

} // namespace kestrune
