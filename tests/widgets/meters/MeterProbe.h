#pragma once
// Drawing a meter into an image and reading it back where its geometry
// puts something.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <cmath>
#include <functional>
#include <numbers>

namespace kestrune::test {

// What fn draws on a clear size canvas at a pixel ratio, antialiased.
inline QImage renderMeter(QSizeF size, const std::function<void(QPainter&)>& fn, double dpr = 2.0)
{
    QImage img(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    fn(p);
    p.end();
    return img;
}

// The pixel under a point, in points.
inline QColor colourAt(const QImage& img, QPointF pt)
{
    const double dpr = img.devicePixelRatio();
    return img.pixelColor(int(std::floor(pt.x() * dpr)), int(std::floor(pt.y() * dpr)));
}

// A point at distance r from c, degrees clockwise from 12 o'clock.
inline QPointF fromNoon(QPointF c, double r, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return {c.x() + r * std::sin(a), c.y() - r * std::cos(a)};
}

inline double luma(QColor c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); }
// Warm metal: red over green over blue.
inline bool isCopper(QColor c) { return c.red() > c.green() + 20 && c.green() > c.blue(); }
// The Brennhalt backlights: lime (silver) and emerald (black) both lead with green.
inline bool isBacklit(QColor c) { return c.green() > c.red() + 30; }
inline bool isGreyish(QColor c, int spread = 24)
{
    return std::abs(c.red() - c.green()) <= spread && std::abs(c.green() - c.blue()) <= spread;
}
inline bool isRedLamp(QColor c) { return c.red() > 180 && c.red() > 2 * c.green(); }

} // namespace kestrune::test
