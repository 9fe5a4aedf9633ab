#include "widgets/gauges/looks/BandedFill.h"

#include <QImage>

#include <algorithm>

namespace kestrune {

void fillInBands(QPainter& p, const QPainterPath& path, const QBrush& brush)
{
    constexpr int kRows = 32;
    QPaintDevice* device = p.device();
    const QTransform t = p.deviceTransform();
    const QRect area = t.mapRect(path.boundingRect()).toAlignedRect();
    if (!device || device->devType() != QInternal::Image || p.hasClipping() || t.type() > QTransform::TxScale
        || area.height() <= kRows) {
        p.fillPath(path, brush);
        return;
    }
    QImage& image = *static_cast<QImage*>(device);
    const int top = std::max(0, area.top()), bottom = std::min(image.height(), area.bottom() + 1);
    const double ratio = image.devicePixelRatio();
    for (int y = top; y < bottom; y += kRows) {
        // The very buffer p paints into: scanLine() would detach a shared image from it.
        uchar* row = const_cast<uchar*>(image.constScanLine(y));
        QImage band(row, image.width(), std::min(kRows, bottom - y), image.bytesPerLine(), image.format());
        band.setDevicePixelRatio(ratio);
        QPainter bp(&band);
        bp.setRenderHints(p.renderHints());
        bp.setCompositionMode(p.compositionMode());
        bp.setOpacity(p.opacity());
        bp.setWorldTransform(p.worldTransform() * QTransform::fromTranslate(0, -y / ratio));
        bp.fillPath(path, brush);
    }
}

} // namespace kestrune
