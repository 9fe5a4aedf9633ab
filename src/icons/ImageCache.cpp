#include "icons/ImageCache.h"

#include "core/DataFolder.h"
#include "core/MainThread.h"
#include "icons/IconWorkPool.h"
#include "icons/ImageProcessingUtilities.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>

namespace kestrune {

namespace {

QImage makeMarker()
{
    QImage marker(1, 1, QImage::Format_ARGB32_Premultiplied);
    marker.fill(Qt::transparent);
    return marker;
}

int costOf(const QImage& image)
{
    return std::max(1, int(image.sizeInBytes() / 1024));
}

// An image cut down to a box remembers the box, so a larger view asks again.
const QString kDecodedBox = QStringLiteral("kestrune.box");

int longerSide(const QImage& image) { return std::max(image.width(), image.height()); }

} // namespace

ImageCache& ImageCache::shared()
{
    static ImageCache instance; // thread-safe one-time initialisation
    return instance;
}

ImageCache::ImageCache()
    : cache_(maxCostKB)
    , notFoundMarker_(makeMarker())
{
}

bool ImageCache::isNotFoundMarker(const QImage& image) const
{
    return image.cacheKey() == notFoundMarker_.cacheKey();
}

std::optional<QImage> ImageCache::lookup(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    if (const QImage* image = cache_.object(key))
        return *image;
    return std::nullopt;
}

void ImageCache::store(const QImage& image, const QString& key)
{
    QMutexLocker lock(&mutex_);
    removedAt_.insert(key, ++epoch_); // what was decoding is older than this
    cache_.insert(key, new QImage(image), costOf(image));
}

void ImageCache::markMissing(const QString& key)
{
    QMutexLocker lock(&mutex_);
    removedAt_.insert(key, ++epoch_);
    cache_.insert(key, new QImage(notFoundMarker_), 1);
}

void ImageCache::remove(const QString& key)
{
    QMutexLocker lock(&mutex_);
    removedAt_.insert(key, ++epoch_);
    cache_.remove(key);
}

void ImageCache::clear()
{
    QMutexLocker lock(&mutex_);
    clearedAt_ = ++epoch_;
    removedAt_.clear();
    cache_.clear();
}

bool ImageCache::isLoading(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    return key.isEmpty() ? !loading_.isEmpty() : loading_.contains(key);
}

std::optional<QImage> ImageCache::requestIconImage(const QString& key, int side)
{
    if (key.isEmpty())
        return QImage();
    side = std::clamp(side, 1, maxRequestSide);
    if (const std::optional<QImage> cached = lookup(key)) {
        if (isNotFoundMarker(*cached))
            return QImage();
        const QString box = cached->text(kDecodedBox);
        if (!box.isEmpty() && box.toInt() < side && longerSide(*cached) < side)
            decodeInBackground(key, side);
        return *cached;
    }
    decodeInBackground(key, side);
    return std::nullopt;
}

void ImageCache::decodeInBackground(const QString& key, int side)
{
    quint64 startedAt;
    {
        QMutexLocker lock(&mutex_);
        const auto it = loading_.constFind(key);
        if (it != loading_.constEnd() && *it >= side)
            return;
        loading_.insert(key, side);
        startedAt = epoch_;
    }
    IconWorkPool::gridDecodes().start([this, life = std::weak_ptr<int>(life_), key, side, startedAt] {
        const QString path = filePathForKey(key);
        QImage image = path.isEmpty() ? QImage() : ImageProcessingUtilities::decodeImageFile(path, QSize(side, side));
        if (!image.isNull() && longerSide(image) >= side)
            image.setText(kDecodedBox, QString::number(side));
        runOnMain([this, life, key, image = std::move(image), startedAt]() mutable {
            if (life.lock())
                decoded(key, std::move(image), startedAt);
        });
    });
}

void ImageCache::decoded(const QString& key, QImage image, quint64 startedAt)
{
    {
        QMutexLocker lock(&mutex_);
        loading_.remove(key);
        const bool stale = clearedAt_ > startedAt || removedAt_.value(key, 0) > startedAt;
        if (!stale) {
            if (image.isNull())
                cache_.insert(key, new QImage(notFoundMarker_), 1);
            else
                cache_.insert(key, new QImage(image), costOf(image));
        }
    }
    // Stale or not, the views look again (and ask again when it was stale).
    emit notifier_.iconLoaded(key);
}

QString ImageCache::filePathForKey(const QString& key)
{
    if (key.isEmpty())
        return {};
    const QString root = QFileInfo(storageRootPath()).canonicalFilePath();
    if (root.isEmpty())
        return {};
    const QString file = QFileInfo(root + QLatin1Char('/') + key).canonicalFilePath();
    if (file.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
        return {};
    return file;
}

QImage ImageCache::iconImage(const QString& key)
{
    if (key.isEmpty())
        return {};
    if (const std::optional<QImage> cached = lookup(key)) {
        if (isNotFoundMarker(*cached))
            return {};
        return *cached;
    }
    const QString path = filePathForKey(key);
    const QImage image = path.isEmpty() ? QImage() : ImageProcessingUtilities::decodeImageFile(path);
    if (image.isNull()) {
        markMissing(key);
        return {};
    }
    store(image, key);
    return image;
}

} // namespace kestrune
