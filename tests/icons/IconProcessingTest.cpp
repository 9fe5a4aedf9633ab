// The entry points: loading and its error codes, the crop mode choice, the
// PNG output, the newest base icon and the usability test.
#include "IconTestImages.h"
#include "support/TempHome.h"
#include "core/DataFolder.h"
#include "icons/IconProcessor.h"
#include "icons/ImageCropStrategy.h"
#include "icons/ImageProcessingUtilities.h"

#include <QtEndian>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrune;
using test::encoded;
using IPU = ImageProcessingUtilities;

namespace {

// Follows an icon from its source to the file on disk. processImageForIcon() loads a URL, bytes or
// an image, chooses a crop and composes the canvas, and saveIconPNG() writes the outcome. The
// tests compare results with the strategies called directly, and failures by error domain, code
// and message. The remaining tests cover decoding limits, the lookup of the newest base icon by
// file name, the check for icons too small or plain to use, and the preview states. Those that
// write icons or look them up work under a temporary home.
const QSizeF kTarget(256, 256);

// The type held by the QVariant decides the code: a URL that cannot be loaded gives 1, bytes that
// do not decode give 2, and anything else, such as a string or an empty variant, gives 3.
TEST(ProcessImageForIcon, LoadErrorsCarryTheirCodes)
{
    QTemporaryDir dir;
    ::mkfifo(dir.filePath("fifo.png").toLocal8Bit().constData(), 0600);
    QByteArray noise(4096, '\0');
    // The fixed seed repeats the same noise on every run. The count is in 32-bit numbers, so 4096
    // bytes are 1024 of them.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    struct Case {
        const char* name;
        QVariant source;
        int code;
        const char* message;
    } cases[] = {
        {"missing file", QUrl::fromLocalFile(dir.filePath("missing.png")), 1,
         "Failed to load source image from URL"},
        {"a FIFO is not read", QUrl::fromLocalFile(dir.filePath("fifo.png")), 1,
         "Failed to load source image from URL"},
        {"remote address", QUrl("https://example.com/icon.png"), 1,
         "Failed to load source image from URL"},
        {"random bytes", noise, 2, "Failed to load source image from Data"},
        {"empty bytes", QByteArray(), 2, "Failed to load source image from Data"},
        {"truncated PNG", encoded(test::codedImage(64, 64), "png").left(60), 2,
         "Failed to load source image from Data"},
        {"a text", QString("icon.png"), 3, "Invalid image source type"},
        {"nothing", QVariant(), 3, "Invalid image source type"},
    };
    for (const Case& c : cases) {
        // A new object for each case, so a code left by the previous one cannot pass.
        IconError error;
        const QImage out = IPU::processImageForIcon(c.source, ImageSourceType::localFile, std::nullopt,
                                                    kTarget, &error);
        EXPECT_TRUE(out.isNull()) << c.name;
        EXPECT_EQ(error.domain, "ImageResizeError") << c.name;
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_EQ(error.localizedDescription(), c.message) << c.name;
    }
}

TEST(ProcessImageForIcon, LoadsEveryKindOfSource)
{
    QTemporaryDir dir;
    const QImage src = test::codedImage(40, 30);
    ASSERT_TRUE(src.save(dir.filePath("a.png")));
    const QVariant sources[] = {QUrl::fromLocalFile(dir.filePath("a.png")), encoded(src, "png"),
                                QVariant(src)};
    // With no mode given, a 40 x 30 local image gets the CenterOriginal crop. PNG is lossless, so
    // the file, the bytes and the image itself must all give exactly these pixels.
    const QImage expected = IPU::composeOnCanvas(CenterOriginalCropStrategy().crop(src, kTarget), kTarget);
    for (const QVariant& s : sources) {
        IconError error;
        const QImage out = IPU::processImageForIcon(s, ImageSourceType::localFile, std::nullopt, kTarget, &error);
        ASSERT_EQ(out.size(), QSize(256, 256));
        // Success leaves the code at its starting value of 0.
        EXPECT_EQ(error.code, 0);
        EXPECT_TRUE(test::sameImage(out, expected));
    }
}

TEST(ProcessImageForIcon, ModeIdsOutsideOneToEightChooseAutomatically)
{
    // 1000 x 1000 local file: automatic is Letterbox (2); id 9 is not AppIcon.
    const QImage src = test::codedImage(1000, 1000);
    auto run = [&](std::optional<qint64> id) {
        return IPU::processImageForIcon(QVariant(src), ImageSourceType::localFile, id, kTarget);
    };
    const QImage automatic = run(std::nullopt);
    EXPECT_TRUE(test::sameImage(automatic, IPU::composeOnCanvas(LetterboxCropStrategy().crop(src, kTarget), kTarget)));
    // Id 9 matters most here: cropStrategyForModeId() knows it, yet processImageForIcon() must not
    // take it from a caller. Had it been passed on, the AppIcon crop would cut into the picture
    // that Letterbox shows whole.
    for (qint64 id : {0, 9, 42, -1, 10})
        EXPECT_TRUE(test::sameImage(run(id), automatic)) << id;
    for (qint64 id = 1; id <= 8; ++id)
        EXPECT_TRUE(test::sameImage(
            run(id), IPU::composeOnCanvas(cropStrategyForModeId(id)->crop(src, kTarget), kTarget)))
            << id;
    // Application icons get the AppIcon crop.
    EXPECT_TRUE(test::sameImage(
        IPU::processImageForIcon(QVariant(src), ImageSourceType::appIcon, std::nullopt, kTarget),
        IPU::composeOnCanvas(AppIconCropStrategy().crop(src, kTarget), kTarget)));
}

// The source is twice as wide as high, red above and blue below. Stretched to the square, its
// middle line moves from row 25 to row 128, and the corners must be covered too, so no aspect
// ratio is kept.
TEST(ProcessImageForIcon, StretchesAResultOfAnotherSizeOverTheCanvas)
{
    QImage result(100, 50, QImage::Format_ARGB32);
    result.fill(Qt::red);
    for (int y = 25; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            result.setPixel(x, y, qRgb(0, 0, 255));
    const QImage canvas = IPU::composeOnCanvas(result, kTarget);
    ASSERT_EQ(canvas.size(), QSize(256, 256));
    EXPECT_EQ(test::px(canvas, 0, 0), qRgb(255, 0, 0));
    // Rows 120 and 136 keep clear of the seam at 128, where scaling may blend red and blue.
    EXPECT_EQ(test::px(canvas, 255, 120), qRgb(255, 0, 0));
    EXPECT_EQ(test::px(canvas, 0, 136), qRgb(0, 0, 255));
    EXPECT_EQ(test::px(canvas, 255, 255), qRgb(0, 0, 255));
}

TEST(Decoding, MultiImageFilesGiveTheWidestImage)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    // The widest image (48) sits between smaller ones; each has its own colour.
    const struct { int size; QColor color; } frames[] = {{16, Qt::red}, {48, Qt::green}, {32, Qt::blue}};
    QStringList inputs;
    for (const auto& f : frames) {
        const QString path = dir.filePath(QStringLiteral("f%1.png").arg(f.size));
        ASSERT_TRUE(test::solidImage(f.size, f.size, f.color).save(path));
        // Keeps the order of the table, so the widest frame is neither first nor last in the file.
        inputs << path;
    }
    for (const char* ext : {"ico", "tiff"}) {
        const QString out = dir.filePath(QStringLiteral("multi.") + ext);
        // Works on a copy of the list; appending to inputs itself would feed the finished ICO into
        // the TIFF run.
        ASSERT_EQ(QProcess::execute(convert, QStringList(inputs) << out), 0) << ext;
        const QImage image = IPU::decodeImageFile(out);
        ASSERT_EQ(image.size(), QSize(48, 48)) << ext;
        EXPECT_EQ(test::px(image, 24, 24), qRgb(0, 255, 0)) << ext;
    }
}

TEST(Decoding, ReadsIcnsButNotOtherFormats)
{
    const QImage src = test::codedImage(64, 64);
    const QByteArray icns = encoded(src, "icns");
    // Without this, a missing ICNS encoder would look like a decoding failure.
    ASSERT_FALSE(icns.isEmpty());
    EXPECT_EQ(IPU::decodeImageData(icns).size(), QSize(64, 64));
    // A non-image format the decoder is not asked to parse.
    EXPECT_TRUE(IPU::decodeImageData(encoded(src, "xpm")).isNull());
}

TEST(Decoding, RefusesOversizedImagesQuickly)
{
    // A PNG header announcing 60000 x 60000 pixels, and a BMP of 50000 x 50000.
    QByteArray png = encoded(test::codedImage(8, 8), "png");
    // 60000 is 0xEA60, written high byte first as PNG stores it. The same four bytes serve for the
    // width at offset 16 and the height at 20.
    const uchar huge[] = {0x00, 0x00, 0xEA, 0x60};
    png.replace(16, 4, reinterpret_cast<const char*>(huge), 4);
    png.replace(20, 4, reinterpret_cast<const char*>(huge), 4);
    QByteArray bmp = encoded(test::codedImage(8, 8), "bmp");
    const qint32 side = 50000;
    bmp.replace(18, 4, reinterpret_cast<const char*>(&side), 4);
    bmp.replace(22, 4, reinterpret_cast<const char*>(&side), 4);
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray& bytes : {png, bmp}) {
        IconError error;
        EXPECT_TRUE(IPU::processImageForIcon(bytes, ImageSourceType::clipboard, std::nullopt, kTarget, &error).isNull());
        EXPECT_EQ(error.code, 2);
    }
    // At 4 bytes a pixel the two images would need about 14 GB and 10 GB. The time limit catches a
    // decoder that starts on them before refusing.
    EXPECT_LT(timer.elapsed(), 5000);
}

class SaveIconPNG : public ::testing::Test {
protected:
    test::TempHome home;
    // Members are initialised in the order declared, so the temporary home exists before
    // storageRootPath() is asked. Keep home first.
    QString icons = storageRootPath() + "/uploads/icons";
    // A fatal failure in SetUp() keeps the test body from running without its folder.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(icons)); }
};

TEST_F(SaveIconPNG, WritesA256RgbaPng)
{
    const QString path = icons + "/btn_0.png";
    IconError error;
    ASSERT_TRUE(IPU::saveIconPNG(test::codedImage(1024, 1024), path, QSize(256, 256), &error))
        << error.message.toStdString();
    const QByteArray bytes = test::readFile(path);
    // 33 bytes are the 8-byte signature and the 25-byte header chunk, so the fixed offsets read
    // below lie inside the data.
    ASSERT_GT(bytes.size(), 33);
    EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(bytes.mid(12, 4), "IHDR");
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData() + 16), 256u);
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData() + 20), 256u);
    EXPECT_EQ(quint8(bytes[24]), 8); // bit depth
    EXPECT_EQ(quint8(bytes[25]), 6); // colour type: RGBA
    // Written with the automatic crop of an application icon.
    const QImage written(path);
    // This call to saveIconPNG() names no source type, and its result must match the one for
    // appIcon. PNG loses nothing, so the file read back is compared pixel for pixel.
    const QImage expected = IPU::processImageForIcon(QVariant(test::codedImage(1024, 1024)),
                                                     ImageSourceType::appIcon, std::nullopt, kTarget);
    EXPECT_TRUE(test::sameImage(written, expected));
}

TEST_F(SaveIconPNG, FailuresLeaveTheOldFileAlone)
{
    const QString path = icons + "/btn_1.png";
    // The existing file makes damage visible: if it were opened for writing before the source had
    // decoded, its content would be gone.
    ASSERT_TRUE(test::writeFile(path, "old content"));
    IconError error;
    EXPECT_FALSE(IPU::saveIconPNG(QByteArray("not an image"), path, ImageSourceType::localFile, kTarget, &error));
    EXPECT_EQ(error.code, 2);
    EXPECT_EQ(test::readFile(path), "old content");
    EXPECT_EQ(QDir(icons).entryList(QDir::Files), QStringList{"btn_1.png"}); // no temporary left
}

TEST_F(SaveIconPNG, WriteErrorsAreNotCodeFour)
{
    IconError error;
    EXPECT_FALSE(IPU::saveIconPNG(test::codedImage(64, 64), storageRootPath() + "/no/such/folder/btn_2.png",
                                  kTarget, &error));
    // The domain tells a write failure from a load failure, whose domain is ImageResizeError. The
    // missing parent folders are not created on the way.
    EXPECT_EQ(error.domain, "FileWriteError");
    EXPECT_NE(error.code, 4);
    EXPECT_FALSE(error.message.isEmpty());

    // A folder where the file should be stays a folder.
    ASSERT_TRUE(QDir().mkpath(icons + "/btn_3.png"));
    EXPECT_FALSE(IPU::saveIconPNG(test::codedImage(64, 64), icons + "/btn_3.png", kTarget, &error));
    EXPECT_EQ(error.domain, "FileWriteError");
    EXPECT_TRUE(QFileInfo(icons + "/btn_3.png").isDir());
}

class LatestBaseIconPath : public ::testing::Test {
protected:
    test::TempHome home;
    QString icons = storageRootPath() + "/uploads/icons";
    // The content is a single byte and no image, so the lookup can go by names alone. A failed
    // ASSERT leaves this helper, not the test that called it.
    void touch(const QString& name) { ASSERT_TRUE(test::writeFile(icons + "/" + name, "x")); }
};

TEST_F(LatestBaseIconPath, GreatestMatchingNameWins)
{
    // The last two carry the greatest numbers but must not win: .jpg is another type, and .PNG
    // shows that the match on the ending is case-sensitive. btn_5.png has no _base part.
    for (const char* name : {"btn_5_base_1730000000.png", "btn_5_base_1730000001.png", "btn_5.png",
                             "btn_5_base_1730000002.jpg", "btn_5_base_1730000003.PNG"})
        touch(name);
    // The path is relative to the storage root, not absolute.
    EXPECT_EQ(IPU::latestBaseIconPath("btn_5"), QString("uploads/icons/btn_5_base_1730000001.png"));
}

TEST_F(LatestBaseIconPath, IdentifierMustBeFollowedByBase)
{
    // Both names begin with btn_5, so a lookup by that bare prefix would return another button's
    // icon.
    touch("btn_50_base_1730000009.png");
    touch("btn_5x_base_1.png");
    EXPECT_EQ(IPU::latestBaseIconPath("btn_5"), std::nullopt);
    touch("btn_5_base_1.png");
    EXPECT_EQ(IPU::latestBaseIconPath("btn_5"), QString("uploads/icons/btn_5_base_1.png"));
    EXPECT_EQ(IPU::latestBaseIconPath("btn_50"), QString("uploads/icons/btn_50_base_1730000009.png"));
}

TEST_F(LatestBaseIconPath, TextOrderNotNumeric)
{
    touch("btn_7_base.png");
    touch("btn_7_base_999.png");  // "_" sorts after "."
    touch("btn_7_base_1000.png"); // fewer digits win only by text
    // Text is compared character by character: 9 is greater than 1, so 999 beats 1000. Numbers
    // sort by value only while they have the same count of digits, as the ten-digit ones above do.
    EXPECT_EQ(IPU::latestBaseIconPath("btn_7"), QString("uploads/icons/btn_7_base_999.png"));
}

TEST(LatestBaseIconPathNoFolder, GivesNone)
{
    test::TempHome home;
    // The icons folder was not created in this home; that counts as no icon, not as an error.
    EXPECT_EQ(IPU::latestBaseIconPath("btn_0"), std::nullopt);
}

TEST(IsTooSmallOrSolidColor, SizeAndColourRules)
{
    // The differing pixel is the very last one and is off by a single step of blue, so the scan
    // must reach the end and compare exactly.
    auto withSpot = [](int w, int h) {
        QImage image = test::solidImage(w, h, Qt::red);
        image.setPixel(w - 1, h - 1, qRgb(255, 0, 1));
        return image;
    };
    struct Case {
        const char* name;
        QImage image;
        bool expected;
    } cases[] = {
        {"4 x 4 of any content", test::codedImage(4, 4), true},
        {"4 x 5 single colour", test::solidImage(4, 5, Qt::red), true},
        {"4 x 5 with one differing pixel", withSpot(4, 5), false},
        {"16 x 16 single colour", test::solidImage(16, 16, Qt::blue), true},
        {"17 x 16 single colour", test::solidImage(17, 16, Qt::blue), false},
        {"2 x 300", test::solidImage(2, 300, Qt::blue), false},
        {"16 x 16 all transparent", test::solidImage(16, 16, Qt::transparent), true},
        {"null", QImage(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IconProcessor::isTooSmallOrSolidColor(c.image), c.expected) << c.name;

    // Sized in points: 40 x 40 pixels at ratio 10 is 4 x 4 points.
    QImage dense = test::codedImage(40, 40);
    // Counted in pixels, 40 x 40 would be over both limits and pass; dividing by the ratio is what
    // makes it too small.
    dense.setDevicePixelRatio(10.0);
    EXPECT_TRUE(IconProcessor::isTooSmallOrSolidColor(dense));
}

TEST(IconPreviewState, FourStates)
{
    EXPECT_TRUE(IconPreviewState().isInitial());
    EXPECT_TRUE(IconPreviewState::makeLoading().isLoading());
    // The factories carry their payload along: success keeps the image, error keeps the message
    // for display.
    const IconPreviewState ok = IconPreviewState::makeSuccess(test::codedImage(2, 2));
    EXPECT_TRUE(ok.isSuccess());
    EXPECT_EQ(ok.image.size(), QSize(2, 2));
    const IconPreviewState bad = IconPreviewState::makeError("Failed to load source image from Data");
    EXPECT_TRUE(bad.isError());
    EXPECT_EQ(bad.message, "Failed to load source image from Data");
}

} // namespace
