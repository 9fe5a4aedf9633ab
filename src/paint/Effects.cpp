#include "paint/Effects.h"

#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrune::paint {

namespace {

double deviceRatio(const QPainter& p)
{
    const QPaintDevice* d = p.device();
    return d ? std::max(1.0, d->devicePixelRatioF()) : 1.0;
}

// One horizontal box pass of width 2r+1 over premultiplied ARGB rows (src -> dst).
void boxPassH(const QImage& src, QImage& dst, int r)
{
    const int w = src.width(), h = src.height();
    const int window = 2 * r + 1;
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
        int64_t sa = 0, sr = 0, sg = 0, sb = 0;
        auto px = [&](int x) { return (x < 0 || x >= w) ? QRgb(0) : in[x]; };
        for (int x = -r; x <= r; ++x) {
            const QRgb c = px(x);
            sa += qAlpha(c), sr += qRed(c), sg += qGreen(c), sb += qBlue(c);
        }
        for (int x = 0; x < w; ++x) {
            out[x] = qRgba(int(sr / window), int(sg / window), int(sb / window), int(sa / window));
            const QRgb add = px(x + r + 1), sub = px(x - r);
            sa += qAlpha(add) - qAlpha(sub);
            sr += qRed(add) - qRed(sub);
            sg += qGreen(add) - qGreen(sub);
            sb += qBlue(add) - qBlue(sub);
        }
    }
}

// The same pass down the columns.
void boxPassV(const QImage& src, QImage& dst, int r)
{
    const int w = src.width(), h = src.height();
    const int window = 2 * r + 1;
    const qsizetype stride = src.bytesPerLine() / 4, dstride = dst.bytesPerLine() / 4;
    const QRgb* base = reinterpret_cast<const QRgb*>(src.constBits());
    QRgb* obase = reinterpret_cast<QRgb*>(dst.bits());
    for (int x = 0; x < w; ++x) {
        int64_t sa = 0, sr = 0, sg = 0, sb = 0;
        auto px = [&](int y) { return (y < 0 || y >= h) ? QRgb(0) : base[y * stride + x]; };
        for (int y = -r; y <= r; ++y) {
            const QRgb c = px(y);
            sa += qAlpha(c), sr += qRed(c), sg += qGreen(c), sb += qBlue(c);
        }
        for (int y = 0; y < h; ++y) {
            obase[y * dstride + x] = qRgba(int(sr / window), int(sg / window), int(sb / window), int(sa / window));
            const QRgb add = px(y + r + 1), sub = px(y - r);
            sa += qAlpha(add) - qAlpha(sub);
            sr += qRed(add) - qRed(sub);
            sg += qGreen(add) - qGreen(sub);
            sb += qBlue(add) - qBlue(sub);
        }
    }
}

} // namespace

void gaussianBlur(QImage& image, double radius)
{
    if (!(radius > 0) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of width sqrt(4 sigma^2 + 1) approximate a Gaussian of sigma = radius / 2.
    const double sigma = radius / 2.0;
    const int r = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    const double dpr = image.devicePixelRatio();
    QImage tmp(image.size(), image.format());
    for (int pass = 0; pass < 3; ++pass) {
        boxPassH(image, tmp, r);
        boxPassV(tmp, image, r);
    }
    image.setDevicePixelRatio(dpr);
}

Layer::Layer(const QRectF& bounds, double devicePixelRatio)
    : bounds_(bounds)
    , dpr_(std::max(1.0, devicePixelRatio))
{
    const QSize px(std::max(1, int(std::ceil(bounds.width() * dpr_))), std::max(1, int(std::ceil(bounds.height() * dpr_))));
    image_ = QImage(px, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
}

void Layer::paint(const std::function<void(QPainter&)>& fn)
{
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(dpr_, dpr_);
    p.translate(-bounds_.topLeft());
    fn(p);
}

void Layer::clipTo(const QPainterPath& mask)
{
    paint([&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QImage m(image_.size(), QImage::Format_ARGB32_Premultiplied);
        m.fill(Qt::transparent);
        {
            QPainter mp(&m);
            mp.setRenderHint(QPainter::Antialiasing);
            mp.scale(dpr_, dpr_);
            mp.translate(-bounds_.topLeft());
            mp.fillPath(mask, Qt::black);
        }
        p.resetTransform();
        p.drawImage(0, 0, m);
    });
}

void Layer::blur(double radius)
{
    gaussianBlur(image_, radius * dpr_);
}

void Layer::drawInto(QPainter& p, QPainter::CompositionMode mode, QPointF offset) const
{
    p.save();
    p.setCompositionMode(mode);
    p.drawImage(QRectF(bounds_.topLeft() + offset, bounds_.size()), image_, QRectF(image_.rect()));
    p.restore();
}

namespace {
void drawBlurredSilhouette(QPainter& p, const QPainterPath& shape, const QColor& color, double radius, QPointF offset)
{
    if (color.alpha() == 0 || shape.isEmpty())
        return;
    const double pad = std::ceil(radius * 1.5) + 1;
    Layer layer(shape.boundingRect().adjusted(-pad, -pad, pad, pad), deviceRatio(p));
    layer.paint([&](QPainter& lp) { lp.fillPath(shape, color); });
    layer.blur(radius);
    layer.drawInto(p, QPainter::CompositionMode_SourceOver, offset);
}
} // namespace

void drawGlow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius)
{
    if (!(radius > 0))
        return;
    drawBlurredSilhouette(p, shape, color, radius, {});
}

void drawDropShadow(QPainter& p, const QPainterPath& shape, const QColor& color, double blurRadius, QPointF offset)
{
    drawBlurredSilhouette(p, shape, color, std::max(0.0, blurRadius), offset);
}

void fillAndStroke(QPainter& p, const QPainterPath& shape, const QBrush& fill, const QPen& stroke)
{
    p.fillPath(shape, fill);
    if (stroke.style() != Qt::NoPen && stroke.widthF() > 0)
        p.strokePath(shape, stroke);
}

void drawPlusLighter(QPainter& p, const QRectF& bounds, const std::function<void(QPainter&)>& fn)
{
    Layer layer(bounds, deviceRatio(p));
    layer.paint(fn);
    layer.drawInto(p, QPainter::CompositionMode_Plus);
}

} // namespace kestrune::paint
