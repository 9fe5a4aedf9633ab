#pragma once
#include <QBrush>
#include <QColor>
#include <QPen>

namespace kestrune::paint {

// The design's strokes: flat caps and miter joins unless asked otherwise. A
// width of 0 (or less) strokes nothing, unlike QPen's cosmetic hairline.
QPen makePen(const QBrush& brush, double width, Qt::PenCapStyle cap = Qt::FlatCap,
             Qt::PenJoinStyle join = Qt::MiterJoin);
inline QPen makePen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::FlatCap,
                    Qt::PenJoinStyle join = Qt::MiterJoin)
{
    return makePen(QBrush(color), width, cap, join);
}

inline QPen makePen(Qt::GlobalColor color, double width, Qt::PenCapStyle cap = Qt::FlatCap,
                    Qt::PenJoinStyle join = Qt::MiterJoin)
{
    return makePen(QBrush(color), width, cap, join);
}

// sRGB colour from 0-255 components and an opacity 0-1.
inline QColor rgb(int r, int g, int b, double opacity = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(float(opacity));
    return c;
}
// The same colour at an opacity (multiplied with its own).
inline QColor withOpacity(QColor c, double opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

} // namespace kestrune::paint
