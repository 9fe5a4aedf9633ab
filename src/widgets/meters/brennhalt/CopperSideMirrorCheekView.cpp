#include "widgets/meters/brennhalt/CopperSideMirrorCheekView.h"

#include "paint/Gradients.h"
#include "paint/Noise.h"
#include "paint/Pens.h"
#include "paint/RowBands.h"
#include "widgets/meters/brennhalt/BrennhaltBands.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"

#include <QPainterPath>
#include <QRgba64>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrune {

using namespace paint;
using brennhalt::drawable;

namespace {

// Hard edges: the clip is a plain rectangle, never anti-aliased.
void clipHard(QPainter& p, const QRectF& frame)
{
    p.setClipRect(frame, Qt::IntersectClip);
}

Hairlines hairlines(Qt::Orientation orientation, double density, double width, double seed, double k,
                    QColor (*color)(double))
{
    Hairlines lines;
    lines.orientation = orientation;
    lines.density = density;
    lines.width = width;
    lines.seed = seed;
    lines.k = k;
    lines.color = [color](double h) -> std::optional<QColor> { return color(h); };
    return lines;
}

} // namespace

int CopperSideMirrorCheekView::streakCount() const { return lineCount(kStreakDensity, width); }

double CopperSideMirrorCheekView::streakX(int i) const { return linePosition(i, streakCount(), width); }

QColor CopperSideMirrorCheekView::streakColor(double f)
{
    const double a = 0.016 * f + 0.006;
    return f > 0.92 ? rgbF(1.0, 0.92, 0.85, 2.2 * a) : rgbF(0, 0, 0, a);
}

QColor CopperSideMirrorCheekView::streakColorAt(int i) const
{
    return streakColor(hashNoise(i, streakSeed(), kStreakK));
}

void CopperSideMirrorCheekView::paint(QPainter& p) const
{
    if (!drawable(width, height))
        return;
    const QRectF r(0, 0, width, height);
    p.save();
    clipHard(p, r);

    const GradientStops body = isLeft
        ? GradientStops {{0.00, rgbF(1.0, 0.92, 0.86)}, {0.08, rgbF(0.9, 0.6, 0.44)}, {0.35, rgbF(0.8, 0.46, 0.3)},
                         {0.70, rgbF(0.72, 0.36, 0.22)}, {0.92, rgbF(0.86, 0.52, 0.36)}, {1.00, rgbF(0.18, 0.05, 0.02)}}
        : GradientStops {{0.00, rgbF(0.22, 0.06, 0.03)}, {0.05, rgbF(1.0, 0.94, 0.88)}, {0.25, rgbF(0.82, 0.48, 0.32)},
                         {0.60, rgbF(0.7, 0.34, 0.2)}, {0.92, rgbF(0.58, 0.25, 0.14)}, {1.00, rgbF(0.76, 0.42, 0.28)}};
    p.fillRect(r, isLeft ? linearGradient(r, {0, 0}, {0.85, 1}, body) : linearGradient(r, {0.15, 0}, {1, 1}, body));

    const QLinearGradient sheen = isLeft
        ? linearGradient(r, {0.05, 0}, {0.7, 1},
                         {{0.00, Qt::transparent}, {0.22, rgbF(1.0, 0.92, 0.86, 0.42)}, {0.32, rgbF(1.0, 0.96, 0.92, 0.65)},
                          {0.44, rgbF(1.0, 0.9, 0.82, 0.2)}, {0.65, Qt::transparent}})
        : linearGradient(r, {0.1, 0}, {0.85, 1},
                         {{0.00, Qt::transparent}, {0.18, rgbF(1.0, 0.9, 0.82, 0.3)}, {0.26, rgbF(1.0, 0.94, 0.88, 0.48)},
                          {0.45, Qt::transparent}});
    drawPlusLighter(p, r, [&](QPainter& q) { q.fillRect(r, sheen); });

    drawHairlines(p, r, hairlines(Qt::Vertical, kStreakDensity, kStreakWidth, streakSeed(), kStreakK, &streakColor));

    const QRectF top(0, 0, width, 1.2);
    p.fillRect(top, isLeft ? linearGradient(top, {0, 0.5}, {1, 0.5},
                                            {{0, rgbF(1.0, 0.96, 0.92, 0.95)}, {1, rgbF(1.0, 0.85, 0.75, 0.6)}})
                           : linearGradient(top, {0, 0.5}, {1, 0.5},
                                            {{0, rgbF(1.0, 0.92, 0.84, 0.7)}, {1, rgbF(0.85, 0.55, 0.4, 0.35)}}));
    p.fillRect(QRectF(0, height - 1.5, width, 1.5), rgbF(0, 0, 0, 0.65));

    // Centred on the edge: the clip keeps its inner half.
    const QLinearGradient outline = isLeft
        ? linearGradient(r, {0, 0}, {1, 1},
                         {{0.0, rgbF(1.0, 0.96, 0.92, 0.9)}, {0.5, rgbF(0.85, 0.55, 0.38, 0.45)}, {1.0, rgbF(0, 0, 0, 0.85)}})
        : linearGradient(r, {0, 0}, {1, 1},
                         {{0.0, rgbF(1.0, 0.94, 0.88, 0.85)}, {0.5, rgbF(0.75, 0.42, 0.28, 0.4)}, {1.0, rgbF(0, 0, 0, 0.9)}});
    QPainterPath edge;
    edge.addRect(r);
    strokePath(p, edge, makePen(outline, 0.8));
    p.restore();
}

LayerKey CopperSideMirrorCheekView::layerKey() const
{
    return LayerKey::of(QStringLiteral("brennhalt.cheek"), isLeft, width, height);
}

void CopperSideMirrorCheekView::paintCached(QPainter& p, LayerCache& cache) const
{
    if (drawable(width, height))
        brennhalt::drawPaddedLayer(p, layerKey(), {width, height}, 0, [this](QPainter& lp) { paint(lp); }, cache);
}

void CopperSideMirrorCheekView::paintCached(QPainter& p, const Shadow& shadow, LayerCache& cache) const
{
    if (!drawable(width, height))
        return;
    const double blur = std::isfinite(shadow.radius) ? std::max(0.0, shadow.radius) : 0.0;
    const QPointF offset = std::isfinite(shadow.offset.x()) && std::isfinite(shadow.offset.y()) ? shadow.offset : QPointF();
    const Shadow cast {shadow.color, blur, offset};
    const double pad = 1.5 * blur + std::max(std::abs(offset.x()), std::abs(offset.y())) + 1;
    LayerKey key = layerKey();
    key << cast.color << cast.radius << cast.offset;
    brennhalt::drawPaddedLayer(p, key, {width, height}, pad, [&](QPainter& lp) {
        // The cheek is opaque to its edges, so it casts its rectangle's
        // shadow; soft, so blurred at a reduced resolution.
        const QRectF frame(0, 0, width, height);
        QPainterPath rect;
        rect.addRect(frame);
        withReducedResolution(lp, brennhalt::blurReduction(lp, cast.radius), [&](QPainter& q) {
            drawDropShadow(q, rect, cast.color, cast.radius, cast.offset);
        }, frame.adjusted(-pad, -pad, pad, pad));
        paint(lp);
    }, cache);
}

int BrennhaltBlackCenterPanel::lineCount() const { return paint::lineCount(kLineDensity, height); }

double BrennhaltBlackCenterPanel::lineY(int i) const { return linePosition(i, lineCount(), height); }

QColor BrennhaltBlackCenterPanel::lineColor(double f)
{
    const double a = 0.024 * f + 0.008;
    return rgbF(1, 1, 1, f > 0.92 ? 2 * a : a);
}

void BrennhaltBlackCenterPanel::paint(QPainter& p) const
{
    if (!drawable(width, height))
        return;
    const QRectF r(0, 0, width, height);
    p.save();
    clipHard(p, r);
    p.fillRect(r, rgbF(0.065, 0.07, 0.08));
    drawHairlines(p, r, hairlines(Qt::Horizontal, kLineDensity, kLineWidth, kSeed, kK, &lineColor));
    p.fillRect(r, linearGradient(r, {0.5, 0}, {0.5, 1},
                                 {{0.00, rgbF(1, 1, 1, 0.08)}, {0.18, Qt::transparent}, {0.82, Qt::transparent},
                                  {1.00, rgbF(0, 0, 0, 0.55)}}));
    p.restore();
}

LayerKey BrennhaltBlackCenterPanel::layerKey() const
{
    return LayerKey::of(QStringLiteral("brennhalt.panel.black"), width, height);
}

namespace {

using paint::byteMul;

// src over each of n pixels: src + dst x (255 - src alpha) / 255 per
// channel, rounded as byteMul, four pixels at a time.
void blendSpan(quint32* dst, int n, quint32 src)
{
    const quint32 ia = qAlpha(~src);
    int x = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi16(short(ia)), half = _mm_set1_epi16(0x80), zero = _mm_setzero_si128();
    const __m128i color = _mm_set1_epi32(int(src));
    for (; x + 4 <= n; x += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), alpha);
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), alpha);
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), half), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), half), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_add_epi32(_mm_packus_epi16(lo, hi), color));
    }
#endif
    for (; x < n; ++x)
        dst[x] = src + byteMul(dst[x], ia);
}

// A horizontal hairline's band on the device: its edges in 16.16 fixed
// point, and its premultiplied colour.
struct RowBand {
    qint64 top, bottom;
    quint32 color;
};

// The bands of lines over rect in points under world on an image of ratio
// dpr and rows rows, their middles and half heights worked out as Qt's fill
// of each does.
std::vector<RowBand> rowBands(const QTransform& world, double dpr, const QRectF& rect, const Hairlines& lines,
                              int rows)
{
    const QTransform device = world * QTransform::fromScale(dpr, dpr);
    const int n = lineCount(lines.density, rect.height());
    const double run = std::abs(device.map(QPointF(rect.right(), 0)).x() - device.map(QPointF(rect.left(), 0)).x());
    const double half = lines.width / rect.width() * run * 0.5;
    std::vector<RowBand> bands;
    bands.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double at = rect.top() + linePosition(i, n, rect.height()) - lines.width / 2;
        const double middle = device.map(QPointF(rect.left(), (at + (at + lines.width)) * 0.5)).y();
        const double top = middle - half, bottom = middle + half;
        // Lines past the image's rows (another band's) are not its.
        if (!(bottom > 0 && top < rows))
            continue;
        const std::optional<QColor> c = lines.color(hashNoise(i, lines.seed, lines.k));
        if (c && c->alpha() != 0)
            bands.push_back({qint64(top * 65536.), qint64(bottom * 65536.), c->rgba64().premultiplied().toArgb32()});
    }
    return bands;
}

// The bands blended straight into the pixels of image, in order, as Qt
// blends each line's fill over device columns left to right (16.16 fixed
// point): a pixel's coverage is its row's share times its column's.
// Pixels the opaque fill under the lines left clear (the panel's clip) take
// nothing.
void blendRowBands(QImage& image, const std::vector<RowBand>& bands, qint64 left, qint64 right)
{
    const int w = image.width(), h = image.height();
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = const_cast<uchar*>(image.constBits());
    std::vector<qint64> columns(w);
    for (int x = 0; x < w; ++x)
        columns[x] = std::max<qint64>(0, std::min(right, qint64(x + 1) << 16) - std::max(left, qint64(x) << 16));
    std::vector<uchar> clear(size_t(w) * h);
    // The run of columns the lines cover whole, and the rows where none of
    // it is clear: there a whole run blends alike, several pixels at once.
    int runStart = 0, runEnd = 0;
    while (runStart < w && columns[runStart] != 65536)
        ++runStart;
    runEnd = runStart;
    while (runEnd < w && columns[runEnd] == 65536)
        ++runEnd;
    std::vector<uchar> runRow(h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(bits + y * stride);
        bool whole = true;
        for (int x = 0; x < w; ++x) {
            const bool none = qAlpha(row[x]) == 0 || columns[x] == 0;
            clear[size_t(y) * w + x] = none;
            if (none && x >= runStart && x < runEnd)
                whole = false;
        }
        runRow[y] = whole;
    }
    for (const RowBand& band : bands) {
        const int first = int(std::max<qint64>(0, band.top >> 16));
        const int end = int(std::min<qint64>(h, (band.bottom + 0xffff) >> 16));
        for (int y = first; y < end; ++y) {
            const qint64 share = std::min(band.bottom, qint64(y + 1) << 16) - std::max(band.top, qint64(y) << 16);
            if (share <= 0)
                continue;
            auto* row = reinterpret_cast<quint32*>(bits + y * stride);
            const uchar* skip = clear.data() + size_t(y) * w;
            auto blendOne = [&](int x) {
                const quint32 a = quint32(std::min<qint64>(255, (share * columns[x] * 255) >> 32));
                if (!a)
                    return;
                const quint32 src = a == 255 ? band.color : byteMul(band.color, a);
                row[x] = src + byteMul(row[x], qAlpha(~src));
            };
            const bool run = runRow[y] && runEnd > runStart;
            for (int x = 0; x < w; ++x) {
                if (run && x == runStart) {
                    const quint32 a = quint32(std::min<qint64>(255, (share * 255) >> 16));
                    if (a)
                        blendSpan(row + runStart, runEnd - runStart, a == 255 ? band.color : byteMul(band.color, a));
                    x = runEnd - 1;
                    continue;
                }
                if (!skip[x])
                    blendOne(x);
            }
        }
    }
}

// The same for lines over rect as p paints them on image.
void blendRowBands(QImage& image, const std::vector<RowBand>& bands, const QPainter& p, const QRectF& rect)
{
    const QTransform device = p.worldTransform() * QTransform::fromScale(image.devicePixelRatio(), image.devicePixelRatio());
    const double left = device.map(QPointF(rect.left(), 0)).x(), right = device.map(QPointF(rect.right(), 0)).x();
    if (left > -1e6 && right < 1e6)
        blendRowBands(image, bands, qint64(left * 65536.), qint64(right * 65536.));
}

// Where p paints straight on a premultiplied image, unclipped and upright.
QImage* freshImageOf(QPainter& p)
{
    QImage* image = p.device() && p.device()->devType() == QInternal::Image ? static_cast<QImage*>(p.device()) : nullptr;
    const QTransform& t = p.worldTransform();
    if (!image || image->format() != QImage::Format_ARGB32_Premultiplied || p.hasClipping()
        || t.type() > QTransform::TxScale || !(t.m22() > 0) || p.compositionMode() != QPainter::CompositionMode_SourceOver
        || p.opacity() != 1)
        return nullptr;
    return image;
}

// The black panel on a fresh layer with its bands worked out: p must be
// a painter freshImageOf takes.
void paintBlackFresh(const BrennhaltBlackCenterPanel& panel, QPainter& p, const std::vector<RowBand>& bands)
{
    QImage* image = freshImageOf(p);
    const QRectF r(0, 0, panel.width, panel.height);
    p.save();
    clipHard(p, r);
    p.fillRect(r, rgbF(0.065, 0.07, 0.08));
    blendRowBands(*image, bands, p, r);
    p.fillRect(r, linearGradient(r, {0.5, 0}, {0.5, 1},
                                 {{0.00, rgbF(1, 1, 1, 0.08)}, {0.18, Qt::transparent}, {0.82, Qt::transparent},
                                  {1.00, rgbF(0, 0, 0, 0.55)}}));
    p.restore();
}


// The silver panel, its hairlines painted by lines (on p, over r).
template <class Lines>
void paintSilverPanel(const BrennhaltSilverCenterPanel& panel, QPainter& p, const Lines& lines)
{
    const QRectF r(0, 0, panel.width, panel.height);
    p.save();
    clipHard(p, r);
    p.fillRect(r, linearGradient(r, {0, 0}, {1, 1},
                                 {{0.00, grey(0.95)}, {0.25, grey(0.88)}, {0.55, grey(0.8)}, {0.85, grey(0.72)},
                                  {1.00, grey(0.78)}}));
    const QLinearGradient sheen = linearGradient(r, {0, 0}, {1, 1},
                                                 {{0.00, Qt::transparent}, {0.20, rgbF(1, 1, 1, 0.2)},
                                                  {0.35, rgbF(1, 1, 1, 0.48)}, {0.50, rgbF(1, 1, 1, 0.15)},
                                                  {0.70, Qt::transparent}});
    drawPlusLighter(p, r, [&](QPainter& q) { q.fillRect(r, sheen); });
    lines(p, r);
    p.fillRect(r, linearGradient(r, {0.5, 0}, {0.5, 1},
                                 {{0.00, rgbF(1, 1, 1, 0.55)}, {0.15, Qt::transparent}, {0.85, Qt::transparent},
                                  {1.00, rgbF(0, 0, 0, 0.25)}}));
    p.fillRect(QRectF(0, 0, panel.width, 1.2), rgbF(1, 1, 1, 0.85));
    p.restore();
}

} // namespace

void BrennhaltBlackCenterPanel::paintFresh(QPainter& p) const
{
    QImage* image = freshImageOf(p);
    if (!image) {
        paint(p);
        return;
    }
    paintBlackFresh(*this, p, rowBands(p.worldTransform(), image->devicePixelRatio(), QRectF(0, 0, width, height),
                                       hairlines(Qt::Horizontal, kLineDensity, kLineWidth, kSeed, kK, &lineColor), image->height()));
}

void BrennhaltBlackCenterPanel::paintCached(QPainter& p, LayerCache& cache) const
{
    // Everything on the panel runs its full width: a strip at each edge
    // paints it all, and the columns between repeat the strip's.
    if (drawable(width, height))
        brennhalt::drawPaddedLayer(p, layerKey(), {width, height}, 0, [this](QPainter& lp) {
            // The strips' painters move sideways only: the bands are theirs too.
            std::vector<RowBand> bands;
            if (const QImage* image = freshImageOf(lp))
                bands = rowBands(lp.worldTransform(), image->devicePixelRatio(), QRectF(0, 0, width, height),
                                 hairlines(Qt::Horizontal, kLineDensity, kLineWidth, kSeed, kK, &lineColor),
                                 image->height());
            const bool fresh = freshImageOf(lp);
            brennhalt::paintAlikeColumns(lp, 0, width, [&](QPainter& q) {
                if (fresh && freshImageOf(q))
                    paintBlackFresh(*this, q, bands);
                else
                    paintFresh(q);
            });
        }, cache);
}

int BrennhaltSilverCenterPanel::lineCount() const { return paint::lineCount(kLineDensity, height); }

double BrennhaltSilverCenterPanel::lineY(int i) const { return linePosition(i, lineCount(), height); }

QColor BrennhaltSilverCenterPanel::lineColor(double f)
{
    const double a = 0.045 * f + 0.018;
    return f > 0.9 ? rgbF(1, 1, 1, 2.8 * a) : rgbF(0, 0, 0, 0.8 * a);
}

void BrennhaltSilverCenterPanel::paint(QPainter& p) const
{
    if (drawable(width, height))
        paintSilverPanel(*this, p, [&](QPainter& q, const QRectF& r) {
            drawHairlines(q, r, hairlines(Qt::Horizontal, kLineDensity, kLineWidth, kSeed, kK, &lineColor));
        });
}

void BrennhaltSilverCenterPanel::paintFresh(QPainter& p) const
{
    QImage* image = freshImageOf(p);
    if (!image) {
        paint(p);
        return;
    }
    if (drawable(width, height))
        paintSilverPanel(*this, p, [&](QPainter& q, const QRectF& r) {
            blendRowBands(*image,
                          rowBands(q.worldTransform(), image->devicePixelRatio(), r,
                                   hairlines(Qt::Horizontal, kLineDensity, kLineWidth, kSeed, kK, &lineColor),
                                   image->height()),
                          q, r);
        });
}

LayerKey BrennhaltSilverCenterPanel::layerKey() const
{
    return LayerKey::of(QStringLiteral("brennhalt.panel.silver"), width, height);
}

void BrennhaltSilverCenterPanel::paintCached(QPainter& p, LayerCache& cache) const
{
    if (drawable(width, height))
        brennhalt::drawPaddedLayer(p, layerKey(), {width, height}, 0, [this](QPainter& lp) {
            brennhalt::paintInBands(lp, [this](QPainter& q) { paintFresh(q); });
        }, cache);
}

} // namespace kestrune
