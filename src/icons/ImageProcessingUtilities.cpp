#include "icons/ImageProcessingUtilities.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/RegularFile.h"
#include "icons/ImageCropStrategy.h"
#include "icons/LanczosResampler.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <string>

namespace kestrune {

QString ImageResizeError::message(int code)
{
    switch (code) {
    case sourceFromURL: return QStringLiteral("Failed to load source image from URL");
    case sourceFromData: return QStringLiteral("Failed to load source image from Data");
    case invalidSourceType: return QStringLiteral("Invalid image source type");
    case pngConversion: return QStringLiteral("Failed to convert image to PNG");
    }
    return {};
}

IconError ImageResizeError::make(int code)
{
    return IconError{QString::fromLatin1(domain), code, message(code)};
}

namespace {

void setError(IconError* error, IconError value)
{
    if (error)
        *error = std::move(value);
}

bool isVectorFormat(const QByteArray& format)
{
    const QByteArray f = format.toLower();
    return f == "svg" || f == "svgz";
}

bool acceptedFormat(const QByteArray& format)
{
    // MNG, XPM, TGA and the like are left out: nobody makes icons of them,
    // and each decoder is one more parser for hostile bytes to reach.
    static const QByteArray formats[] = {"png", "jpeg", "jpg", "gif", "bmp", "ico", "cur",
                                         "icns", "tiff", "tif", "webp", "svg"};
    const QByteArray f = format.toLower();
    return std::find(std::begin(formats), std::end(formats), f) != std::end(formats);
}

// Qt's decoders refuse to allocate more than this many megabytes for one
// image. Set before main(), while no other thread can be decoding.
constexpr int kDecodeAllocationLimitMB = 128;
const bool allocationLimitSet = [] {
    QImageReader::setAllocationLimit(kDecodeAllocationLimitMB);
    return true;
}();

QImage toSRgb(QImage image)
{
    const QColorSpace cs = image.colorSpace();
    if (cs.isValid() && cs != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

// Snaps values within rounding noise of a whole number, so that an exact
// rectangle computed in floating point does not grow by a pixel when cut.
double snapped(double v)
{
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-7 ? r : v;
}

void refuse(const QString& why)
{
    logLine(QStringLiteral("⚠️ [ImageProcessingUtilities] Refused an image: ") + why);
}

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1 x %2 pixels").arg(size.width()).arg(size.height());
}

qint64 pixelsOf(const QSize& size)
{
    return size.isValid() ? qint64(size.width()) * qint64(size.height()) : 0;
}

// Only references inside the document itself ("#id") are allowed: Qt's SVG
// reader opens whatever an <image> names, on the calling thread, and draws
// it (a FIFO never answers; a file outside the data folder would be shown
// and saved into the icon). Embedded data: images are refused too, since
// their decode escapes the pixel budget.
bool isInternalReference(QStringView value)
{
    return value.trimmed().startsWith(u'#');
}

bool hasOutsideUrl(QStringView text)
{
    for (qsizetype at = text.indexOf(u"url(", 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(u"url(", at + 4, Qt::CaseInsensitive)) {
        QStringView rest = text.mid(at + 4).trimmed();
        if (rest.startsWith(u'\'') || rest.startsWith(u'"'))
            rest = rest.mid(1);
        if (!rest.startsWith(u'#'))
            return true;
    }
    return text.contains(u"@import", Qt::CaseInsensitive);
}

} // namespace

bool ImageProcessingUtilities::svgReachesOutside(const QByteArray& data)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            for (const QXmlStreamEntityDeclaration& e : xml.entityDeclarations())
                if (!e.systemId().isEmpty() || !e.publicId().isEmpty())
                    return true;
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (xml.processingInstructionTarget().compare(u"xml-stylesheet", Qt::CaseInsensitive) == 0)
                return true;
            break;
        case QXmlStreamReader::EntityReference:
            return true; // an entity the reader could not expand names something outside
        case QXmlStreamReader::StartElement:
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                if (a.name().compare(u"href", Qt::CaseInsensitive) == 0 && !isInternalReference(a.value()))
                    return true;
                if (hasOutsideUrl(a.value()))
                    return true;
            }
            break;
        case QXmlStreamReader::Characters:
            if (hasOutsideUrl(xml.text()))
                return true;
            break;
        default:
            break;
        }
    }
    // What cannot be read as XML cannot be vouched for.
    return xml.hasError();
}

namespace {

QImage decode(const QByteArray& data, bool rasterOnly, const QSize& box, QSize* sourceSize)
{
    using IPU = ImageProcessingUtilities;
    if (data.isEmpty() || data.size() > IPU::maxEncodedBytes)
        return {};

    QByteArray bytes = data; // QBuffer needs a non-const array; shares the data
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The order of these queries matters to some handlers: TIFF counts its
    // pages only before the first read.
    if (!reader.canRead() || !acceptedFormat(reader.format()))
        return {};
    if (isVectorFormat(reader.format())) {
        if (rasterOnly)
            return {};
        if (IPU::svgReachesOutside(data)) {
            refuse(QStringLiteral("an SVG that refers to other files"));
            return {};
        }
    }
    const int count = std::min(reader.imageCount(), IPU::maxFramesScanned);
    const QSize declared = reader.size();
    if (pixelsOf(declared) > IPU::maxDecodedPixels) {
        refuse(sizeText(declared) + QStringLiteral(" exceed the budget of %1 pixels").arg(IPU::maxDecodedPixels));
        return {};
    }
    // A single image is decoded straight at the size it is wanted (JPEG and
    // SVG never hold the full size in memory).
    const bool scaleWhileReading = box.isValid() && count <= 1 && declared.isValid()
        && (declared.width() > box.width() || declared.height() > box.height());
    const QSize readSize = declared.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (scaleWhileReading)
        reader.setScaledSize(readSize);
    else if (isVectorFormat(reader.format()) && declared.isValid())
        reader.setScaledSize(declared); // drawn, never opened again

    // Frames are decoded one by one against one budget for the whole file:
    // an icon file of many huge frames costs no more than one huge image.
    qint64 spent = 0;
    auto overBudget = [&](const QSize& size) {
        if (spent + pixelsOf(size) <= IPU::maxDecodedPixels)
            return false;
        refuse(QStringLiteral("its frames exceed the budget of %1 pixels per file").arg(IPU::maxDecodedPixels));
        return true;
    };
    QImage first;
    if (!reader.read(&first) || first.isNull())
        return {};
    spent = scaleWhileReading ? pixelsOf(declared) : pixelsOf(first.size());
    if (spent > IPU::maxDecodedPixels) {
        refuse(sizeText(first.size()) + QStringLiteral(" exceed the budget of %1 pixels").arg(IPU::maxDecodedPixels));
        return {};
    }
    auto fitted = [&](QImage image) {
        if (box.isValid() && (image.width() > box.width() || image.height() > box.height()))
            return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    };
    // While the frames are compared, memory holds one frame at full size:
    // a large winner is let go and read again at the end.
    constexpr qint64 heldPixels = 4ll * 1024 * 1024;
    int bestIndex = 0;
    int bestWidth = first.width();
    // The size before scaling; a turn by EXIF orientation is in first already.
    QSize bestSize = first.size();
    if (scaleWhileReading) {
        const double ratio = double(declared.width()) / readSize.width();
        bestSize = QSize(int(std::lround(first.width() * ratio)), int(std::lround(first.height() * ratio)));
        bestWidth = bestSize.width();
    }
    QImage best = fitted(std::move(first));
    auto hold = [&](QImage& image) {
        if (count > 1 && pixelsOf(image.size()) > heldPixels)
            image = QImage();
    };
    hold(best);
    for (int i = 1; i < count; ++i) {
        if (!reader.jumpToImage(i))
            break;
        if (overBudget(reader.size()))
            return {};
        QImage frame;
        if (!reader.read(&frame) || frame.isNull())
            continue;
        if (overBudget(frame.size()))
            return {};
        spent += pixelsOf(frame.size());
        if (frame.width() > bestWidth) {
            bestIndex = i;
            bestWidth = frame.width();
            bestSize = frame.size();
            best = fitted(std::move(frame));
            hold(best);
        }
    }
    if (best.isNull()) {
        if (!reader.jumpToImage(bestIndex) || !reader.read(&best) || best.isNull())
            return {};
        best = fitted(std::move(best));
    }
    best.setDevicePixelRatio(1.0);
    if (sourceSize)
        *sourceSize = bestSize;
    return toSRgb(std::move(best));
}

std::optional<QByteArray> readImageFile(const QString& path)
{
    using IPU = ImageProcessingUtilities;
    if (path.startsWith(u':')) { // compiled-in resources live in memory
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > IPU::maxEncodedBytes)
            return std::nullopt;
        return file.readAll();
    }
    return readRegularFile(path, IPU::maxEncodedBytes);
}

} // namespace

QImage ImageProcessingUtilities::decodeImageData(const QByteArray& data, const QSize& box)
{
    return decode(data, false, box, nullptr);
}

QImage ImageProcessingUtilities::decodeRasterImageData(const QByteArray& data, const QSize& box, QSize* sourceSize)
{
    return decode(data, true, box, sourceSize);
}

bool ImageProcessingUtilities::looksLikeRasterImage(const QByteArray& head)
{
    QByteArray bytes = head;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    const QByteArray format = QImageReader::imageFormat(&buffer);
    return !format.isEmpty() && acceptedFormat(format) && !isVectorFormat(format);
}

QStringList ImageProcessingUtilities::imageFileExtensions()
{
    return {QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("gif"),
            QStringLiteral("bmp"), QStringLiteral("ico"),  QStringLiteral("cur"),  QStringLiteral("icns"),
            QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("webp"), QStringLiteral("svg")};
}

QImage ImageProcessingUtilities::decodeImageFile(const QString& path, const QSize& box)
{
    const std::optional<QByteArray> bytes = readImageFile(path);
    return bytes ? decodeImageData(*bytes, box) : QImage();
}

QSizeF ImageProcessingUtilities::sizeInPoints(const QImage& image)
{
    if (image.isNull())
        return QSizeF(0, 0);
    return image.deviceIndependentSize();
}

QImage ImageProcessingUtilities::fullResolutionCGImage(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    QImage b = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (b.isNull())
        return {};
    b = toSRgb(std::move(b));
    if (b.devicePixelRatio() != 1.0)
        b.setDevicePixelRatio(1.0);
    return b;
}

QRect ImageProcessingUtilities::cutPixelRect(const QImage& bitmap, const QRectF& rect)
{
    if (bitmap.isNull() || !std::isfinite(rect.x()) || !std::isfinite(rect.y())
        || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return {};
    // Outward to whole pixels, then clipped to the bitmap.
    const double x0 = std::max(std::floor(snapped(rect.left())), 0.0);
    const double y0 = std::max(std::floor(snapped(rect.top())), 0.0);
    const double x1 = std::min(std::ceil(snapped(rect.right())), double(bitmap.width()));
    const double y1 = std::min(std::ceil(snapped(rect.bottom())), double(bitmap.height()));
    if (!(x1 > x0 && y1 > y0))
        return {};
    return QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

QImage ImageProcessingUtilities::cutBitmap(const QImage& bitmap, const QRectF& rect)
{
    const QRect cut = cutPixelRect(bitmap, rect);
    if (cut.isEmpty())
        return {};
    QImage c = cut == bitmap.rect() ? bitmap : bitmap.copy(cut);
    if (c.isNull())
        return {};
    c.setDevicePixelRatio(1.0);
    return c;
}

QImage ImageProcessingUtilities::trimTransparentMargins(const QImage& image)
{
    const QImage b = fullResolutionCGImage(image);
    if (b.isNull())
        return image;
    const int w = b.width();
    const int h = b.height();
    int minX = w, maxX = 0, minY = h, maxY = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) > 10) {
                first = x;
                break;
            }
        }
        if (first < 0)
            continue;
        for (int x = w - 1; x >= first; --x) {
            if (qAlpha(line[x]) > 10) {
                last = x;
                break;
            }
        }
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (!(minX < maxX && minY < maxY))
        return image;
    const int padX = int((maxX - minX) * 0.04);
    const int padY = int((maxY - minY) * 0.04);
    const int x0 = std::max(0, minX - padX);
    const int x1 = std::min(w - 1, maxX + padX);
    const int y0 = std::max(0, minY - padY);
    const int y1 = std::min(h - 1, maxY + padY);
    const QImage cut = cutBitmap(b, QRectF(x0, y0, x1 - x0 + 1, y1 - y0 + 1));
    return cut.isNull() ? image : cut;
}

QImage ImageProcessingUtilities::lanczosResize(const QImage& image, const QSizeF& size)
{
    const QImage b = fullResolutionCGImage(image);
    if (b.isNull() || !isValidTarget(size) || size.width() > 16384 || size.height() > 16384)
        return {};
    const int w = std::max(1, int(std::lround(size.width())));
    const int h = std::max(1, int(std::lround(size.height())));
    QImage out = LanczosResampler::resample(b, w, h);
    if (out.isNull())
        return {};
    // Size in points = size; differs from the pixel size only by rounding.
    out.setDevicePixelRatio(double(w) / size.width());
    return out;
}

QColor ImageProcessingUtilities::cornerBackgroundColor(const QImage& image)
{
    const QImage b = fullResolutionCGImage(image);
    if (b.isNull() || b.width() < 1 || b.height() < 1)
        return QColor(0, 0, 0, 0);
    const int w = b.width();
    const int h = b.height();
    const QPoint corners[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    double r = 0, g = 0, bl = 0;
    int count = 0;
    for (const QPoint& p : corners) {
        const QRgb px = reinterpret_cast<const QRgb*>(b.constScanLine(p.y()))[p.x()];
        const int a = qAlpha(px);
        if (a <= 50)
            continue;
        // Averaged as straight colours: a half-transparent corner keeps its
        // hue instead of pulling the background toward black.
        r += double(qRed(px)) / a;
        g += double(qGreen(px)) / a;
        bl += double(qBlue(px)) / a;
        ++count;
    }
    if (count < 2)
        return QColor(0, 0, 0, 0);
    return QColor::fromRgbF(float(std::min(1.0, r / count)), float(std::min(1.0, g / count)),
                            float(std::min(1.0, bl / count)), 1.0f);
}

qint64 ImageProcessingUtilities::automaticCropModeId(const QImage& image, ImageSourceType kind)
{
    if (kind == ImageSourceType::appIcon)
        return 9;
    const QImage b = fullResolutionCGImage(image);
    int w, h;
    if (!b.isNull()) {
        w = b.width();
        h = b.height();
    } else {
        const QSizeF s = sizeInPoints(image);
        w = int(s.width());
        h = int(s.height());
    }
    if (w <= naturalSizeLimit && h <= naturalSizeLimit)
        return 3;
    return kind == ImageSourceType::webURL ? 1 : 2;
}

bool ImageProcessingUtilities::isValidTarget(const QSizeF& target)
{
    return std::isfinite(target.width()) && std::isfinite(target.height()) && target.width() > 0
        && target.height() > 0;
}

QImage ImageProcessingUtilities::makeCanvas(const QSizeF& target)
{
    auto side = [](double v) {
        if (!std::isfinite(v))
            return 1;
        return std::clamp(int(std::ceil(v - 1e-6)), 1, 4096);
    };
    QImage canvas(side(target.width()), side(target.height()), QImage::Format_ARGB32_Premultiplied);
    if (!canvas.isNull())
        canvas.fill(Qt::transparent);
    return canvas;
}

QImage ImageProcessingUtilities::composeOnCanvas(const QImage& result, const QSizeF& target)
{
    QImage canvas = makeCanvas(target);
    if (canvas.isNull() || result.isNull())
        return canvas;
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QRectF(canvas.rect()), result, QRectF(result.rect()));
    p.end();
    return canvas;
}

QImage ImageProcessingUtilities::processImageForIcon(const QVariant& source, ImageSourceType kind,
                                                     std::optional<qint64> cropModeId,
                                                     const QSizeF& target, IconError* error)
{
    if (!isValidTarget(target)) {
        setError(error, ImageResizeError::make(ImageResizeError::invalidSourceType));
        return {};
    }
    QImage image;
    const int type = source.typeId();
    if (type == QMetaType::QUrl) {
        const QUrl url = source.toUrl();
        QString path;
        if (url.isLocalFile())
            path = url.toLocalFile();
        else if (url.scheme() == QLatin1String("qrc"))
            path = QLatin1Char(':') + url.path();
        if (!path.isEmpty())
            image = decodeImageFile(path);
        if (image.isNull()) {
            setError(error, ImageResizeError::make(ImageResizeError::sourceFromURL));
            return {};
        }
    } else if (type == QMetaType::QByteArray) {
        image = decodeImageData(source.toByteArray());
        if (image.isNull()) {
            setError(error, ImageResizeError::make(ImageResizeError::sourceFromData));
            return {};
        }
    } else if (type == QMetaType::QImage) {
        image = toSRgb(source.value<QImage>());
    } else {
        setError(error, ImageResizeError::make(ImageResizeError::invalidSourceType));
        return {};
    }

    qint64 id = cropModeId.value_or(0);
    if (id < 1 || id > 8)
        id = automaticCropModeId(image, kind);
    const ImageCropStrategy* strategy = cropStrategyForModeId(id);
    const QImage result = strategy ? strategy->crop(image, target) : image;
    return composeOnCanvas(result, target);
}

bool ImageProcessingUtilities::saveIconPNG(const QVariant& source, const QString& destinationPath,
                                           ImageSourceType kind, const QSizeF& target,
                                           IconError* error)
{
    IconError failure;
    const QImage canvas = processImageForIcon(source, kind, std::nullopt, target, &failure);
    if (canvas.isNull()) {
        if (failure.code == 0) // no canvas to encode
            failure = ImageResizeError::make(ImageResizeError::pngConversion);
        setError(error, failure);
        return false;
    }

    return writeIconPNG(canvas, destinationPath, error);
}

bool ImageProcessingUtilities::writeIconPNG(const QImage& canvas, const QString& destinationPath, IconError* error)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(canvas) || png.isEmpty()) {
            setError(error, ImageResizeError::make(ImageResizeError::pngConversion));
            return false;
        }
    }

    QSaveFile file(destinationPath);
    auto writeFailed = [&] {
        setError(error, IconError{QString::fromLatin1(ImageResizeError::fileWriteDomain),
                                  int(file.error()), file.errorString()});
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return writeFailed();
    if (file.write(png) != png.size())
        return writeFailed();
    if (!file.commit())
        return writeFailed();
    return true;
}

bool ImageProcessingUtilities::saveIconPNG(const QImage& source, const QString& destinationPath,
                                           const QSizeF& target, IconError* error)
{
    return saveIconPNG(QVariant(source), destinationPath, ImageSourceType::appIcon, target, error);
}

std::optional<QStringList> ImageProcessingUtilities::iconFolderNames()
{
    const QDir folder(storageRootPath() + QStringLiteral("/uploads/icons"));
    if (!folder.exists())
        return std::nullopt;
    return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
}

std::optional<QString> ImageProcessingUtilities::latestBaseIconPath(const QString& padId)
{
    const std::optional<QStringList> names = iconFolderNames();
    if (!names)
        return std::nullopt;
    return latestBaseIconPath(padId, *names);
}

std::optional<QString> ImageProcessingUtilities::latestBaseIconPath(const QString& padId,
                                                                    const QStringList& iconFolderNames)
{
    const QString prefix = padId + QStringLiteral("_base");
    std::optional<std::u32string> best;
    QString bestName;
    for (const QString& name : iconFolderNames) {
        if (!name.startsWith(prefix, Qt::CaseSensitive)
            || !name.endsWith(QStringLiteral(".png"), Qt::CaseSensitive))
            continue;
        // Ordered by code point, not by UTF-16 unit.
        std::u32string key = name.toStdU32String();
        if (!best || key > *best) {
            best = std::move(key);
            bestName = name;
        }
    }
    if (!best)
        return std::nullopt;
    return QStringLiteral("uploads/icons/") + bestName;
}

} // namespace kestrune
