#include "icons/ImageCache.h"

#include "core/DataFolder.h"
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
    cache_.insert(key, new QImage(image), costOf(image));
}

void ImageCache::markMissing(const QString& key)
{
    QMutexLocker lock(&mutex_);
    cache_.insert(key, new QImage(notFoundMarker_), 1);
}

void ImageCache::remove(const QString& key)
{
    QMutexLocker lock(&mutex_);
    cache_.remove(key);
}

void ImageCache::clear()
{
    QMutexLocker lock(&mutex_);
    cache_.clear();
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
