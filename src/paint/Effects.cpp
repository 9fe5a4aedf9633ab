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

// How far a transform stretches lengths, turns ignored.
double lengthScale(const QTransform& t)
{
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

// Screen-space points p can show: its device, cut to its clip.
QRectF visibleArea(const QPainter& p)
{
    const QPaintDevice* d = p.device();
    if (!d)
        return {};
    // Images and pixmaps count in pixels, widgets in logical points.
    const bool pixels = d->devType() == QInternal::Image || d->devType() == QInternal::Pixmap;
    const double dpr = pixels ? deviceRatio(p) : 1.0;
    QRectF area(0, 0, d->width() / dpr, d->height() / dpr);
    if (p.hasClipping())
        area &= p.worldTransform().mapRect(p.clipBoundingRect());
    return area;
}

// How far a blur of this radius (in pixels) spreads: three standard deviations.
double spread(double radius) { return radius > 0 ? std::ceil(radius * 1.5) + 1 : 0; }

// The blur passes treat a premultiplied ARGB32 image as rows of bytes, four
// channels a pixel, all blurred alike. Every channel sums with the same
// weights and rounding, so no colour ever exceeds its alpha.

// One box pass of width 2r+1 along the rows (src -> dst).
void boxPassH(const QImage& src, QImage& dst, int r)
{
    const int w = src.width(), h = src.height();
    // Fixed point in 32 bits: sum <= 255 * window, mul <= 65536 / window.
    const uint32_t mul = uint32_t(std::lround(65536.0 / (2 * r + 1)));
    for (int y = 0; y < h; ++y) {
        const uchar* in = src.constScanLine(y);
        uchar* out = dst.scanLine(y);
        uint32_t s[4] = {0, 0, 0, 0};
        for (int x = 0; x <= std::min(r, w - 1); ++x)
            for (int c = 0; c < 4; ++c)
                s[c] += in[4 * x + c];
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c)
                out[4 * x + c] = uchar(std::min<uint32_t>(255, (s[c] * mul + 32768) >> 16));
            const int add = x + r + 1, sub = x - r;
            if (add < w)
                for (int c = 0; c < 4; ++c)
                    s[c] += in[4 * add + c];
            if (sub >= 0)
                for (int c = 0; c < 4; ++c)
                    s[c] -= in[4 * sub + c];
        }
    }
}

// The same pass down the columns, a row at a time so memory is read in order.
void boxPassV(const QImage& src, QImage& dst, int r)
{
    const int w = src.width(), h = src.height(), n = 4 * w;
    const uint32_t mul = uint32_t(std::lround(65536.0 / (2 * r + 1)));
    std::vector<uint32_t> s(size_t(n), 0);
    for (int y = 0; y <= std::min(r, h - 1); ++y) {
        const uchar* in = src.constScanLine(y);
        for (int i = 0; i < n; ++i)
            s[size_t(i)] += in[i];
    }
    for (int y = 0; y < h; ++y) {
        uchar* out = dst.scanLine(y);
        for (int i = 0; i < n; ++i)
            out[i] = uchar(std::min<uint32_t>(255, (s[size_t(i)] * mul + 32768) >> 16));
        if (y + r + 1 < h) {
            const uchar* in = src.constScanLine(y + r + 1);
            for (int i = 0; i < n; ++i)
                s[size_t(i)] += in[i];
        }
        if (y - r >= 0) {
            const uchar* in = src.constScanLine(y - r);
            for (int i = 0; i < n; ++i)
                s[size_t(i)] -= in[i];
        }
    }
}

// One Gaussian pass (weights in 1/65536) along the rows.
void kernelPassH(const QImage& src, QImage& dst, const std::vector<uint32_t>& weights)
{
    const int w = src.width(), h = src.height();
    const int r = int(weights.size() / 2);
    for (int y = 0; y < h; ++y) {
        const uchar* in = src.constScanLine(y);
        uchar* out = dst.scanLine(y);
        for (int x = 0; x < w; ++x) {
            uint32_t s[4] = {32768, 32768, 32768, 32768};
            const int lo = std::max(0, x - r), hi = std::min(w - 1, x + r);
            for (int j = lo; j <= hi; ++j) {
                const uint32_t wk = weights[size_t(j - x + r)];
                for (int c = 0; c < 4; ++c)
                    s[c] += wk * in[4 * j + c];
            }
            for (int c = 0; c < 4; ++c)
                out[4 * x + c] = uchar(std::min<uint32_t>(255, s[c] >> 16));
        }
    }
}

// The same down the columns, summing whole rows.
void kernelPassV(const QImage& src, QImage& dst, const std::vector<uint32_t>& weights)
{
    const int w = src.width(), h = src.height(), n = 4 * w;
    const int r = int(weights.size() / 2);
    std::vector<uint32_t> s(static_cast<size_t>(n));
    for (int y = 0; y < h; ++y) {
        std::fill(s.begin(), s.end(), 32768u);
        for (int j = std::max(0, y - r); j <= std::min(h - 1, y + r); ++j) {
            const uint32_t wk = weights[size_t(j - y + r)];
            const uchar* in = src.constScanLine(j);
            for (int i = 0; i < n; ++i)
                s[size_t(i)] += wk * in[i];
        }
        uchar* out = dst.scanLine(y);
        for (int i = 0; i < n; ++i)
            out[i] = uchar(std::min<uint32_t>(255, s[size_t(i)] >> 16));
    }
}

// Moves an image by a fraction of a pixel (0 <= fx, fy < 1) by bilinear weights.
QImage shiftedByFraction(const QImage& src, double fx, double fy)
{
    QImage dst(src.size(), QImage::Format_ARGB32_Premultiplied);
    dst.fill(Qt::transparent);
    const int w = src.width(), h = src.height();
    const int w00 = int(std::lround((1 - fx) * (1 - fy) * 256)), w10 = int(std::lround(fx * (1 - fy) * 256));
    const int w01 = int(std::lround((1 - fx) * fy * 256)), w11 = 256 - w00 - w10 - w01;
    auto at = [&](int x, int y) {
        return (x < 0 || y < 0 || x >= w || y >= h) ? QRgb(0) : reinterpret_cast<const QRgb*>(src.constScanLine(y))[x];
    };
    for (int y = 0; y < h; ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The pixel at x takes from x - 1 by fx: content moves right and down.
            const QRgb a = at(x, y), b = at(x - 1, y), c = at(x, y - 1), d = at(x - 1, y - 1);
            auto mix = [&](int (*ch)(QRgb)) {
                return std::min(255, (ch(a) * w00 + ch(b) * w10 + ch(c) * w01 + ch(d) * w11 + 128) >> 8);
            };
            out[x] = qRgba(mix(qRed), mix(qGreen), mix(qBlue), mix(qAlpha));
        }
    }
    return dst;
}

// The shadow an image casts: its coverage in colour, blurred, moved by offsetPx.
QImage castShadow(const QImage& content, const Shadow& s, double radiusPx, QPointF offsetPx)
{
    QImage shadow = content.copy();
    shadow.setDevicePixelRatio(1);
    {
        QPainter sp(&shadow);
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(shadow.rect(), s.color);
    }
    gaussianBlur(shadow, radiusPx);
    const double ix = std::floor(offsetPx.x()), iy = std::floor(offsetPx.y());
    const double fx = offsetPx.x() - ix, fy = offsetPx.y() - iy;
    if (fx > 1.0 / 64 || fy > 1.0 / 64)
        shadow = shiftedByFraction(shadow, fx, fy);
    QImage placed(content.size(), QImage::Format_ARGB32_Premultiplied);
    placed.fill(Qt::transparent);
    {
        QPainter pp(&placed);
        pp.drawImage(QPoint(int(ix), int(iy)), shadow);
    }
    return placed;
}

bool casts(const Shadow& s) { return s.color.alpha() > 0; }

} // namespace

void gaussianBlur(QImage& image, double radius)
{
    if (!(radius > 0) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double sigma = radius / 2.0;
    const double dpr = image.devicePixelRatio();
    QImage tmp(image.size(), image.format());
    if (sigma < 2.0) {
        // Box passes cannot be narrower than three pixels: small blurs take the exact kernel.
        const int r = std::max(1, int(std::ceil(sigma * 3.0)));
        std::vector<double> g(2 * r + 1);
        double sum = 0;
        for (int k = -r; k <= r; ++k)
            sum += g[k + r] = std::exp(-double(k * k) / (2.0 * sigma * sigma));
        std::vector<uint32_t> weights(g.size());
        int64_t total = 0;
        for (size_t i = 0; i < g.size(); ++i)
            total += weights[i] = uint32_t(std::lround(g[i] / sum * 65536.0));
        weights[size_t(r)] = uint32_t(int64_t(weights[size_t(r)]) + 65536 - total);
        kernelPassH(image, tmp, weights);
        kernelPassV(tmp, image, weights);
    } else {
        // Three box passes of width sqrt(4 sigma^2 + 1) approximate a Gaussian of sigma = radius / 2.
        const int r = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
        for (int pass = 0; pass < 3; ++pass) {
            boxPassH(image, tmp, r);
            boxPassV(tmp, image, r);
        }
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

Layer Layer::over(const QPainter& p, const QRectF& bounds, double pad)
{
    const double dpr = deviceRatio(p);
    const QTransform world = p.worldTransform();
    QRectF area = visibleArea(p).adjusted(-pad, -pad, pad, pad);
    if (bounds.isValid())
        area &= world.mapRect(bounds).adjusted(-pad, -pad, pad, pad);
    // Whole device pixels, so what goes through the layer is not resampled.
    const int left = int(std::floor(area.left() * dpr)), top = int(std::floor(area.top() * dpr));
    const int right = int(std::ceil(area.right() * dpr)), bottom = int(std::ceil(area.bottom() * dpr));
    Layer layer(QRectF(), dpr);
    layer.screen_ = true;
    layer.paintTransform_ = world;
    layer.unitScale_ = lengthScale(world);
    if (area.isEmpty() || right <= left || bottom <= top) {
        layer.image_ = QImage();
        return layer;
    }
    layer.bounds_ = QRectF(left / dpr, top / dpr, (right - left) / dpr, (bottom - top) / dpr);
    layer.image_ = QImage(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
    layer.image_.fill(Qt::transparent);
    return layer;
}

bool Layer::isEmpty() const { return image_.isNull(); }

void Layer::paint(const DrawFn& fn, QPainter::CompositionMode mode)
{
    if (image_.isNull())
        return;
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(dpr_, dpr_);
    p.translate(-bounds_.topLeft());
    if (screen_)
        p.setWorldTransform(paintTransform_, true);
    p.setCompositionMode(mode);
    fn(p);
}

void Layer::maskWith(const DrawFn& mask)
{
    if (image_.isNull())
        return;
    Layer m = *this;
    m.image_ = QImage(image_.size(), QImage::Format_ARGB32_Premultiplied);
    m.image_.fill(Qt::transparent);
    m.paint(mask);
    QPainter p(&image_);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, m.image_);
}

void Layer::clipTo(const QPainterPath& mask)
{
    maskWith([&](QPainter& p) { p.fillPath(mask, Qt::black); });
}

void Layer::tint(const QColor& color)
{
    if (image_.isNull())
        return;
    QPainter p(&image_);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image_.rect(), color);
}

void Layer::blur(double radius)
{
    gaussianBlur(image_, radius * unitScale_ * dpr_);
}

void Layer::drawInto(QPainter& p, QPainter::CompositionMode mode, QPointF offset, double opacity) const
{
    if (image_.isNull())
        return;
    p.save();
    if (screen_)
        p.resetTransform();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(mode);
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(QRectF(bounds_.topLeft() + offset, bounds_.size()), image_, QRectF(image_.rect()));
    p.restore();
}

namespace {

// Draws the shadows of fn's content (and the content, when asked) through one layer.
void drawShadowed(QPainter& p, const std::vector<Shadow>& shadows, const DrawFn& fn, const QRectF& bounds,
                  bool withContent)
{
    std::vector<Shadow> active;
    for (const Shadow& s : shadows)
        if (casts(s))
            active.push_back(s);
    if (active.empty()) {
        if (withContent) {
            p.save();
            fn(p);
            p.restore();
        }
        return;
    }
    const double scale = lengthScale(p.worldTransform());
    double pad = 0;
    for (const Shadow& s : active)
        pad += spread(std::max(0.0, s.radius) * scale) + std::max(std::abs(s.offset.x()), std::abs(s.offset.y())) * scale;
    Layer layer = Layer::over(p, bounds, pad);
    if (layer.isEmpty())
        return;
    layer.paint(fn);
    const double dpr = deviceRatio(p);
    QImage acc = layer.image();
    for (size_t i = 0; i < active.size(); ++i) {
        const Shadow& s = active[i];
        QImage shadow = castShadow(acc, s, std::max(0.0, s.radius) * scale * dpr, s.offset * scale * dpr);
        const bool last = i + 1 == active.size();
        if (!last || withContent) {
            QPainter sp(&shadow);
            sp.drawImage(0, 0, acc);
            sp.end();
        }
        acc = shadow;
    }
    layer.image() = acc;
    layer.drawInto(p);
}

} // namespace

void withShadow(QPainter& p, const Shadow& shadow, const DrawFn& fn, const QRectF& bounds)
{
    drawShadowed(p, {shadow}, fn, bounds, true);
}

void withShadows(QPainter& p, const std::vector<Shadow>& shadows, const DrawFn& fn, const QRectF& bounds)
{
    drawShadowed(p, shadows, fn, bounds, true);
}

void withGlow(QPainter& p, const QColor& color, double radius, const DrawFn& fn, const QRectF& bounds)
{
    drawShadowed(p, {Shadow {color, radius, {}}}, fn, bounds, true);
}

void drawShadowOf(QPainter& p, const Shadow& shadow, const DrawFn& fn, const QRectF& bounds)
{
    drawShadowed(p, {shadow}, fn, bounds, false);
}

void withBlur(QPainter& p, double radius, const DrawFn& fn, const QRectF& bounds)
{
    if (!(radius > 0)) {
        p.save();
        fn(p);
        p.restore();
        return;
    }
    Layer layer = Layer::over(p, bounds, spread(radius * lengthScale(p.worldTransform())));
    layer.paint(fn);
    layer.blur(radius);
    layer.drawInto(p);
}

void withMask(QPainter& p, const DrawFn& mask, const DrawFn& content, const QRectF& bounds)
{
    Layer layer = Layer::over(p, bounds);
    layer.paint(content);
    layer.maskWith(mask);
    layer.drawInto(p);
}

void withMask(QPainter& p, const QPainterPath& mask, const DrawFn& content, const QRectF& bounds)
{
    withMask(p, [&](QPainter& q) { q.fillPath(mask, Qt::black); }, content,
             bounds.isValid() ? bounds : mask.boundingRect());
}

void withGroup(QPainter& p, const DrawFn& fn, double opacity, QPainter::CompositionMode mode, const QRectF& bounds)
{
    Layer layer = Layer::over(p, bounds);
    layer.paint(fn);
    layer.drawInto(p, mode, {}, opacity);
}

void drawGlow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius)
{
    if (!(radius > 0) || shape.isEmpty())
        return;
    drawShadowOf(p, Shadow {color, radius, {}}, [&](QPainter& q) { q.fillPath(shape, Qt::black); },
                 shape.boundingRect());
}

void drawDropShadow(QPainter& p, const QPainterPath& shape, const QColor& color, double blurRadius, QPointF offset)
{
    if (shape.isEmpty())
        return;
    drawShadowOf(p, Shadow {color, std::max(0.0, blurRadius), offset},
                 [&](QPainter& q) { q.fillPath(shape, Qt::black); }, shape.boundingRect());
}

void fillAndStroke(QPainter& p, const QPainterPath& shape, const QBrush& fill, const QPen& stroke)
{
    p.fillPath(shape, fill);
    if (stroke.style() != Qt::NoPen && stroke.widthF() > 0)
        p.strokePath(shape, stroke);
}

void withReducedResolution(QPainter& p, double factor, const DrawFn& fn, const QRectF& bounds)
{
    if (!(factor > 1) || !std::isfinite(factor)) {
        p.save();
        fn(p);
        p.restore();
        return;
    }
    if (!bounds.isValid() || !std::isfinite(bounds.width()) || !std::isfinite(bounds.height()))
        return;
    // Image pixels per unit of p's coordinates.
    const double scale = deviceRatio(p) * lengthScale(p.worldTransform()) / factor;
    const QSize px(std::max(1, int(std::ceil(bounds.width() * scale))), std::max(1, int(std::ceil(bounds.height() * scale))));
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The content's effects see the reduced scale as the painter's, so
        // blur radii and spreads shrink with it.
        QPainter q(&image);
        q.setRenderHint(QPainter::Antialiasing);
        q.setRenderHint(QPainter::TextAntialiasing);
        q.scale(scale, scale);
        q.translate(-bounds.topLeft());
        fn(q);
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(bounds.topLeft(), QSizeF(px.width() / scale, px.height() / scale)), image, QRectF(image.rect()));
    p.restore();
}

void drawPlusLighter(QPainter& p, const QRectF& bounds, const DrawFn& fn)
{
    withGroup(p, fn, 1.0, QPainter::CompositionMode_Plus, bounds);
}

} // namespace kestrune::paint
