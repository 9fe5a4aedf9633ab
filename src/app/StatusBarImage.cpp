/*
 * Draws the logo asset at a fixed height and derives the tray icon from it. make renders the black
 * shape for one device pixel ratio, and trayIcon recolours two copies of it, laying the light one
 * over the blurred dark one.
 */
#include "app/StatusBarImage.h"

#include "app/AppAssets.h"
#include "paint/Effects.h"
#include "paint/Shapes.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace kestrune {

// Keeps the aspect ratio: 36 x 24 becomes 27 x 18. The negated test also sends a NaN height to the
// square.
QSizeF StatusBarImage::sizeFor(QSizeF assetSize)
{
    if (!(assetSize.height() > 0))
        return {height, height};
    return {assetSize.width() / assetSize.height() * height, height};
}

QImage StatusBarImage::make(double dpr)
{
    initAppAssets();
    QSvgRenderer asset(QString(":/assets/MenuBarLogoTemplate.svg"));
    const QSizeF size = asset.isValid() ? sizeFor(asset.defaultSize()) : QSizeF(height, height);
    // Rounded up so that a fractional size is not cut off; 27 x 18 at ratio 2 gives 54 x 36
    // pixels.
    QImage image(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (asset.isValid())
        asset.render(&p, QRectF(QPointF(0, 0), size));
    else
        p.fillPath(paint::roundedRect(QRectF(0, 0, height, height), 4), Qt::black);
    return image;
}

QIcon StatusBarImage::trayIcon()
{
    QIcon icon;
    for (double dpr : {1.0, 2.0}) {
        const QImage shape = make(dpr * 1.0);
        // Tint: keep the template's alpha, colour it light.
        QImage light = shape;
        {
            QPainter p(&light);
            // SourceIn multiplies the fill by the alpha already there, so soft edges stay soft. In
            // the rim below, a pixel of alpha 128 ends at 170 * 128 / 255, about 85.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(light.rect(), QColor(240, 240, 244));
        }
        QImage rim = shape;
        {
            QPainter p(&rim);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(rim.rect(), QColor(0, 0, 0, 170));
        }
        paint::gaussianBlur(rim, 2.0 * dpr);
        QImage out(shape.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        {
            QPainter p(&out);
            p.drawImage(0, 0, rim);
            p.drawImage(0, 0, light);
        }
        out.setDevicePixelRatio(dpr);
        icon.addPixmap(QPixmap::fromImage(out));
    }
    return icon;
}

} // namespace kestrune
