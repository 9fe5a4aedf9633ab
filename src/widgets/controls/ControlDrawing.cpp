/*
 * Draws the pieces that controls share: symbols, the keyboard focus ring and the box of a text
 * field. A symbol name is tried in the drawing kit first, then in a table of glyphs built on first
 * use, whose 24-unit box is scaled and centred into the caller's rectangle. Focus is shown by
 * pairing the test for it with the ring, which the control strokes around its own shape.
 */
#include "widgets/controls/ControlDrawing.h"

#include "widgets/controls/ControlPalette.h"

#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"

#include <QHash>
#include <QWidget>
#include <functional>

namespace kestrune::controls {

namespace {

// Each glyph draws in a 24 x 24 box, as the kit's own do.
using Glyph = std::function<void(QPainter&, const QColor&)>;

QPen stroke(const QColor& c, double w) { return paint::makePen(c, w, Qt::RoundCap, Qt::RoundJoin); }

const QHash<QString, Glyph>& glyphs()
{
    static const QHash<QString, Glyph> g = {
        {"chevron.down", [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 3));
             p.drawPolyline(QPolygonF({{5, 9}, {12, 16}, {19, 9}}));
         }},
        {"chevron.right", [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 3));
             p.drawPolyline(QPolygonF({{9, 5}, {16, 12}, {9, 19}}));
         }},
        {"magnifyingglass", [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 2.4));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
             p.drawLine(QPointF(14.8, 14.8), QPointF(20.5, 20.5));
         }},
        {"xmark.circle.fill", [](QPainter& p, const QColor& c) {
             // The cross is widened into an outline and cut out of the disc, so whatever lies
             // behind shows through it.
             QPainterPathStroker s;
             s.setWidth(2.2);
             s.setCapStyle(Qt::RoundCap);
             QPainterPath cross;
             cross.moveTo(8, 8);
             cross.lineTo(16, 16);
             cross.moveTo(16, 8);
             cross.lineTo(8, 16);
             p.fillPath(paint::circle({12, 12}, 11).subtracted(s.createStroke(cross)), c);
         }},
        {"checkmark", [](QPainter& p, const QColor& c) {
             p.setPen(stroke(c, 2.6));
             p.drawPolyline(QPolygonF({{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}}));
         }},
    };
    return g;
}

} // namespace

bool drawControlSymbol(QPainter& p, const QString& name, const QRectF& rect, const QColor& color,
                       paint::FontWeight weight)
{
    // The kit wins when both know a name. The weight counts only there, as the glyphs here have
    // fixed pen widths.
    if (paint::hasSymbol(name))
        return paint::drawSymbol(p, name, rect, color, weight);
    const auto it = glyphs().find(name);
    if (it == glyphs().end() || rect.isEmpty())
        return false;
    // The largest centred square is used: a 30 x 12 rectangle at the origin gives side 12, a shift
    // of 9 to the right and scale 0.5, which halves the pen widths too.
    const double side = std::min(rect.width(), rect.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    p.scale(side / 24.0, side / 24.0);
    it.value()(p, color);
    p.restore();
    return true;
}

bool showsKeyboardFocus(const QWidget* control)
{
    return control && control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void drawFocusRing(QPainter& p, const QPainterPath& shape)
{
    // The stroke is centred on the shape and reaches 0.75 beyond it, so a caller filling its whole
    // widget must inset the shape by that much.
    p.strokePath(shape, paint::makePen(paint::withOpacity(ControlPalette::accentRed(), 0.8), 1.5));
}

void drawFieldBox(QPainter& p, const QRectF& bounds, const QColor& fill, const QColor& border, double borderWidth,
                  double cornerRadius)
{
    // Half of a stroke falls outside its path, so a 1-point outline needs an inset of 0.5. A
    // transparent border with a width still shrinks the fill.
    const double inset = borderWidth > 0 ? borderWidth / 2 : 0;
    const QPainterPath shape = paint::continuousRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius);
    p.fillPath(shape, fill);
    if (borderWidth > 0 && border.alpha() > 0)
        p.strokePath(shape, paint::makePen(border, borderWidth));
}

} // namespace kestrune::controls
