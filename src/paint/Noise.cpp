#include "paint/Noise.h"

#include <QImage>
#include <QPaintDevice>
#include <cmath>

namespace kestrune::paint {

double hashNoise(int i, double seed, double k)
{
    const double v = std::sin(seed + k * double(i)) * 43758.5453;
    const double f = v - std::floor(v);
    // Rounding can land a value just below an integer on 1.
    return f < 1.0 ? f : 0.0;
}

int lineCount(double density, double extent)
{
    const double n = std::floor(density * extent);
    if (!(n > 0) || !std::isfinite(n))
        return 0;
    return n > 1e7 ? 10000000 : int(n);
}

double linePosition(int i, int n, double extent) { return n > 0 ? double(i) * extent / double(n) : 0.0; }

int drawHairlines(QPainter& p, const QRectF& rect, const Hairlines& lines)
{
    if (!lines.color || !(lines.width > 0) || rect.isEmpty())
        return 0;
    const bool vertical = lines.orientation == Qt::Vertical;
    const double extent = vertical ? rect.width() : rect.height();
    const int n = lines.step > 0 ? int(std::min(1e7, std::ceil(extent / lines.step))) : lineCount(lines.density, extent);
    // Each drawn line's band, across the full other extent.
    auto eachBand = [&](const auto& fill) {
        int drawn = 0;
        for (int i = 0; i < n; ++i) {
            const double at = lines.step > 0 ? double(i) * lines.step : linePosition(i, n, extent);
            if (at >= extent)
                break;
            const std::optional<QColor> c = lines.color(hashNoise(i, lines.seed, lines.k));
            if (!c || c->alpha() == 0)
                continue;
            // A filled band covers exactly its width, where a thin pen would not.
            fill(vertical ? QRectF(rect.left() + at - lines.width / 2, rect.top(), lines.width, rect.height())
                          : QRectF(rect.left(), rect.top() + at - lines.width / 2, rect.width(), lines.width),
                 *c);
            ++drawn;
        }
        return drawn;
    };
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    int drawn = 0;
    // Vertical lines look the same in every row, and Qt blends tall
    // translucent bands a span per row: on an upright painter they go into
    // one row of device pixels, which is then repeated down the rectangle.
    const QTransform t = p.worldTransform();
    const double dpr = p.device() ? std::max(1.0, p.device()->devicePixelRatioF()) : 1.0;
    const double left = (t.m11() * rect.left() + t.dx()) * dpr, right = (t.m11() * rect.right() + t.dx()) * dpr;
    const bool upright = t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0;
    // Rows of the device this painter sees; a row band's painter sees a few.
    const QPaintDevice* device = p.device();
    const double rows = !device ? 0 : device->devType() == QInternal::Image ? device->height() : device->height() * dpr;
    auto reaches = [&](double top, double bottom) {
        return (t.m22() * bottom + t.dy()) * dpr >= -1 && (t.m22() * top + t.dy()) * dpr <= rows + 1;
    };
    if (upright && device && !reaches(rect.top(), rect.bottom())) {
        // Wholly above or below them: counted, not drawn.
        drawn = eachBand([](const QRectF&, const QColor&) {});
    } else if (vertical && upright && std::isfinite(left) && std::isfinite(right) && right - left < 1e5) {
        const int first = int(std::floor(left)), columns = int(std::ceil(right)) - first;
        QImage row(std::max(1, columns), 1, QImage::Format_ARGB32_Premultiplied);
        row.fill(Qt::transparent);
        {
            QPainter rp(&row);
            rp.setRenderHint(QPainter::Antialiasing);
            rp.translate(t.dx() * dpr - first, 0);
            rp.scale(t.m11() * dpr, 1);
            drawn = eachBand([&](const QRectF& band, const QColor& c) { rp.fillRect(QRectF(band.left(), 0, band.width(), 1), c); });
        }
        const double scale = t.m11() * dpr;
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRectF((first - t.dx() * dpr) / scale, rect.top(), row.width() / scale, rect.height()), row,
                    QRectF(0, 0, row.width(), 1));
    } else if (!vertical && upright && device) {
        // Lines out of the painter's rows would only be clipped away, at
        // the cost of a fill each.
        drawn = eachBand([&](const QRectF& band, const QColor& c) {
            if (reaches(band.top(), band.bottom()))
                p.fillRect(band, c);
        });
    } else {
        drawn = eachBand([&](const QRectF& band, const QColor& c) { p.fillRect(band, c); });
    }
    p.restore();
    return drawn;
}

} // namespace kestrune::paint
