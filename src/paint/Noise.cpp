#include "paint/Noise.h"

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
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    int drawn = 0;
    for (int i = 0; i < n; ++i) {
        const double at = lines.step > 0 ? double(i) * lines.step : linePosition(i, n, extent);
        if (at >= extent)
            break;
        const std::optional<QColor> c = lines.color(hashNoise(i, lines.seed, lines.k));
        if (!c || c->alpha() == 0)
            continue;
        // A filled band covers exactly its width, where a thin pen would not.
        const QRectF band = vertical ? QRectF(rect.left() + at - lines.width / 2, rect.top(), lines.width, rect.height())
                                     : QRectF(rect.left(), rect.top() + at - lines.width / 2, rect.width(), lines.width);
        p.fillRect(band, *c);
        ++drawn;
    }
    p.restore();
    return drawn;
}

} // namespace kestrune::paint
