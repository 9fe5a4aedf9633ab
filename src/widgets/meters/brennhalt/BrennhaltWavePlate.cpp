#include "widgets/meters/brennhalt/BrennhaltWavePlate.h"

#include "paint/LayerCache.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/LayersAhead.h"
#include "widgets/meters/brennhalt/BrennhaltPartSupport.h"
#include "widgets/meters/brennhalt/BrennhaltSkeletonGearView.h"
#include "widgets/meters/brennhalt/BrennhaltWaveShape.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kestrune {

using namespace paint;

namespace {

// Sixteen coverages at a time, in lanes wide enough for their products.
using Bytes = uchar __attribute__((vector_size(16)));
using Words = uint16_t __attribute__((vector_size(32)));
constexpr int kLanes = 16;

inline Words load(const uchar* p)
{
    Bytes b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, Words);
}

inline void store(uchar* p, Words w)
{
    const Bytes b = __builtin_convertvector(w, Bytes);
    std::memcpy(p, &b, sizeof b);
}

// x * a / 255, rounded as the raster engine blends.
template <class T>
inline T byteMul(T x, T a)
{
    const T t = x * a;
    return (t + (t >> 8) + 0x80) >> 8;
}

// A one-colour fill's coverage a taken in the colour's alpha, rounded as
// the effects' shadows round it.
template <class T>
inline T tinted(T a, T alpha)
{
    const T t = alpha * a + 128;
    return (t + (t >> 8)) >> 8;
}

// plane moved by offset pixels, outside transparent: the fraction shared
// out among neighbours first, then whole pixels, as the effects' shadows
// are; and taken in alpha.
QImage shiftedTinted(const QImage& plane, QPointF offset, uint alpha)
{
    const int w = plane.width(), h = plane.height();
    const double ix = std::floor(offset.x()), iy = std::floor(offset.y());
    const double fx = offset.x() - ix, fy = offset.y() - iy;
    const int dx = int(ix), dy = int(iy);
    const bool fraction = fx > 1.0 / 64 || fy > 1.0 / 64;
    const int w00 = int(std::lround((1 - fx) * (1 - fy) * 256)), w10 = int(std::lround(fx * (1 - fy) * 256));
    const int w01 = int(std::lround((1 - fx) * fy * 256)), w11 = 256 - w00 - w10 - w01;
    // Weights that sum to 256 keep every sum within the lanes.
    const bool wide = w11 < 0;
    std::vector<uchar> mixed(size_t(w) + kLanes), none(size_t(w) + 1, 0);
    QImage out(w, h, QImage::Format_Alpha8);
    out.fill(0);
    const int x0 = std::max(0, dx), x1 = std::min(w, w + dx);
    const Words a = Words {} + uint16_t(alpha);
    for (int y = std::max(0, dy); y < std::min(h, h + dy); ++y) {
        const int sy = y - dy;
        const uchar* row = plane.constScanLine(sy);
        if (fraction) {
            // mixed[x + 1] is the source pixel x with its left and upper neighbours.
            const uchar* up = sy > 0 ? plane.constScanLine(sy - 1) : none.data();
            uchar* m = mixed.data() + 1;
            m[-1] = 0;
            m[0] = uchar(std::clamp((row[0] * w00 + up[0] * w01 + 128) >> 8, 0, 255));
            int x = 1;
            if (!wide) {
                const Words v00 = Words {} + uint16_t(w00), v10 = Words {} + uint16_t(w10);
                const Words v01 = Words {} + uint16_t(w01), v11 = Words {} + uint16_t(w11);
                for (; x + kLanes <= w; x += kLanes)
                    store(m + x, (load(row + x) * v00 + load(row + x - 1) * v10 + load(up + x) * v01
                                  + load(up + x - 1) * v11 + 128) >> 8);
            }
            for (; x < w; ++x)
                m[x] = uchar(std::clamp((row[x] * w00 + row[x - 1] * w10 + up[x] * w01 + up[x - 1] * w11 + 128) >> 8, 0, 255));
            row = m;
        }
        uchar* o = out.scanLine(y);
        const uchar* in = row + (x0 - dx);
        const int n = x1 - x0;
        int x = 0;
        for (; x + kLanes <= n; x += kLanes)
            store(o + x0 + x, tinted(load(in + x), a));
        for (; x < n; ++x)
            o[x0 + x] = uchar(tinted(uint(in[x]), alpha));
    }
    return out;
}

// to = to over s (coverages alone): to + s (1 - to).
void coverUnder(uchar* to, const uchar* s, int n)
{
    const Words full = Words {} + uint16_t(255);
    int x = 0;
    for (; x + kLanes <= n; x += kLanes) {
        const Words u = load(to + x);
        store(to + x, u + byteMul(load(s + x), full - u));
    }
    for (; x < n; ++x)
        to[x] = uchar(to[x] + byteMul(uint(s[x]), 255u - to[x]));
}

// The chain of shadows coverage casts, each by the coverage and the
// shadows before it, laid under each other: their coverage.
QImage chain(const QImage& coverage, const std::vector<Shadow>& shadows, double px)
{
    const int w = coverage.width(), h = coverage.height();
    QImage cast = coverage, under(coverage.size(), QImage::Format_Alpha8);
    under.fill(0);
    for (size_t i = 0; i < shadows.size(); ++i) {
        const Shadow& sh = shadows[i];
        QImage blurred = cast;
        gaussianBlur(blurred, std::max(0.0, sh.radius) * px);
        const QImage s = shiftedTinted(blurred, sh.offset * px, uint(qAlpha(qPremultiply(sh.color.rgba()))));
        const bool last = i + 1 == shadows.size();
        for (int y = 0; y < h; ++y) {
            coverUnder(under.scanLine(y), s.constScanLine(y), w);
            if (!last)
                coverUnder(cast.scanLine(y), s.constScanLine(y), w);
        }
    }
    return under;
}

} // namespace

GradientStops BrennhaltWavePlate::plateStops() const
{
    if (isSilver)
        return {{0.00, grey(1.0)}, {0.15, grey(0.90)}, {0.28, grey(1.0)},
                {0.48, grey(0.76)}, {0.74, grey(0.52)}, {1.00, grey(0.88)}};
    return {{0.00, rgbF(0.98, 0.94, 0.90)}, {0.14, rgbF(0.95, 0.70, 0.52)}, {0.26, rgbF(1.00, 0.96, 0.92)},
            {0.44, rgbF(0.88, 0.50, 0.30)}, {0.74, rgbF(0.52, 0.18, 0.08)}, {1.00, rgbF(0.92, 0.62, 0.44)}};
}

std::vector<Shadow> BrennhaltWavePlate::plateShadows() const
{
    const double R = radius();
    return {Shadow {rgbF(0, 0, 0, 0.95), 0.035 * R, {0, -0.02 * R}},
            Shadow {rgbF(0, 0, 0, 0.85), 0.08 * R, {0, -0.045 * R}}};
}

std::vector<Shadow> brennhaltEngravingShadows(bool isSilver)
{
    if (isSilver)
        return {Shadow {rgbF(0, 0, 0, 0.35), 0.6, {0, 0.8}}, Shadow {Qt::transparent, 1.2, {0, 1.0}}};
    return {Shadow {rgbF(0, 0, 0, 0.65), 0.6, {0, 0.8}}, Shadow {rgbF(0.35, 0.10, 0.05, 0.4), 1.2, {0, 1.0}}};
}

std::optional<double> BrennhaltWavePlate::shadowCut(const QPainter& p) const
{
    const QTransform& world = p.worldTransform();
    if (p.hasClipping() || world.type() > QTransform::TxScale || !(world.m22() > 0))
        return std::nullopt;
    // How far the chained shadows reach from the plate, with the pixel each
    // blur's spread is rounded up by.
    const double scale = std::sqrt(std::abs(world.determinant()));
    double reach = 0;
    for (const Shadow& s : plateShadows())
        reach += 1.5 * s.radius + std::max(std::abs(s.offset.x()), std::abs(s.offset.y())) + 2 / std::max(scale, 0.1);
    const QRectF square(0, 0, diameter, diameter);
    const double below = BrennhaltWaveEdgePath {}.path(square).controlPointRect().bottom() + reach;
    // On a whole device row, where both clips meet.
    const double dpr = paint::painterPixelRatio(p);
    const double row = std::ceil(world.map(QPointF(0, below)).y() * dpr);
    const double at = (row / dpr - world.dy()) / world.m22();
    if (!std::isfinite(at) || at >= diameter)
        return std::nullopt;
    return at;
}

void BrennhaltWavePlate::castShadows(QPainter& p, const QPainterPath& wave, const QRectF& bounds) const
{
    // The plate is opaque and the shadows black, so the chain is cast on
    // planes of coverage alone and laid as one black layer under the plate:
    // what the plate's shadows through a layer of it come to, at a fraction
    // of the passes over its pixels.
    const std::vector<Shadow> shadows = plateShadows();
    const double scale = std::sqrt(std::abs(p.worldTransform().determinant()));
    double pad = 0;
    for (const Shadow& s : shadows)
        pad += (s.radius > 0 ? std::ceil(s.radius * scale * 1.5) + 1 : 0)
            + std::max(std::abs(s.offset.x()), std::abs(s.offset.y())) * scale;
    Layer layer = Layer::over(p, bounds, pad);
    if (layer.isEmpty())
        return;
    const QSize size = layer.image().size();
    layer.image() = QImage(size, QImage::Format_Alpha8);
    layer.image().fill(0);
    layer.paint([&](QPainter& q) { q.fillPath(wave, Qt::black); });
    const QImage plate = layer.image();
    const double px = scale * painterPixelRatio(p);
    const int w = size.width(), h = size.height();
    // Wide, the chain is cast in two halves side by side, each with the
    // columns its blurs reach in from the other: cut on a multiple of eight
    // columns and as long as the whole in eights, so each blur halves them
    // on the same grid, the same pixels.
    const int reach = 8 * int(std::ceil(pad * painterPixelRatio(p) / 8)) + 8;
    QImage under(size, QImage::Format_Alpha8);
    // Two threads write their halves: through the bits, as scanLine() counts
    // a detach on the image each time.
    uchar* const underBits = under.bits();
    const qsizetype underLine = under.bytesPerLine();
    auto castOn = [&](int from, int to) {
        const int x0 = std::max(0, from - reach);
        int x1 = std::min(w, to + reach);
        x1 += std::min(w - x1, ((w - (x1 - x0)) % 8 + 8) % 8);
        const QImage part = chain(plate.copy(x0, 0, x1 - x0, h), shadows, px);
        for (int y = 0; y < h; ++y)
            std::memcpy(underBits + y * underLine + from, part.constScanLine(y) + (from - x0), size_t(to - from));
    };
    const int mid = 8 * (w / 16);
    if (mid < 2 * reach) {
        castOn(0, w);
    } else {
        bool cast = false;
        {
            LayersAhead right(painterPixelRatio(p));
            right.add([&](QPainter&) {
                castOn(mid, w);
                cast = true;
            });
            castOn(0, mid);
        }
        if (!cast)
            castOn(mid, w);
    }
    QImage black(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const uchar* u = under.constScanLine(y);
        QRgb* o = reinterpret_cast<QRgb*>(black.scanLine(y));
        for (int x = 0; x < w; ++x)
            o[x] = QRgb(u[x]) << 24;
    }
    layer.image() = black;
    layer.drawInto(p);
}

void BrennhaltWavePlate::paint(QPainter& p) const
{
    const double d = diameter, R = radius(), k = collarRadius();
    if (!brennhalt::drawable(d))
        return;
    const QRectF square(0, 0, d, d);
    const QPainterPath wave = BrennhaltWaveShape {}.path(square);

    if (isSilver) {
        const BrennhaltSkeletonGearView gear {k};
        const double g = gear.gearRadius();
        p.save();
        p.translate(gearCenter() - QPointF(g, g));
        gear.paint(p);
        p.restore();
    }

    const QLinearGradient plate = linearGradient(square, {0, 0}, {1, 1}, plateStops());
    auto fillPlate = [&](QPainter& q) { q.fillPath(wave, plate); };
    // The shadows' layer covers the plate and what they cast from it, not
    // the empty face above the hump: the blurs there would all be zero.
    const QRectF shadowed = wave.boundingRect() & square;
    const std::optional<double> cut = shadowCut(p);
    if (!cut) {
        withShadows(p, plateShadows(), fillPlate, shadowed);
    } else {
        // The shadows fall up, and the plate hides them below its edge:
        // they are cast only down to where nothing below reaches the face
        // (the same pixels above that row), the plate below it filled alone.
        p.save();
        p.setClipRect(QRectF(-d, -d, 3 * d, d + *cut), Qt::IntersectClip);
        castShadows(p, wave, shadowed);
        p.restore();
        fillPlate(p);
    }

    if (isSilver) {
        const QLinearGradient sheen = linearGradient(
            square, {0, 0}, {1, 1},
            {{0.00, Qt::transparent}, {0.16, grey(1, 0.35)}, {0.28, grey(1, 0.85)}, {0.42, grey(1, 0.2)},
             {0.60, Qt::transparent}});
        drawPlusLighter(p, square, [&](QPainter& q) { q.fillPath(wave, sheen); });
    }

    const QRectF collar(R - k, R - k, 2 * k, 2 * k);
    const GradientStops collarStops = isSilver
        ? GradientStops {{0.00, grey(1.0)}, {0.35, grey(1, 0.75)}, {0.70, rgbF(0, 0, 0, 0.65)}, {1.00, grey(1, 0.9)}}
        : GradientStops {{0.00, grey(1, 0.95)},
                         {0.35, rgbF(0.98, 0.88, 0.78, 0.6)},
                         {0.70, rgbF(0.35, 0.10, 0.05, 0.85)},
                         {1.00, grey(1, 0.6)}};
    strokePath(p, circle({R, R}, k), makePen(linearGradient(collar, {0, 0}, {1, 1}, collarStops), 1.4));

    const QColor lipMiddle = isSilver ? grey(1, 0.85) : rgbF(0.98, 0.90, 0.80, 0.75);
    strokePath(p, BrennhaltWaveEdgePath {}.path(square),
               makePen(linearGradient(square, {0, 0.5}, {1, 0.5},
                                      {{0.00, grey(1, 0.65)}, {0.28, grey(1.0)}, {0.65, lipMiddle}, {1.00, grey(1, 0.5)}}),
                       1.5));
}

} // namespace kestrune
