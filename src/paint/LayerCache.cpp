#include "paint/LayerCache.h"

#include "paint/Effects.h"

#include <QHash>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kestrune::paint {

void LayerKey::addTagged(char tag, const void* data, qsizetype size)
{
    bytes_.append(tag);
    bytes_.append(static_cast<const char*>(data), size);
}

void LayerKey::addInt(int64_t v) { addTagged('i', &v, sizeof v); }

void LayerKey::addDouble(double v)
{
    // -0 draws as 0, and every NaN alike.
    if (v == 0)
        v = 0;
    if (std::isnan(v))
        v = std::numeric_limits<double>::quiet_NaN();
    addTagged('d', &v, sizeof v);
}

void LayerKey::addString(QStringView s)
{
    const int64_t n = s.size();
    addTagged('s', &n, sizeof n);
    bytes_.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

void LayerKey::addValue(const QColor& c)
{
    const QRgba64 rgba = c.isValid() ? c.toRgb().rgba64() : QRgba64::fromRgba64(0);
    const uint64_t v = rgba;
    addTagged('c', &v, sizeof v);
}

void LayerKey::addValue(const QSizeF& s)
{
    addDouble(s.width());
    addDouble(s.height());
}

void LayerKey::addValue(const QPointF& p)
{
    addDouble(p.x());
    addDouble(p.y());
}

void LayerKey::addValue(const QRectF& r)
{
    addValue(r.topLeft());
    addValue(r.size());
}

void LayerKey::addValue(const LayerKey& inner)
{
    const int64_t n = inner.bytes_.size();
    addTagged('k', &n, sizeof n);
    bytes_.append(inner.bytes_);
}

size_t LayerKey::hash() const { return qHash(bytes_); }

LayerCache& LayerCache::shared()
{
    static LayerCache cache;
    return cache;
}

LayerCache::LayerCache(qint64 byteLimit)
    : limit_(std::max<qint64>(0, byteLimit))
{
}

LayerKey LayerCache::fullKey(const LayerKey& key, QSizeF size, double dpr) const
{
    LayerKey full = key;
    full << size << dpr;
    return full;
}

std::optional<QImage> LayerCache::find(const LayerKey& key, QSizeF size, double dpr) const
{
    const LayerKey full = fullKey(key, size, dpr);
    std::lock_guard lock(mutex_);
    const auto it = index_.find(full);
    if (it == index_.end())
        return std::nullopt;
    return it->second->image;
}

QImage LayerCache::layer(const LayerKey& key, QSizeF size, double dpr, const LayerPainter& paint)
{
    dpr = dpr > 0 ? dpr : 1.0;
    const LayerKey full = fullKey(key, size, dpr);
    {
        std::lock_guard lock(mutex_);
        const auto it = index_.find(full);
        if (it != index_.end()) {
            lru_.splice(lru_.begin(), lru_, it->second);
            ++stats_.hits;
            return it->second->image;
        }
        ++stats_.misses;
    }
    // Painted outside the lock: a layer may be built from other cached layers.
    const QSize px(std::max(1, int(std::ceil(size.width() * dpr - 1e-9))),
                   std::max(1, int(std::ceil(size.height() * dpr - 1e-9))));
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    if (paint) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        paint(p);
    }
    std::lock_guard lock(mutex_);
    const auto it = index_.find(full);
    if (it != index_.end()) {
        // Another thread painted it meanwhile: hand out the kept one.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->image;
    }
    const qint64 cost = image.sizeInBytes();
    if (cost > limit_)
        return image;
    lru_.push_front(Entry {full, image});
    index_.emplace(full, lru_.begin());
    bytes_ += cost;
    evictLocked();
    return image;
}

void LayerCache::evictLocked()
{
    while (bytes_ > limit_ && !lru_.empty()) {
        const Entry& last = lru_.back();
        bytes_ -= last.image.sizeInBytes();
        index_.erase(last.key);
        lru_.pop_back();
        ++stats_.evictions;
    }
}

qint64 LayerCache::byteLimit() const
{
    std::lock_guard lock(mutex_);
    return limit_;
}

void LayerCache::setByteLimit(qint64 bytes)
{
    std::lock_guard lock(mutex_);
    limit_ = std::max<qint64>(0, bytes);
    evictLocked();
}

qint64 LayerCache::bytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

int LayerCache::count() const
{
    std::lock_guard lock(mutex_);
    return int(lru_.size());
}

void LayerCache::clear()
{
    std::lock_guard lock(mutex_);
    lru_.clear();
    index_.clear();
    bytes_ = 0;
}

LayerCache::Stats LayerCache::stats() const
{
    std::lock_guard lock(mutex_);
    return stats_;
}

double painterPixelRatio(const QPainter& p)
{
    const QPaintDevice* d = p.device();
    return d ? std::max(1.0, d->devicePixelRatioF()) : 1.0;
}

QImage cachedLayer(const LayerKey& key, QSizeF size, double dpr, const LayerPainter& paint)
{
    return LayerCache::shared().layer(key, size, dpr, paint);
}

namespace {

// What the layer would show, painted where it lands: cut to its rectangle,
// on a fresh pen, brush and font, and in a group so that erasing stays in
// it and the painter's blend applies to the whole, as to the cached image.
void paintDirectly(QPainter& p, const QRectF& rect, const LayerPainter& paint)
{
    withGroup(p, [&](QPainter& g) {
        // The layer's own pixels bound it: rect grown to whole device pixels.
        const QTransform world = g.worldTransform();
        const double dpr = painterPixelRatio(g);
        const QRectF device = world.mapRect(rect);
        g.resetTransform();
        g.setClipRect(QRectF(QPointF(std::floor(device.left() * dpr), std::floor(device.top() * dpr)) / dpr,
                             QPointF(std::ceil(device.right() * dpr), std::ceil(device.bottom() * dpr)) / dpr),
                      Qt::IntersectClip);
        g.setWorldTransform(world);
        g.translate(rect.topLeft());
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        paint(g);
    }, 1.0, p.compositionMode(), rect);
}

} // namespace

void drawCachedLayer(QPainter& p, const LayerKey& key, const QRectF& rect, const LayerPainter& paint,
                     LayerCache& cache)
{
    if (rect.isEmpty())
        return;
    if (cache.paintsDirectly()) {
        paintDirectly(p, rect, paint);
        return;
    }
    // Shown scaled or off the pixel grid, a layer made at the painter's
    // ratio is resampled, and its hairlines and text go soft: it is made
    // at the painter's whole scale and on the grid instead.
    const QTransform& world = p.worldTransform();
    if (world.type() <= QTransform::TxScale) {
        const QPointF device = world.map(rect.topLeft()) * painterPixelRatio(p);
        const bool onGrid = std::abs(device.x() - std::round(device.x())) < 1e-6
            && std::abs(device.y() - std::round(device.y())) < 1e-6;
        if (world.type() > QTransform::TxTranslate || !onGrid) {
            drawAlignedCachedLayer(p, key, rect, paint, cache);
            return;
        }
    }
    // At its own size: the layer was painted in points, and its pixels
    // round the size up, so stretching it into rect would blur it.
    drawImageAsIs(p, rect.topLeft(), cache.layer(key, rect.size(), painterPixelRatio(p), paint));
}

void drawImageAsIs(QPainter& p, QPointF topLeft, const QImage& image)
{
    // Under a plain move there is nothing to smooth, yet the hint alone sends
    // Qt's raster engine down its slow, thread-pooled path (ten times slower).
    const bool plain = p.transform().type() <= QTransform::TxTranslate
        && p.testRenderHint(QPainter::SmoothPixmapTransform);
    if (plain)
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(topLeft, image);
    if (plain)
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

std::optional<AlignedSpot> alignedSpot(const QTransform& world, double dpr, const LayerKey& key, const QRectF& rect)
{
    const double scale = world.m11();
    if (world.type() > QTransform::TxScale || !(scale > 0) || world.m22() != scale)
        return std::nullopt;
    const QPointF device = world.map(rect.topLeft()) * dpr;
    if (!std::isfinite(device.x()) || !std::isfinite(device.y()))
        return std::nullopt;
    // Painted at the exact fraction: a rounded one would move the content
    // by a hair, enough to snap a text baseline to the next pixel row.
    AlignedSpot spot;
    spot.whole = QPointF(std::floor(device.x()), std::floor(device.y()));
    spot.fraction = device - spot.whole;
    spot.scale = scale;
    constexpr double kSteps = 1 << 20;
    const QPointF keyed(std::round(spot.fraction.x() * kSteps) / kSteps, std::round(spot.fraction.y() * kSteps) / kSteps);
    // Sized from the keyed fraction too: the size is part of the key, and
    // its pixels (rounded up) are those of the exact one.
    spot.size = QSizeF((rect.width() * scale * dpr + keyed.x()) / dpr, (rect.height() * scale * dpr + keyed.y()) / dpr);
    spot.key = LayerKey(key).add(scale).add(keyed);
    return spot;
}

void drawAlignedCachedLayer(QPainter& p, const LayerKey& key, const QRectF& rect, const LayerPainter& paint,
                            LayerCache& cache)
{
    if (rect.isEmpty() || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return;
    auto direct = [&] {
        p.save();
        p.translate(rect.topLeft());
        paint(p);
        p.restore();
    };
    if (cache.paintsDirectly()) {
        paintDirectly(p, rect, paint);
        return;
    }
    const double dpr = painterPixelRatio(p);
    const std::optional<AlignedSpot> spot = alignedSpot(p.worldTransform(), dpr, key, rect);
    if (!spot || !spot->fits(cache, dpr)) {
        direct();
        return;
    }
    const QImage image = cache.layer(spot->key, spot->size, dpr, [&](QPainter& lp) {
        lp.translate(spot->fraction / dpr);
        lp.scale(spot->scale, spot->scale);
        paint(lp);
    });
    p.save();
    p.resetTransform();
    drawImageAsIs(p, spot->whole / dpr, image);
    p.restore();
}

} // namespace kestrune::paint
