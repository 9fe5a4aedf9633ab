#pragma once
#include "icons/IconError.h"
#include "icons/ImageSourceType.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kestrune {

// The stateless operation set of the icon pipeline. Every call builds its own
// buffers, so all of it may run on any thread and in parallel.
//
// Points and pixels: an image's size in points is its pixel size divided by
// its devicePixelRatio. Everything decoded here, cut or resampled gets
// devicePixelRatio 1, so on this platform one point is one pixel; the
// 392-point threshold of the automatic crop is therefore 392 pixels, and a
// 256 x 256 icon is 256 x 256 pixels.
struct ImageProcessingUtilities {
    ImageProcessingUtilities() = delete;

    // Images at most this wide and high (in pixels) are shown at natural size
    // by the automatic crop.
    static constexpr int naturalSizeLimit = 392;
    // The budget of an image from outside: encoded bytes read from one file,
    // and decoded pixels (width x height) of one file, summed over the frames
    // looked at. What exceeds it is refused with a log line.
    static constexpr qint64 maxEncodedBytes = 64ll * 1024 * 1024;
    static constexpr qint64 maxDecodedPixels = 32ll * 1024 * 1024;
    // A multi-image file (ICO, ICNS, TIFF) is searched this far for its widest image.
    static constexpr int maxFramesScanned = 64;

    // ---- decoding ----------------------------------------------------------
    // Decodes PNG, JPEG, GIF, BMP, ICO/CUR, ICNS, TIFF, WebP or SVG. Of a file
    // holding several images the widest wins (the first of equal width).
    // Honours EXIF orientation; converts to sRGB. Null when the bytes are not
    // an image, are truncated beyond use, exceed the budget above, or are an
    // SVG that refers to anything outside itself. With a valid box the image
    // comes scaled down to fit in it (aspect kept, never enlarged), decoded
    // at that size where the format allows.
    static QImage decodeImageData(const QByteArray& data, const QSize& box = {});
    // The same without SVG, for bytes from the web; *sourceSize gets the
    // image's size before it was fitted to the box.
    static QImage decodeRasterImageData(const QByteArray& data, const QSize& box = {}, QSize* sourceSize = nullptr);
    // Whether the bytes begin like a raster image this decoder reads.
    static bool looksLikeRasterImage(const QByteArray& head);
    // Reads a regular file (never a FIFO or device) of at most maxEncodedBytes.
    static QImage decodeImageFile(const QString& path, const QSize& box = {});
    // Whether an SVG document names anything but itself: an href that is not
    // "#id", a url() that is not "#id", a style sheet, an external entity,
    // or XML the check cannot read.
    static bool svgReachesOutside(const QByteArray& svg);

    // The file-name extensions of what decodeImageFile reads, for open panels.
    static QStringList imageFileExtensions();

    // ---- imaging operations -----------------------------------------------
    static QSizeF sizeInPoints(const QImage& image);
    // The image's pixels as ARGB32_Premultiplied sRGB at ratio 1; null = none.
    static QImage fullResolutionCGImage(const QImage& image);
    // Cuts a pixel-space rectangle (y down), rounded outward to whole pixels
    // and clipped to the bitmap. Null when nothing is left.
    static QImage cutBitmap(const QImage& bitmap, const QRectF& rect);
    // The whole-pixel rectangle such a cut takes; empty when nothing is left.
    static QRect cutPixelRect(const QImage& bitmap, const QRectF& rect);
    // Cuts away transparent margins (alpha <= 10), keeping 4 % padding.
    // Returns the input itself when there is no box to cut.
    static QImage trimTransparentMargins(const QImage& image);
    // Lanczos-3 to size (points = pixels); null = none.
    static QImage lanczosResize(const QImage& image, const QSizeF& size);
    // Average colour of the corners with alpha > 50 (at least two), opaque;
    // else fully transparent. Corners are averaged un-premultiplied.
    static QColor cornerBackgroundColor(const QImage& image);
    // 9 for application icons; 3 for images of at most 392 x 392 pixels;
    // else 1 for web images and 2 for files and the clipboard.
    static qint64 automaticCropModeId(const QImage& image, ImageSourceType kind);

    // A target size the pipeline accepts: both sides finite and above 0.
    static bool isValidTarget(const QSizeF& target);
    // A fully transparent canvas of the target size (each side at least 1,
    // at most 4096 points).
    static QImage makeCanvas(const QSizeF& target);
    // Draws a strategy's result over the whole canvas, stretched if needed.
    static QImage composeOnCanvas(const QImage& result, const QSizeF& target);

    // ---- entry points ------------------------------------------------------
    // source: a QUrl of an encoded image (file: and qrc: addresses), a
    // QByteArray of encoded bytes, or a QImage. cropModeId 1-8 picks that
    // strategy; anything else (none, 0, 9, ...) picks automatically.
    // Returns a canvas of the target size, or a null image and *error set to
    // code 1 (address), 2 (bytes) or 3 (any other kind of source, or a target
    // size that is zero, negative or not finite).
    static QImage processImageForIcon(const QVariant& source, ImageSourceType kind,
                                      std::optional<qint64> cropModeId, const QSizeF& target,
                                      IconError* error = nullptr);

    // Renders the source with the automatic crop and writes it as an RGBA PNG
    // to destinationPath atomically: on any failure the destination keeps
    // its old content. Errors: those of processImageForIcon, code 4 when PNG
    // encoding fails, or a "FileWriteError" (missing folder and the like).
    static bool saveIconPNG(const QVariant& source, const QString& destinationPath,
                            ImageSourceType kind, const QSizeF& target,
                            IconError* error = nullptr);
    // Writes an icon already rendered as an RGBA PNG, as it stands and
    // atomically; the errors are saveIconPNG's from code 4 on.
    static bool writeIconPNG(const QImage& canvas, const QString& destinationPath, IconError* error = nullptr);
    // The configuration store's form: an application's icon image to a
    // square PNG (kind appIcon), normally 256 x 256.
    static bool saveIconPNG(const QImage& source, const QString& destinationPath,
                            const QSizeF& target = QSizeF(256, 256), IconError* error = nullptr);

    // The newest base icon of a PAD: of the names in <data folder>/uploads/icons
    // that begin with padId + "_base" and end with ".png", the greatest by
    // code point; returned as "uploads/icons/<name>". None when no name
    // matches or the folder cannot be listed.
    static std::optional<QString> latestBaseIconPath(const QString& padId);
    // The same choice among names already listed from that folder, for a
    // caller that lists it once for many PADs.
    static std::optional<QString> latestBaseIconPath(const QString& padId, const QStringList& iconFolderNames);
    // The names latestBaseIconPath chooses among: the folder's entries; none
    // when it cannot be listed.
    static std::optional<QStringList> iconFolderNames();
};

} // namespace kestrune
