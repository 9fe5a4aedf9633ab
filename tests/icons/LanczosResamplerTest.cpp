// Our Lanczos-3 against ImageMagick's "-filter Lanczos -resize", run as a
// child process. Tolerance, in levels of 255: opaque, every channel within 3
// and a mean difference below 0.5; translucent, alpha and straight colours
// (where alpha >= 64) within 6 and a mean below 1, because our output is
// stored premultiplied in 8 bits, which alone costs up to 2 levels there.
#include "IconTestImages.h"
#include "icons/LanczosResampler.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

// Holds the resampler against an outside reference and then checks properties that need none. The
// parameterised test draws a pattern, saves it for convert, reads the reference back, resamples
// the same source in process and has both reduced to a largest and a mean difference. The other
// tests look at the kernel's values, flat colour, premultiplied output, and empty or unchanged
// sizes. Without convert on the machine only the comparison is skipped.
QImage patternImage(int w, int h, bool translucent)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int r = ((x * 7) ^ (y * 13)) & 0xFF;              // noise-like
            const int g = ((x / 16 + y / 16) % 2) ? 255 : 0;         // hard edges
            const int b = x * 255 / std::max(1, w - 1);              // smooth ramp
            // Alpha climbs from 40 in the top row to 255 in the bottom one. At 200 rows, rows 0 to
            // 22 stay below 64, so both sides of the comparison's alpha threshold occur. The max
            // keeps a one-row image from dividing by zero.
            const int a = translucent ? 40 + (y * 215) / std::max(1, h - 1) : 255;
            image.setPixel(x, y, qRgba(r, g, b, a));
        }
    return image;
}

struct Difference {
    int max = 0;
    double mean = 0;
};

// Both images must have the same size, which the caller asserts first, because the loops run over
// ours and read the same positions in theirs.
Difference compare(const QImage& ours, const QImage& theirs, int minAlpha)
{
    // Conversion to plain ARGB32 undoes premultiplication, so straight colours are compared.
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = theirs.convertToFormat(QImage::Format_ARGB32);
    Difference d;
    long long sum = 0, n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int alphaDiff = std::abs(qAlpha(p) - qAlpha(q));
            int diff = alphaDiff;
            // Setting both alphas to 255 leaves only the colour distance, as alpha is already in
            // diff. Colours of faint pixels are left out because one premultiplied level weighs
            // too much there: at alpha 40 it is 255 / 40, or about 6 straight levels.
            if (qAlpha(q) >= minAlpha)
                diff = std::max(diff, test::channelDistance(p | 0xFF000000u, q | 0xFF000000u));
            d.max = std::max(d.max, diff);
            // Adds the worst channel of each pixel, so the mean is over pixels and stricter than a
            // mean over channels.
            sum += diff;
            ++n;
        }
    d.mean = n ? double(sum) / n : 0;
    return d;
}

// The parameters are source size, target size and whether the pattern is translucent.
class LanczosAgainstImageMagick : public ::testing::TestWithParam<std::tuple<QSize, QSize, bool>> {};

TEST_P(LanczosAgainstImageMagick, MatchesWithinTolerance)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const auto [from, to, translucent] = GetParam();
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png"), out = dir.filePath("out.png");
    const QImage source = patternImage(from.width(), from.height(), translucent);
    ASSERT_TRUE(source.save(in));

    QProcess im;
    // The "!" makes convert take the exact size even when the ratio changes, as in 300 x 120 to
    // 256 x 256. The PNG32 prefix forces 8-bit RGBA output, so an opaque result is not written in
    // a smaller format.
    im.start(convert, {in, "-filter", "Lanczos", "-resize",
                       QStringLiteral("%1x%2!").arg(to.width()).arg(to.height()), "PNG32:" + out});
    ASSERT_TRUE(im.waitForFinished(30000));
    ASSERT_EQ(im.exitCode(), 0) << im.readAllStandardError().toStdString();
    QImage theirs(out);
    ASSERT_EQ(theirs.size(), to);

    const QImage ours = LanczosResampler::resample(source, to.width(), to.height());
    ASSERT_EQ(ours.size(), to);
    const Difference d = compare(ours, theirs, translucent ? 64 : 0);
    EXPECT_LE(d.max, translucent ? 6 : 3);
    EXPECT_LT(d.mean, translucent ? 1.0 : 0.5);
}

// The pairs cover shrinking, enlarging, a changed aspect ratio and uneven factors. From 3000 rows
// to 10 the factor is 300, so a kernel reaching 3 output pixels each way spans about 1800 source
// rows.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LanczosAgainstImageMagick,
    ::testing::Values(std::make_tuple(QSize(1024, 768), QSize(256, 192), false),
                      std::make_tuple(QSize(760, 759), QSize(256, 256), false),
                      std::make_tuple(QSize(50, 40), QSize(200, 160), false),
                      std::make_tuple(QSize(300, 120), QSize(256, 256), false),
                      // Filtered along x first (x shrinks less than y).
                      std::make_tuple(QSize(40, 50), QSize(200, 100), false),
                      std::make_tuple(QSize(981, 941), QSize(256, 245), false),
                      // More taps than the row ring holds.
                      std::make_tuple(QSize(40, 3000), QSize(40, 10), false),
                      std::make_tuple(QSize(400, 200), QSize(256, 128), true)));

TEST(LanczosResampler, KernelIsWindowedSinc)
{
    EXPECT_DOUBLE_EQ(LanczosResampler::kernel(0), 1.0);
    // The zeros at 1 and 2 come from a sine of a rounded pi and are only nearly zero, while from 3
    // outwards the window cuts off and the value is exactly zero.
    EXPECT_NEAR(LanczosResampler::kernel(1), 0.0, 1e-12);
    EXPECT_NEAR(LanczosResampler::kernel(2), 0.0, 1e-12);
    EXPECT_EQ(LanczosResampler::kernel(3), 0.0);
    EXPECT_EQ(LanczosResampler::kernel(-3.5), 0.0);
    // sinc(0.5) * sinc(0.5 / 3)
    EXPECT_NEAR(LanczosResampler::kernel(0.5), 0.6079271, 1e-6);
    // sinc(1.5) is about -0.212 and sinc(0.5) about 0.637, so the product is about -0.135.
    EXPECT_LT(LanczosResampler::kernel(1.5), 0.0); // the negative lobe
}

TEST(LanczosResampler, KeepsFlatColourAndPremultipliedInvariant)
{
    // A flat colour stays flat (weights sum to one, even at the edges), and
    // transparent pixels next to opaque ones leak no colour.
    QImage flat = test::solidImage(97, 61, QColor(10, 200, 90));
    const QImage r = LanczosResampler::resample(flat, 256, 256);
    // Steps of 15 land on 0 and on 255, so the outermost rows and columns are among the samples.
    for (int y = 0; y < 256; y += 15)
        for (int x = 0; x < 256; x += 15)
            EXPECT_LE(test::channelDistance(test::px(r, x, y), qRgb(10, 200, 90)), 1);

    QImage half(64, 64, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            half.setPixel(x, y, qRgba(255, 0, 0, 255));
    // The colour edge at x = 32 falls at 32 * 17 / 64 = 8.5, the middle of output column 8, so
    // that column has to mix opaque and transparent pixels.
    const QImage s = LanczosResampler::resample(half, 17, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            const QRgb p = s.pixel(x, y); // premultiplied
            // The kernel's negative lobes can overshoot at such an edge. Red above alpha would not
            // be a valid premultiplied pixel.
            EXPECT_LE(qRed(p), qAlpha(p));
            EXPECT_EQ(qGreen(p), 0);
            EXPECT_EQ(qBlue(p), 0);
        }
}

TEST(LanczosResampler, RejectsEmptyInputs)
{
    EXPECT_TRUE(LanczosResampler::resample(QImage(), 10, 10).isNull());
    EXPECT_TRUE(LanczosResampler::resample(test::codedImage(4, 4), 0, 10).isNull());
    const QImage same = LanczosResampler::resample(test::codedImage(8, 8), 8, 8);
    EXPECT_TRUE(test::sameImage(same, test::codedImage(8, 8)));
}

} // namespace
