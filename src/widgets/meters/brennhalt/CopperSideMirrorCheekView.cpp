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
#include <array>
#include <bit>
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

// src + dst x ia / 255 on each channel of n pixels, rounded as byteMul,
// four pixels at a time.
void blendSpan(quint32* dst, int n, quint32 src, quint32 ia)
{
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

// src over each of n pixels: src + dst x (255 - src alpha) / 255 per channel.
void blendSpan(quint32* dst, int n, quint32 src) { blendSpan(dst, n, src, qAlpha(~src)); }

// A horizontal hairline's band on the device: its edges in 16.16 fixed
// point, and its premultiplied colour.
struct RowBand {
    qint64 top, bottom;
    quint32 color;
    qint64 share(int y) const { return std::min(bottom, qint64(y + 1) << 16) - std::max(top, qint64(y) << 16); }
};

// The premultiplied colour of each of n lines, 0 for none.
std::vector<quint32> lineColors(const Hairlines& lines, int n)
{
    std::vector<quint32> colors(size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i) {
        const std::optional<QColor> c = lines.color(hashNoise(i, lines.seed, lines.k));
        if (c && c->alpha() != 0)
            colors[size_t(i)] = c->rgba64().premultiplied().toArgb32();
    }
    return colors;
}

// The bands of lines over rect in points under world on an image of ratio
// dpr and rows rows, their middles and half heights worked out as Qt's fill
// of each does; colors, when given, are lineColors' for them.
std::vector<RowBand> rowBands(const QTransform& world, double dpr, const QRectF& rect, const Hairlines& lines,
                              int rows, const std::vector<quint32>* colors = nullptr)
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
        if (colors) {
            if (const quint32 c = (*colors)[size_t(i)])
                bands.push_back({qint64(top * 65536.), qint64(bottom * 65536.), c});
            continue;
        }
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


// The silver panel's fills, in the order it paints them.
GradientStops silverBody()
{
    return {{0.00, grey(0.95)}, {0.25, grey(0.88)}, {0.55, grey(0.8)}, {0.85, grey(0.72)}, {1.00, grey(0.78)}};
}
GradientStops silverSheen()
{
    return {{0.00, Qt::transparent}, {0.20, rgbF(1, 1, 1, 0.2)}, {0.35, rgbF(1, 1, 1, 0.48)}, {0.50, rgbF(1, 1, 1, 0.15)},
            {0.70, Qt::transparent}};
}
GradientStops silverShade()
{
    return {{0.00, rgbF(1, 1, 1, 0.55)}, {0.15, Qt::transparent}, {0.85, Qt::transparent}, {1.00, rgbF(0, 0, 0, 0.25)}};
}
constexpr double kSilverTopLine = 1.2;
QColor silverTopColor() { return rgbF(1, 1, 1, 0.85); }

Hairlines silverLines()
{
    return hairlines(Qt::Horizontal, BrennhaltSilverCenterPanel::kLineDensity, BrennhaltSilverCenterPanel::kLineWidth,
                     BrennhaltSilverCenterPanel::kSeed, BrennhaltSilverCenterPanel::kK,
                     &BrennhaltSilverCenterPanel::lineColor);
}

// The silver panel, its hairlines painted by lines (on p, over r).
template <class Lines>
void paintSilverPanel(const BrennhaltSilverCenterPanel& panel, QPainter& p, const Lines& lines)
{
    const QRectF r(0, 0, panel.width, panel.height);
    p.save();
    clipHard(p, r);
    p.fillRect(r, linearGradient(r, {0, 0}, {1, 1}, silverBody()));
    const QLinearGradient sheen = linearGradient(r, {0, 0}, {1, 1}, silverSheen());
    drawPlusLighter(p, r, [&](QPainter& q) { q.fillRect(r, sheen); });
    lines(p, r);
    p.fillRect(r, linearGradient(r, {0.5, 0}, {0.5, 1}, silverShade()));
    p.fillRect(QRectF(0, 0, panel.width, kSilverTopLine), silverTopColor());
    p.restore();
}

// The silver panel in one pass over the pixels.
//
// Everything on it but its two diagonal gradients is alike along a row,
// and those two share their line, so each pixel is worked out once: the
// gradients read from Qt's own colour tables where its raster engine would
// read them, then each fill of the row blended over in turn, with the
// coverage and rounding of Qt's fill of it. The pixels come out as the five
// fills would leave them, at a fraction of their cost.

constexpr int kTableSize = 1024;
using ColorTable = std::array<quint32, kTableSize>;

// Qt's colour table for a linear gradient of stops, read off its own fill:
// a gradient down 1024 rows from the first row's centre to the last's puts
// entry i on row i.
ColorTable gradientTable(const GradientStops& stops)
{
    QImage column(1, kTableSize, QImage::Format_ARGB32_Premultiplied);
    column.fill(Qt::transparent);
    {
        QPainter p(&column);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(0, 0, 1, kTableSize), linearGradient(QRectF(0, 0.5, 1, kTableSize - 1), {0, 0}, {0, 1}, stops));
    }
    ColorTable table;
    for (int i = 0; i < kTableSize; ++i)
        table[size_t(i)] = reinterpret_cast<const quint32*>(column.constScanLine(i))[0];
    return table;
}

quint32 addSaturated(quint32 a, quint32 b)
{
    quint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<quint32>(255, ((a >> shift) & 0xff) + ((b >> shift) & 0xff)) << shift;
    return out;
}

struct SilverTables {
    ColorTable body, sheen, lit, shade;
    // The lit panel's grey levels, where every entry of lit is an opaque grey,
    // and their least and greatest over each run of 2^k entries from i.
    std::array<uchar, kTableSize> litGrey {};
    std::array<std::array<uchar, kTableSize>, 11> litLeast {}, litMost {};
    bool greyLit = true;

    // The least and greatest grey level of the entries first to last.
    std::pair<int, int> greyRange(int first, int last) const
    {
        const int k = std::bit_width(unsigned(last - first + 1)) - 1;
        const size_t a = size_t(first), b = size_t(last + 1 - (1 << k));
        return {std::min(litLeast[size_t(k)][a], litLeast[size_t(k)][b]),
                std::max(litMost[size_t(k)][a], litMost[size_t(k)][b])};
    }
};

bool isGrey(quint32 c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }

// The panel's gradients never change: their tables are made once.
const SilverTables& silverTables()
{
    static const SilverTables tables = [] {
        SilverTables t {gradientTable(silverBody()), gradientTable(silverSheen()), {}, gradientTable(silverShade())};
        for (int i = 0; i < kTableSize; ++i) {
            const quint32 lit = t.lit[size_t(i)] = addSaturated(t.body[size_t(i)], t.sheen[size_t(i)]);
            t.litGrey[size_t(i)] = uchar(qRed(lit));
            t.greyLit = t.greyLit && isGrey(lit) && qAlpha(lit) == 255;
        }
        t.litLeast[0] = t.litMost[0] = t.litGrey;
        for (size_t k = 1; k < t.litLeast.size(); ++k)
            for (size_t i = 0; i + (size_t(1) << k) <= kTableSize; ++i) {
                const size_t j = i + (size_t(1) << (k - 1));
                t.litLeast[k][i] = std::min(t.litLeast[k - 1][i], t.litLeast[k - 1][j]);
                t.litMost[k][i] = std::max(t.litMost[k - 1][i], t.litMost[k - 1][j]);
            }
        return t;
    }();
    return tables;
}

// How Qt's raster engine walks a linear gradient's table along a span of
// device pixels: from the first pixel's centre (nudged back by 1/65536 of
// a unit under a scale, as Qt nudges it), in 24.8 fixed point, a fixed
// step a pixel, each pixel taking the nearest entry (the ends held).
struct GradientWalk {
    QTransform inverse;
    double dx = 0, dy = 0, off = 0;
    int step = 0;

    GradientWalk(const QTransform& device, QPointF start, QPointF end)
    {
        QTransform nudge;
        if (device.type() > QTransform::TxTranslate)
            nudge.translate(1.0 / 65536, 1.0 / 65536);
        inverse = (nudge * device).inverted();
        dx = end.x() - start.x();
        dy = end.y() - start.y();
        const double l = dx * dx + dy * dy;
        if (l != 0) {
            dx /= l;
            dy /= l;
            off = -dx * start.x() - dy * start.y();
        }
        const double inc = (dx * inverse.m11() + dy * inverse.m12()) * (kTableSize - 1);
        step = inc > -1e-5 && inc < 1e-5 ? 0 : int(inc * 256);
    }
    // Where a span starting at pixel (x, y) starts on the table.
    int at(int x, int y) const
    {
        const double rx = inverse.m21() * (y + 0.5) + inverse.m11() * (x + 0.5) + inverse.dx();
        const double ry = inverse.m22() * (y + 0.5) + inverse.m12() * (x + 0.5) + inverse.dy();
        return int((dx * rx + dy * ry + off) * (kTableSize - 1) * 256);
    }
    // A vertical gradient's entry on row y: Qt fills each span of it in one
    // colour, stepped down the rows in fixed point.
    int rowAt(int y) const
    {
        const int rowStep = int(dy * inverse.m22() * (kTableSize - 1) * 256);
        const int first = int(((dy * (inverse.m22() * 0.5 + inverse.dy()) + off) * (kTableSize - 1)) * 256);
        return rowStep * y + first;
    }
    static int entry(int fixed) { return std::clamp((fixed + 128) >> 8, 0, kTableSize - 1); }
};

// The rows a rectangle's fill covers on the device, in 16.16 fixed point,
// as Qt rasterises a rectangle: a horizontal line through its middle as
// thick as it is high for its length.
struct RowCover {
    qint64 top = 0, bottom = 0;
    RowCover(const QTransform& device, const QRectF& rect)
    {
        const double run = std::abs(device.map(QPointF(rect.right(), 0)).x() - device.map(QPointF(rect.left(), 0)).x());
        const double half = rect.height() / rect.width() * run * 0.5;
        const double middle = device.map(QPointF(rect.left(), (rect.top() + rect.bottom()) * 0.5)).y();
        top = qint64((middle - half) * 65536.);
        bottom = qint64((middle + half) * 65536.);
    }
    qint64 share(int y) const { return std::min(bottom, qint64(y + 1) << 16) - std::max(top, qint64(y) << 16); }
};

quint32 coverage(qint64 share, qint64 column)
{
    return share <= 0 || column <= 0 ? 0 : quint32(std::min<qint64>(255, (share * column * 255) >> 32));
}

// src over dst at coverage a, as Qt blends a fill's span.
quint32 over(quint32 dst, quint32 src, quint32 a)
{
    if (!a)
        return dst;
    const quint32 s = a == 255 ? src : byteMul(src, a);
    return s ? s + byteMul(dst, qAlpha(~s)) : dst;
}

// Where the silver panel over rect can be painted in one pass: p paints
// straight on a premultiplied image of ratio 1 or more (its sheen's layer
// is then pixel for pixel), unclipped, upright and unmirrored, and rect
// lies within reach of the device's 16.16 fixed point.
QImage* onePassImageOf(QPainter& p, const QRectF& rect)
{
    QImage* image = freshImageOf(p);
    if (!image || !(p.worldTransform().m11() > 0) || !(image->devicePixelRatio() >= 1))
        return nullptr;
    const double dpr = image->devicePixelRatio();
    const QRectF device = (p.worldTransform() * QTransform::fromScale(dpr, dpr)).mapRect(rect);
    const double reach = 1 << 14;
    return device.left() > -reach && device.right() < reach && device.top() > -reach && device.bottom() < reach
            && device.width() > 0 && device.height() > 0
        ? image
        : nullptr;
}

// The silver panel straight into the pixels of image, which p paints on
// unclipped, upright and unmirrored.
void paintSilverOnePass(const BrennhaltSilverCenterPanel& panel, const QPainter& p, QImage& image)
{
    const SilverTables& tables = silverTables();
    const double dpr = image.devicePixelRatio();
    const QTransform& world = p.worldTransform();
    const QTransform device = world * QTransform::fromScale(dpr, dpr);
    const QRectF r(0, 0, panel.width, panel.height);
    const int w = image.width(), h = image.height();

    // The hard clip, in whole device pixels.
    const QRectF mapped = device.mapRect(r);
    const int clipLeft = std::max(0, qRound(mapped.left())), clipRight = std::min(w, qRound(mapped.right()));
    const int clipTop = std::max(0, qRound(mapped.top())), clipBottom = std::min(h, qRound(mapped.bottom()));
    if (clipLeft >= clipRight || clipTop >= clipBottom)
        return;

    // Each column's share of every fill (they all run the panel's width),
    // and the run the fills cover whole: one span of Qt's a row, where the
    // part columns are spans of their own.
    const qint64 left = qint64(device.map(QPointF(0, 0)).x() * 65536.);
    const qint64 right = qint64(device.map(QPointF(panel.width, 0)).x() * 65536.);
    std::vector<qint64> columns(size_t(clipRight - clipLeft));
    int wholeFirst = clipRight, wholeEnd = clipRight;
    for (int x = clipLeft; x < clipRight; ++x) {
        const qint64 c = std::max<qint64>(0, std::min(right, qint64(x + 1) << 16) - std::max(left, qint64(x) << 16));
        columns[size_t(x - clipLeft)] = c;
        if (c == 65536) {
            if (wholeFirst == clipRight)
                wholeFirst = x;
            wholeEnd = x + 1;
        }
    }
    auto columnShare = [&](int x) { return columns[size_t(x - clipLeft)]; };

    // The sheen is filled on a layer of its own, whole device pixels over
    // the panel, and added on: its table is walked from that layer's origin.
    const QRectF area = QRectF(0, 0, w / dpr, h / dpr) & world.mapRect(r);
    const int layerLeft = int(std::floor(area.left() * dpr)), layerTop = int(std::floor(area.top() * dpr));
    QTransform layerWorld;
    layerWorld.translate(-layerLeft / dpr, -layerTop / dpr);
    layerWorld = world * layerWorld;
    const GradientWalk body(device, r.topLeft(), r.bottomRight());
    const GradientWalk sheen(layerWorld * QTransform::fromScale(dpr, dpr), r.topLeft(), r.bottomRight());
    const GradientWalk shade(device, QPointF(panel.width / 2, 0), QPointF(panel.width / 2, panel.height));

    const RowCover fill(device, r);
    const RowCover top(device, QRectF(0, 0, panel.width, kSilverTopLine));
    const quint32 topColor = silverTopColor().rgba64().premultiplied().toArgb32();
    // The lines' colours hang on their hashes alone: a thread painting panels
    // of one height works them out once.
    const Hairlines lines = silverLines();
    const int lineTotal = lineCount(lines.density, r.height());
    thread_local std::pair<int, std::vector<quint32>> colors {-1, {}};
    if (colors.first != lineTotal)
        colors = {lineTotal, lineColors(lines, lineTotal)};
    const std::vector<RowBand> bands = rowBands(world, dpr, r, lines, h, &colors.second);
    size_t firstBand = 0;

    const qsizetype stride = image.bytesPerLine();
    uchar* bits = const_cast<uchar*>(image.constBits());
    std::vector<quint32> ops;
    for (int y = clipTop; y < clipBottom; ++y) {
        auto* row = reinterpret_cast<quint32*>(bits + y * stride);
        while (firstBand < bands.size() && bands[firstBand].bottom <= (qint64(y) << 16))
            ++firstBand;
        const qint64 fillShare = fill.share(y), topShare = top.share(y);
        const int shadeEntry = GradientWalk::entry(shade.rowAt(y));
        // Where the row's whole run starts on the two diagonal tables.
        const int bodyAt = body.at(wholeFirst, y), sheenAt = sheen.at(wholeFirst - layerLeft, y - layerTop);
        auto diagonal = [&](int x, quint32 dst, quint32 a) {
            const bool whole = x >= wholeFirst && x < wholeEnd;
            const int b = whole ? bodyAt + (x - wholeFirst) * body.step : body.at(x, y);
            const int s = whole ? sheenAt + (x - wholeFirst) * sheen.step : sheen.at(x - layerLeft, y - layerTop);
            const quint32 d = over(dst, tables.body[size_t(GradientWalk::entry(b))], a);
            return a ? addSaturated(d, a == 255 ? tables.sheen[size_t(GradientWalk::entry(s))]
                                                : byteMul(tables.sheen[size_t(GradientWalk::entry(s))], a))
                     : d;
        };
        // Any pixel, each fill at its own coverage there.
        auto onePixel = [&](int x) {
            const qint64 column = columnShare(x);
            const quint32 a = coverage(fillShare, column);
            quint32 d = diagonal(x, row[x], a);
            if (qAlpha(d) != 0 && column != 0)
                for (size_t i = firstBand; i < bands.size() && bands[i].top < (qint64(y + 1) << 16); ++i)
                    d = over(d, bands[i].color, coverage(bands[i].share(y), column));
            d = over(d, tables.shade[size_t(shadeEntry)], a);
            row[x] = over(d, topColor, coverage(topShare, column));
        };
        const bool wholeRow = fillShare == 65536 && wholeFirst < wholeEnd;
        for (int x = clipLeft; x < (wholeRow ? wholeFirst : clipRight); ++x)
            onePixel(x);
        if (!wholeRow)
            continue;
        for (int x = wholeEnd; x < clipRight; ++x)
            onePixel(x);
        // The whole run: every fill at the row's coverage.
        const int n = wholeEnd - wholeFirst;
        quint32* run = row + wholeFirst;
        ops.clear();
        for (size_t i = firstBand; i < bands.size() && bands[i].top < (qint64(y + 1) << 16); ++i)
            if (const quint32 a = coverage(bands[i].share(y), 65536))
                ops.push_back(a == 255 ? bands[i].color : byteMul(bands[i].color, a));
        ops.push_back(tables.shade[size_t(shadeEntry)]);
        if (const quint32 a = coverage(topShare, 65536))
            ops.push_back(a == 255 ? topColor : byteMul(topColor, a));
        std::erase(ops, 0u);
        const bool alike = bodyAt == sheenAt && body.step == sheen.step;
        if (alike && tables.greyLit && std::all_of(ops.begin(), ops.end(), isGrey)) {
            // Opaque grey under grey fills: each channel of a pixel goes the
            // same way from its grey level alone, so the fills are worked out
            // once for each level the run shows and the pixels look theirs up.
            const int e0 = GradientWalk::entry(bodyAt), e1 = GradientWalk::entry(bodyAt + (n - 1) * body.step);
            const auto [lo, hi] = tables.greyRange(std::min(e0, e1), std::max(e0, e1));
            const int count = hi - lo + 1;
            std::array<quint32, 64> words {};
            auto* levels = reinterpret_cast<uchar*>(words.data());
            for (int i = 0; i < count; ++i)
                levels[i] = uchar(lo + i);
            for (const quint32 src : ops)
                blendSpan(words.data(), (count + 3) / 4, qRed(src) * 0x01010101u, qAlpha(~src));
            std::array<quint32, 256> pixels;
            for (int i = 0; i < count; ++i)
                pixels[size_t(lo + i)] = 0xff000000u | 0x010101u * levels[i];
            // Entries in the table all along the run need no holding at its ends.
            const bool inside = (bodyAt + 128) >> 8 >= 0 && (bodyAt + 128) >> 8 < kTableSize
                && (bodyAt + (n - 1) * body.step + 128) >> 8 >= 0 && (bodyAt + (n - 1) * body.step + 128) >> 8 < kTableSize;
            if (inside)
                for (int i = 0, at = bodyAt + 128; i < n; ++i, at += body.step)
                    run[i] = pixels[tables.litGrey[size_t(at >> 8)]];
            else
                for (int i = 0, at = bodyAt; i < n; ++i, at += body.step)
                    run[i] = pixels[tables.litGrey[size_t(GradientWalk::entry(at))]];
            continue;
        }
        if (alike) {
            for (int i = 0, at = bodyAt; i < n; ++i, at += body.step)
                run[i] = tables.lit[size_t(GradientWalk::entry(at))];
        } else {
            for (int i = 0; i < n; ++i)
                run[i] = addSaturated(tables.body[size_t(GradientWalk::entry(bodyAt + i * body.step))],
                                      tables.sheen[size_t(GradientWalk::entry(sheenAt + i * sheen.step))]);
        }
        for (const quint32 src : ops)
            blendSpan(run, n, src);
    }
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
        paintSilverPanel(*this, p, [&](QPainter& q, const QRectF& r) { drawHairlines(q, r, silverLines()); });
}

void BrennhaltSilverCenterPanel::paintFresh(QPainter& p) const
{
    if (!drawable(width, height))
        return;
    if (QImage* image = onePassImageOf(p, QRectF(0, 0, width, height))) {
        paintSilverOnePass(*this, p, *image);
        return;
    }
    QImage* image = freshImageOf(p);
    if (!image) {
        paint(p);
        return;
    }
    paintSilverPanel(*this, p, [&](QPainter& q, const QRectF& r) {
        blendRowBands(*image, rowBands(q.worldTransform(), image->devicePixelRatio(), r, silverLines(), image->height()),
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
            // One pass costs less than bands on other cores would save.
            if (onePassImageOf(lp, QRectF(0, 0, width, height)))
                paintFresh(lp);
            else
                brennhalt::paintInBands(lp, [this](QPainter& q) { paintFresh(q); });
        }, cache);
}

} // namespace kestrune
