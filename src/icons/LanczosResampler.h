#pragma once
#include <QImage>

namespace kestrune {

// A separable Lanczos-3 resampler. It follows the arithmetic of ImageMagick's
// "-filter Lanczos -resize" (pixel centres at i + 0.5, the kernel widened by
// the reduction factor when shrinking, weights renormalised at the edges,
// the intermediate clamped), so its output stays within a level or two of
// ImageMagick's. Colours are filtered premultiplied, so transparent pixels
// bleed no colour into their neighbours.
class LanczosResampler {
public:
    LanczosResampler() = delete;

    // The kernel: sinc(x) * sinc(x / 3) for |x| < 3, else 0.
    static double kernel(double x);

    // Resamples any image to width x height pixels; the result is
    // ARGB32_Premultiplied at device pixel ratio 1. A null image, a size
    // below 1 or a buffer that cannot be allocated gives a null image.
    static QImage resample(const QImage& source, int width, int height);
};

} // namespace kestrune
