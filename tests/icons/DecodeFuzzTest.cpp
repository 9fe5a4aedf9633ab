// A bounded fuzz run of the decode-and-crop path: mutated and truncated
// images of every accepted format must give a 256 x 256 icon or error 2,
// never a crash or a hang.
#include "IconTestImages.h"
#include "icons/ImageProcessingUtilities.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace kestrune;
using test::encoded;
using IPU = ImageProcessingUtilities;

namespace {

QList<QByteArray> seeds()
{
    QImage translucent = test::codedImage(48, 40).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 12; ++x)
            translucent.setPixel(x, y, qRgba(0, 0, 0, 0));
    QList<QByteArray> list;
    for (const char* format : {"png", "bmp", "gif", "jpeg", "ico", "tiff", "webp", "icns"}) {
        const QByteArray bytes = encoded(translucent, format);
        if (!bytes.isEmpty())
            list << bytes;
    }
    list << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
                       "<rect x='5' y='5' width='20' height='10' fill='red'/></svg>");
    return list;
}

QByteArray mutate(QByteArray bytes, QRandomGenerator& rng)
{
    switch (rng.bounded(5)) {
    case 0: // truncate
        return bytes.left(int(rng.bounded(bytes.size())));
    case 1: // flip a few bytes
        for (int i = 0, n = 1 + int(rng.bounded(8)); i < n; ++i)
            bytes[int(rng.bounded(bytes.size()))] = char(rng.bounded(256));
        return bytes;
    case 2: // huge values in the header, where sizes and counts live
        for (int i = 0; i < 4; ++i)
            bytes[int(rng.bounded(std::min<qsizetype>(bytes.size(), 40)))] = char(0xFF);
        return bytes;
    case 3: // a run of garbage in the middle
        return bytes.insert(int(rng.bounded(bytes.size())), QByteArray(int(rng.bounded(64)), char(rng.bounded(256))));
    default: // a chunk cut out
    {
        const int at = int(rng.bounded(bytes.size()));
        return bytes.remove(at, int(rng.bounded(std::max<qsizetype>(1, bytes.size() - at))));
    }
    }
}

TEST(DecodeFuzz, MutatedImagesNeverCrashOrHang)
{
    // Decoder warnings about broken files are expected; keep the log quiet.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QList<QByteArray> base = seeds();
    ASSERT_GE(base.size(), 6);
    QRandomGenerator rng(20240611);
    QElapsedTimer timer;
    timer.start();
    int runs = 0, decoded = 0;
    for (; runs < 3000 && timer.elapsed() < 4000; ++runs) {
        const QByteArray input = mutate(base[int(rng.bounded(base.size()))], rng);
        const auto kind = ImageSourceType(rng.bounded(4));
        const std::optional<qint64> mode = rng.bounded(2) ? std::optional<qint64>(rng.bounded(10)) : std::nullopt;
        IconError error;
        const QImage out = IPU::processImageForIcon(input, kind, mode, QSizeF(256, 256), &error);
        if (out.isNull()) {
            ASSERT_EQ(error.code, 2) << "run " << runs;
        } else {
            ASSERT_EQ(out.size(), QSize(256, 256)) << "run " << runs;
            ++decoded;
        }
    }
    qInstallMessageHandler(previous);
    RecordProperty("runs", runs);
    RecordProperty("decoded", decoded);
    EXPECT_GE(runs, 100);
    EXPECT_GT(decoded, 0); // the run reached the crop path, not only the decoder
}

} // namespace
