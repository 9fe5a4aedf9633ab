#include "widgets/meters/brennhalt/BrennhaltBands.h"

#include "paint/RowBands.h"
#include "widgets/LayersAhead.h"

#include <QImage>
#include <QThreadPool>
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
    // With painting ahead off, or no core free for the bands (a BANK's
    // cells prepared side by side), the bands are painted in turn: a band
    // may round a gradient a level apart from one painter, and the picture
    // must not depend on the machine's load.
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!LayersAhead::isEnabled() || pool->activeThreadCount() + int(tops.size()) - 2 > pool->maxThreadCount()) {
        for (size_t b = 0; b + 1 < tops.size(); ++b)
            paintBand(b);
        return;
    }
    LayersAhead bands(dpr);
    for (size_t b = 1; b + 1 < tops.size(); ++b)
        bands.add([&, b](QPainter&) { paintBand(b); });
    paintBand(0);
}

} // namespace kestrune::brennhalt
