#include "paint/Symbols.h"

#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <QHash>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace kestrune::paint {

namespace {

// Each glyph draws in a 24 x 24 box; the caller's transform fits the box.
using Glyph = std::function<void(QPainter&, const QColor&)>;

QPen line(const QColor& c, double w = 2.0) { return makePen(c, w, Qt::RoundCap, Qt::RoundJoin); }

void gear(QPainter& p, const QColor& c)
{
    QPainterPath teeth;
    const QPointF o(12, 12);
    for (int i = 0; i < 8; ++i) {
        const double a = i * 45.0;
        QPainterPath t;
        t.addRoundedRect(QRectF(-2.2, -11, 4.4, 6), 1, 1);
        QTransform tr;
        tr.translate(o.x(), o.y());
        tr.rotate(a);
        teeth.addPath(tr.map(t));
    }
    teeth.addEllipse(o, 7.6, 7.6);
    teeth = teeth.simplified();
    p.fillPath(cutOut(teeth, circle(o, 3.2)), c);
}

const QHash<QString, Glyph>& glyphs()
{
    static const QHash<QString, Glyph> g = {
        {"square.grid.3x3.fill", [](QPainter& p, const QColor& c) {
             for (int r = 0; r < 3; ++r)
                 for (int k = 0; k < 3; ++k)
                     p.fillPath(roundedRect(QRectF(2 + k * 7, 2 + r * 7, 6, 6), 1.2), c);
         }},
        {"gearshape.fill", gear},
        {"wifi", [](QPainter& p, const QColor& c) {
             p.setPen(line(c, 2.2));
             p.setBrush(Qt::NoBrush);
             for (double r : {16.0, 10.5, 5.0})
                 p.drawPath(arc({12, 20}, r, 225, 315));
             p.fillPath(circle({12, 19.5}, 1.8), c);
         }},
        {"xmark", [](QPainter& p, const QColor& c) {
             p.setPen(line(c, 2.6));
             p.drawLine(QPointF(5, 5), QPointF(19, 19));
             p.drawLine(QPointF(19, 5), QPointF(5, 19));
         }},
        {"xmark.circle", [](QPainter& p, const QColor& c) {
             p.setPen(line(c, 1.8));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(12, 12), 10, 10);
             p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
             p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
         }},
        {"network", [](QPainter& p, const QColor& c) {
             p.setPen(line(c, 1.6));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(12, 12), 10, 10);
             p.drawEllipse(QPointF(12, 12), 4.5, 10);
             p.drawLine(QPointF(2, 12), QPointF(22, 12));
             p.drawLine(QPointF(4, 7), QPointF(20, 7));
             p.drawLine(QPointF(4, 17), QPointF(20, 17));
         }},
        {"cable.connector", [](QPainter& p, const QColor& c) {
             p.fillPath(roundedRect(QRectF(7, 2, 10, 12), 2), c);
             p.fillPath(QPainterPath(), c);
             p.setPen(line(withOpacity(Qt::black, 0.6), 1.4));
             p.drawLine(QPointF(10, 5), QPointF(10, 9));
             p.drawLine(QPointF(14, 5), QPointF(14, 9));
             p.setPen(line(c, 2.4));
             p.drawLine(QPointF(12, 14), QPointF(12, 22));
         }},
        {"ipad.landscape", [](QPainter& p, const QColor& c) {
             p.setPen(line(c, 1.8));
             p.setBrush(Qt::NoBrush);
             p.drawPath(roundedRect(QRectF(2, 5, 20, 14), 2.5));
             p.fillPath(circle({19.5, 12}, 0.9), c);
         }},
        {"arrow.up.right.square", [](QPainter& p, const QColor& c) {
             p.setPen(line(c, 1.8));
             p.setBrush(Qt::NoBrush);
             p.drawPath(roundedRect(QRectF(3, 3, 18, 18), 4));
             p.drawLine(QPointF(9, 15), QPointF(15.5, 8.5));
             p.drawLine(QPointF(10, 8.5), QPointF(15.5, 8.5));
             p.drawLine(QPointF(15.5, 8.5), QPointF(15.5, 14));
         }},
        {"power.circle.fill", [](QPainter& p, const QColor& c) {
             QPainterPath disc = circle({12, 12}, 11);
             QPainterPathStroker s;
             s.setWidth(2.2);
             s.setCapStyle(Qt::RoundCap);
             QPainterPath sym = arc({12, 12.8}, 6, 300, 240);
             sym.moveTo(12, 5);
             sym.lineTo(12, 11.5);
             p.fillPath(disc.subtracted(s.createStroke(sym)), c);
         }},
        {"slider.horizontal.below.rectangle", [](QPainter& p, const QColor& c) {
             p.setPen(line(c, 1.8));
             p.setBrush(Qt::NoBrush);
             p.drawPath(roundedRect(QRectF(3, 2.5, 18, 11), 2.5));
             p.drawLine(QPointF(3, 19), QPointF(21, 19));
             p.fillPath(circle({9, 19}, 2.6), c);
         }},
        {"network.badge.shield.half.filled", [](QPainter& p, const QColor& c) {
             p.setPen(line(c, 1.5));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(10, 10), 8, 8);
             p.drawEllipse(QPointF(10, 10), 3.5, 8);
             p.drawLine(QPointF(2, 10), QPointF(18, 10));
             QPainterPath shield;
             shield.moveTo(17, 12);
             shield.lineTo(22.5, 14);
             shield.cubicTo(22.5, 19, 20, 21.5, 17, 23);
             shield.cubicTo(14, 21.5, 11.5, 19, 11.5, 14);
             shield.closeSubpath();
             p.fillPath(shield, Qt::black);
             p.setPen(line(c, 1.3));
             p.drawPath(shield);
             QPainterPath half;
             half.moveTo(17, 12);
             half.lineTo(22.5, 14);
             half.cubicTo(22.5, 19, 20, 21.5, 17, 23);
             half.closeSubpath();
             p.fillPath(half, c);
         }},
    };
    return g;
}

} // namespace

bool hasSymbol(const QString& name) { return glyphs().contains(name); }

QStringList symbolNames()
{
    QStringList names = glyphs().keys();
    names.sort();
    return names;
}

bool drawSymbol(QPainter& p, const QString& name, const QRectF& rect, const QColor& color)
{
    const auto it = glyphs().constFind(name);
    if (it == glyphs().constEnd())
        return false;
    const double side = std::min(rect.width(), rect.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    p.scale(side / 24.0, side / 24.0);
    (*it)(p, color);
    p.restore();
    return true;
}

} // namespace kestrune::paint
