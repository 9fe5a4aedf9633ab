#include "widgets/meters/brennhalt/BrennhaltBands.h"

#include "paint/RowBands.h"
#include "widgets/LayersAhead.h"

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrune::brennhalt {

namespace {

// Below this many pixels the hand-offs cost more than the bands save.
constexpr qint64 kMinPixels = 160 * 160;
constexpr int kBands = 4;

} // namespace

void paintInBands(QPainter& p, const std::function<void(QPainter&)>& fn)
{
    QImage* image = paint::unclippedImageOf(p);
    if (!image || image->format() != QImage::Format_ARGB32_Premultiplied
        || qint64(image->width()) * image->height() < kMinPixels) {
        fn(p);
        return;
    }
    const double dpr = image->devicePixelRatio();
    const int h = image->height();
    const std::vector<int> tops = paint::bandTops(h, dpr, kBands);
    if (tops.empty()) {
        fn(p);
        return;
    }
    const paint::BandState state = paint::BandState::of(p);
    auto paintBand = [&](size_t b) { paint::paintRows(*image, tops[b], tops[b + 1], state, fn); };
    paintSideBySide(dpr, tops.size() - 1, paintBand);
}

namespace {

// The last column at or before column whose offset in points a band's
// shifted painter reproduces exactly; 0 (always exact) when none is near.
int exactColumnAtOrBefore(int column, double dpr)
{
    for (int c = column; c > 0 && c > column - 16; --c)
        if (paint::exactBandRow(c, dpr) == c)
            return c;
    return 0;
}

// Paints fn on columns [left, right) of image through a painter that sees
// only them, its transform moved by left columns.
void paintColumns(QImage& image, int left, int right, const paint::BandState& state,
                  const std::function<void(QPainter&)>& fn)
{
    const double dpr = image.devicePixelRatio();
    // Not scanLine(): the image's painter is painting on this very buffer.
    uchar* first = const_cast<uchar*>(image.constBits()) + qsizetype(left) * 4;
    QImage strip(first, right - left, image.height(), image.bytesPerLine(), image.format());
    strip.setDevicePixelRatio(dpr);
    QPainter q(&strip);
    q.setRenderHints(state.hints);
    q.setCompositionMode(state.mode);
    q.setOpacity(state.opacity);
    q.setWorldTransform(state.world * QTransform::fromTranslate(-left / dpr, 0));
    fn(q);
}

} // namespace

void paintAlikeColumns(QPainter& p, double left, double right, const std::function<void(QPainter&)>& fn)
{
    QImage* image = paint::unclippedImageOf(p);
    const QTransform& t = p.worldTransform();
    if (!image || image->format() != QImage::Format_ARGB32_Premultiplied || t.type() > QTransform::TxScale
        || !(t.m11() > 0) || !(t.m22() > 0)) {
        fn(p);
        return;
    }
    const double dpr = image->devicePixelRatio();
    const double l = (t.m11() * left + t.dx()) * dpr, r = (t.m11() * right + t.dx()) * dpr;
    const int width = image->width();
    // Columns wholly inside the span, and a margin of two past each edge.
    constexpr int kMargin = 2;
    if (!std::isfinite(l) || !std::isfinite(r) || r - l > 1e6 || r - l < 8 * kMargin + 16) {
        fn(p);
        return;
    }
    // What lies past the image needs no strip: its edge is not painted.
    const int inFirst = std::max(int(std::ceil(l)), 0), inEnd = std::min(int(std::floor(r)), width);
    const bool rightShows = inEnd < width;
    const int leftStart = exactColumnAtOrBefore(std::clamp(int(std::floor(l)) - kMargin, 0, width), dpr);
    // The column the middle repeats, clear of the strip's own edge.
    const int source = inFirst + kMargin;
    const int leftEnd = source + 1 + kMargin;
    const int rightStart = rightShows ? exactColumnAtOrBefore(inEnd - kMargin - 1, dpr) : width;
    if (leftEnd > width || rightStart < leftEnd || (rightShows && rightStart > inEnd - kMargin - 1)) {
        fn(p);
        return;
    }
    const int rightEnd = std::clamp(int(std::ceil(r)) + kMargin, rightStart, width);
    const paint::BandState state = paint::BandState::of(p);
    paintColumns(*image, leftStart, leftEnd, state, fn);
    if (rightEnd > rightStart)
        paintColumns(*image, rightStart, rightEnd, state, fn);
    const qsizetype stride = image->bytesPerLine();
    uchar* bits = const_cast<uchar*>(image->constBits());
    for (int y = 0; y < image->height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(bits + y * stride);
        std::fill(row + leftEnd, row + rightStart, row[source]);
    }
}

} // namespace kestrune::brennhalt
