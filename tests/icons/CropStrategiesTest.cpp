// Each strategy probed at the geometry it fixes, on a 256 x 256 target.
#include "IconTestImages.h"
#include "icons/ImageCropStrategy.h"
#include "icons/ImageProcessingUtilities.h"
#include "icons/LanczosResampler.h"

#include <gtest/gtest.h>

using namespace kestrune;
using IPU = ImageProcessingUtilities;

namespace {

// Runs the crop strategies on small synthetic images and checks where each source pixel lands.
// Most sources are coded images, whose expected colour at a source position comes from
// codedColor(), so a single canvas pixel tells which source pixel was drawn there. Strategies that
// resample are compared as whole images with LanczosResampler run on the expected cut. The last
// test sends every mode id through crop() and then composeOnCanvas(), as the icon path does.
const QSizeF kTarget(256, 256);

// Expect canvas pixel (cx, cy) to show source pixel (sx, sy) of a coded image.
#define EXPECT_SHOWS(canvas, cx, cy, sx, sy)                                                      \
    EXPECT_EQ(test::rgbText(test::px(canvas, cx, cy)), test::rgbText(test::codedColor(sx, sy)))  \
        << "canvas (" << (cx) << "," << (cy) << ")"

// Eight modes are listed in the catalogue, but nine ids give a strategy. Ids start at 1 and
// catalogue indexes at 0, and an id on either side of 1..9 gives null instead of a default
// strategy.
TEST(CropModes, CatalogueAndIds)
{
    const auto& cat = cropModeCatalogue();
    // Has to be an ASSERT: the lines below index up to cat[7].
    ASSERT_EQ(cat.size(), 8);
    EXPECT_EQ(cat[0].label, "Aspect Fill");
    EXPECT_EQ(cat[0].symbol, "square.fill");
    EXPECT_EQ(cat[7].label, "Stretch");
    EXPECT_EQ(cat[7].symbol, "arrow.up.left.and.arrow.down.right");
    for (qint64 id = 1; id <= 9; ++id)
        EXPECT_NE(cropStrategyForModeId(id), nullptr);
    EXPECT_EQ(cropStrategyForModeId(0), nullptr);
    EXPECT_EQ(cropStrategyForModeId(10), nullptr);
    EXPECT_NE(dynamic_cast<const AppIconCropStrategy*>(cropStrategyForModeId(9)), nullptr);
}

TEST(SquareCenter, CutsTheCentredSquareAndResamples)
{
    const QImage src = test::codedImage(400, 200);
    // The larger scale wins: 256 / 200 = 1.28 against 256 / 400 = 0.64. At 1.28 the target covers
    // 200 x 200 source pixels, and the spare 200 columns are split as 100 on each side.
    const QRectF rect = SquareCenterCropStrategy::fillRect(QSizeF(400, 200), kTarget);
    EXPECT_EQ(rect, QRectF(100, 0, 200, 200));
    const QImage out = SquareCenterCropStrategy().crop(src, kTarget);
    ASSERT_EQ(out.size(), QSize(256, 256));
    // The cut falls on whole pixels here, so copying it and resampling the copy must give the same
    // image as the strategy.
    EXPECT_TRUE(test::sameImage(out, LanczosResampler::resample(src.copy(100, 0, 200, 200), 256, 256)));

    // Portrait: full width, centred vertically.
    EXPECT_EQ(SquareCenterCropStrategy::fillRect(QSizeF(100, 300), kTarget), QRectF(0, 100, 100, 100));
}

TEST(AppIcon, EnlargesTheRaisedCentralWindow)
{
    // The side is 1024 / 1.35 = 758.5185. Centring alone would put both x and y at (1024 -
    // 758.5185) / 2 = 132.7407; y is about 13.27 less, which is what raises the window.
    const QRectF r = AppIconCropStrategy::cutRect(QSizeF(1024, 1024), kTarget);
    EXPECT_NEAR(r.x(), 132.7407, 1e-3);
    EXPECT_NEAR(r.y(), 119.4667, 1e-3);
    EXPECT_NEAR(r.width(), 758.5185, 1e-3);
    EXPECT_NEAR(r.height(), 758.5185, 1e-3);

    // The cut rounds outward: x 132..892, y 119..878.
    const QImage src = test::codedImage(1024, 1024);
    const QImage out = AppIconCropStrategy().crop(src, kTarget);
    ASSERT_EQ(out.size(), QSize(256, 256));
    // The far edges are 132.7407 + 758.5185 = 891.26 and 119.4667 + 758.5185 = 877.99, rounded up
    // to 892 and 878. That leaves 760 x 759 pixels, not quite a square, still resampled to 256 x
    // 256.
    EXPECT_TRUE(test::sameImage(out, LanczosResampler::resample(src.copy(132, 119, 760, 759), 256, 256)));
}

TEST(Letterbox, FitsBetweenBandsOfTheCornerColour)
{
    // Green, magenta corners: bands above and below in magenta.
    QImage src = test::solidImage(400, 200, QColor(0, 200, 0));
    for (QPoint c : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 199), QPoint(399, 199)})
        src.setPixel(c, qRgb(255, 0, 255));
    // The whole source must fit, so the scale is 256 / 400 = 0.64 and the picture becomes 256 x
    // 128. The remaining 128 rows make two bands of 64.
    const QImage out = LetterboxCropStrategy().crop(src, kTarget);
    ASSERT_EQ(out.size(), QSize(256, 256));
    // First and last row of each band: 0..63 above, 192..255 below.
    for (int y : {0, 63, 192, 255})
        EXPECT_EQ(test::px(out, 128, y), qRgb(255, 0, 255)) << y;
    EXPECT_TRUE(test::sameImage(out.copy(0, 64, 256, 128), LanczosResampler::resample(src, 256, 128)));
}

TEST(CenterOriginal, ShowsTheCentreAtNaturalSize)
{
    // 300 x 100 on 256 x 256: columns 22..277 on a band 100 high at y = 78.
    const QImage src = test::codedImage(300, 100);
    const QImage out = CenterOriginalCropStrategy().crop(src, kTarget);
    ASSERT_EQ(out.size(), QSize(256, 256));
    EXPECT_SHOWS(out, 0, 78, 22, 0);
    EXPECT_SHOWS(out, 255, 78, 277, 0);
    // Canvas to source: 100 + 22 = 122 across, and 177 - 78 = 99 down, the last source row.
    EXPECT_SHOWS(out, 100, 177, 122, 99);
    const QColor bg = IPU::cornerBackgroundColor(src);
    // Rows 77 and 178 are the nearest ones outside the picture, so a band placed one row off fails
    // here.
    EXPECT_LE(test::channelDistance(test::px(out, 10, 77), bg.rgba()), 1);
    EXPECT_LE(test::channelDistance(test::px(out, 10, 178), bg.rgba()), 1);
}

TEST(CenterOriginal, TrimsTransparentMarginsFirst)
{
    // The 106 x 106 trim of a 300 x 300 image is centred at (75, 75); its
    // opaque part (3..102) lands on 78..177. Corners are clear: no background.
    QImage src(300, 300, QImage::Format_ARGB32);
    // A QImage built from a size alone has undefined pixels, so the margin must be cleared before
    // the square is drawn.
    src.fill(Qt::transparent);
    for (int y = 50; y < 150; ++y)
        for (int x = 50; x < 150; ++x)
            src.setPixel(x, y, qRgb(0, 0, 255));
    // The trim keeps 3 clear pixels around the opaque 50..149, and (256 - 106) / 2 = 75. Centring
    // the untrimmed image would show the square at 28..127 instead, so the probes at 77, 78, 177
    // and 178 tell the two apart.
    const QImage out = CenterOriginalCropStrategy().crop(src, kTarget);
    EXPECT_EQ(qAlpha(test::px(out, 77, 128)), 0);
    EXPECT_EQ(test::px(out, 78, 128), qRgb(0, 0, 255));
    EXPECT_EQ(test::px(out, 177, 128), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(test::px(out, 178, 128)), 0);
}

TEST(PixelArtScale, WholeNumberEnlargementNearestNeighbour)
{
    {
        // k = 256 / 16 = 16, so canvas pixel c shows source pixel c / 16 rounded down: 127 gives 7
        // and 200 gives 12. Pixels 15 and 16 lie on either side of the first block edge.
        const QImage out = PixelArtScaleCropStrategy().crop(test::codedImage(16, 16), kTarget);
        EXPECT_SHOWS(out, 0, 0, 0, 0);
        EXPECT_SHOWS(out, 15, 15, 0, 0);
        EXPECT_SHOWS(out, 16, 16, 1, 1);
        EXPECT_SHOWS(out, 255, 255, 15, 15);
        EXPECT_SHOWS(out, 127, 200, 7, 12);
    }
    {
        // 100 x 60 -> k = 2: 200 x 120 at (28, 68).
        const QImage src = test::codedImage(100, 60);
        // The tighter side decides: 256 / 100 = 2.56 is less than 256 / 60 = 4.27, and 2.56 is
        // rounded down to 2. The last pixel drawn is (28 + 200 - 1, 68 + 120 - 1) = (227, 187).
        const QImage out = PixelArtScaleCropStrategy().crop(src, kTarget);
        EXPECT_SHOWS(out, 28, 68, 0, 0);
        EXPECT_SHOWS(out, 29, 69, 0, 0);
        EXPECT_SHOWS(out, 30, 70, 1, 1);
        EXPECT_SHOWS(out, 227, 187, 99, 59);
        const QRgb bg = IPU::cornerBackgroundColor(src).rgba();
        // One probe just outside each side of the enlarged picture: left, right, top, bottom.
        EXPECT_LE(test::channelDistance(test::px(out, 27, 100), bg), 1);
        EXPECT_LE(test::channelDistance(test::px(out, 228, 100), bg), 1);
        EXPECT_LE(test::channelDistance(test::px(out, 100, 67), bg), 1);
        EXPECT_LE(test::channelDistance(test::px(out, 100, 188), bg), 1);
    }
    {
        // 300 x 300 -> k = 1, the centre 256 x 256 visible.
        const QImage out = PixelArtScaleCropStrategy().crop(test::codedImage(300, 300), kTarget);
        // 256 / 300 is below 1, but k does not drop to 0 and the image is not shrunk; (300 - 256)
        // / 2 = 22 pixels are cut from each side.
        EXPECT_SHOWS(out, 0, 0, 22, 22);
        EXPECT_SHOWS(out, 255, 255, 277, 277);
    }
}

TEST(RepeatTile, AnchoredAtTheLowerLeftCorner)
{
    // 100 x 100 tiles from the bottom edge: rows 156..255 hold a whole tile,
    // partial tiles fall on the top and right edges.
    const QImage out = RepeatTileCropStrategy().crop(test::codedImage(100, 100), kTarget);
    ASSERT_EQ(out.size(), QSize(256, 256));
    EXPECT_SHOWS(out, 0, 255, 0, 99);
    EXPECT_SHOWS(out, 0, 156, 0, 0);
    EXPECT_SHOWS(out, 0, 155, 0, 99);
    EXPECT_SHOWS(out, 0, 56, 0, 0);
    // The topmost tile starts at row 56 - 100 = -44, so row 0 shows its row 44. Columns count from
    // the left edge, so column 255 shows 55.
    EXPECT_SHOWS(out, 0, 0, 0, 44);
    EXPECT_SHOWS(out, 100, 200, 0, 44);
    EXPECT_SHOWS(out, 255, 255, 55, 99);
    EXPECT_SHOWS(out, 255, 0, 55, 44);
}

TEST(RepeatTile, LeavesNothingUncovered)
{
    const QImage out = RepeatTileCropStrategy().crop(test::solidImage(7, 5, Qt::red), kTarget);
    // Steps of 17 end exactly on 255 (15 x 17), so the last row and column are probed. Neither 7
    // nor 5 divides 256, so partial tiles must cover the edges.
    for (int y = 0; y < 256; y += 17)
        for (int x = 0; x < 256; x += 17)
            ASSERT_EQ(test::px(out, x, y), qRgb(255, 0, 0));
}

TEST(GridTile, FourCopiesOfTheHalfSizeFill)
{
    const QImage src = test::codedImage(300, 200);
    // The reference is cropped straight to 128 x 128, not shrunk from a 256 x 256 result, which
    // would be resampled twice and differ.
    const QImage tile = SquareCenterCropStrategy().crop(src, QSizeF(128, 128));
    const QImage out = GridTileCropStrategy().crop(src, kTarget);
    ASSERT_EQ(out.size(), QSize(256, 256));
    for (QPoint o : {QPoint(0, 0), QPoint(0, 128), QPoint(128, 0), QPoint(128, 128)})
        EXPECT_TRUE(test::sameImage(out.copy(QRect(o, QSize(128, 128))), tile)) << o.x() << "," << o.y();
}

TEST(CenterAnchorTile, OneTileInTheCentre)
{
    // 100 x 100 tiles at -22, 78 and 178 on each axis.
    const QImage out = CenterAnchorTileCropStrategy().crop(test::codedImage(100, 100), kTarget);
    // A tile starting at -22 shows its pixel 22 at canvas 0 and ends at 77; the next starts at 78.
    // The last starts at 178, so 255 shows 255 - 178 = 77.
    EXPECT_SHOWS(out, 0, 0, 22, 22);
    EXPECT_SHOWS(out, 77, 77, 99, 99);
    EXPECT_SHOWS(out, 78, 78, 0, 0);
    EXPECT_SHOWS(out, 177, 177, 99, 99);
    EXPECT_SHOWS(out, 178, 78, 0, 0);
    EXPECT_SHOWS(out, 255, 255, 77, 77);

    const QImage exact = CenterAnchorTileCropStrategy().crop(test::codedImage(256, 256), kTarget);
    EXPECT_TRUE(test::sameImage(exact, test::codedImage(256, 256)));

    const QImage large = CenterAnchorTileCropStrategy().crop(test::codedImage(300, 300), kTarget);
    // A tile larger than the target starts at (256 - 300) / 2 = -22, and the centre tile alone
    // covers the canvas.
    EXPECT_SHOWS(large, 0, 0, 22, 22);
    EXPECT_SHOWS(large, 255, 255, 277, 277);
}

TEST(ForceStretch, IgnoresTheAspectRatio)
{
    // Quadrants of a 400 x 200 source land on the quadrants of the square.
    QImage src(400, 200, QImage::Format_ARGB32);
    QPainter p(&src);
    p.fillRect(0, 0, 200, 100, Qt::red);
    p.fillRect(200, 0, 200, 100, Qt::blue);
    p.fillRect(0, 100, 200, 100, Qt::green);
    p.fillRect(200, 100, 200, 100, Qt::yellow);
    // Painting must be finished before src is handed to the strategy.
    p.end();
    const QImage out = ForceStretchCropStrategy().crop(src, kTarget);
    ASSERT_EQ(out.size(), QSize(256, 256));
    // The seams fall at 128 on both axes. The probes stay about 8 pixels away, because resampling
    // mixes the colours next to a seam.
    EXPECT_EQ(test::px(out, 10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(test::px(out, 120, 120), qRgb(255, 0, 0));
    EXPECT_EQ(test::px(out, 136, 10), qRgb(0, 0, 255));
    EXPECT_EQ(test::px(out, 10, 136), qRgb(0, 255, 0));
    EXPECT_EQ(test::px(out, 245, 245), qRgb(255, 255, 0));
}

TEST(Strategies, EveryOneFillsTheTarget)
{
    // A plain square, a very narrow strip, a single pixel and a null image, whose sides of 0 would
    // upset any unguarded division.
    const QImage images[] = {test::codedImage(1024, 1024), test::codedImage(3, 700),
                             test::solidImage(1, 1, Qt::red), QImage()};
    for (qint64 id = 1; id <= 9; ++id)
        for (const QImage& image : images) {
            // The size is checked after composeOnCanvas(), so a null source must also end as a
            // full canvas.
            const QImage out = IPU::composeOnCanvas(cropStrategyForModeId(id)->crop(image, kTarget), kTarget);
            EXPECT_EQ(out.size(), QSize(256, 256)) << id;
        }
}

} // namespace
