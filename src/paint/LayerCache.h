#pragma once
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <atomic>
#include <cmath>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace kestrune::paint {

// What a static layer is drawn from: a name and the inputs it depends on,
// kept as exact bytes (so two keys are equal only when every value is),
// with a hash for the lookup. Values are tagged by kind: 1 and 1.0 differ.
class LayerKey {
public:
    LayerKey() = default;
    explicit LayerKey(const QString& name) { add(name); }

    // LayerKey::of("ring.track", side, colour, lineWidth)
    template <class... T>
    static LayerKey of(const QString& name, const T&... values)
    {
        LayerKey key(name);
        (key.add(values), ...);
        return key;
    }

    template <class T>
    LayerKey& add(const T& v)
    {
        using U = std::decay_t<T>;
        if constexpr (std::is_same_v<U, bool>)
            addTagged('b', &v, 1);
        else if constexpr (std::is_enum_v<U>)
            addInt(int64_t(v));
        else if constexpr (std::is_integral_v<U>)
            addInt(int64_t(v));
        else if constexpr (std::is_floating_point_v<U>)
            addDouble(double(v));
        else if constexpr (std::is_convertible_v<const U&, QStringView>)
            addString(QStringView(v));
        else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
            addString(QString::fromUtf8(v));
        else
            addValue(v);
        return *this;
    }
    template <class T>
    LayerKey& operator<<(const T& v) { return add(v); }

    const QByteArray& bytes() const { return bytes_; }
    size_t hash() const;
    bool operator==(const LayerKey& other) const { return bytes_ == other.bytes_; }

private:
    void addTagged(char tag, const void* data, qsizetype size);
    void addInt(int64_t v);
    void addDouble(double v);
    void addString(QStringView s);
    void addValue(const QColor& c);
    void addValue(const QSizeF& s);
    void addValue(const QPointF& p);
    void addValue(const QRectF& r);
    // Another key within this one, as a part's key within its owner's.
    void addValue(const LayerKey& inner);
    template <class T>
    void addValue(const std::optional<T>& o)
    {
        addInt(o.has_value());
        if (o)
            add(*o);
    }
    template <class T>
    void addValue(const std::vector<T>& list)
    {
        addInt(int64_t(list.size()));
        for (const T& v : list)
            add(v);
    }

    QByteArray bytes_;
};

struct LayerKeyHash {
    size_t operator()(const LayerKey& k) const { return k.hash(); }
};

using LayerPainter = std::function<void(QPainter&)>;

// Drawn-once layers (scales, housings, blurred glows) of the faces, kept by
// what they are drawn from, their size and device pixel ratio, and dropped
// least recently used first when their bytes pass the bound. Images are
// implicitly shared: a hit hands back the very same image. Thread-safe.
class LayerCache {
public:
    static constexpr qint64 kDefaultByteLimit = 64LL * 1024 * 1024;
    // The views' cache.
    static LayerCache& shared();
    explicit LayerCache(qint64 byteLimit = kDefaultByteLimit);

    // The layer for key at size (points) and dpr. On a miss paint draws it
    // on a transparent image of ceil(size x dpr) pixels, antialiased, in
    // points with (0, 0) at the layer's top left; the image carries dpr.
    // A layer larger than the whole bound is painted and not kept.
    QImage layer(const LayerKey& key, QSizeF size, double dpr, const LayerPainter& paint);
    std::optional<QImage> find(const LayerKey& key, QSizeF size, double dpr) const;

    qint64 byteLimit() const;
    void setByteLimit(qint64 bytes);
    qint64 bytes() const;
    int count() const;
    void clear();

    // Every layer drawn through drawCachedLayer and drawAlignedCachedLayer
    // is painted straight at the painter's own resolution, in a group of its
    // own, and nothing is kept: the uncached picture a cached one must match.
    void setPaintsDirectly(bool direct) { direct_ = direct; }
    bool paintsDirectly() const { return direct_; }

    struct Stats {
        qint64 hits = 0, misses = 0, evictions = 0;
    };
    Stats stats() const;

private:
    struct Entry {
        LayerKey key;
        QImage image;
    };
    LayerKey fullKey(const LayerKey& key, QSizeF size, double dpr) const;
    void evictLocked();

    mutable std::mutex mutex_;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<LayerKey, std::list<Entry>::iterator, LayerKeyHash> index_;
    qint64 limit_;
    qint64 bytes_ = 0;
    mutable Stats stats_;
    std::atomic<bool> direct_ {false};
};

// The device pixel ratio a painter draws at (1 for a plain image).
double painterPixelRatio(const QPainter& p);

// The shared cache's layer for key.
QImage cachedLayer(const LayerKey& key, QSizeF size, double dpr, const LayerPainter& paint);

// Draws an image at its own size with its top left at topLeft, as fast as
// the painter allows: a plain move turns smoothing off for the one draw.
void drawImageAsIs(QPainter& p, QPointF topLeft, const QImage& image);

// Draws the cached layer for key at rect's top left, at the painter's
// pixel ratio; paint draws it in points relative to that corner on a miss.
void drawCachedLayer(QPainter& p, const LayerKey& key, const QRectF& rect, const LayerPainter& paint,
                     LayerCache& cache = LayerCache::shared());

// The same, painted at the painter's whole scale (its pixel ratio times its
// transform's) and laid on whole device pixels: a layer shown scaled (a
// preview at 0.95) or at a fraction of a pixel stays as sharp as painting
// it directly. The scale and that fraction join the key, so a layer moved
// by a fraction of a pixel is painted anew. Under a turn, a
// shear or an uneven scale, or too large to keep, paint draws directly.
void drawAlignedCachedLayer(QPainter& p, const LayerKey& key, const QRectF& rect, const LayerPainter& paint,
                            LayerCache& cache = LayerCache::shared());

// Where drawAlignedCachedLayer lays rect under world at ratio dpr: the
// device pixel it starts on, the exact fraction of a pixel past it (what
// the layer is painted at), the layer's size in points and its full key.
// The key holds the fraction to 2^-20 of a pixel, so a spot reached through
// transforms that differ only by rounding (a layer painted ahead on
// another painter) finds the one layer. None under a turn, a shear, an
// uneven scale or a position past what a double holds.
struct AlignedSpot {
    QPointF whole;
    QPointF fraction;
    double scale = 1;
    QSizeF size;
    LayerKey key;
    // Small enough for cache to keep (at dpr).
    bool fits(const LayerCache& cache, double dpr) const
    {
        return std::ceil(size.width() * dpr) * std::ceil(size.height() * dpr) * 4 <= double(cache.byteLimit());
    }
};
std::optional<AlignedSpot> alignedSpot(const QTransform& world, double dpr, const LayerKey& key, const QRectF& rect);

} // namespace kestrune::paint
