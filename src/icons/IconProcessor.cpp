/*
 * Rejects images by size first, then compares the pixels of a small one with its first pixel,
 * stopping at the first difference.
 */
#include "icons/IconProcessor.h"

#include "icons/ImageProcessingUtilities.h"

namespace kestrune {

bool IconProcessor::isTooSmallOrSolidColor(const QImage& image)
{
    const QSizeF size = ImageProcessingUtilities::sizeInPoints(image);
    if (size.width() <= 4 && size.height() <= 4)
        return true;
    // One long side is enough to pass: 17 x 2 is accepted unread, 16 x 2 goes on to the pixel
    // test.
    if (size.width() > 16 || size.height() > 16)
        return false;
    if (image.width() == 0 || image.height() == 0)
        return true;
    // Compared premultiplied: every fully transparent pixel is one colour.
    const QImage bitmap = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // An image that cannot be converted passes as usable.
    if (bitmap.isNull())
        return false;
    const QRgb first = reinterpret_cast<const QRgb*>(bitmap.constScanLine(0))[0];
    for (int y = 0; y < bitmap.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        for (int x = 0; x < bitmap.width(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}

} // namespace kestrune
