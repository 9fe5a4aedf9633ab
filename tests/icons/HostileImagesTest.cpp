// Images from outside: SVG that reaches for other files, pixel and frame
// budgets per format, decoding at the size shown, and target sizes that
// are no size.
#include "IconTestImages.h"
#include "icons/ImageCropStrategy.h"
#include "icons/ImageProcessingUtilities.h"
#include "icons/LanczosResampler.h"
#include "support/ImageBombs.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <QDir>
#include <QImageWriter>
#include <QtEndian>
#include <QTemporaryDir>
#include <cmath>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <unistd.h>

using namespace kestrune;
using IPU = ImageProcessingUtilities;

namespace {

// Feeds the decoder input that must be refused, next to close relatives that must still decode.
// Small builders make the bytes: svg() puts an optional prolog before a 40 x 40 root element
// around the body, and others write or patch image headers so that huge sizes are declared
// cheaply. The bytes go through decodeImageData(), files through decodeImageFile(), and some cases
// through processImageForIcon(). A refusal shows as a null image, backed by an error code or a
// captured log line where these are checked. Reads that might block run on a worker thread, and
// the last test passes target sizes that are zero, negative or not finite.
QByteArray svg(const QByteArray& body, const QByteArray& prolog = {})
{
    return prolog + "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
                    " width='40' height='40'>"
        + body + "</svg>";
}

// Decodes on a thread of its own, so a decoder that blocks fails the test
// instead of hanging it. unblock() runs when the decode has not come back.
std::optional<QImage> decodeWithin(const QString& path, int ms, const std::function<void()>& unblock)
{
    // A packaged_task can be moved but not copied; the shared pointer lets the thread's lambda
    // hold it.
    auto task = std::make_shared<std::packaged_task<QImage()>>([path] { return IPU::decodeImageFile(path); });
    std::future<QImage> result = task->get_future();
    std::thread worker([task] { (*task)(); });
    if (result.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready) {
        // The thread must be joined on both paths: destroying a joinable std::thread ends the
        // program.
        worker.join();
        return result.get();
    }
    // Comes before join(), which has no time limit and would wait for as long as the decoder is
    // stuck. The callback must therefore really be able to release it.
    unblock();
    worker.join();
    // Means "did not come back in time", which callers keep apart from a null image, the sign of a
    // refusal.
    return std::nullopt;
}

// Opening a FIFO for reading normally blocks until someone opens it for writing. Nobody does here,
// so a decoder that followed the reference would wait until the timeout.
TEST(HostileSvg, NeverOpensAFifoItNames)
{
    test::TempHome home;
    const QString fifo = home.root() + "/pipe";
    ASSERT_TRUE(test::placeIrregularFile(fifo, "fifo"));
    // Named like a PNG: the decoder goes by the content.
    const QString icon = home.root() + "/btn_1.png";
    ASSERT_TRUE(test::writeFile(icon, svg("<image xlink:href='" + fifo.toUtf8() + "' width='40' height='40'/>")));
    const auto image = decodeWithin(icon, 10000, [&] {
        // Opening the write end releases a reader waiting in open(), and closing it again gives
        // that reader end of file. With O_NONBLOCK the call fails at once when no reader is there,
        // so the callback cannot block itself.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    ASSERT_TRUE(image.has_value()) << "the decoder waited on the FIFO";
    EXPECT_TRUE(image->isNull());
}

// Each case names something outside the drawing by a different route: attributes, CSS, an entity,
// a processing instruction, or markup that breaks off. An embedded data: image counts as outside
// too, although it names no file.
TEST(HostileSvg, ShowsNoPictureFromAnotherFile)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.png");
    // The picture exists and is readable, so a null result cannot be put down to a missing file.
    ASSERT_TRUE(test::solidImage(40, 40, Qt::red).save(secret));
    const QByteArray file = "file://" + secret.toUtf8();
    const QByteArray plain = secret.toUtf8();
    const QByteArray png64 = "data:image/png;base64," + test::encoded(test::solidImage(4, 4, Qt::red), "png").toBase64();
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"xlink:href path", svg("<image xlink:href='" + plain + "' width='40' height='40'/>")},
        {"href file url", svg("<image href='" + file + "' width='40' height='40'/>")},
        {"href with spaces", svg("<image xlink:href='  " + plain + "' width='40' height='40'/>")},
        {"embedded data image", svg("<image xlink:href='" + png64 + "' width='40' height='40'/>")},
        {"use of another file", svg("<use xlink:href='" + file + "#a'/>")},
        {"fill url", svg("<rect width='40' height='40' fill='url(" + file + "#g)'/>")},
        {"style url", svg("<rect width='40' height='40' style=\"fill:url('" + file + "')\"/>")},
        {"style sheet", svg("<style>@import url(" + file + ");</style><rect width='9' height='9'/>")},
        {"external entity",
         svg("<text>&x;</text>", "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x SYSTEM '" + file + "'>]>")},
        {"xml-stylesheet", svg("<rect width='9' height='9'/>", "<?xml-stylesheet href='" + file + "'?>")},
        {"broken xml", svg("<rect width='9' height='9'><image xlink:href='" + plain + "'")},
    };
    // One capture spans the whole loop, so the check after it asks for the message at least once,
    // not once for every case.
    test::LogCapture log;
    for (const auto& c : cases) {
        // The same bytes are tried at three levels: the predicate, the decoder, and the entry
        // point with its error code.
        EXPECT_TRUE(IPU::svgReachesOutside(c.bytes)) << c.what;
        EXPECT_TRUE(IPU::decodeImageData(c.bytes).isNull()) << c.what;
        IconError error;
        EXPECT_TRUE(IPU::processImageForIcon(c.bytes, ImageSourceType::localFile, 8, QSizeF(256, 256), &error).isNull())
            << c.what;
        EXPECT_EQ(error.code, 2) << c.what;
    }
    EXPECT_TRUE(log.contains("Refused an image: an SVG that refers to other files"));
}

TEST(HostileSvg, SelfContainedSvgStillDecodes)
{
    // References inside the document (#g, #a) are allowed, and so are the namespace and DTD
    // addresses, which only identify the format. A check that looked for any href or any URL would
    // wrongly refuse this drawing.
    const QByteArray drawing =
        svg("<defs><linearGradient id='g'><stop offset='0' stop-color='#00f'/></linearGradient>"
            "<rect id='a' width='20' height='40' fill='url(#g)'/></defs>"
            "<use xlink:href='#a'/><use href='#a' x='20'/>",
            "<?xml version='1.0' encoding='UTF-8'?><!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' "
            "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>");
    EXPECT_FALSE(IPU::svgReachesOutside(drawing));
    const QImage image = IPU::decodeImageData(drawing);
    ASSERT_EQ(image.size(), QSize(40, 40));
    // The first use covers columns 0..19 and the second, moved by x='20', covers 20..39; one probe
    // in each shows that both references resolved. The gradient has a single stop, so the fill is
    // plain blue.
    EXPECT_EQ(test::px(image, 10, 20), qRgb(0, 0, 255));
    EXPECT_EQ(test::px(image, 30, 20), qRgb(0, 0, 255));
    // Drawn at the size asked for, not at its own.
    EXPECT_EQ(IPU::decodeImageData(drawing, QSize(16, 16)).size(), QSize(16, 16));
}

// ---- budgets -----------------------------------------------------------------------

QByteArray encodedWith(const QImage& image, const char* format, int compression = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative value leaves the writer's own default in place.
    if (compression >= 0)
        writer.setCompression(compression);
    writer.write(image);
    return bytes;
}

// Both helpers write in place, low byte first, as GIF and BMP store numbers. The array must
// already reach past the field, because nothing is extended or checked.
void put16(QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// A GIF whose screen and image are w x h, holding a single clear code.
QByteArray gifOf(int w, int h)
{
    QByteArray gif("GIF89a");
    gif += QByteArray(7, '\0');
    // The screen width and height follow the six-byte signature directly, at offsets 6 and 8.
    put16(gif, 6, quint16(w));
    put16(gif, 8, quint16(h));
    gif += QByteArray("\x2C\0\0\0\0", 5);
    gif += QByteArray(5, '\0');
    put16(gif, 16, quint16(w));
    put16(gif, 18, quint16(h));
    // The length is given because the data contains a zero byte, where a plain string constructor
    // would stop.
    gif += QByteArray("\x02\x02\x44\x01\x00\x3B", 6);
    return gif;
}

// One bit per pixel keeps the large rows affordable: 5793 x 5793 takes about 4 MB this way,
// against about 134 MB at 32 bits per pixel.
QImage mono(int w, int h)
{
    QImage image(w, h, QImage::Format_Mono);
    image.fill(1);
    return image;
}

// The CRC-32 that PNG uses, worked out bit by bit without a table: start with all ones, invert at
// the end.
quint32 crc32Of(const QByteArray& bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= quint8(ch);
        // 0u - (c & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in only for a set bit.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG whose header (with a valid checksum) declares w x h.
QByteArray pngDeclaring(QByteArray png, quint32 w, quint32 h)
{
    // Width and height sit at 16 and 20, after the 8-byte signature and the chunk's 4-byte length
    // and 4-byte type, high byte first.
    qToBigEndian(w, png.data() + 16);
    qToBigEndian(h, png.data() + 20);
    // Must come after the two writes above. The checksum covers type and data, 4 + 13 = 17 bytes
    // from offset 12, and is stored behind them at 29. With a stale checksum a decoder could
    // reject the file as damaged before looking at its size.
    qToBigEndian(crc32Of(png.mid(12, 17)), png.data() + 29);
    return png;
}

// The pixel data stays that of an 8 x 8 image; just the header's width (offset 18) and height
// (offset 22) change. BMP headers carry no checksum to update.
QByteArray bmpDeclaring(int w, int h)
{
    QByteArray bmp = test::encoded(test::codedImage(8, 8), "bmp");
    put32(bmp, 18, quint32(w));
    put32(bmp, 22, quint32(h));
    return bmp;
}

// Over the budget by declared size or by the frames of one file; within it
// by a little. Every format the decoder reads has its row.
TEST(ImageBudget, EveryFormatAgainstThePixelAndFrameBudget)
{
    constexpr int over = 5793;  // 5793 x 5793 > 32 Mi pixels
    constexpr int under = 5792; // 5792 x 5792 < 32 Mi pixels
    // 5793 squared is 33,558,849 and 5792 squared is 33,547,264, on either side of 33,554,432. If
    // the budget changes, this stops the build instead of letting the rows test the wrong side.
    static_assert(qint64(over) * over > IPU::maxDecodedPixels && qint64(under) * under <= IPU::maxDecodedPixels);
    const QImage small = test::solidImage(64, 64, Qt::red);
    // Each holds 1 Mi pixels, far within the budget alone; it takes the sum over 33 frames to go
    // over it.
    const QByteArray png1k = test::encoded(test::solidImage(1024, 1024, Qt::green), "png");
    const QByteArray png16 = test::encoded(test::solidImage(16, 16, Qt::green), "png");
    const struct {
        const char* what;
        // A function, so that a row's image is built when its turn comes and the large ones are
        // not all in memory together.
        std::function<QByteArray()> make;
        // A default QSize is -1 x -1, so {} in a row reads as invalid.
        QSize expected; // invalid: refused
    } rows[] = {
        {"png over", [&] { return test::encoded(mono(over, over), "png"); }, {}},
        {"png within", [&] { return test::encoded(mono(under, under), "png"); }, {under, under}},
        {"png 65535 square", [&] { return pngDeclaring(test::encoded(small, "png"), 65535, 65535); }, {}},
        {"png 30000 square", [&] { return pngDeclaring(test::encoded(small, "png"), 30000, 30000); }, {}},
        {"jpeg over", [&] { return test::encoded(mono(over, over).convertToFormat(QImage::Format_Grayscale8), "jpeg"); }, {}},
        {"jpeg within", [&] { return test::encoded(small, "jpeg"); }, {64, 64}},
        {"gif over", [&] { return gifOf(over, over); }, {}},
        {"gif within", [&] { return gifOf(64, 64); }, {64, 64}},
        {"bmp over", [&] { return bmpDeclaring(over, over); }, {}},
        {"bmp within", [&] { return test::encoded(small, "bmp"); }, {64, 64}},
        {"tiff over", [&] { return encodedWith(mono(over, over), "tiff", 1); }, {}},
        {"tiff within", [&] { return test::encoded(small, "tiff"); }, {64, 64}},
        {"webp within", [&] { return test::encoded(small, "webp"); }, {64, 64}},
        {"icns within", [&] { return test::encoded(small, "icns"); }, {64, 64}},
        {"svg over", [&] { return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='100000'/>"); }, {}},
        {"svg within", [&] { return svg("<rect width='40' height='40'/>"); }, {40, 40}},
        // 33 frames of 1024 x 1024 are over the per-file budget; 64 small ones are not.
        {"ico frames over", [&] { return test::icoOf(QList<QByteArray>(33, png1k)); }, {}},
        {"ico frames within", [&] {
             QList<QByteArray> frames(63, png16);
             // Makes 64 frames with the single wide one in the middle. The expected 48 x 48 shows
             // that the widest frame is picked, not the first or last.
             frames.insert(40, test::encoded(test::solidImage(48, 48, Qt::blue), "png"));
             return test::icoOf(frames);
         }, {48, 48}},
        {"ico within", [&] { return test::encoded(small, "ico"); }, {64, 64}},
    };
    for (const auto& row : rows) {
        const QByteArray bytes = row.make();
        // An encoder that is not available would give no bytes, and the null image that follows
        // would pass for a refusal.
        ASSERT_FALSE(bytes.isEmpty()) << row.what;
        // Keeps the input under the limit on encoded bytes, so that a refusal has to come from
        // pixels or frames.
        ASSERT_LE(bytes.size(), IPU::maxEncodedBytes) << row.what;
        // A fresh capture for each row keeps an earlier refusal from satisfying this one.
        test::LogCapture log;
        const QImage image = IPU::decodeImageData(bytes);
        if (!row.expected.isValid()) {
            EXPECT_TRUE(image.isNull()) << row.what;
            // The log line separates a deliberate refusal from a decoder that merely failed.
            EXPECT_TRUE(log.contains("Refused an image")) << row.what;
        } else {
            EXPECT_EQ(image.size(), row.expected) << row.what;
            EXPECT_FALSE(log.contains("Refused an image")) << row.what;
        }
    }
}

TEST(ImageBudget, DecodesAtTheSizeAsked)
{
    const QImage wide = test::solidImage(2000, 1000, Qt::blue);
    for (const char* format : {"png", "jpeg", "bmp", "tiff", "webp"}) {
        const QImage image = IPU::decodeImageData(test::encoded(wide, format), QSize(256, 256));
        // The size asked for is a box to fit in, not an exact size: 2000 x 1000 scales by 0.128 to
        // 256 x 128.
        EXPECT_EQ(image.size(), QSize(256, 128)) << format;
        // The tolerance leaves room for lossy formats such as JPEG.
        EXPECT_LE(test::channelDistance(test::px(image, 128, 64), qRgb(0, 0, 255)), 8) << format;
    }
    // Never enlarged.
    EXPECT_EQ(IPU::decodeImageData(test::encoded(test::solidImage(20, 10, Qt::red), "png"), QSize(256, 256)).size(),
              QSize(20, 10));
}

TEST(ImageBudget, FilesAreReadOnlyWhenRegular)
{
    test::TempHome home;
    for (const char* kind : {"fifo", "/dev/zero", "/dev/ptmx"}) {
        // Keeps the part after the last slash, so "/dev/zero" becomes "zero.png" and "fifo"
        // becomes "fifo.png".
        const QString path = home.root() + "/" + QString::fromLatin1(kind).section('/', -1) + ".png";
        ASSERT_TRUE(test::placeIrregularFile(path, kind)) << kind;
        // Reading a FIFO can wait for ever and /dev/zero never ends, so these reads also need the
        // time limit.
        const auto image = decodeWithin(path, 10000, [&] {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        ASSERT_TRUE(image.has_value()) << kind;
        EXPECT_TRUE(image->isNull()) << kind;
    }
}

// ---- target sizes ---------------------------------------------------------------------

TEST(TargetSize, NoSizeIsRefusedByEveryCropAndTheResampler)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN needs its own entries: every ordered comparison with it is false, so a test such as
    // width <= 0 lets it pass. It appears on each axis alone, since a check of one side would miss
    // the other.
    const QSizeF bad[] = {{0, 0}, {0, 256}, {256, -1}, {-256, -256}, {nan, 256}, {256, nan}, {nan, nan}, {inf, 256}, {256, -inf}};
    const QImage image = test::codedImage(300, 100);
    for (const QSizeF& target : bad) {
        const std::string t = QStringLiteral("%1 x %2").arg(target.width()).arg(target.height()).toStdString();
        for (qint64 id = 1; id <= 9; ++id) {
            const ImageCropStrategy* strategy = cropStrategyForModeId(id);
            ASSERT_NE(strategy, nullptr);
            EXPECT_TRUE(strategy->crop(image, target).isNull()) << "mode " << id << " at " << t;
        }
        // Covers the automatic choice as well as explicit modes, so the target has to be refused
        // whichever way the strategy is found.
        for (const std::optional<qint64> mode : {std::optional<qint64>(), std::optional<qint64>(3), std::optional<qint64>(5)}) {
            IconError error;
            EXPECT_TRUE(IPU::processImageForIcon(QVariant(image), ImageSourceType::localFile, mode, target, &error).isNull()) << t;
            EXPECT_EQ(error.code, ImageResizeError::invalidSourceType) << t;
        }
        EXPECT_TRUE(IPU::lanczosResize(image, target).isNull()) << t;
    }
    // The resampler takes integer sides and is called directly here, so it must refuse them
    // without help from its callers.
    EXPECT_TRUE(LanczosResampler::resample(image, 0, 10).isNull());
    EXPECT_TRUE(LanczosResampler::resample(image, 10, -3).isNull());
    // A real size still works in every mode.
    for (qint64 id = 1; id <= 9; ++id)
        EXPECT_FALSE(cropStrategyForModeId(id)->crop(image, QSizeF(31.5, 12)).isNull()) << id;
}

} // namespace
