/*
 * Paints checkerboards and cropped pictures, and saves images to disk. The two aspect rectangles
 * share one scaling helper, and drawAspectFill builds on the covering one, using it to place a
 * texture brush that then fills the visible shape. The drawing functions restore the painter's
 * state before they return.
 */
#include "paint/Images.h"

#include "paint/Shapes.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPaintDevice>
#include <QSaveFile>
#include <cmath>

namespace kestrune::paint {

void drawCheckerboard(QPainter& p, const QRectF& rect, double cell, const QColor& squares, const QColor& background)
{
    if (rect.isEmpty())
        return;
    p.save();
    // Intersecting keeps the caller's own clip, and cuts the squares that run past the right and
    // bottom edges.
    p.setClipRect(rect, Qt::IntersectClip);
    p.fillRect(rect, background);
    if (cell > 0) {
        // The loops include the rounded-down count to cover a partial cell: width 25 with cell 10
        // gives columns 2, so c runs 0 to 2 and reaches 30.
        const int columns = int(std::floor(rect.width() / cell)), rows = int(std::floor(rect.height() / cell));
        QPainterPath board;
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c)
                if ((r + c) % 2 == 0)
                    board.addRect(QRectF(rect.left() + c * cell, rect.top() + r * cell, cell, cell));
        p.fillPath(board, squares);
    }
    p.restore();
}

namespace {
// size scaled by its larger (cover) or smaller ratio to rect, centred in it.
QRectF centredScaled(const QSizeF& size, const QRectF& rect, bool cover)
{
    // An empty size would divide by zero below.
    if (size.isEmpty())
        return rect;
    // For 200x100 in a 100x100 rect the ratios are 0.5 and 1: cover gives 200x100, fit 100x50.
    const double wr = rect.width() / size.width(), hr = rect.height() / size.height();
    const QSizeF s = size * (cover ? std::max(wr, hr) : std::min(wr, hr));
    return QRectF(rect.center().x() - s.width() / 2, rect.center().y() - s.height() / 2, s.width(), s.height());
}
} // namespace

QRectF aspectFillRect(const QSizeF& size, const QRectF& rect) { return centredScaled(size, rect, true); }

QRectF aspectFitRect(const QSizeF& size, const QRectF& rect) { return centredScaled(size, rect, false); }

void drawAspectFill(QPainter& p, const QImage& image, const QRectF& rect, double cornerRadius)
{
    if (image.isNull() || rect.isEmpty())
        return;
    const QRectF target = aspectFillRect(image.deviceIndependentSize(), rect);
    // Downscale once with a proper filter: a texture brush samples bilinearly only.
    const QTransform& t = p.deviceTransform();
    // The root of the determinant is the scale in device pixels, and rotation leaves it unchanged.
    const double scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    const QSize px(std::max(1, int(std::ceil(target.width() * scale))), std::max(1, int(std::ceil(target.height() * scale))));
    QImage scaled = image;
    if (px.width() < image.width() || px.height() < image.height())
        scaled = image.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // At ratio 1 a brush unit is one image pixel, which the scale below counts on. The caller's
    // image is not altered, as QImage detaches on write.
    scaled.setDevicePixelRatio(1);
    QBrush brush(scaled);
    QTransform place;
    // Qt applies the later call first: pixels are scaled, then moved to the target.
    place.translate(target.left(), target.top());
    place.scale(target.width() / scaled.width(), target.height() / scaled.height());
    brush.setTransform(place);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillPath(cornerRadius > 0 ? continuousRoundedRect(rect, cornerRadius) : [&] {
        QPainterPath r;
        r.addRect(rect);
        return r;
    }(), brush);
    p.restore();
}

// The picture is encoded in memory first, so an encoding error is reported before the file is
// opened.
bool writePngAtomically(const QImage& image, const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("no image to write"));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image))
            return fail(writer.errorString());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(png) != png.size()) {
        // Read before cancelling, so the reason is that of the failed write.
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    // The target is replaced only here; until then the bytes sit in a temporary file.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace kestrune::paint
