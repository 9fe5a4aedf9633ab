#include "icons/ImageCropStrategy.h"

#include "icons/ImageProcessingUtilities.h"

#include <QBrush>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {

using IPU = ImageProcessingUtilities;

// Gives an image a size in points while keeping its pixels.
QImage withPointSize(QImage image, const QSizeF& points)
{
    if (!image.isNull() && points.width() > 0)
        image.setDevicePixelRatio(double(image.width()) / points.width());
    return image;
}

// Draws a region given in the image's points (QPainter's source rectangles are pixels).
void drawRegion(QPainter& p, const QRectF& target, const QImage& image, const QRectF& sourcePoints)
{
    const qreal r = image.devicePixelRatio();
    const QRectF source(sourcePoints.x() * r, sourcePoints.y() * r, sourcePoints.width() * r,
                        sourcePoints.height() * r);
    p.drawImage(target, image, source);
}

QImage filledCanvas(const QSizeF& target, const QColor& background)
{
    QImage canvas = IPU::makeCanvas(target);
    if (!canvas.isNull() && background.alpha() > 0)
        canvas.fill(background);
    return canvas;
}

// A pattern tile: the image at one pixel per point.
QImage patternTile(const QImage& image)
{
    QImage tile = IPU::fullResolutionCGImage(image);
    if (tile.isNull())
        return {};
    const QSizeF points = IPU::sizeInPoints(image);
    const QSize wanted(std::max(1, int(std::lround(points.width()))),
                       std::max(1, int(std::lround(points.height()))));
    if (tile.size() != wanted)
        tile = tile.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return tile;
}

// Fills the canvas with the tile repeated edge to edge, one tile's top-left
// corner at origin (canvas pixels, y down).
void fillPattern(QImage& canvas, const QImage& tile, const QPointF& origin)
{
    if (tile.isNull())
        return;
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QBrush brush(tile);
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    p.fillRect(QRectF(canvas.rect()), brush);
}

// The cut of b (sized in points as rect) resampled to the target; the cut
// itself when resampling fails, the input image when the cut does.
QImage resampledCut(const QImage& input, const QImage& b, const QRectF& rect, const QSizeF& target)
{
    const QRect px = IPU::cutPixelRect(b, rect);
    if (px.isEmpty())
        return input;
    // Read in place: the view lives only inside this call.
    const QImage view(b.constScanLine(px.y()) + size_t(px.x()) * 4, px.width(), px.height(),
                      b.bytesPerLine(), b.format());
    const QImage r = IPU::lanczosResize(view, target);
    if (!r.isNull())
        return r;
    return withPointSize(IPU::cutBitmap(b, rect), rect.size());
}

} // namespace

QRectF SquareCenterCropStrategy::fillRect(const QSizeF& px, const QSizeF& target)
{
    const double iw = px.width();
    const double ih = px.height();
    const double a = target.width() / target.height();
    if (a >= iw / ih)
        return QRectF(0, (ih - iw / a) / 2, iw, iw / a);
    return QRectF((iw - a * ih) / 2, 0, a * ih, ih);
}

QImage SquareCenterCropStrategy::crop(const QImage& image, const QSizeF& target) const
{
    if (!IPU::isValidTarget(target))
        return {};
    const QImage t = IPU::trimTransparentMargins(image);
    const QImage b = IPU::fullResolutionCGImage(t);
    if (b.isNull())
        return image;
    return resampledCut(image, b, fillRect(QSizeF(b.size()), target), target);
}

QRectF AppIconCropStrategy::cutRect(const QSizeF& px, const QSizeF& target)
{
    const QRectF fill = SquareCenterCropStrategy::fillRect(px, target);
    const double nw = fill.width() / 1.35;
    const double nh = fill.height() / 1.35;
    const double x = fill.x() + (fill.width() - nw) / 2;
    const double y = fill.y() + (fill.height() - nh) / 2 - 0.0175 * nh;
    return QRectF(x, y, nw, nh);
}

QImage AppIconCropStrategy::crop(const QImage& image, const QSizeF& target) const
{
    if (!IPU::isValidTarget(target))
        return {};
    const QImage t = IPU::trimTransparentMargins(image);
    const QImage b = IPU::fullResolutionCGImage(t);
    if (b.isNull())
        return image;
    return resampledCut(image, b, cutRect(QSizeF(b.size()), target), target);
}

QImage LetterboxCropStrategy::crop(const QImage& image, const QSizeF& target) const
{
    if (!IPU::isValidTarget(target))
        return {};
    const QImage t = IPU::trimTransparentMargins(image);
    const QImage b = IPU::fullResolutionCGImage(t);
    if (b.isNull())
        return image;
    const double W = target.width();
    const double H = target.height();
    const double s = std::min(W / b.width(), H / b.height());
    const double fw = s * b.width();
    const double fh = s * b.height();
    QImage f = IPU::lanczosResize(t, QSizeF(fw, fh));
    if (f.isNull())
        f = t;
    QImage canvas = filledCanvas(target, IPU::cornerBackgroundColor(t));
    if (canvas.isNull())
        return f;
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawRegion(p, QRectF((W - fw) / 2, (H - fh) / 2, fw, fh), f, QRectF(0, 0, fw, fh));
    return canvas;
}

QImage CenterOriginalCropStrategy::crop(const QImage& image, const QSizeF& target) const
{
    if (!IPU::isValidTarget(target))
        return {};
    const QImage t = IPU::trimTransparentMargins(image);
    QImage canvas = filledCanvas(target, IPU::cornerBackgroundColor(t));
    if (canvas.isNull() || t.isNull())
        return canvas.isNull() ? t : canvas;
    const QSizeF s = IPU::sizeInPoints(t);
    const double W = target.width();
    const double H = target.height();
    const double dw = std::min(W, s.width());
    const double dh = std::min(H, s.height());
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    drawRegion(p, QRectF((W - dw) / 2, (H - dh) / 2, dw, dh), t,
               QRectF((s.width() - dw) / 2, (s.height() - dh) / 2, dw, dh));
    return canvas;
}

QImage PixelArtScaleCropStrategy::crop(const QImage& image, const QSizeF& target) const
{
    if (!IPU::isValidTarget(target))
        return {};
    const QImage t = IPU::trimTransparentMargins(image);
    QImage canvas = filledCanvas(target, IPU::cornerBackgroundColor(t));
    const QSizeF s = IPU::sizeInPoints(t);
    if (canvas.isNull() || !(s.width() > 0) || !(s.height() > 0))
        return canvas.isNull() ? t : canvas;
    const double W = target.width();
    const double H = target.height();
    const double k = std::max(1.0, std::min(std::floor(W / s.width()), std::floor(H / s.height())));
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF((W - s.width() * k) / 2, (H - s.height() * k) / 2, s.width() * k,
                       s.height() * k),
                t, QRectF(t.rect()));
    return canvas;
}

QImage RepeatTileCropStrategy::crop(const QImage& image, const QSizeF& target) const
{
    if (!IPU::isValidTarget(target))
        return {};
    const QImage t = IPU::trimTransparentMargins(image);
    QImage canvas = IPU::makeCanvas(target);
    if (canvas.isNull())
        return t;
    const QImage tile = patternTile(t);
    // Anchored at the lower-left corner: the first tile sits on the bottom edge.
    fillPattern(canvas, tile, QPointF(0, target.height() - IPU::sizeInPoints(t).height()));
    return canvas;
}

QImage GridTileCropStrategy::crop(const QImage& image, const QSizeF& target) const
{
    if (!IPU::isValidTarget(target))
        return {};
    QImage canvas = IPU::makeCanvas(target);
    const QSizeF half(target.width() / 2, target.height() / 2);
    const QImage tile = SquareCenterCropStrategy().crop(image, half);
    if (canvas.isNull())
        return tile;
    if (tile.isNull())
        return canvas;
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF region(QPointF(0, 0), half);
    const QPointF origins[] = {{0, 0}, {0, half.height()}, {half.width(), 0},
                               {half.width(), half.height()}};
    for (const QPointF& o : origins)
        drawRegion(p, QRectF(o, half), tile, region);
    return canvas;
}

QImage CenterAnchorTileCropStrategy::crop(const QImage& image, const QSizeF& target) const
{
    if (!IPU::isValidTarget(target))
        return {};
    const QImage t = IPU::trimTransparentMargins(image);
    QImage canvas = IPU::makeCanvas(target);
    const QSizeF s = IPU::sizeInPoints(t);
    if (canvas.isNull() || !(s.width() > 0) || !(s.height() > 0))
        return t;
    const double tw = s.width();
    const double th = s.height();
    const double ax = target.width() / 2 - tw / 2;
    const double ay = target.height() / 2 - th / 2;
    const double sx = ax - tw * std::ceil(ax / tw);
    const double sy = ay - th * std::ceil(ay / th);
    // Tiles from (sx, sy) onward cover the canvas; a repeating pattern with
    // that origin draws the same grid in one pass.
    fillPattern(canvas, patternTile(t), QPointF(sx, sy));
    return canvas;
}

QImage ForceStretchCropStrategy::crop(const QImage& image, const QSizeF& target) const
{
    if (!IPU::isValidTarget(target))
        return {};
    const QImage t = IPU::trimTransparentMargins(image);
    QImage canvas = IPU::makeCanvas(target);
    if (canvas.isNull() || t.isNull())
        return canvas.isNull() ? t : canvas;
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(canvas.rect()), t, QRectF(t.rect()));
    return canvas;
}

const QList<CropModeOption>& cropModeCatalogue()
{
    static const QList<CropModeOption> catalogue = {
        {1, QStringLiteral("Aspect Fill"), QStringLiteral("square.fill")},
        {2, QStringLiteral("Aspect Fit"), QStringLiteral("rectangle.compress.vertical")},
        {3, QStringLiteral("Center Orig"), QStringLiteral("dot.square")},
        {4, QStringLiteral("Pixelate"), QStringLiteral("qrcode")},
        {5, QStringLiteral("Repeat Tile"), QStringLiteral("square.grid.3x3.fill")},
        {6, QStringLiteral("Grid Tile"), QStringLiteral("square.split.2x2")},
        {7, QStringLiteral("Center Tile"), QStringLiteral("plus.viewfinder")},
        {8, QStringLiteral("Stretch"), QStringLiteral("arrow.up.left.and.arrow.down.right")},
    };
    return catalogue;
}

const ImageCropStrategy* cropStrategyForModeId(qint64 id)
{
    static const SquareCenterCropStrategy squareCenter;
    static const LetterboxCropStrategy letterbox;
    static const CenterOriginalCropStrategy centerOriginal;
    static const PixelArtScaleCropStrategy pixelArt;
    static const RepeatTileCropStrategy repeatTile;
    static const GridTileCropStrategy gridTile;
    static const CenterAnchorTileCropStrategy centerAnchor;
    static const ForceStretchCropStrategy forceStretch;
    static const AppIconCropStrategy appIcon;
    switch (id) {
    case 1: return &squareCenter;
    case 2: return &letterbox;
    case 3: return &centerOriginal;
    case 4: return &pixelArt;
    case 5: return &repeatTile;
    case 6: return &gridTile;
    case 7: return &centerAnchor;
    case 8: return &forceStretch;
    case 9: return &appIcon;
    }
    return nullptr;
}

} // namespace kestrune
