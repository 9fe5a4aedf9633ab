#include "widgets/gauges/looks/BandedFill.h"

#include "paint/RowBands.h"

#include <QImage>

#include <algorithm>

namespace kestrune {

void fillInBands(QPainter& p, const QPainterPath& path, const QBrush& brush)
{
    constexpr int kRows = 32;
    const QTransform t = p.deviceTransform();
    const QRect area = t.mapRect(path.boundingRect()).toAlignedRect();
    QImage* image = paint::unclippedImageOf(p);
    if (!image || t.type() > QTransform::TxScale || area.height() <= kRows) {
        p.fillPath(path, brush);
        return;
    }
    const int top = std::max(0, area.top()), bottom = std::min(image->height(), area.bottom() + 1);
    const paint::BandState state = paint::BandState::of(p);
    for (int y = top; y < bottom; y += kRows)
        paint::paintRows(*image, y, std::min(y + kRows, bottom), state, [&](QPainter& bp) { bp.fillPath(path, brush); });
}

} // namespace kestrune
