/*
 * Writes a chip's milliseconds into the referenced debounce value and paints the chip from how the
 * two compare.
 */
#include "editor/DebounceBtn.h"

#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/controls/ControlPalette.h"

namespace kestrune {

using namespace paint;

bool DebounceBtn::click() const
{
    if (!isInUse())
        return false;
    // binding is a reference, so this const method can still write the value it refers to.
    binding = ms;
    return true;
}

void DebounceBtn::paint(QPainter& p, const QRectF& rect) const
{
    if (rect.isEmpty())
        return;
    const bool chosen = isChosen();
    const auto draw = [&](QPainter& dp) {
        const QPainterPath shape = continuousRoundedRect(rect, 4);
        dp.fillPath(shape, chosen ? withOpacity(palette::red(), 0.85) : grey(1, 0.08));
        dp.strokePath(shape, chosen ? makePen(Qt::white, 1.5) : makePen(grey(1, 0.15), 1.0));
        drawTextAt(dp, QString::number(ms), font(FontDesign::Monospaced, 11, FontWeight::Bold), rect.center(),
                   Qt::white);
    };
    // Drawn as one group, fill, frame and number fade together; the rect grows by 1 because a 1.5
    // wide frame reaches 0.75 past it.
    if (isInUse())
        draw(p);
    else
        withGroup(p, draw, controls::ControlPalette::disabledOpacity, QPainter::CompositionMode_SourceOver,
                  rect.adjusted(-1, -1, 1, 1));
}

} // namespace kestrune
