#pragma once
// Rendering helpers shared by the paint kit's tests.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <functional>

namespace kestrune::paint::test {

// A clear premultiplied image at a device pixel ratio (sizes in logical points).
inline QImage canvas(int w, int h, double dpr = 1.0)
{
    QImage img(int(w * dpr), int(h * dpr), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    return img;
}

// What fn draws on a fresh canvas, antialiased.
inline QImage render(int w, int h, const std::function<void(QPainter&)>& fn, double dpr = 1.0)
{
    QImage img = canvas(w, h, dpr);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    fn(p);
    p.end();
    return img;
}

inline int alphaAt(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)); }

// Pixels (in image pixels) whose alpha is above threshold, within area (the whole image when empty).
inline int litPixels(const QImage& img, QRect area = {}, int threshold = 0)
{
    if (area.isEmpty())
        area = img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qAlpha(img.pixel(x, y)) > threshold;
    return n;
}

// The bounding box of the lit pixels, in image pixels.
inline QRect litBounds(const QImage& img, int threshold = 0)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > threshold)
                r |= QRect(x, y, 1, 1);
    return r;
}

// The largest difference of any channel between two images; 256 when their sizes differ.
inline int maxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int d = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d = std::max({d, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return d;
}

} // namespace kestrune::paint::test
