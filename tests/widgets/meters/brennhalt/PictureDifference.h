#pragma once
// How far two pictures of the same size differ: the worst channel, and how
// many pixels, within area (the whole picture when none is given).
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>

namespace kestrune::test {

struct Difference {
    int worst = 0, pixels = 0;
};

inline Difference difference(const QImage& a, const QImage& b, QRect area = {})
{
    if (area.isNull())
        area = a.rect();
    Difference d;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
            const int c = std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                    std::abs(qBlue(u) - qBlue(v)), std::abs(qAlpha(u) - qAlpha(v))});
            d.worst = std::max(d.worst, c);
            d.pixels += c > 0;
        }
    return d;
}

} // namespace kestrune::test
