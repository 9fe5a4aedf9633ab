#include "paint/Effects.h"

#include "paint/ParallelPaint.h"
#include "paint/RowBands.h"

#include <QPaintDevice>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace kestrune::paint {

namespace {

double deviceRatio(const QPainter& p)
{
    const QPaintDevice* d = p.device();
    return d ? std::max(1.0, d->devicePixelRatioF()) : 1.0;
}

// How far a transform stretches lengths, turns ignored.
double lengthScale(const QTransform& t)
{
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

// Screen-space points p can show: its device, cut to its clip.
QRectF visibleArea(const QPainter& p)
{
    const QPaintDevice* d = p.device();
    if (!d)
        return {};
    // Images and pixmaps count in pixels, widgets in logical points.
    const bool pixels = d->devType() == QInternal::Image || d->devType() == QInternal::Pixmap;
    const double dpr = pixels ? deviceRatio(p) : 1.0;
    QRectF area(0, 0, d->width() / dpr, d->height() / dpr);
    if (p.hasClipping())
        area &= p.worldTransform().mapRect(p.clipBoundingRect());
    return area;
}

// How far a blur of this radius (in pixels) spreads: three standard deviations.
double spread(double radius) { return radius > 0 ? std::ceil(radius * 1.5) + 1 : 0; }

// The blur passes treat a premultiplied ARGB32 image as rows of bytes, four
// channels a pixel, all blurred alike. Every channel sums with the same
// weights and rounding, so no colour ever exceeds its alpha. The passes run
// down the columns a row at a time, in blocks of 16 bytes the compiler turns
// into vector code (written out in each loop: behind a lambda it does not);
// a pass along the rows runs down the transposed image.

// The passes over whole images come twice: for baseline x86-64, which the
// build targets, and for AVX2, twice as wide; the loader picks one by the
// CPU. Same integer and float operations either way (no FMA), so the same
// bytes.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define KESTRUNE_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define KESTRUNE_WIDE_VECTORS
#endif

// Sixteen levels at a time, widened to 16 bits.
using Bytes16 = uchar __attribute__((vector_size(16)));
using Short16 = uint16_t __attribute__((vector_size(32)));
inline void widen16(Short16& out, const uchar* p)
{
    Bytes16 b;
    std::memcpy(&b, p, sizeof b);
    out = __builtin_convertvector(b, Short16);
}

// Box sums of up to 257 pixels fit in 16 bits, twice as many to a vector.
template <class Sum>
KESTRUNE_WIDE_VECTORS void addRow(Sum* __restrict sum, const uchar* __restrict in, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 16; ++k)
            sum[i + k] += in[i + k];
    for (; i < n; ++i)
        sum[i] += in[i];
}

template <class Sum>
KESTRUNE_WIDE_VECTORS void subtractRow(Sum* __restrict sum, const uchar* __restrict in, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 16; ++k)
            sum[i + k] -= in[i + k];
    for (; i < n; ++i)
        sum[i] -= in[i];
}

// (sum x mul + 1/2) in 1/65536, at most 255.
KESTRUNE_WIDE_VECTORS void storeRow(uchar* __restrict out, const uint32_t* __restrict sum, int n, uint32_t mul)
{
    auto one = [mul](uint32_t s) {
        const uint32_t v = (s * mul + 32768) >> 16;
        return uchar(v > 255 ? 255 : v);
    };
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 16; ++k)
            out[i + k] = one(sum[i + k]);
    for (; i < n; ++i)
        out[i] = one(sum[i]);
}

// Sums in 1/65536, rounded: as storeRow by 1, without the multiply that
// 32-bit lanes lack.
KESTRUNE_WIDE_VECTORS void storeRounded(uchar* __restrict out, const uint32_t* __restrict sum, int n)
{
    auto one = [](uint32_t s) {
        const uint32_t v = (s + 32768) >> 16;
        return uchar(v > 255 ? 255 : v);
    };
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 16; ++k)
            out[i + k] = one(sum[i + k]);
    for (; i < n; ++i)
        out[i] = one(sum[i]);
}

// The same from 16-bit sums and mul: the high half of the product, plus the
// carry that adding 1/2 to its low half makes. Kept out of line so the
// compiler sees 16-bit operands and multiplies eight at a time.
__attribute__((noinline)) KESTRUNE_WIDE_VECTORS void storeRow16(uchar* __restrict out, const uint16_t* __restrict sum, int n, uint16_t mul)
{
    auto one = [mul](uint16_t s) {
        const uint16_t high = uint16_t((uint32_t(s) * mul) >> 16);
        const uint16_t low = uint16_t(s * mul);
        const uint16_t v = uint16_t(high + (low >> 15));
        return uchar(v > 255 ? 255 : v);
    };
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 16; ++k)
            out[i + k] = one(sum[i + k]);
    for (; i < n; ++i)
        out[i] = one(sum[i]);
}

void storeRow(uchar* out, const uint16_t* sum, int n, uint32_t mul) { storeRow16(out, sum, n, uint16_t(mul)); }

// The blur keeps its scratch buffers between calls up to three images of
// this many pixels (3 MiB), a face's layers and more.
constexpr size_t kKeptScratchPixels = 256 * 1024;

// dst (h x w) = src (w x h) with rows and columns swapped, four by four
// pixels in vector registers where whole blocks fit.
KESTRUNE_WIDE_VECTORS void transpose(const QImage& src, QImage& dst)
{
    using Pixels = uint32_t __attribute__((vector_size(16)));
    const int w = src.width(), h = src.height();
    const auto* in = reinterpret_cast<const uint32_t*>(src.constBits());
    auto* out = reinterpret_cast<uint32_t*>(dst.bits());
    const qsizetype inStride = src.bytesPerLine() / 4, outStride = dst.bytesPerLine() / 4;
    const int w4 = w & ~3, h4 = h & ~3, w8 = w & ~7;
    // Two blocks side by side a round, in the halves of 32-byte vectors
    // (one AVX2 instruction a step, two SSE2 ones).
    using Pixels8 = uint32_t __attribute__((vector_size(32)));
    for (int y = 0; y < h4; y += 4)
        for (int x = 0; x < w8; x += 8) {
            Pixels8 r[4];
            for (int k = 0; k < 4; ++k)
                std::memcpy(&r[k], in + (y + k) * inStride + x, 32);
            const Pixels8 a = __builtin_shufflevector(r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
            const Pixels8 b = __builtin_shufflevector(r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
            const Pixels8 c = __builtin_shufflevector(r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
            const Pixels8 d = __builtin_shufflevector(r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
            const Pixels8 columns[4] = {__builtin_shufflevector(a, c, 0, 1, 8, 9, 4, 5, 12, 13),
                                        __builtin_shufflevector(a, c, 2, 3, 10, 11, 6, 7, 14, 15),
                                        __builtin_shufflevector(b, d, 0, 1, 8, 9, 4, 5, 12, 13),
                                        __builtin_shufflevector(b, d, 2, 3, 10, 11, 6, 7, 14, 15)};
            for (int k = 0; k < 4; ++k) {
                std::memcpy(out + (x + k) * outStride + y, &columns[k], 16);
                std::memcpy(out + (x + 4 + k) * outStride + y, reinterpret_cast<const uint32_t*>(&columns[k]) + 4, 16);
            }
        }
    for (int y = 0; y < h4; y += 4)
        for (int x = w8; x < w4; x += 4) {
            Pixels r[4];
            for (int k = 0; k < 4; ++k)
                std::memcpy(&r[k], in + (y + k) * inStride + x, 16);
            const Pixels a = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
            const Pixels b = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
            const Pixels c = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
            const Pixels d = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
            const Pixels columns[4] = {__builtin_shufflevector(a, c, 0, 1, 4, 5), __builtin_shufflevector(a, c, 2, 3, 6, 7),
                                       __builtin_shufflevector(b, d, 0, 1, 4, 5), __builtin_shufflevector(b, d, 2, 3, 6, 7)};
            for (int k = 0; k < 4; ++k)
                std::memcpy(out + (x + k) * outStride + y, &columns[k], 16);
        }
    // The edges that make no whole block.
    for (int y = 0; y < h; ++y)
        for (int x = y < h4 ? w4 : 0; x < w; ++x)
            out[x * outStride + y] = in[y * inStride + x];
}

// The same for one byte a pixel: sixteen by sixteen in vector registers
// (four rounds of interleaving rows i and i + 8 turn the block over), the
// edges that make no whole block one by one.
KESTRUNE_WIDE_VECTORS void transpose8(const QImage& src, QImage& dst)
{
    using Bytes = uchar __attribute__((vector_size(16)));
    const int w = src.width(), h = src.height();
    const uchar* in = src.constBits();
    uchar* out = dst.bits();
    const qsizetype inStride = src.bytesPerLine(), outStride = dst.bytesPerLine();
    const int w16 = w & ~15, h16 = h & ~15, w32 = w & ~31;
    // Two blocks side by side a round: the interleaving works within each
    // half of a 32-byte vector, one AVX2 instruction (two SSE2 ones).
    using Bytes32 = uchar __attribute__((vector_size(32)));
    for (int y = 0; y < h16; y += 16)
        for (int x = 0; x < w32; x += 32) {
            Bytes32 r[16], t[16];
            for (int k = 0; k < 16; ++k)
                std::memcpy(&r[k], in + (y + k) * inStride + x, 32);
            for (int round = 0; round < 4; ++round) {
                for (int i = 0; i < 8; ++i) {
                    t[2 * i] = __builtin_shufflevector(r[i], r[i + 8], 0, 32, 1, 33, 2, 34, 3, 35, 4, 36, 5, 37, 6, 38, 7,
                                                       39, 16, 48, 17, 49, 18, 50, 19, 51, 20, 52, 21, 53, 22, 54, 23, 55);
                    t[2 * i + 1] =
                        __builtin_shufflevector(r[i], r[i + 8], 8, 40, 9, 41, 10, 42, 11, 43, 12, 44, 13, 45, 14, 46, 15,
                                                47, 24, 56, 25, 57, 26, 58, 27, 59, 28, 60, 29, 61, 30, 62, 31, 63);
                }
                for (int k = 0; k < 16; ++k)
                    r[k] = t[k];
            }
            for (int k = 0; k < 16; ++k) {
                std::memcpy(out + (x + k) * outStride + y, &r[k], 16);
                std::memcpy(out + (x + 16 + k) * outStride + y, reinterpret_cast<const uchar*>(&r[k]) + 16, 16);
            }
        }
    for (int y = 0; y < h16; y += 16)
        for (int x = w32; x < w16; x += 16) {
            Bytes r[16], t[16];
            for (int k = 0; k < 16; ++k)
                std::memcpy(&r[k], in + (y + k) * inStride + x, 16);
            for (int round = 0; round < 4; ++round) {
                for (int i = 0; i < 8; ++i) {
                    t[2 * i] = __builtin_shufflevector(r[i], r[i + 8], 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
                    t[2 * i + 1] =
                        __builtin_shufflevector(r[i], r[i + 8], 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
                }
                for (int k = 0; k < 16; ++k)
                    r[k] = t[k];
            }
            for (int k = 0; k < 16; ++k)
                std::memcpy(out + (x + k) * outStride + y, &r[k], 16);
        }
    for (int y = 0; y < h; ++y)
        for (int x = y < h16 ? w16 : 0; x < w; ++x)
            out[x * outStride + y] = in[y * inStride + x];
}

// A row of a box pass in 16-bit sums at once: stored as storeRow16 does,
// then the row coming in added and the one going out taken away (either
// may be null), in one sweep over the sums.
void boxRow16(uchar* __restrict out, uint16_t* __restrict sum, const uchar* __restrict add,
              const uchar* __restrict drop, int n, uint16_t mul)
{
    storeRow16(out, sum, n, mul);
    if (add)
        addRow(sum, add, n);
    if (drop)
        subtractRow(sum, drop, n);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2"))) void boxRow16Avx2(uchar* __restrict out, uint16_t* __restrict sum,
                                                  const uchar* __restrict add, const uchar* __restrict drop, int n,
                                                  uint16_t mul)
{
    const __m256i m = _mm256_set1_epi16(short(mul)), top = _mm256_set1_epi16(255);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + i));
        __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + i + 16));
        // (No lambdas here: they would not take the target.)
        const __m256i v0 = _mm256_min_epu16(
            _mm256_add_epi16(_mm256_mulhi_epu16(s0, m), _mm256_srli_epi16(_mm256_mullo_epi16(s0, m), 15)), top);
        const __m256i v1 = _mm256_min_epu16(
            _mm256_add_epi16(_mm256_mulhi_epu16(s1, m), _mm256_srli_epi16(_mm256_mullo_epi16(s1, m), 15)), top);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v1), 0xd8));
        if (add) {
            s0 = _mm256_add_epi16(s0, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i))));
            s1 = _mm256_add_epi16(s1,
                                  _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i + 16))));
        }
        if (drop) {
            s0 = _mm256_sub_epi16(s0, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(drop + i))));
            s1 = _mm256_sub_epi16(s1,
                                  _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(drop + i + 16))));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum + i), s0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum + i + 16), s1);
    }
    if (i < n)
        boxRow16(out + i, sum + i, add ? add + i : nullptr, drop ? drop + i : nullptr, n - i, mul);
}

// Picked while the library's statics are set up: the CPU's features are
// read first, as they may not have been yet.
const auto boxRow = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? boxRow16Avx2 : boxRow16;
}();
#else
const auto boxRow = boxRow16;
#endif

// One box pass of width 2r+1 down the columns (src -> dst).
template <class Sum>
void boxPassV(const QImage& src, QImage& dst, int r)
{
    const int h = src.height(), n = src.depth() / 8 * src.width();
    // Fixed point: sum <= 255 * window, mul <= 65536 / window.
    const uint32_t mul = uint32_t(std::lround(65536.0 / (2 * r + 1)));
    std::vector<Sum> s(size_t(n), 0);
    for (int y = 0; y <= std::min(r, h - 1); ++y)
        addRow(s.data(), src.constScanLine(y), n);
    for (int y = 0; y < h; ++y) {
        const uchar* add = y + r + 1 < h ? src.constScanLine(y + r + 1) : nullptr;
        const uchar* drop = y - r >= 0 ? src.constScanLine(y - r) : nullptr;
        if constexpr (std::is_same_v<Sum, uint16_t>) {
            boxRow(dst.scanLine(y), s.data(), add, drop, n, uint16_t(mul));
            continue;
        }
        storeRow(dst.scanLine(y), s.data(), n, mul);
        if (add)
            addRow(s.data(), add, n);
        if (drop)
            subtractRow(s.data(), drop, n);
    }
}

void boxPassV(const QImage& src, QImage& dst, int r)
{
    if (2 * r + 1 <= 257)
        boxPassV<uint16_t>(src, dst, r);
    else
        boxPassV<uint32_t>(src, dst, r);
}

// Weighted rows into 32-bit sums. A weight below 65536 goes 16 by 16 bits,
// which vector units multiply eight at a time where 32-bit products go two
// at a time; rows at equal distance from the centre share their weight, so
// they are added first and multiplied once.
template <class Weight, bool Add>
KESTRUNE_WIDE_VECTORS void weighRow(uint32_t* __restrict sum, const uchar* __restrict in, int n, Weight weight)
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 16; ++k) {
            const uint32_t v = uint32_t(weight) * uint32_t(uint16_t(in[i + k]));
            sum[i + k] = Add ? sum[i + k] + v : v;
        }
    for (; i < n; ++i) {
        const uint32_t v = uint32_t(weight) * uint32_t(in[i]);
        sum[i] = Add ? sum[i] + v : v;
    }
}

template <class Weight>
KESTRUNE_WIDE_VECTORS void weighPair(uint32_t* __restrict sum, const uchar* __restrict a, const uchar* __restrict b, int n, Weight weight)
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 16; ++k)
            sum[i + k] += uint32_t(weight) * uint32_t(uint16_t(a[i + k] + b[i + k]));
    for (; i < n; ++i)
        sum[i] += uint32_t(weight) * uint32_t(a[i] + b[i]);
}

// One Gaussian pass (weights in 1/65536, the same either side of the
// centre) down the columns.
template <class Weight>
void kernelPassV(const QImage& src, QImage& dst, const std::vector<uint32_t>& weights)
{
    const int h = src.height(), n = src.depth() / 8 * src.width();
    const int r = int(weights.size() / 2);
    std::vector<uint32_t> s(static_cast<size_t>(n));
    for (int y = 0; y < h; ++y) {
        weighRow<Weight, false>(s.data(), src.constScanLine(y), n, Weight(weights[size_t(r)]));
        for (int k = 1; k <= r; ++k) {
            const bool above = y - k >= 0, below = y + k < h;
            const Weight w = Weight(weights[size_t(r + k)]);
            if (above && below)
                weighPair(s.data(), src.constScanLine(y - k), src.constScanLine(y + k), n, w);
            else if (above || below)
                weighRow<Weight, true>(s.data(), src.constScanLine(above ? y - k : y + k), n, w);
        }
        storeRounded(dst.scanLine(y), s.data(), n);
    }
}

void kernelPassV(const QImage& src, QImage& dst, const std::vector<uint32_t>& weights)
{
    if (*std::max_element(weights.begin(), weights.end()) <= 0xffff)
        kernelPassV<uint16_t>(src, dst, weights);
    else
        kernelPassV<uint32_t>(src, dst, weights);
}

// Moves a plane of alpha by a fraction of a pixel (0 <= fx, fy < 1) by
// bilinear weights: the pixel at x takes from x - 1 by fx, so content moves
// right and down. Outside the image is transparent.
// A row of a plane moved by a fraction: each level shared by the weights
// of itself, its left, upper and upper left neighbours (in 1/256), those
// before the first column none. Sixteen at a time in 32-bit lanes, as the
// weights may dip below 0 by their rounding.
KESTRUNE_WIDE_VECTORS void shiftRow(uchar* __restrict out, const uchar* __restrict row, const uchar* __restrict up, int n,
                                    std::array<int, 4> wt)
{
    auto one = [&](int x) {
        const int b = x > 0 ? row[x - 1] : 0, d = x > 0 ? up[x - 1] : 0;
        return uchar(std::clamp((row[x] * wt[0] + b * wt[1] + up[x] * wt[2] + d * wt[3] + 128) >> 8, 0, 255));
    };
    if (n <= 0)
        return;
    out[0] = one(0);
    using Ints16 = int32_t __attribute__((vector_size(64)));
    auto widen = [](const uchar* p) {
        Bytes16 b;
        std::memcpy(&b, p, sizeof b);
        return __builtin_convertvector(b, Ints16);
    };
    int x = 1;
    for (; x + 16 <= n; x += 16) {
        Ints16 v = (widen(row + x) * wt[0] + widen(row + x - 1) * wt[1] + widen(up + x) * wt[2] + widen(up + x - 1) * wt[3]
                    + 128) >> 8;
        v = v < 0 ? 0 : v;
        v = v > 255 ? 255 : v;
        const Bytes16 o = __builtin_convertvector(v, Bytes16);
        std::memcpy(out + x, &o, sizeof o);
    }
    for (; x < n; ++x)
        out[x] = one(x);
}

QImage shiftedPlaneByFraction(const QImage& src, double fx, double fy)
{
    QImage dst(src.size(), QImage::Format_Alpha8);
    const int w = src.width(), h = src.height();
    const int w00 = int(std::lround((1 - fx) * (1 - fy) * 256)), w10 = int(std::lround(fx * (1 - fy) * 256));
    const int w01 = int(std::lround((1 - fx) * fy * 256)), w11 = 256 - w00 - w10 - w01;
    std::vector<uchar> none(size_t(w), 0);
    for (int y = 0; y < h; ++y) {
        const uchar* row = src.constScanLine(y);
        const uchar* up = y > 0 ? src.constScanLine(y - 1) : none.data();
        shiftRow(dst.scanLine(y), row, up, w, {w00, w10, w01, w11});
    }
    return dst;
}

// The alpha of n pixels.
KESTRUNE_WIDE_VECTORS void coverageRow(uchar* __restrict out, const QRgb* __restrict in, int n)
{
    using Words16 = uint32_t __attribute__((vector_size(64)));
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        Words16 px;
        std::memcpy(&px, in + x, sizeof px);
        const Bytes16 a = __builtin_convertvector(px >> 24, Bytes16);
        std::memcpy(out + x, &a, sizeof a);
    }
    for (; x < n; ++x)
        out[x] = uchar(qAlpha(in[x]));
}

// n pixels of one premultiplied colour at the coverages in, each channel
// times coverage / 255 rounded as Qt's own SourceIn fill is. Products of
// two levels and the rounding fit 16 bits.
KESTRUNE_WIDE_VECTORS void tintRow(QRgb* __restrict out, const uchar* __restrict in, int n, QRgb colour)
{
    const uint16_t channel[4] = {uint16_t(qBlue(colour)), uint16_t(qGreen(colour)), uint16_t(qRed(colour)),
                                 uint16_t(qAlpha(colour))};
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        Short16 a, v[4];
        widen16(a, in + x);
        for (int c = 0; c < 4; ++c) {
            const Short16 t = a * channel[c] + 128;
            v[c] = (t + (t >> 8)) >> 8;
        }
        // Blue and green, red and alpha in one 16-bit word each, then the
        // words of each pixel side by side.
        const Short16 bg = v[0] | v[1] << 8;
        const Short16 ra = v[2] | v[3] << 8;
        const Short16 first = __builtin_shufflevector(bg, ra, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const Short16 second =
            __builtin_shufflevector(bg, ra, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
        std::memcpy(out + x, &first, sizeof first);
        std::memcpy(out + x + 8, &second, sizeof second);
    }
    for (; x < n; ++x) {
        QRgb px = 0;
        for (int c = 0; c < 4; ++c) {
            const uint t = uint(channel[c]) * in[x] + 128;
            px |= ((t + (t >> 8)) >> 8) << (8 * c);
        }
        out[x] = px;
    }
}

// The shadow an image casts: its coverage in colour, blurred, moved by
// offsetPx. One colour throughout, so only the coverage is blurred (a
// quarter of the work) and takes the colour after.
QImage castShadow(const QImage& content, const Shadow& s, double radiusPx, QPointF offsetPx)
{
    const int w = content.width(), h = content.height();
    QImage alpha(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y)
        coverageRow(alpha.scanLine(y), reinterpret_cast<const QRgb*>(content.constScanLine(y)), w);
    gaussianBlur(alpha, radiusPx);
    const double ix = std::floor(offsetPx.x()), iy = std::floor(offsetPx.y());
    const double fx = offsetPx.x() - ix, fy = offsetPx.y() - iy;
    if (fx > 1.0 / 64 || fy > 1.0 / 64)
        alpha = shiftedPlaneByFraction(alpha, fx, fy);
    const QRgb premultiplied = qPremultiply(s.color.rgba());
    // Moved by whole pixels as it takes the colour; outside is transparent.
    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    const int dx = int(ix), dy = int(iy);
    const int left = std::clamp(dx, 0, w), right = std::clamp(w + dx, left, w);
    for (int y = 0; y < h; ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        const int sy = y - dy;
        if (sy < 0 || sy >= h) {
            std::fill(out, out + w, QRgb(0));
            continue;
        }
        std::fill(out, out + left, QRgb(0));
        tintRow(out + left, alpha.constScanLine(sy) + (left - dx), right - left, premultiplied);
        std::fill(out + right, out + w, QRgb(0));
    }
    return shadow;
}

bool casts(const Shadow& s) { return s.color.alpha() > 0; }

} // namespace

namespace {

// The passes of one blur: an exact kernel per axis (2r + 1 weights in
// 1/65536), or three box passes of radius box.
struct BlurPasses {
    std::vector<uint32_t> rows, columns;
    int box = 0;
};

// A sampled Gaussian of this variance (in pixels squared), in 1/65536 that
// sum to exactly one.
std::vector<uint32_t> gaussianWeights(double variance)
{
    const double sigma = std::sqrt(variance);
    const int r = std::max(1, int(std::ceil(sigma * 3.0)));
    std::vector<double> g(2 * r + 1);
    double sum = 0;
    for (int k = -r; k <= r; ++k)
        sum += g[k + r] = std::exp(-double(k * k) / (2.0 * variance));
    std::vector<uint32_t> weights(g.size());
    int64_t total = 0;
    for (size_t i = 0; i < g.size(); ++i)
        total += weights[i] = uint32_t(std::lround(g[i] / sum * 65536.0));
    weights[size_t(r)] = uint32_t(int64_t(weights[size_t(r)]) + 65536 - total);
    return weights;
}

void runBlurPasses(QImage& image, const BlurPasses& passes)
{
    const bool plane = image.format() == QImage::Format_Alpha8;
    // Scratch images over buffers each thread keeps: faces blur several
    // layers a paint, and fresh pages for each cost more than the blur.
    // Rows start on whole words, as QImage wants.
    thread_local std::vector<uint32_t> scratch;
    const int width = image.width(), height = image.height();
    auto stride = [&](int w) { return plane ? (w + 3) & ~3 : 4 * w; };
    const size_t words = std::max(size_t(stride(width)) * size_t(height), size_t(stride(height)) * size_t(width)) / 4;
    if (scratch.size() < 3 * words || scratch.size() > 3 * std::max(words, kKeptScratchPixels))
        scratch = std::vector<uint32_t>(3 * words);
    auto scratchImage = [&](int i, int w, int h) {
        return QImage(reinterpret_cast<uchar*>(scratch.data() + size_t(i) * words), w, h, stride(w), image.format());
    };
    QImage tmp = scratchImage(0, width, height);
    QImage across = scratchImage(1, height, width), acrossOut = scratchImage(2, height, width);
    // Along the rows: down the columns of the transposed image.
    auto alongRows = [&](auto&& pass) {
        plane ? transpose8(image, across) : transpose(image, across);
        pass(across, acrossOut);
        plane ? transpose8(acrossOut, tmp) : transpose(acrossOut, tmp);
    };
    if (passes.box == 0) {
        alongRows([&](const QImage& in, QImage& out) { kernelPassV(in, out, passes.rows); });
        kernelPassV(tmp, image, passes.columns);
    } else {
        for (int pass = 0; pass < 3; ++pass) {
            alongRows([&](const QImage& in, QImage& out) { boxPassV(in, out, passes.box); });
            boxPassV(tmp, image, passes.box);
        }
    }
}

// Blurs far wider than a pixel are as exact at half resolution: the image
// is halved (a tent filter), blurred there by what is left of the
// variance, and doubled by weights whose transpose the halving is, so
// nothing moves and no colour is lost. Along an axis of even length the
// half-resolution samples fall between pixels; along an odd one on every
// other pixel, so the result stays mirror symmetric either way. One more
// sample reaches past each edge, for the halo spreading out there.
struct HalvedAxis {
    int n = 0;          // pixels at full resolution
    bool between = false;
    int half() const { return (n + (between ? 0 : 1)) / 2 + 2; }
    // The variance (in full pixels squared) halving and doubling add, the
    // same either way and at every pixel.
    static constexpr double variance() { return 1.5; }
};

// The reduced images hold levels as floats, so only the last doubling
// rounds: faint halos keep their amount and their centre. C channels a
// pixel, all weighed alike, so no colour ever exceeds its alpha.
struct PlaneF {
    int w = 0, h = 0, c = 1;
    std::vector<float> v;
    PlaneF(int width, int height, int channels)
        : w(width), h(height), c(channels), v(size_t(width) * size_t(height) * size_t(channels))
    {
    }
    int n() const { return w * c; }
    float* row(int y) { return v.data() + size_t(y) * size_t(n()); }
    const float* row(int y) const { return v.data() + size_t(y) * size_t(n()); }
};

// A pixel of the planes as one value: four channels in one vector, or
// one float (or, for the steps at full resolution, 16 bits). Rows of
// floats go four at a time.
using Float4 = float __attribute__((vector_size(16)));
using Short4 = uint16_t __attribute__((vector_size(8)));
template <int C>
using Pixel = std::conditional_t<C == 4, Float4, float>;
template <int C>
using Pixel16 = std::conditional_t<C == 4, Short4, uint16_t>;

template <int C, class T>
auto loadPixel(const T* p)
{
    std::conditional_t<std::is_same_v<T, float>, Pixel<C>, Pixel16<C>> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <int C>
void storePixel(float* p, Pixel<C> v)
{
    std::memcpy(p, &v, sizeof v);
}
template <int C>
Pixel<C> toFloat(Pixel16<C> v)
{
    if constexpr (C == 4)
        return __builtin_convertvector(v, Float4);
    else
        return float(v);
}

// out[i] = sum of k[t] * in[t][i] over the taps, four floats at a time.
KESTRUNE_WIDE_VECTORS void weighRows(float* __restrict out, const float* const* in, const float* k, int taps, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Float4 s = k[0] * loadPixel<4>(in[0] + i);
        for (int t = 1; t < taps; ++t)
            s += k[t] * loadPixel<4>(in[t] + i);
        storePixel<4>(out + i, s);
    }
    for (; i < n; ++i) {
        float s = k[0] * in[0][i];
        for (int t = 1; t < taps; ++t)
            s += k[t] * in[t][i];
        out[i] = s;
    }
}

// Samples x, x + 1, ... of a halved plane along its row, sixteen at a time
// while all their pixels lie inside, as the loop in halve does them one by
// one: sample x from the 16-bit sums from pixel 2x - 3 on. Where it stopped.
KESTRUNE_WIDE_VECTORS int halvedLevels(float* __restrict out, const uint16_t* __restrict v, int x, int w, bool between)
{
    using Float16 = float __attribute__((vector_size(64)));
    for (; 2 * x + 30 < w; x += 16) {
        const uint16_t* at = v + 2 * x - 3;
        Short16 a, b, c, d;
        std::memcpy(&a, at, sizeof a);
        std::memcpy(&b, at + 16, sizeof b);
        std::memcpy(&c, at + 2, sizeof c);
        std::memcpy(&d, at + 18, sizeof d);
        // Pixels 2x - 3 + 2m and the three after them, for m = 0..15.
        const Short16 p0 = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const Short16 p1 = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        const Short16 p2 = __builtin_shufflevector(c, d, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const Short16 p3 = __builtin_shufflevector(c, d, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        const Short16 sum = between ? p0 + 3 * p1 + 3 * p2 + p3 : 2 * (p0 + 2 * p1 + p2);
        const Float16 levels = __builtin_convertvector(sum, Float16) * (1.0f / 64);
        std::memcpy(out + x, &levels, sizeof levels);
    }
    return x;
}

// One halving: tent weights 1 3 3 1 (between) or 1 2 1 (on) from pixel
// 2j - 3 for sample j, down the columns first (on whole rows), then along
// the rows. In is a plane of floats, or the image's levels.
template <int C>
KESTRUNE_WIDE_VECTORS PlaneF halve(const PlaneF* plane, const QImage* image, const HalvedAxis& ax, const HalvedAxis& ay)
{
    const int w = ax.n, h = ay.n, n = w * C;
    PlaneF out(ax.half(), ay.half(), C);
    const float wts[2][4] = {{0.25f, 0.5f, 0.25f, 0}, {0.125f, 0.375f, 0.375f, 0.125f}};
    const float* wx = wts[ax.between];
    const float* wy = wts[ay.between];
    const int tapsY = ay.between ? 4 : 3;
    std::vector<float> none(static_cast<size_t>(n), 0.0f), column(static_cast<size_t>(n));
    std::vector<uint16_t> sums(static_cast<size_t>(n));
    const uchar* noBytes = reinterpret_cast<const uchar*>(none.data());
    for (int j = 0; j < out.h; ++j) {
        if (image) {
            // Levels times weights in eighths fit 16 bits, sixteen to a block.
            const uchar* in[4];
            for (int t = 0; t < 4; ++t) {
                const int y = 2 * j - 3 + t;
                in[t] = y >= 0 && y < h && t < tapsY ? image->constScanLine(y) : noBytes;
            }
            const uchar *__restrict a = in[0], *__restrict b = in[1], *__restrict c = in[2], *__restrict d = in[3];
            uint16_t* __restrict s = sums.data();
            int i = 0;
            for (; i + 16 <= n; i += 16) {
                Short16 ra, rb, rc, rd;
                widen16(ra, a + i);
                widen16(rb, b + i);
                widen16(rc, c + i);
                widen16(rd, d + i);
                const Short16 sum = ay.between ? ra + 3 * (rb + rc) + rd : 2 * (ra + 2 * rb + rc);
                std::memcpy(s + i, &sum, sizeof sum);
            }
            for (; i < n; ++i)
                s[i] = uint16_t(ay.between ? a[i] + 3 * b[i] + 3 * c[i] + d[i] : 2 * (a[i] + 2 * b[i] + c[i]));
            // Along the row in eighths again: at most 255 x 64 in 16 bits.
            float* o = out.row(j);
            const uint16_t* __restrict v = sums.data();
            for (int x = 0; x < out.w; ++x) {
                if constexpr (C == 1) {
                    if (x == 2) {
                        x = halvedLevels(o, v, x, w, ax.between);
                        if (x >= out.w)
                            break;
                    }
                }
                const int x0 = 2 * x - 3;
                Pixel16<C> p {};
                if (x0 >= 0 && x0 + 3 < w) {
                    if (ax.between)
                        p = loadPixel<C>(v + x0 * C) + 3 * loadPixel<C>(v + (x0 + 1) * C)
                            + 3 * loadPixel<C>(v + (x0 + 2) * C) + loadPixel<C>(v + (x0 + 3) * C);
                    else
                        p = 2 * (loadPixel<C>(v + x0 * C) + 2 * loadPixel<C>(v + (x0 + 1) * C)
                                 + loadPixel<C>(v + (x0 + 2) * C));
                } else {
                    const uint16_t wts16[2][4] = {{2, 4, 2, 0}, {1, 3, 3, 1}};
                    for (int t = 0; t < 4; ++t)
                        if (x0 + t >= 0 && x0 + t < w)
                            p += wts16[ax.between][t] * loadPixel<C>(v + (x0 + t) * C);
                }
                storePixel<C>(o + x * C, toFloat<C>(p) * (1.0f / 64));
            }
            continue;
        }
        const float* in[4];
        for (int t = 0; t < 4; ++t) {
            const int y = 2 * j - 3 + t;
            in[t] = y >= 0 && y < h ? plane->row(y) : none.data();
        }
        weighRows(column.data(), in, wy, tapsY, n);
        float* o = out.row(j);
        const float* col = column.data();
        for (int s = 0; s < out.w; ++s) {
            const int x0 = 2 * s - 3;
            Pixel<C> v {};
            for (int t = 0; t < 4; ++t)
                if (x0 + t >= 0 && x0 + t < w)
                    v += wx[t] * loadPixel<C>(col + (x0 + t) * C);
            storePixel<C>(o + s * C, v);
        }
    }
    return out;
}

// A box of 2r + 1 samples whose two ends reach one sample further at
// weight alpha: its variance runs smoothly with alpha, so three of them
// give any variance, where whole boxes jump.
struct ExtendedBox {
    int r = 0;
    float alpha = 0, scale = 1;
    explicit ExtendedBox(double variance)
    {
        while (double(r + 1) * double(r + 2) / 3.0 <= variance)
            ++r;
        const double a = (2.0 * r + 1.0) * (variance - double(r) * double(r + 1) / 3.0)
            / (2.0 * ((r + 1.0) * (r + 1.0) - variance));
        alpha = float(std::clamp(a, 0.0, 1.0));
        scale = float(1.0 / (2.0 * r + 1.0 + 2.0 * alpha));
    }
};

// Down the columns (one row's worth of running sums at a time).
KESTRUNE_WIDE_VECTORS void boxPassColumns(PlaneF& p, const ExtendedBox& b)
{
    const int n = p.n(), h = p.h;
    PlaneF out(p.w, h, p.c);
    std::vector<float> sum(static_cast<size_t>(n), 0.0f);
    std::vector<float> none(static_cast<size_t>(n), 0.0f);
    auto row = [&](int y) { return y >= 0 && y < h ? p.row(y) : none.data(); };
    for (int y = -b.r; y < b.r; ++y) {
        const float* in = row(y);
        for (int i = 0; i < n; ++i)
            sum[size_t(i)] += in[i];
    }
    float* __restrict s = sum.data();
    const float alpha = b.alpha, scale = b.scale;
    for (int y = 0; y < h; ++y) {
        const float* __restrict add = row(y + b.r);
        const float* __restrict before = row(y - b.r - 1);
        const float* __restrict after = row(y + b.r + 1);
        const float* __restrict drop = row(y - b.r);
        float* __restrict o = out.row(y);
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            const Float4 sum4 = loadPixel<4>(s + i) + loadPixel<4>(add + i);
            storePixel<4>(o + i, (sum4 + alpha * (loadPixel<4>(before + i) + loadPixel<4>(after + i))) * scale);
            storePixel<4>(s + i, sum4 - loadPixel<4>(drop + i));
        }
        for (; i < n; ++i) {
            s[i] += add[i];
            o[i] = (s[i] + alpha * (before[i] + after[i])) * scale;
            s[i] -= drop[i];
        }
    }
    p.v.swap(out.v);
}

// Along the rows, a pixel at a time.
template <int C>
KESTRUNE_WIDE_VECTORS void boxPassRows(PlaneF& p, const ExtendedBox& b)
{
    const int w = p.w, r = b.r;
    std::vector<float> line(size_t(w + 2 * r + 2) * C, 0.0f);
    for (int y = 0; y < p.h; ++y) {
        float* row = p.row(y);
        // The row with r + 1 zeros either side.
        std::copy(row, row + w * C, line.begin() + (r + 1) * C);
        const float* in = line.data() + (r + 1) * C;
        Pixel<C> s {};
        for (int x = -r; x < r; ++x)
            s += loadPixel<C>(in + x * C);
        for (int x = 0; x < w; ++x) {
            s += loadPixel<C>(in + (x + r) * C);
            storePixel<C>(row + x * C,
                          (s + b.alpha * (loadPixel<C>(in + (x - r - 1) * C) + loadPixel<C>(in + (x + r + 1) * C))) * b.scale);
            s -= loadPixel<C>(in + (x - r) * C);
        }
    }
}

// Back up, each pixel from up to three samples: between samples 3/4 of
// the nearer and 1/4 of the other (bilinear); on a sample 3/4 of it and
// 1/8 of each neighbour, halfway half of each, so every pixel gets the
// same variance, and the halving is this doubling's transpose.
struct UpTaps {
    int index[3];
    float weight[3];
};

UpTaps upTaps(const HalvedAxis& a, int x)
{
    const int j = x / 2 + 1;
    if (a.between)
        return x % 2 ? UpTaps {{j, j + 1, j}, {0.75f, 0.25f, 0}} : UpTaps {{j, j - 1, j}, {0.75f, 0.25f, 0}};
    return x % 2 ? UpTaps {{j, j + 1, j}, {0.5f, 0.5f, 0}} : UpTaps {{j - 1, j, j + 1}, {0.125f, 0.75f, 0.125f}};
}

// Store(y, row) takes each doubled row.
template <int C, class Store>
void doublePlane(const PlaneF& src, const HalvedAxis& ax, const HalvedAxis& ay, const Store& store)
{
    const int n = src.n();
    std::vector<float> column(static_cast<size_t>(n)), out(size_t(ax.n) * C);
    for (int y = 0; y < ay.n; ++y) {
        const UpTaps t = upTaps(ay, y);
        const float* in[3] = {src.row(t.index[0]), src.row(t.index[1]), src.row(t.index[2])};
        weighRows(column.data(), in, t.weight, t.weight[2] != 0 ? 3 : 2, n);
        const float* col = column.data();
        float* o = out.data();
        // Pixel x from samples x / 2 + 1 and its neighbours.
        for (int x = 0; x < ax.n; ++x) {
            const Pixel<C> at = loadPixel<C>(col + (x / 2 + 1) * C);
            Pixel<C> v;
            if (ax.between)
                v = 0.75f * at + 0.25f * loadPixel<C>(col + (x % 2 ? x / 2 + 2 : x / 2) * C);
            else if (x % 2)
                v = 0.5f * at + 0.5f * loadPixel<C>(col + (x / 2 + 2) * C);
            else
                v = 0.75f * at + 0.125f * loadPixel<C>(col + (x / 2) * C) + 0.125f * loadPixel<C>(col + (x / 2 + 2) * C);
            storePixel<C>(o + x * C, v);
        }
        store(y, out.data());
    }
}

// The last doubling of a plane along a row, 32 pixels at a time, as the
// pixel by pixel loop below does it; how many pixels it did.
KESTRUNE_WIDE_VECTORS int doubledLevels(uchar* __restrict out, const uint16_t* __restrict col, int n, bool between)
{
    using Bytes32 = uchar __attribute__((vector_size(32)));
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        Short16 before, at, after;
        std::memcpy(&before, col + x / 2, sizeof before);
        std::memcpy(&at, col + x / 2 + 1, sizeof at);
        std::memcpy(&after, col + x / 2 + 2, sizeof after);
        Short16 even, odd;
        if (between) {
            even = 6 * at + 2 * before;
            odd = 6 * at + 2 * after;
        } else {
            even = 6 * at + before + after;
            odd = 4 * at + 4 * after;
        }
        const Bytes16 e = __builtin_convertvector((even + 128) >> 8, Bytes16);
        const Bytes16 o = __builtin_convertvector((odd + 128) >> 8, Bytes16);
        const Bytes32 both = __builtin_shufflevector(e, o, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23, 8, 24,
                                                     9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
        std::memcpy(out + x, &both, sizeof both);
    }
    return x;
}

// Levels of a plane in 1/32, held to 0..255, eight at a time as the loop
// in blurReduced does them one by one; how many it did.
KESTRUNE_WIDE_VECTORS int fixedLevels(uint16_t* __restrict out, const float* __restrict in, int n)
{
    using Float8 = float __attribute__((vector_size(32)));
    using Int8 = int __attribute__((vector_size(32)));
    using Short8 = uint16_t __attribute__((vector_size(16)));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        Float8 v;
        std::memcpy(&v, in + x, sizeof v);
        v = v * 32.0f + 0.5f;
        v = v > 0.0f ? v : 0.0f;
        v = v < 8160.0f ? v : 8160.0f;
        const Short8 levels = __builtin_convertvector(__builtin_convertvector(v, Int8), Short8);
        std::memcpy(out + x, &levels, sizeof levels);
    }
    return x;
}

// The narrowest blur (standard deviation in pixels) done at a reduced
// resolution: the bilinear doubling of a narrower one shows its corners.
constexpr double kReducedFromSigma = 2.0;
constexpr int kMostHalvings = 3;

template <int C>
void blurReduced(QImage& image, double variance, const std::vector<HalvedAxis>& xs, const std::vector<HalvedAxis>& ys)
{
    const int halvings = int(xs.size());
    std::vector<PlaneF> levels;
    levels.push_back(halve<C>(nullptr, &image, xs[0], ys[0]));
    for (int l = 1; l < halvings; ++l)
        levels.push_back(halve<C>(&levels.back(), nullptr, xs[size_t(l)], ys[size_t(l)]));
    // What is left of the variance, per axis, in the smallest image's
    // pixels, in three passes that make it as smooth as the full blur's.
    double vx = variance, vy = variance, scale = 1;
    for (int l = 0; l < halvings; ++l, scale *= 4) {
        vx -= scale * HalvedAxis::variance();
        vy -= scale * HalvedAxis::variance();
    }
    const ExtendedBox bx(vx / scale / 3), by(vy / scale / 3);
    for (int pass = 0; pass < 3; ++pass) {
        boxPassRows<C>(levels.back(), bx);
        boxPassColumns(levels.back(), by);
    }
    for (int l = halvings; l-- > 1;) {
        PlaneF& dst = levels[size_t(l) - 1];
        doublePlane<C>(levels[size_t(l)], xs[size_t(l)], ys[size_t(l)],
                       [&](int y, const float* row) { std::copy(row, row + dst.n(), dst.row(y)); });
    }
    // The last doubling at full resolution goes in 16 bits: levels in
    // 1/32, weights in eighths. Float sums that add and take away are not
    // monotone, so colour is held to its alpha first.
    const PlaneF& low = levels.front();
    const int n = low.n();
    std::vector<uint16_t> fixed(size_t(n) * size_t(low.h));
    for (int y = 0; y < low.h; ++y) {
        const float* in = low.row(y);
        uint16_t* o = fixed.data() + size_t(y) * size_t(n);
        int x = 0;
        if constexpr (C == 1)
            x = fixedLevels(o, in, low.w);
        for (; x < low.w; ++x) {
            Pixel<C> v = loadPixel<C>(in + x * C) * 32.0f + 0.5f;
            v = v > 0.0f ? v : 0.0f;
            v = v < 8160.0f ? v : 8160.0f;
            if constexpr (C == 4) {
                const Float4 alpha = Float4 {v[3], v[3], v[3], v[3]};
                v = v < alpha ? v : alpha;
                using Int4 = int __attribute__((vector_size(16)));
                const Short4 sv = __builtin_convertvector(__builtin_convertvector(v, Int4), Short4);
                std::memcpy(o + x * C, &sv, sizeof sv);
            } else {
                o[x] = uint16_t(v);
            }
        }
    }
    const HalvedAxis& ax = xs[0];
    const HalvedAxis& ay = ys[0];
    std::vector<uint16_t> column(static_cast<size_t>(n));
    for (int y = 0; y < ay.n; ++y) {
        const UpTaps t = upTaps(ay, y);
        const uint16_t* __restrict a = fixed.data() + size_t(t.index[0]) * size_t(n);
        const uint16_t* __restrict b = fixed.data() + size_t(t.index[1]) * size_t(n);
        const uint16_t* __restrict d = fixed.data() + size_t(t.index[2]) * size_t(n);
        const uint16_t wa = uint16_t(t.weight[0] * 8), wb = uint16_t(t.weight[1] * 8), wd = uint16_t(t.weight[2] * 8);
        uint16_t* __restrict col = column.data();
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            Short16 va, vb, vd;
            std::memcpy(&va, a + i, sizeof va);
            std::memcpy(&vb, b + i, sizeof vb);
            std::memcpy(&vd, d + i, sizeof vd);
            const Short16 sum = (wa * va + wb * vb + wd * vd + 4) >> 3;
            std::memcpy(col + i, &sum, sizeof sum);
        }
        for (; i < n; ++i)
            col[i] = uint16_t((wa * a[i] + wb * b[i] + wd * d[i] + 4) >> 3);
        // Along the row: 1/32 levels times eighths, rounded to levels.
        uchar* o = image.scanLine(y);
        auto put = [&](int x, Pixel16<C> v) {
            v = (v + 128) >> 8;
            if constexpr (C == 4) {
                using Bytes4 = uchar __attribute__((vector_size(4)));
                const Bytes4 bytes = __builtin_convertvector(v, Bytes4);
                std::memcpy(o + 4 * x, &bytes, 4);
            } else {
                o[x] = uchar(v);
            }
        };
        // Pixels 2i and 2i + 1 from samples i, i + 1 and i + 2.
        int x = 0;
        if constexpr (C == 1)
            x = doubledLevels(o, col, ax.n, ax.between);
        for (; x < ax.n; x += 2) {
            const int i = x / 2;
            const Pixel16<C> before = loadPixel<C>(col + i * C), at = loadPixel<C>(col + (i + 1) * C),
                             after = loadPixel<C>(col + (i + 2) * C);
            if (ax.between) {
                put(x, 6 * at + 2 * before);
                if (x + 1 < ax.n)
                    put(x + 1, 6 * at + 2 * after);
            } else {
                put(x, 6 * at + before + after);
                if (x + 1 < ax.n)
                    put(x + 1, 4 * at + 4 * after);
            }
        }
    }
}

} // namespace

namespace {

void blur(QImage& image, double radius, bool mayReduce);

} // namespace

void gaussianBlur(QImage& image, double radius) { blur(image, radius, true); }

void gaussianBlurAtFullResolution(QImage& image, double radius) { blur(image, radius, false); }

namespace {

void blur(QImage& image, double radius, bool mayReduce)
{
    if (!(radius > 0) || image.isNull())
        return;
    // A plane of alpha alone (a one-colour shadow) blurs as it is.
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_Alpha8)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool plane = image.format() == QImage::Format_Alpha8;
    const double sigma = radius / 2.0;
    const double dpr = image.devicePixelRatio();
    if (sigma < 2.0) {
        // Box passes cannot be narrower than three pixels: small blurs take the exact kernel.
        const std::vector<uint32_t> weights = gaussianWeights(sigma * sigma);
        runBlurPasses(image, BlurPasses {weights, weights, 0});
        image.setDevicePixelRatio(dpr);
        return;
    }
    // Three box passes of width sqrt(4 sigma^2 + 1) approximate a Gaussian of sigma = radius / 2.
    const int r = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    // Their variance, r (r + 1), is what a reduced blur keeps.
    const double variance = double(r) * double(r + 1);
    std::vector<HalvedAxis> xs, ys;
    {
        HalvedAxis x {image.width(), image.width() % 2 == 0}, y {image.height(), image.height() % 2 == 0};
        double vx = variance, vy = variance, scale = 1;
        while (mayReduce && int(xs.size()) < kMostHalvings) {
            vx -= scale * x.variance();
            vy -= scale * y.variance();
            scale *= 4;
            if (std::min(vx, vy) / scale < kReducedFromSigma * kReducedFromSigma || x.n < 4 || y.n < 4)
                break;
            xs.push_back(x);
            ys.push_back(y);
            x = HalvedAxis {x.half(), x.half() % 2 == 0};
            y = HalvedAxis {y.half(), y.half() % 2 == 0};
        }
    }
    if (!xs.empty()) {
        if (plane)
            blurReduced<1>(image, variance, xs, ys);
        else
            blurReduced<4>(image, variance, xs, ys);
    } else {
        runBlurPasses(image, BlurPasses {{}, {}, r});
    }
    image.setDevicePixelRatio(dpr);
}

} // namespace

Layer::Layer(const QRectF& bounds, double devicePixelRatio)
    : bounds_(bounds)
    , dpr_(std::max(1.0, devicePixelRatio))
{
    const QSize px(std::max(1, int(std::ceil(bounds.width() * dpr_))), std::max(1, int(std::ceil(bounds.height() * dpr_))));
    image_ = QImage(px, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
}

Layer Layer::over(const QPainter& p, const QRectF& bounds, double pad)
{
    const double dpr = deviceRatio(p);
    const QTransform world = p.worldTransform();
    QRectF area = visibleArea(p).adjusted(-pad, -pad, pad, pad);
    if (bounds.isValid())
        area &= world.mapRect(bounds).adjusted(-pad, -pad, pad, pad);
    // Whole device pixels, so what goes through the layer is not resampled.
    const int left = int(std::floor(area.left() * dpr)), top = int(std::floor(area.top() * dpr));
    const int right = int(std::ceil(area.right() * dpr)), bottom = int(std::ceil(area.bottom() * dpr));
    Layer layer(QRectF(), dpr);
    layer.screen_ = true;
    layer.paintTransform_ = world;
    layer.unitScale_ = lengthScale(world);
    if (area.isEmpty() || right <= left || bottom <= top) {
        layer.image_ = QImage();
        return layer;
    }
    layer.bounds_ = QRectF(left / dpr, top / dpr, (right - left) / dpr, (bottom - top) / dpr);
    layer.image_ = QImage(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
    layer.image_.fill(Qt::transparent);
    return layer;
}

bool Layer::isEmpty() const { return image_.isNull(); }

void Layer::paint(const DrawFn& fn, QPainter::CompositionMode mode)
{
    if (image_.isNull())
        return;
    // The painter must see the layer's ratio, not a scale: what fn draws
    // through the kit's caches (or effects of its own) is rasterised at the
    // ratio its painter reports. The layer keeps counting in pixels.
    QImage atRatio(image_.bits(), image_.width(), image_.height(), image_.bytesPerLine(), image_.format());
    atRatio.setDevicePixelRatio(dpr_);
    QPainter p(&atRatio);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(-bounds_.topLeft());
    if (screen_)
        p.setWorldTransform(paintTransform_, true);
    p.setCompositionMode(mode);
    fn(p);
}

void Layer::maskWith(const DrawFn& mask)
{
    if (image_.isNull())
        return;
    Layer m = *this;
    m.image_ = QImage(image_.size(), QImage::Format_ARGB32_Premultiplied);
    m.image_.fill(Qt::transparent);
    m.paint(mask);
    QPainter p(&image_);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, m.image_);
}

void Layer::clipTo(const QPainterPath& mask)
{
    maskWith([&](QPainter& p) { p.fillPath(mask, Qt::black); });
}

void Layer::tint(const QColor& color)
{
    if (image_.isNull())
        return;
    QPainter p(&image_);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image_.rect(), color);
}

void Layer::blur(double radius)
{
    gaussianBlur(image_, radius * unitScale_ * dpr_);
}

void Layer::drawInto(QPainter& p, QPainter::CompositionMode mode, QPointF offset, double opacity) const
{
    if (image_.isNull())
        return;
    p.save();
    if (screen_)
        p.resetTransform();
    const QPointF devicePos = (bounds_.topLeft() + offset) * dpr_;
    if (screen_ && deviceRatio(p) == dpr_ && devicePos == QPointF(std::round(devicePos.x()), std::round(devicePos.y()))) {
        // Pixel for pixel: the plain blit, not the smoothing path Qt takes
        // for any scale (threaded, and many times slower).
        // A view of the pixels, not a copy: setting the ratio on a shared
        // image would copy it whole. Nothing writes through it.
        QImage atRatio(const_cast<uchar*>(image_.constBits()), image_.width(), image_.height(), image_.bytesPerLine(),
                       image_.format());
        atRatio.setDevicePixelRatio(dpr_);
        p.setCompositionMode(mode);
        p.setOpacity(p.opacity() * opacity);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(bounds_.topLeft() + offset, atRatio);
        p.restore();
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(mode);
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(QRectF(bounds_.topLeft() + offset, bounds_.size()), image_, QRectF(image_.rect()));
    p.restore();
}

namespace {

// Draws the shadows of fn's content (and the content, when asked) through one layer.
void drawShadowed(QPainter& p, const std::vector<Shadow>& shadows, const DrawFn& fn, const QRectF& bounds,
                  bool withContent)
{
    std::vector<Shadow> active;
    for (const Shadow& s : shadows)
        if (casts(s))
            active.push_back(s);
    if (active.empty()) {
        if (withContent) {
            p.save();
            fn(p);
            p.restore();
        }
        return;
    }
    const double scale = lengthScale(p.worldTransform());
    double pad = 0;
    for (const Shadow& s : active)
        pad += spread(std::max(0.0, s.radius) * scale) + std::max(std::abs(s.offset.x()), std::abs(s.offset.y())) * scale;
    Layer layer = Layer::over(p, bounds, pad);
    if (layer.isEmpty())
        return;
    layer.paint(fn);
    const double dpr = deviceRatio(p);
    QImage acc = layer.image();
    for (size_t i = 0; i < active.size(); ++i) {
        const Shadow& s = active[i];
        QImage shadow = castShadow(acc, s, std::max(0.0, s.radius) * scale * dpr, s.offset * scale * dpr);
        const bool last = i + 1 == active.size();
        if (!last || withContent) {
            QPainter sp(&shadow);
            sp.drawImage(0, 0, acc);
            sp.end();
        }
        acc = shadow;
    }
    layer.image() = acc;
    layer.drawInto(p);
}

} // namespace

void withShadow(QPainter& p, const Shadow& shadow, const DrawFn& fn, const QRectF& bounds)
{
    drawShadowed(p, {shadow}, fn, bounds, true);
}

void withShadows(QPainter& p, const std::vector<Shadow>& shadows, const DrawFn& fn, const QRectF& bounds)
{
    drawShadowed(p, shadows, fn, bounds, true);
}

void withGlow(QPainter& p, const QColor& color, double radius, const DrawFn& fn, const QRectF& bounds)
{
    drawShadowed(p, {Shadow {color, radius, {}}}, fn, bounds, true);
}

void withOwnGlow(QPainter& p, double radius, double opacity, const DrawFn& fn, const QRectF& bounds)
{
    if (radius > 0 && opacity > 0) {
        Layer layer = Layer::over(p, bounds, spread(radius * lengthScale(p.worldTransform())));
        layer.paint(fn);
        layer.blur(radius);
        layer.drawInto(p, QPainter::CompositionMode_SourceOver, {}, std::min(opacity, 1.0));
    }
    p.save();
    fn(p);
    p.restore();
}

namespace {

// Shadow i of a chain, cast by the content and the shadows before it.
void castOneOfChain(QPainter& p, const std::vector<Shadow>& shadows, size_t i, const DrawFn& fn, const QRectF& bounds)
{
    const std::vector<Shadow> before(shadows.begin(), shadows.begin() + std::ptrdiff_t(i));
    drawShadowOf(p, shadows[i], [&](QPainter& r) {
        if (before.empty())
            fn(r);
        else
            withShadows(r, before, fn, bounds);
    }, bounds);
}

// dst (2w x 2h) = src smoothly doubled, sampled at pixel centres as Qt's
// bilinear scaling does: each pixel 3/4 its nearest source pixel, 1/4 the
// next one out, along each axis; edges repeat. Premultiplied, so no colour
// exceeds its alpha.
// Rows first to last (exclusive) of dst alone.
KESTRUNE_WIDE_VECTORS void doubleSmoothly(const QImage& src, QImage& dst, int first, int last)
{
    const int w = src.width(), h = src.height(), n = 4 * w;
    thread_local std::vector<uint16_t> column;
    column.resize(size_t(n));
    uint16_t* __restrict col = column.data();
    for (int y = first; y < last; ++y) {
        const int sy = y / 2, other = std::clamp(y % 2 ? sy + 1 : sy - 1, 0, h - 1);
        const uchar* __restrict a = src.constScanLine(sy);
        const uchar* __restrict b = src.constScanLine(other);
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            Short16 va, vb;
            widen16(va, a + i);
            widen16(vb, b + i);
            const Short16 sum = 3 * va + vb;
            std::memcpy(col + i, &sum, sizeof sum);
        }
        for (; i < n; ++i)
            col[i] = uint16_t(3 * a[i] + b[i]);
        // Not scanLine(): rows of dst are doubled on two threads at once.
        uchar* __restrict o = const_cast<uchar*>(dst.constScanLine(y));
        using Bytes4 = uchar __attribute__((vector_size(4)));
        auto put = [&](int x, Short4 before, Short4 at, Short4 after) {
            const Bytes4 left = __builtin_convertvector((3 * at + before + 8) >> 4, Bytes4);
            const Bytes4 right = __builtin_convertvector((3 * at + after + 8) >> 4, Bytes4);
            std::memcpy(o + 8 * x, &left, 4);
            std::memcpy(o + 8 * x + 4, &right, 4);
        };
        const Short4 first = loadPixel<4>(col);
        if (w == 1) {
            put(0, first, first, first);
            continue;
        }
        put(0, first, first, loadPixel<4>(col + 4));
        // Four pixels at a time between the edges, their halves interleaved.
        using Pixels4 = uint32_t __attribute__((vector_size(16)));
        int x = 1;
        for (; x + 5 <= w; x += 4) {
            Short16 before, at, after;
            std::memcpy(&before, col + 4 * (x - 1), sizeof before);
            std::memcpy(&at, col + 4 * x, sizeof at);
            std::memcpy(&after, col + 4 * (x + 1), sizeof after);
            Pixels4 left, right;
            const Bytes16 l = __builtin_convertvector((3 * at + before + 8) >> 4, Bytes16);
            const Bytes16 r = __builtin_convertvector((3 * at + after + 8) >> 4, Bytes16);
            std::memcpy(&left, &l, sizeof left);
            std::memcpy(&right, &r, sizeof right);
            const Pixels4 low = __builtin_shufflevector(left, right, 0, 4, 1, 5);
            const Pixels4 high = __builtin_shufflevector(left, right, 2, 6, 3, 7);
            std::memcpy(o + 8 * x, &low, sizeof low);
            std::memcpy(o + 8 * x + 16, &high, sizeof high);
        }
        Short4 before = loadPixel<4>(col + 4 * (x - 1)), at = loadPixel<4>(col + 4 * x);
        for (; x + 1 < w; ++x) {
            const Short4 after = loadPixel<4>(col + 4 * (x + 1));
            put(x, before, at, after);
            before = at;
            at = after;
        }
        put(w - 1, before, at, at);
    }
}

// fn drawn at half of p's device resolution over bounds (p's coordinates),
// on a grid of even device pixels, then doubled by the kit and blitted pixel
// for pixel: the soft halos without Qt's threaded smooth scaling.
void drawAtHalfResolution(QPainter& p, const DrawFn& fn, const QRectF& bounds)
{
    const double dpr = deviceRatio(p);
    const QTransform world = p.worldTransform();
    const QRectF reached = world.mapRect(bounds);
    const QRectF area = reached & visibleArea(p);
    if (area.isEmpty())
        return;
    // Pairs of device pixels counted from the bounds' corner, not the
    // device's: the same halo whether drawn onto the screen or into a
    // cached layer at some odd pixel of it. left and top in half pixels
    // from the corner's device pixel (ox, oy).
    const int ox = int(std::floor(reached.left() * dpr)), oy = int(std::floor(reached.top() * dpr));
    const int left = int(std::floor((area.left() * dpr - ox) / 2)), top = int(std::floor((area.top() * dpr - oy) / 2));
    const int right = int(std::ceil((area.right() * dpr - ox) / 2)), bottom = int(std::ceil((area.bottom() * dpr - oy) / 2));
    if (right <= left || bottom <= top)
        return;
    // Over buffers each thread keeps, as the blur's: fresh pages for each
    // cost more than the doubling.
    const int hw = right - left, hh = bottom - top;
    thread_local std::vector<uint32_t> halfPixels, fullPixels;
    const size_t halfSize = size_t(hw) * size_t(hh);
    if (halfPixels.size() < halfSize || halfPixels.size() > std::max(halfSize, kKeptScratchPixels))
        halfPixels = std::vector<uint32_t>(halfSize);
    if (fullPixels.size() < 4 * halfSize || fullPixels.size() > 4 * std::max(halfSize, kKeptScratchPixels))
        fullPixels = std::vector<uint32_t>(4 * halfSize);
    QImage half(reinterpret_cast<uchar*>(halfPixels.data()), hw, hh, 4 * hw, QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::transparent);
    {
        // As withReducedResolution: the content's effects see the halved
        // scale as the painter's, its cached layers the halved ratio.
        const double ratio = std::max(1.0, dpr / 2);
        QImage atRatio(half.bits(), half.width(), half.height(), half.bytesPerLine(), half.format());
        atRatio.setDevicePixelRatio(ratio);
        QPainter q(&atRatio);
        q.setRenderHint(QPainter::Antialiasing);
        q.setRenderHint(QPainter::TextAntialiasing);
        q.setWorldTransform(world * QTransform::fromScale(dpr, dpr) * QTransform::fromTranslate(-ox, -oy)
                            * QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(-left, -top)
                            * QTransform::fromScale(1 / ratio, 1 / ratio));
        fn(q);
    }
    QImage full(reinterpret_cast<uchar*>(fullPixels.data()), 2 * hw, 2 * hh, 8 * hw, QImage::Format_ARGB32_Premultiplied);
    full.setDevicePixelRatio(dpr);
    const int x0 = ox + 2 * left, y0 = oy + 2 * top;
    // A wide halo onto an image, at a ratio that puts it on whole device
    // pixels: its top and bottom halves doubled and blitted on two cores,
    // each through a painter of its own over those rows of the image, as
    // the one blit below would put them.
    QImage* device = unclippedImageOf(p);
    constexpr int kSplitPixels = 96 * 1024;
    if (device && dpr == 2 && full.height() >= 64 && full.width() * full.height() >= kSplitPixels) {
        const QPainter::CompositionMode mode = p.compositionMode();
        const double opacity = p.opacity();
        const QPainter::RenderHints hints = p.renderHints() & ~QPainter::SmoothPixmapTransform;
        auto doubleRows = [&](int first, int last) {
            doubleSmoothly(half, full, first, last);
            const int from = std::clamp(y0 + first, 0, device->height()), to = std::clamp(y0 + last, 0, device->height());
            if (to <= from)
                return;
            QImage rows(full.constBits() + qsizetype(from - y0) * full.bytesPerLine(), full.width(), to - from,
                        full.bytesPerLine(), full.format());
            rows.setDevicePixelRatio(dpr);
            // Not scanLine(): p is painting on this very buffer, which must not detach.
            QImage band(const_cast<uchar*>(device->constScanLine(from)), device->width(), to - from,
                        device->bytesPerLine(), device->format());
            band.setDevicePixelRatio(dpr);
            QPainter q(&band);
            q.setRenderHints(hints);
            q.setCompositionMode(mode);
            q.setOpacity(opacity);
            q.drawImage(QPointF(x0 / dpr, 0), rows);
        };
        const int mid = full.height() / 2;
        runInParallel({[&] { doubleRows(0, mid); }, [&] { doubleRows(mid, full.height()); }});
        return;
    }
    doubleSmoothly(half, full, 0, full.height());
    p.save();
    p.resetTransform();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(x0 / dpr, y0 / dpr), full);
    p.restore();
}

// The halos at one pixel a point; false when they are too tight for it (or
// there is no bounds), and nothing was drawn.
bool castSoftShadows(QPainter& p, const std::vector<Shadow>& shadows, const DrawFn& fn, const QRectF& bounds,
                     std::optional<size_t> only = std::nullopt)
{
    const double scale = deviceRatio(p) * lengthScale(p.worldTransform());
    double tightest = std::numeric_limits<double>::infinity(), reach = 2;
    for (const Shadow& s : shadows)
        if (casts(s)) {
            tightest = std::min(tightest, s.radius);
            reach += 1.5 * s.radius + std::max(std::abs(s.offset.x()), std::abs(s.offset.y()));
        }
    const double factor = std::min(scale, tightest);
    if (!std::isfinite(tightest) || !(factor >= 1.5) || !bounds.isValid())
        return false;
    const auto cast = [&](QPainter& q) {
        // Back to front; each shadow is cast by what lies before it.
        for (size_t i = shadows.size(); i-- > 0;)
            if (!only || i == *only)
                castOneOfChain(q, shadows, i, fn, bounds);
    };
    const QRectF reached = bounds.adjusted(-reach, -reach, reach, reach);
    // Halving (no coarser than asked) when the painter is neither turned nor
    // sheared, so the doubled pixels land on the device's.
    const QTransform w = p.worldTransform();
    if (factor >= 2 && factor < 3 && w.type() <= QTransform::TxScale && w.m11() > 0 && w.m22() > 0)
        drawAtHalfResolution(p, cast, reached);
    else
        withReducedResolution(p, factor, cast, reached);
    return true;
}

} // namespace

void drawSoftShadowsOf(QPainter& p, const std::vector<Shadow>& shadows, const DrawFn& fn, const QRectF& bounds,
                       std::optional<size_t> only)
{
    if (only && *only >= shadows.size())
        return;
    if (castSoftShadows(p, shadows, fn, bounds, only))
        return;
    for (size_t i = shadows.size(); i-- > 0;)
        if (!only || i == *only)
            castOneOfChain(p, shadows, i, fn, bounds);
}

void withSoftShadows(QPainter& p, const std::vector<Shadow>& shadows, const DrawFn& fn, const QRectF& bounds)
{
    if (!castSoftShadows(p, shadows, fn, bounds)) {
        withShadows(p, shadows, fn, bounds);
        return;
    }
    p.save();
    fn(p);
    p.restore();
}

void drawShadowOf(QPainter& p, const Shadow& shadow, const DrawFn& fn, const QRectF& bounds)
{
    drawShadowed(p, {shadow}, fn, bounds, false);
}

void withBlur(QPainter& p, double radius, const DrawFn& fn, const QRectF& bounds)
{
    if (!(radius > 0)) {
        p.save();
        fn(p);
        p.restore();
        return;
    }
    Layer layer = Layer::over(p, bounds, spread(radius * lengthScale(p.worldTransform())));
    layer.paint(fn);
    layer.blur(radius);
    layer.drawInto(p);
}

void withMask(QPainter& p, const DrawFn& mask, const DrawFn& content, const QRectF& bounds)
{
    Layer layer = Layer::over(p, bounds);
    layer.paint(content);
    layer.maskWith(mask);
    layer.drawInto(p);
}

void withMask(QPainter& p, const QPainterPath& mask, const DrawFn& content, const QRectF& bounds)
{
    withMask(p, [&](QPainter& q) { q.fillPath(mask, Qt::black); }, content,
             bounds.isValid() ? bounds : mask.boundingRect());
}

void withGroup(QPainter& p, const DrawFn& fn, double opacity, QPainter::CompositionMode mode, const QRectF& bounds)
{
    Layer layer = Layer::over(p, bounds);
    layer.paint(fn);
    layer.drawInto(p, mode, {}, opacity);
}

void drawGlow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius)
{
    if (!(radius > 0) || shape.isEmpty())
        return;
    drawShadowOf(p, Shadow {color, radius, {}}, [&](QPainter& q) { q.fillPath(shape, Qt::black); },
                 shape.boundingRect());
}

void drawDropShadow(QPainter& p, const QPainterPath& shape, const QColor& color, double blurRadius, QPointF offset)
{
    if (shape.isEmpty())
        return;
    drawShadowOf(p, Shadow {color, std::max(0.0, blurRadius), offset},
                 [&](QPainter& q) { q.fillPath(shape, Qt::black); }, shape.boundingRect());
}

void fillAndStroke(QPainter& p, const QPainterPath& shape, const QBrush& fill, const QPen& stroke)
{
    p.fillPath(shape, fill);
    if (stroke.style() != Qt::NoPen && stroke.widthF() > 0)
        p.strokePath(shape, stroke);
}

namespace {

// fn's content at 1 / factor of p's resolution, and where it goes in p's
// current coordinates, scaled up smoothly. Null for no bounds.
struct ReducedLayer {
    QImage image;
    QRectF target;
};

ReducedLayer paintReduced(const QPainter& p, double factor, const DrawFn& fn, const QRectF& bounds)
{
    if (!bounds.isValid() || !std::isfinite(bounds.width()) || !std::isfinite(bounds.height()))
        return {};
    // Image pixels per unit of p's coordinates.
    const double scale = deviceRatio(p) * lengthScale(p.worldTransform()) / factor;
    const QSize px(std::max(1, int(std::ceil(bounds.width() * scale))), std::max(1, int(std::ceil(bounds.height() * scale))));
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The content's effects see the reduced scale as the painter's, so
        // blur radii and spreads shrink with it; layers it draws through
        // the caches are rasterised at the reduced ratio (never below 1),
        // not at 1 and scaled up.
        const double ratio = std::max(1.0, deviceRatio(p) / factor);
        QImage atRatio(image.bits(), image.width(), image.height(), image.bytesPerLine(), image.format());
        atRatio.setDevicePixelRatio(ratio);
        QPainter q(&atRatio);
        q.setRenderHint(QPainter::Antialiasing);
        q.setRenderHint(QPainter::TextAntialiasing);
        q.scale(scale / ratio, scale / ratio);
        q.translate(-bounds.topLeft());
        fn(q);
    }
    return {image, QRectF(bounds.topLeft(), QSizeF(px.width() / scale, px.height() / scale))};
}

using Words8 = uint32_t __attribute__((vector_size(32)));

// How a row of levels widens to device columns: each column's level and
// the next one's, weighed; in groups of eight columns whose levels lie
// within sixteen of the group's first, picked by a byte shuffle.
struct Widening {
    std::vector<int> from;                 // a column's level
    std::vector<uint16_t> first, second;   // and the weights of it and the next
    std::vector<int> base;                 // each group's first level
    std::vector<std::array<uchar, 16>> at, next;  // a group's picks, 16 bits a column
    bool grouped = true;
};

// out[i] = levels[from[i]] first[i] + levels[from[i] + 1] second[i].
void widenPlain(uint16_t* __restrict out, const uchar* __restrict levels, const Widening& w, int i, int n)
{
    for (; i < n; ++i)
        out[i] = uint16_t(levels[w.from[size_t(i)]] * w.first[size_t(i)] + levels[w.from[size_t(i)] + 1] * w.second[size_t(i)]);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same eight columns a step (levels padded by sixteen past the end).
__attribute__((target("avx2"))) void widenAvx2(uint16_t* __restrict out, const uchar* __restrict levels,
                                               const Widening& w, int n)
{
    int i = 0;
    for (size_t g = 0; i + 8 <= n; i += 8, ++g) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + w.base[g]));
        const __m128i a = _mm_shuffle_epi8(src, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w.at[g].data())));
        const __m128i b = _mm_shuffle_epi8(src, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w.next[g].data())));
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w.first.data() + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w.second.data() + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_add_epi16(_mm_mullo_epi16(a, first), _mm_mullo_epi16(b, second)));
    }
    widenPlain(out, levels, w, i, n);
}

const bool widensByShuffles = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}();
#else
const bool widensByShuffles = false;
#endif

void widen(uint16_t* out, const uchar* levels, const Widening& w, int n)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (widensByShuffles && w.grouped) {
        widenAvx2(out, levels, w, n);
        return;
    }
#endif
    widenPlain(out, levels, w, 0, n);
}

// out[i] = (a[i] (256 - dy) + b[i] dy - loss) >> 16, at least 0.
KESTRUNE_WIDE_VECTORS void blendRows(uint32_t* __restrict out, const uint16_t* __restrict a, const uint16_t* __restrict b,
                                     uint32_t dy, uint32_t loss, int n)
{
    auto one = [&](uint32_t x, uint32_t y) {
        const uint32_t sum = x * (256 - dy) + y * dy;
        return (sum - (sum < loss ? sum : loss)) >> 16;
    };
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 16; ++k)
            out[i + k] = one(a[i + k], b[i + k]);
    for (; i < n; ++i)
        out[i] = one(a[i], b[i]);
}

// The alpha levels one reduced layer of black gives a row of device
// pixels as Qt's raster engine scales it up smoothly: the point under
// each pixel's centre in 16.16 fixed point, less half a pixel (from the
// first pixel of each span on, a step a pixel, as its spans run: a partly
// covered edge pixel alone, the rest together, cut at the image's left
// edge), 8-bit weights, the edge pixels held. Qt blends down the rows
// first and truncates each step; here each row of the layer is widened
// once, kept to 16 bits, and the two truncations are one less half
// level: within a level of Qt's, without a lookup a device pixel.
class ScaledUpAlpha {
public:
    ScaledUpAlpha(const QImage& image, const QRectF& device, int left, int right)
        : w_(image.width())
        , h_(image.height())
        , n_(right - left)
        , device_(device)
        , rows_(new uint16_t[size_t(h_) * size_t(n_)])
        , cover_(size_t(n_))
    {
        const double mx = w_ / device.width(), ox = -device.left() * mx;
        my_ = h_ / device.height();
        oy_ = -device.top() * my_;
        const int step = int(mx * 65536);
        const int first = int(std::floor(device.left())), last = int(std::ceil(device.right())) - 1;
        const int inner = first + (device.left() > first ? 1 : 0);
        const int innerLast = last - (device.right() < last + 1 ? 1 : 0);
        Widening wide;
        wide.from.assign(size_t(n_), 0);
        wide.first.assign(size_t(n_), 0);
        wide.second.assign(size_t(n_), 0);
        int spanStart = first, fx = 0;
        for (int i = 0; i < n_; ++i) {
            const int x = left + i;
            if (x < first || x > last) {
                partial_.push_back(i);  // none of it
                continue;
            }
            if (x == std::max(first, left) || x == inner || x == innerLast + 1) {
                spanStart = x;
                fx = int((mx * (x + 0.5) + ox) * 65536) - 32768;
            }
            const int at = fx + (x - spanStart) * step;
            const int dist = (at & 0xffff) >> 8;
            wide.from[size_t(i)] = std::clamp(at >> 16, -1, w_ - 1) + 1;
            wide.first[size_t(i)] = uint16_t(256 - dist);
            wide.second[size_t(i)] = uint16_t(dist);
            const double cover = std::clamp(std::min(x + 1.0, device.right()) - std::max(double(x), device.left()), 0.0, 1.0);
            cover_[size_t(i)] = x >= inner && x <= innerLast ? 255 : int(cover * 255 + 0.5);
            if (cover_[size_t(i)] < 255)
                partial_.push_back(i);
        }
        for (int g = 0; g + 8 <= n_; g += 8) {
            const int base = wide.from[size_t(g)];
            std::array<uchar, 16> at {}, next {};
            for (int k = 0; k < 8; ++k) {
                const int pick = wide.from[size_t(g + k)] - base;
                wide.grouped = wide.grouped && pick >= 0 && pick + 1 < 16;
                at[size_t(2 * k)] = uchar(std::clamp(pick, 0, 15));
                next[size_t(2 * k)] = uchar(std::clamp(pick + 1, 0, 15));
                at[size_t(2 * k + 1)] = next[size_t(2 * k + 1)] = 0x80;
            }
            wide.base.push_back(base);
            wide.at.push_back(at);
            wide.next.push_back(next);
        }
        // Levels of a row, held one pixel past either edge, and room for a
        // group's sixteen past the last.
        std::vector<uchar> levels(static_cast<size_t>(w_) + 18);
        for (int y = 0; y < h_; ++y) {
            coverageRow(levels.data() + 1, reinterpret_cast<const QRgb*>(image.constScanLine(y)), w_);
            levels[0] = levels[1];
            levels[size_t(w_) + 1] = levels[size_t(w_)];
            widen(rows_.get() + size_t(y) * size_t(n_), levels.data(), wide, n_);
        }
    }

    // The levels of device row y over the columns, into out; false, and
    // out untouched, when the row is not the layer's.
    bool row(int y, uint32_t* out) const
    {
        if (y < std::floor(device_.top()) || y >= std::ceil(device_.bottom()))
            return false;
        const int fy = int((my_ * (y + 0.5) + oy_) * 65536) - 32768;
        const int y1 = fy >> 16;
        const int top = std::clamp(y1, 0, h_ - 1), bottom = y1 < 0 ? 0 : std::clamp(y1 + 1, 0, h_ - 1);
        const uint32_t dy = uint32_t(fy & 0xffff) >> 8;
        blendRows(out, rows_.get() + size_t(top) * size_t(n_), rows_.get() + size_t(bottom) * size_t(n_), dy,
                  kTruncationLoss, n_);
        const double rowCover = std::min(y + 1.0, device_.bottom()) - std::max(double(y), device_.top());
        auto cut = [&](int i, double cover) { out[i] = byteMul(out[i], uint32_t(int(cover + 0.5))) & 0xff; };
        if (rowCover < 1) {
            for (int i = 0; i < n_; ++i)
                cut(i, rowCover * cover_[size_t(i)]);
        } else {
            for (int i : partial_)
                cut(i, cover_[size_t(i)]);
        }
        return true;
    }

private:
    static constexpr uint32_t kTruncationLoss = 32768;
    int w_, h_, n_;
    QRectF device_;
    double my_ = 1, oy_ = 0;
    std::unique_ptr<uint16_t[]> rows_;  // each row of the layer widened, in 1/256
    std::vector<int> cover_, partial_;
};

// n pixels under black of each alpha level in turn, SourceOver as Qt
// blends it (a level of 0 leaves a pixel as it is).
KESTRUNE_WIDE_VECTORS void layBlackRow(QRgb* __restrict row, const uint32_t* __restrict first,
                                       const uint32_t* __restrict second, int n)
{
    auto over = [](Words8 d, Words8 a) { return (a << 24) + byteMul(d, Words8(255 - a)); };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Words8 a, b, d;
        std::memcpy(&a, first + i, sizeof a);
        std::memcpy(&b, second + i, sizeof b);
        std::memcpy(&d, row + i, sizeof d);
        uint64_t words[4];
        std::memcpy(words, row + i, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) == 0) {
            // On clear pixels only the alphas are left to blend.
            Words8 t = a * (255 - b);
            t = (t + (t >> 8) + 0x80) >> 8;
            d = (b + t) << 24;
        } else {
            d = over(over(d, a), b);
        }
        std::memcpy(row + i, &d, sizeof d);
    }
    for (; i < n; ++i) {
        const QRgb d = (first[i] << 24) + byteMul(row[i], 255 - first[i]);
        row[i] = (second[i] << 24) + byteMul(d, 255 - second[i]);
    }
}

// Where p paints straight on a premultiplied image, unclipped and upright
// at one scale, in plain SourceOver at full opacity; null otherwise.
QImage* plainImageOf(QPainter& p)
{
    QPaintDevice* device = p.device();
    const QTransform& t = p.worldTransform();
    if (!device || device->devType() != QInternal::Image || p.hasClipping() || t.type() > QTransform::TxScale
        || !(t.m11() > 0) || t.m22() != t.m11() || p.compositionMode() != QPainter::CompositionMode_SourceOver
        || p.opacity() != 1)
        return nullptr;
    QImage* image = static_cast<QImage*>(device);
    return image->format() == QImage::Format_ARGB32_Premultiplied ? image : nullptr;
}

} // namespace

void withReducedResolution(QPainter& p, double factor, const DrawFn& fn, const QRectF& bounds)
{
    if (!(factor > 1) || !std::isfinite(factor)) {
        p.save();
        fn(p);
        p.restore();
        return;
    }
    const ReducedLayer reduced = paintReduced(p, factor, fn, bounds);
    if (reduced.image.isNull())
        return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(reduced.target, reduced.image, QRectF(reduced.image.rect()));
    p.restore();
}

void withReducedResolutionBlack(QPainter& p, const std::vector<ReducedBlack>& layers)
{
    QImage* image = plainImageOf(p);
    const QTransform& world = p.worldTransform();
    const bool reduced = std::all_of(layers.begin(), layers.end(), [](const ReducedBlack& l) {
        return l.factor > 1 && std::isfinite(l.factor);
    }) && std::isfinite(world.m11()) && std::isfinite(world.dx()) && std::isfinite(world.dy());
    if (!image || !reduced) {
        for (const ReducedBlack& l : layers)
            withReducedResolution(p, l.factor, l.fn, l.bounds);
        return;
    }
    const QTransform toDevice = world * QTransform::fromScale(deviceRatio(p), deviceRatio(p));
    std::vector<ReducedLayer> reducedLayers;
    std::vector<QRectF> devices;
    QRectF reached;
    for (const ReducedBlack& l : layers) {
        ReducedLayer r = paintReduced(p, l.factor, l.fn, l.bounds);
        if (r.image.isNull() || !std::isfinite(r.target.width()) || !std::isfinite(r.target.height()))
            continue;
        devices.push_back(toDevice.mapRect(r.target));
        reached |= devices.back();
        reducedLayers.push_back(std::move(r));
    }
    reached &= QRectF(0, 0, image->width(), image->height());
    if (reached.isEmpty())
        return;
    const int left = int(std::floor(reached.left())), right = int(std::ceil(reached.right()));
    const int top = int(std::floor(reached.top())), bottom = int(std::ceil(reached.bottom()));
    std::vector<ScaledUpAlpha> scaled;
    for (size_t i = 0; i < reducedLayers.size(); ++i)
        scaled.emplace_back(reducedLayers[i].image, devices[i], left, right);
    // Two layers a pass over the pixels; a row not a layer's takes level 0.
    const size_t n = size_t(right - left);
    std::vector<uint32_t> first(n), second(n);
    // Not scanLine(): the image's painter is painting on this very buffer.
    uchar* bits = const_cast<uchar*>(image->constBits());
    for (int y = top; y < bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits + qsizetype(y) * image->bytesPerLine()) + left;
        for (size_t i = 0; i < scaled.size(); i += 2) {
            if (!scaled[i].row(y, first.data()))
                std::fill(first.begin(), first.end(), 0u);
            if (i + 1 >= scaled.size() || !scaled[i + 1].row(y, second.data()))
                std::fill(second.begin(), second.end(), 0u);
            layBlackRow(row, first.data(), second.data(), right - left);
        }
    }
}

void drawPlusLighter(QPainter& p, const QRectF& bounds, const DrawFn& fn)
{
    withGroup(p, fn, 1.0, QPainter::CompositionMode_Plus, bounds);
}

} // namespace kestrune::paint
