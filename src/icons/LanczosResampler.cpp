#include "icons/LanczosResampler.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// The filter loops are the hot path of every icon; let GCC vectorise them
// whatever the build's optimisation level.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

namespace kestrune {

namespace {

constexpr double kLobes = 3.0;

// The taps of one output pixel along one axis.
struct Taps {
    int start = 0;
    int count = 0;
    int offset = 0; // into Axis::weights
};

struct Axis {
    std::vector<Taps> taps;
    std::vector<float> weights;
};

Axis makeAxis(int inSize, int outSize)
{
    Axis axis;
    axis.taps.resize(outSize);
    const double factor = double(outSize) / double(inSize);
    const double blur = std::max(1.0 / factor, 1.0);
    const double support = kLobes * blur;
    const double step = 1.0 / blur;
    axis.weights.reserve(size_t(outSize) * size_t(std::ceil(2 * support) + 2));
    std::vector<double> scratch;
    for (int i = 0; i < outSize; ++i) {
        const double centre = (i + 0.5) / factor + 1e-12;
        int start = int(std::max(centre - support + 0.5, 0.0));
        int stop = int(std::min(centre + support + 0.5, double(inSize)));
        if (stop <= start) { // cannot happen for sane sizes; keep one tap
            start = std::clamp(int(centre), 0, inSize - 1);
            stop = start + 1;
        }
        scratch.assign(size_t(stop - start), 0.0);
        double density = 0;
        for (int j = start; j < stop; ++j) {
            const double w = LanczosResampler::kernel(step * (j - centre + 0.5));
            scratch[size_t(j - start)] = w;
            density += w;
        }
        if (density != 0.0 && density != 1.0)
            for (double& w : scratch)
                w /= density;
        Taps& t = axis.taps[size_t(i)];
        t.start = start;
        t.count = stop - start;
        t.offset = int(axis.weights.size());
        for (double w : scratch)
            axis.weights.push_back(float(w));
    }
    return axis;
}

// One pixel's four premultiplied channels (GCC/Clang vector extension).
typedef float Pixel4 __attribute__((vector_size(16)));

constexpr int kAlpha = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;

inline Pixel4 loadPixel(const float* p)
{
    Pixel4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Levels to 0..255 and colours to the pixel's alpha: ringing must not make
// a colour brighter than its coverage allows.
inline Pixel4 clampPixel(Pixel4 v)
{
    const Pixel4 zero = {0, 0, 0, 0};
    const Pixel4 top = {255, 255, 255, 255};
    v = v < zero ? zero : v;
    v = v > top ? top : v;
    const float a = v[kAlpha];
    const Pixel4 alpha = {a, a, a, a};
    return v > alpha ? alpha : v;
}

inline void storePixel(float* p, Pixel4 v)
{
    std::memcpy(p, &v, sizeof v);
}

// One output pixel row along x from one float row.
void horizontalRow(const float* s, const Axis& axis, float* d)
{
    const int outW = int(axis.taps.size());
    for (int x = 0; x < outW; ++x) {
        const Taps& t = axis.taps[size_t(x)];
        const float* w = axis.weights.data() + t.offset;
        const float* p = s + size_t(t.start) * 4;
        Pixel4 acc = {0, 0, 0, 0};
        for (int k = 0; k < t.count; ++k, p += 4)
            acc += w[k] * loadPixel(p);
        storePixel(d + size_t(x) * 4, clampPixel(acc));
    }
}

// The two innermost loops of the resampler, built also for AVX2/FMA
// machines and picked at load time. Not under a sanitizer: the loader picks
// before the sanitizer's runtime is up, and the program dies at start.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) \
    && !defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_HOT_LOOP __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define KESTRUNE_HOT_LOOP
#endif

// d += w * s over one row.
KESTRUNE_HOT_LOOP
void addScaledRow(float* __restrict d, const float* __restrict s, float w, size_t n)
{
    for (size_t e = 0; e < n; ++e)
        d[e] += w * s[e];
}

// Byte levels to floats.
KESTRUNE_HOT_LOOP
void levelsToFloats(float* __restrict out, const uchar* __restrict in, size_t n)
{
    for (size_t e = 0; e < n; ++e)
        out[e] = float(in[e]);
}

// Rows made on demand and kept in a ring just large enough for one output
// row's vertical taps, so nothing of image size is ever allocated.
template <typename Make>
class RowRing {
public:
    RowRing(int slotCount, size_t values, Make make)
        : values_(values)
        , buffer_(size_t(slotCount) * values)
        , rowInSlot_(size_t(slotCount), -1)
        , make_(std::move(make))
    {
    }
    const float* row(int r)
    {
        const size_t slot = size_t(r) % rowInSlot_.size();
        float* out = buffer_.data() + slot * values_;
        if (rowInSlot_[slot] != r) {
            make_(r, out);
            rowInSlot_[slot] = r;
        }
        return out;
    }

private:
    size_t values_;
    std::vector<float> buffer_;
    std::vector<int> rowInSlot_;
    Make make_;
};

// One output row along y: the weighted sum of the taps' rows, clamped.
template <typename Ring>
void verticalRow(Ring& ring, const Taps& t, const Axis& axis, float* d, size_t values)
{
    const float* w = axis.weights.data() + t.offset;
    std::fill(d, d + values, 0.f);
    for (int k = 0; k < t.count; ++k)
        addScaledRow(d, ring.row(t.start + k), w[k], values);
    for (size_t v = 0; v < values; v += 4)
        storePixel(d + v, clampPixel(loadPixel(d + v)));
}

// Ring slots: enough for every tap of one output row, so that each input row
// is made once. Past the cap (huge reductions) rows are made again when
// needed, which costs time but keeps memory small; each row is used at once,
// so a smaller ring stays correct.
int ringSlots(const Axis& axis)
{
    constexpr int kMaxSlots = 128;
    int n = 1;
    for (const Taps& t : axis.taps)
        n = std::max(n, t.count);
    return std::min(n, kMaxSlots);
}

void storeRow(const float* r, uchar* line, int width)
{
    // Already clamped, colours <= alpha.
    for (size_t e = 0; e < size_t(width) * 4; ++e)
        line[e] = uchar(int(r[e] + 0.5f));
}

} // namespace

double LanczosResampler::kernel(double x)
{
    x = std::fabs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= kLobes)
        return 0.0;
    const double px = M_PI * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

QImage LanczosResampler::resample(const QImage& source, int width, int height)
{
    if (source.isNull() || width < 1 || height < 1)
        return {};
    QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (src.isNull())
        return {};
    src.setDevicePixelRatio(1.0);
    const int inW = src.width();
    const int inH = src.height();
    if (inW == width && inH == height)
        return src;

    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};

    try {
        const Axis ax = makeAxis(inW, width);
        const Axis ay = makeAxis(inH, height);
        const size_t inValues = size_t(inW) * 4;
        const size_t outValues = size_t(width) * 4;
        std::vector<float> rowOut(outValues);
        // The same order as ImageMagick: along the axis that shrinks less
        // first. Rows stream through small rings; each output row is made
        // and stored at once.
        const bool horizontalFirst = double(width) / inW > double(height) / inH;
        if (horizontalFirst) {
            std::vector<float> scratch(inValues);
            RowRing filtered(ringSlots(ay), outValues, [&](int r, float* row) {
                levelsToFloats(scratch.data(), src.constScanLine(r), inValues);
                horizontalRow(scratch.data(), ax, row);
            });
            for (int y = 0; y < height; ++y) {
                verticalRow(filtered, ay.taps[size_t(y)], ay, rowOut.data(), outValues);
                storeRow(rowOut.data(), out.scanLine(y), width);
            }
        } else {
            std::vector<float> mid(inValues);
            RowRing levels(ringSlots(ay), inValues, [&](int r, float* row) {
                levelsToFloats(row, src.constScanLine(r), inValues);
            });
            for (int y = 0; y < height; ++y) {
                verticalRow(levels, ay.taps[size_t(y)], ay, mid.data(), inValues);
                horizontalRow(mid.data(), ax, rowOut.data());
                storeRow(rowOut.data(), out.scanLine(y), width);
            }
        }
    } catch (const std::bad_alloc&) {
        return {};
    }
    return out;
}

} // namespace kestrune
