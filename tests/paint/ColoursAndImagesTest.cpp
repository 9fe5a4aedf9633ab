/*
 * Pins the palette's exact shades, the hue, saturation and brightness conversions in both
 * directions, and the image helpers for checkerboards, aspect fitting and PNG files. The drawing
 * tests paint through render() at ratio 1, so a pixel index equals a logical point, and the canvas
 * starts transparent, so alpha 0 means nothing was drawn there. The PNG test writes real files
 * into a temporary directory.
 */
#include "Canvas.h"

#include "paint/Images.h"
#include "paint/Palette.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrune::paint;
using namespace kestrune::paint::test;

TEST(PaintPalette, NamedColoursHaveOneShadeEach)
{
    struct Case {
        const char* name;
        QColor color;
    };
    for (const Case c : {Case {"red", QColor(255, 69, 58)}, Case {"orange", QColor(255, 159, 10)},
                         Case {"yellow", QColor(255, 214, 10)}, Case {"green", QColor(48, 209, 88)},
                         Case {"cyan", QColor(100, 210, 255)}, Case {"blue", QColor(10, 132, 255)},
                         Case {"purple", QColor(191, 90, 242)}, Case {"pink", QColor(255, 55, 95)},
                         Case {"brown", QColor(172, 142, 104)}, Case {"gray", QColor(142, 142, 147)},
                         Case {"grey", QColor(142, 142, 147)}, Case {"accentRed", QColor(255, 45, 85)},
                         Case {"clear", QColor(0, 0, 0, 0)}}) {
        // This must stop the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE(palette::named(c.name).has_value()) << c.name;
        // The packed value includes alpha, so "clear" has to be fully transparent and not just
        // black.
        EXPECT_EQ(palette::named(c.name)->rgba(), c.color.rgba()) << c.name;
    }
    EXPECT_EQ(palette::red(), QColor(255, 69, 58));
    EXPECT_EQ(palette::accentRed(), QColor(255, 45, 85));
    EXPECT_FALSE(palette::named("Red").has_value()) << "names are lower case";
    EXPECT_FALSE(palette::named("magenta").has_value());
}

TEST(PaintPalette, HueSaturationBrightness)
{
    EXPECT_EQ(hsb(0.5, 1, 1).rgb(), QColor(0, 255, 255).rgb());
    EXPECT_EQ(hsb(1.25, 1, 1).rgb(), hsb(0.25, 1, 1).rgb()) << "the hue wraps";
    EXPECT_NEAR(hsb(0, 0, 1, 0.4).alphaF(), 0.4, 1e-3);
    const Hsb grey = toHsb(QColor(128, 128, 128));
    // QColor itself reports a hue of -1 for achromatic colours, so the conversion has to replace
    // it.
    EXPECT_EQ(grey.hue, 0.0) << "a grey's hue reads 0, not -1";
    EXPECT_EQ(grey.saturation, 0.0);
    EXPECT_NEAR(grey.brightness, 128 / 255.0, 1e-3);
    const Hsb back = toHsb(hsb(280 / 360.0, 0.85, 0.85, 0.5));
    EXPECT_NEAR(back.hue, 280 / 360.0, 1e-3);
    EXPECT_NEAR(back.saturation, 0.85, 1e-3);
    EXPECT_NEAR(back.opacity, 0.5, 1e-3);
}

TEST(PaintImages, ACheckerboardStartsAtTheCorner)
{
    // The canvas is 10 points wider than the board, which leaves room to see a cell that spills
    // past the rect.
    const QImage img = render(45, 25, [](QPainter& p) {
        drawCheckerboard(p, QRectF(0, 0, 35, 25), 10, Qt::black, Qt::white);
    });
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(15, 5), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(15, 15), QColor(Qt::black));
    // Column 3 spans 30 to 35, half a cell. In row 1 the indices sum to 4, even, so black; in row
    // 2 they sum to 5, so white.
    EXPECT_EQ(img.pixelColor(32, 12), QColor(Qt::black)) << "the partial last column keeps the pattern";
    EXPECT_EQ(img.pixelColor(32, 22), QColor(Qt::white));
    EXPECT_EQ(alphaAt(img, 40, 5), 0) << "clipped to the rect";
}

TEST(PaintImages, AspectFillCoversAndCutsTheCorners)
{
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    {
        // The inner scope ends the painter before the picture is drawn from.
        QPainter p(&picture);
        p.fillRect(QRect(100, 0, 100, 100), Qt::blue);
    }
    // Fill takes the larger ratio, 50/100, giving 100 x 50 with the 50 spare points split evenly.
    // Fit takes the smaller, 50/200, giving 50 x 25.
    EXPECT_EQ(aspectFillRect(QSizeF(200, 100), QRectF(0, 0, 50, 50)), QRectF(-25, 0, 100, 50));
    EXPECT_EQ(aspectFitRect(QSizeF(200, 100), QRectF(0, 0, 50, 50)), QRectF(0, 12.5, 50, 25));
    const QImage img = render(60, 60, [&](QPainter& p) { drawAspectFill(p, picture, QRectF(5, 5, 50, 50), 10); });
    EXPECT_GT(img.pixelColor(15, 30).red(), 240) << "the picture's middle: red on the left";
    EXPECT_GT(img.pixelColor(45, 30).blue(), 240);
    // The corner's arc is centred on (15, 15), and this pixel's centre lies about 12 points away,
    // beyond the radius of 10.
    EXPECT_EQ(alphaAt(img, 6, 6), 0) << "the rounded corner is cut";
    EXPECT_EQ(alphaAt(img, 2, 30), 0) << "nothing outside the rect";
    EXPECT_EQ(alphaAt(img, 30, 5), 255);
}

TEST(PaintImages, PngsAreWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("icon.png");
    // Straight alpha keeps the channels exact; premultiplied at alpha 40, a red of 10 would be
    // stored as 2 and read back as about 13.
    QImage first(8, 8, QImage::Format_ARGB32);
    first.fill(QColor(10, 20, 30, 40));
    QString error;
    ASSERT_TRUE(writePngAtomically(first, path, &error)) << error.toStdString();
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_ARGB32), first);
    QImage second(4, 4, QImage::Format_ARGB32);
    second.fill(Qt::green);
    ASSERT_TRUE(writePngAtomically(second, path));
    EXPECT_EQ(QImage(path).size(), QSize(4, 4)) << "replaced";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {"icon.png"}) << "no temporary file left";

    EXPECT_FALSE(writePngAtomically(first, dir.filePath("missing/icon.png"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(writePngAtomically(QImage(), dir.filePath("empty.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.png")));
}
