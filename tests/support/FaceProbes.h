#pragma once
// Probes for drawn faces: whether a picture's edges are as crisp as a
// reference drawing of the same thing, and whether anything lies outside
// the cell it was drawn for.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kestrune::test {

struct SharpnessReport {
    int edgeTiles = 0;  // windows of the reference with edges worth comparing
    int softTiles = 0;  // of those, windows whose edges lost a quarter of their contrast or more
    QPoint firstSoft {-1, -1};
};

namespace detail {

// Luma (0...255) of each pixel over a dark cell colour, so alpha edges count as edges.
inline std::vector<int> luma(const QImage& src, const QRect& area)
{
    const QImage img = src.format() == QImage::Format_ARGB32_Premultiplied
        ? src
        : src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QColor under(18, 18, 24);
    std::vector<int> out(size_t(area.width()) * size_t(area.height()));
    for (int y = 0; y < area.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(area.top() + y));
        for (int x = 0; x < area.width(); ++x) {
            const QRgb p = row[area.left() + x];
            const int a = qAlpha(p);
            const int r = qRed(p) + under.red() * (255 - a) / 255, g = qGreen(p) + under.green() * (255 - a) / 255,
                      b = qBlue(p) + under.blue() * (255 - a) / 255;
            out[size_t(y) * size_t(area.width()) + size_t(x)] = (r * 299 + g * 587 + b * 114) / 1000;
        }
    }
    return out;
}

} // namespace detail

// Compares the edge contrast of picture with reference (the same size)
// within area, in windows of 24 x 24 pixels a tile of 8 apart: a window's
// contrast is the sum of the squared steps between neighbouring pixels,
// which a blur or a picture scaled up from fewer pixels lowers sharply,
// and a shift by a pixel or less hardly. Windows with little contrast in
// the reference are not compared.
inline SharpnessReport compareSharpness(const QImage& picture, const QImage& reference, QRect area)
{
    SharpnessReport report;
    area &= picture.rect() & reference.rect();
    if (area.isEmpty())
        return report;
    const std::vector<int> a = detail::luma(picture, area), b = detail::luma(reference, area);
    const int w = area.width(), h = area.height();
    constexpr int kTile = 8;
    constexpr double kEdgeFloor = 16.0 * 40 * 40;  // sixteen steps of 40 levels: a visible edge
    const int cols = w / kTile, rows = h / kTile;
    std::vector<double> ta(size_t(cols) * size_t(rows)), tb(ta.size());
    for (int y = 0; y < rows * kTile; ++y)
        for (int x = 0; x < cols * kTile; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x), t = size_t(y / kTile) * size_t(cols) + size_t(x / kTile);
            auto step = [&](size_t j) {
                const double da = a[j] - a[i], db = b[j] - b[i];
                ta[t] += da * da;
                tb[t] += db * db;
            };
            if (x + 1 < w)
                step(i + 1);
            if (y + 1 < h)
                step(i + size_t(w));
        }
    for (int ty = 0; ty + 2 < rows; ++ty)
        for (int tx = 0; tx + 2 < cols; ++tx) {
            double ea = 0, eb = 0;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx) {
                    const size_t t = size_t(ty + dy) * size_t(cols) + size_t(tx + dx);
                    ea += ta[t];
                    eb += tb[t];
                }
            if (eb < kEdgeFloor)
                continue;
            ++report.edgeTiles;
            if (ea < 0.75 * eb && report.softTiles++ == 0)
                report.firstSoft = QPoint(area.left() + tx * kTile, area.top() + ty * kTile);
        }
    return report;
}

// Pixels (alpha above threshold) outside cell grown by one pixel of
// antialiasing: what a cell of that size would cut off.
inline int pixelsOutside(const QImage& img, const QRect& cell, int threshold = 64)
{
    const QRect inside = cell.adjusted(-1, -1, 1, 1);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!inside.contains(x, y) && qAlpha(img.pixel(x, y)) > threshold)
                ++n;
    return n;
}

// How far two pictures of the same size differ: the largest step of any
// colour channel, and how many pixels differ at all.
struct PictureDifference {
    int worst = 0;
    int differing = 0;
};

inline PictureDifference pictureDifference(const QImage& a, const QImage& b)
{
    PictureDifference d;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
            const int step = std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                       std::abs(qBlue(u) - qBlue(v))});
            d.worst = std::max(d.worst, step);
            d.differing += step > 0;
        }
    return d;
}

} // namespace kestrune::test
