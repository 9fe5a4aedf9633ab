// The imaging operations the strategies are built from: the full-resolution
// bitmap, the outward-rounded cut, the trim, the corner colour and the
// automatic crop choice.
#include "IconTestImages.h"
#include "icons/ImageProcessingUtilities.h"

#include <gtest/gtest.h>

using namespace kestrune;
using IPU = ImageProcessingUtilities;

namespace {

// Tests the imaging operations one at a time on small synthetic images whose result can be worked
// out by hand. Coded images reveal which source pixel a cut begins at, an opaque rectangle on a
// transparent ground gives the trim a known box, and painted corners feed the corner average. The
// tests are independent of each other and share only the image builders. Sizes are in pixels
// except where sizeInPoints is asked, which takes the device pixel ratio into account.
QImage transparentWith(int w, int h, const QRect& opaque, int alpha = 255)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // QRect's bottom and right are inclusive, hence the <=. A default QRect has right and bottom
    // at -1, so the loops do not run and the image stays fully transparent.
    for (int y = opaque.top(); y <= opaque.bottom(); ++y)
        for (int x = opaque.left(); x <= opaque.right(); ++x)
            image.setPixel(x, y, qRgba(200, 100, 50, alpha));
    return image;
}

TEST(FullResolution, UsesPixelsNotPoints)
{
    QImage retina = test::codedImage(200, 200);
    retina.setDevicePixelRatio(2.0);
    // 200 pixels at ratio 2 are 100 points. The bitmap below must keep all 200 pixels and drop the
    // ratio to 1, so that later arithmetic is in pixels.
    EXPECT_EQ(IPU::sizeInPoints(retina), QSizeF(100, 100));
    const QImage b = IPU::fullResolutionCGImage(retina);
    EXPECT_EQ(b.size(), QSize(200, 200));
    EXPECT_EQ(b.devicePixelRatio(), 1.0);
    EXPECT_EQ(b.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(IPU::fullResolutionCGImage(QImage()).isNull());
}

TEST(CutBitmap, RoundsOutwardAndClips)
{
    const QImage b = test::codedImage(100, 80);
    // Left and top round down, right and bottom round up, and the result is clipped to 100 x 80.
    // In the last case x runs from 90.5 to 140.5, which rounds to 90 and 141 and clips to 90 and
    // 100, a width of 10.
    struct Case {
        QRectF rect;
        QRect expected;
    } cases[] = {
        {QRectF(10.2, 5.7, 20.1, 10.0), QRect(10, 5, 21, 11)}, // 30.3 -> 31, 15.7 -> 16
        {QRectF(10, 5, 20, 10), QRect(10, 5, 20, 10)},
        {QRectF(-5, -5, 20, 20), QRect(0, 0, 15, 15)},
        {QRectF(90.5, 70.5, 50, 50), QRect(90, 70, 10, 10)},
    };
    for (const Case& c : cases) {
        const QImage cut = IPU::cutBitmap(b, c.rect);
        ASSERT_EQ(cut.size(), c.expected.size());
        // The size alone would also fit a cut that is shifted by a pixel; the coded colour pins
        // its origin.
        EXPECT_EQ(test::px(cut, 0, 0), test::codedColor(c.expected.x(), c.expected.y()));
    }
    // A rectangle wholly beside the bitmap and one without area both leave nothing to cut.
    EXPECT_TRUE(IPU::cutBitmap(b, QRectF(200, 0, 10, 10)).isNull());
    EXPECT_TRUE(IPU::cutBitmap(b, QRectF(0, 0, 0, 0)).isNull());
}

TEST(Trim, CutsToTheBoxWithFourPercentPadding)
{
    // A 100 x 100 opaque square at (50, 50) in 300 x 300: box 50...149,
    // padding int(99 * 0.04) = 3, so the cut is (47, 47, 106, 106).
    const QImage image = transparentWith(300, 300, QRect(50, 50, 100, 100));
    const QImage t = IPU::trimTransparentMargins(image);
    ASSERT_EQ(t.size(), QSize(106, 106));
    EXPECT_EQ(IPU::sizeInPoints(t), QSizeF(106, 106));
    // With the cut starting at 47, the opaque square runs from 50 - 47 = 3 to 149 - 47 = 102.
    // Pixels 2 and 103 are therefore the first padding on either side.
    EXPECT_EQ(qAlpha(test::px(t, 2, 2)), 0);
    EXPECT_EQ(qAlpha(test::px(t, 3, 3)), 255);
    EXPECT_EQ(qAlpha(test::px(t, 102, 102)), 255);
    EXPECT_EQ(qAlpha(test::px(t, 103, 103)), 0);
}

TEST(Trim, AlphaTenIsTransparentElevenIsNot)
{
    QImage image(100, 100, QImage::Format_ARGB32);
    // If alpha 10 counted as visible, the box would be the whole 100 x 100 image instead of the
    // span between the two pixels set below.
    image.fill(qRgba(0, 0, 0, 10));
    image.setPixel(10, 10, qRgba(255, 0, 0, 11));
    image.setPixel(20, 30, qRgba(255, 0, 0, 11));
    const QImage t = IPU::trimTransparentMargins(image);
    EXPECT_EQ(t.size(), QSize(11, 21)); // box 10..20 x 10..30, padding 0
}

TEST(Trim, ReturnsTheInputWhenThereIsNoBox)
{
    // The box needs its far edge beyond its near edge along both axes. A single pixel, row or
    // column has equal edges along at least one axis and is treated like no box at all.
    const QImage cases[] = {
        transparentWith(50, 50, QRect()),                    // fully transparent
        transparentWith(50, 50, QRect(20, 20, 1, 1)),        // one pixel
        transparentWith(50, 50, QRect(5, 30, 40, 1)),        // one row
        transparentWith(50, 50, QRect(30, 5, 1, 40)),        // one column
    };
    for (const QImage& image : cases) {
        const QImage t = IPU::trimTransparentMargins(image);
        // The cache key shows that the input itself comes back, not a copy with the same pixels.
        EXPECT_EQ(t.cacheKey(), image.cacheKey());
    }
}

TEST(Trim, WholeImageComesBackAtOnePixelPerPoint)
{
    QImage retina = test::codedImage(200, 200);
    retina.setDevicePixelRatio(2.0);
    const QImage t = IPU::trimTransparentMargins(retina);
    // The box is 0...199 and its padding of int(199 * 0.04) = 7 has no room, so the cut is clipped
    // to the image. The result has ratio 1, so it measures 200 points where the input measured
    // 100.
    EXPECT_EQ(IPU::sizeInPoints(t), QSizeF(200, 200));
    EXPECT_EQ(test::px(t, 199, 199), test::codedColor(199, 199));
}

QImage withCorners(QRgb tl, QRgb tr, QRgb bl, QRgb br)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(qRgba(0, 255, 0, 255)); // the inside never counts
    image.setPixel(0, 0, tl);
    image.setPixel(9, 0, tr);
    image.setPixel(0, 9, bl);
    image.setPixel(9, 9, br);
    return image;
}

TEST(CornerColor, AveragesCornersAboveAlphaFifty)
{
    const QRgb clear = qRgba(0, 0, 0, 0);
    const QRgb red = qRgba(255, 0, 0, 255), blue = qRgba(0, 0, 255, 255);
    // Corners that count weigh the same whatever their alpha, and fewer than two of them give a
    // transparent result. For "all four", red is (1 + 1 + 0 + 1) / 4 = 0.75, green 1 / 4 and blue
    // 2 / 4.
    struct Case {
        const char* name;
        QImage image;
        QColor expected;
    } cases[] = {
        {"red and blue", withCorners(red, blue, clear, clear), QColor::fromRgbF(0.5, 0, 0.5, 1)},
        {"one corner only", withCorners(red, clear, clear, clear), QColor(0, 0, 0, 0)},
        {"alpha 50 does not count", withCorners(red, qRgba(0, 0, 255, 50), clear, clear),
         QColor(0, 0, 0, 0)},
        {"alpha 51 counts", withCorners(red, qRgba(0, 0, 255, 51), clear, clear),
         QColor::fromRgbF(0.5, 0, 0.5, 1)},
        // Straight colours: a half-transparent red is red, not dark red.
        {"half-transparent red", withCorners(qRgba(255, 0, 0, 128), blue, clear, clear),
         QColor::fromRgbF(0.5, 0, 0.5, 1)},
        {"all four", withCorners(red, red, blue, qRgba(255, 255, 255, 255)),
         QColor::fromRgbF(0.75, 0.25, 0.5, 1)},
    };
    for (const Case& c : cases) {
        const QColor got = IPU::cornerBackgroundColor(c.image);
        // The tolerance leaves room for 8-bit rounding: a half may come back as 128 / 255, about
        // 0.502.
        EXPECT_NEAR(got.redF(), c.expected.redF(), 0.01) << c.name;
        EXPECT_NEAR(got.greenF(), c.expected.greenF(), 0.01) << c.name;
        EXPECT_NEAR(got.blueF(), c.expected.blueF(), 0.01) << c.name;
        EXPECT_NEAR(got.alphaF(), c.expected.alphaF(), 0.01) << c.name;
    }
    EXPECT_EQ(IPU::cornerBackgroundColor(QImage()).alpha(), 0);
}

TEST(AutomaticCropModeId, FollowsKindAndSize)
{
    // An app icon gives 9 at either size tried. Otherwise 3 needs both sides to be at most 392;
    // one longer side is enough for 1 with a web image and for 2 with a clipboard image or a local
    // file.
    struct Case {
        QSize size;
        ImageSourceType kind;
        qint64 expected;
    } cases[] = {
        {{392, 392}, ImageSourceType::webURL, 3},
        {{393, 10}, ImageSourceType::webURL, 1},
        {{100, 500}, ImageSourceType::clipboard, 2},
        {{10, 393}, ImageSourceType::localFile, 2},
        {{1024, 1024}, ImageSourceType::appIcon, 9},
        {{16, 16}, ImageSourceType::appIcon, 9},
        {{392, 392}, ImageSourceType::localFile, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IPU::automaticCropModeId(test::solidImage(c.size.width(), c.size.height(), Qt::red),
                                           c.kind),
                  c.expected)
            << c.size.width() << "x" << c.size.height();

    // Measured in pixels: 400 x 400 pixels at ratio 2 are 200 x 200 points
    // but still a large image.
    QImage retina = test::solidImage(400, 400, Qt::red);
    retina.setDevicePixelRatio(2.0);
    EXPECT_EQ(IPU::automaticCropModeId(retina, ImageSourceType::webURL), 1);
    // Measured before any trim: a small opaque spot in a large transparent image.
    EXPECT_EQ(IPU::automaticCropModeId(transparentWith(800, 800, QRect(10, 10, 20, 20)),
                                       ImageSourceType::localFile),
              2);
}

} // namespace
