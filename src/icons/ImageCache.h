#pragma once
#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>
#include <optional>

namespace kestrune {

// The one in-memory cache of decoded PAD icon images, keyed by the icon's
// path relative to the data folder exactly as a PAD's iconPath holds it
// ("uploads/icons/btn_3_base_1730000000000.png"). A key whose file could not
// be loaded holds notFoundMarker(), so a missing icon is probed on disk once.
//
// Every writer of icon files removes the key it wrote, moved or deleted (or
// stores the new image under it); the configuration store clears it all on
// load, clear, restore and import: ImageCache::shared().clear().
//
// Meant for the main thread; a lock makes stray calls from elsewhere safe.
// Entries may be evicted when the cache grows large, so readers must always
// be ready for a miss.
class ImageCache {
public:
    static ImageCache& shared();

    ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // Recognised by identity, never by content.
    const QImage& notFoundMarker() const { return notFoundMarker_; }
    bool isNotFoundMarker(const QImage& image) const;

    // The cached image, notFoundMarker(), or nothing.
    std::optional<QImage> lookup(const QString& key) const;
    void store(const QImage& image, const QString& key);
    void markMissing(const QString& key);
    void remove(const QString& key);
    void clear();

    // The grid's read-through: an empty key is no icon; a marked key is no
    // icon without a disk probe; else the cached image, or the file decoded
    // and cached (a failure is marked). Null when there is no icon.
    QImage iconImage(const QString& key);

    // The absolute file a key stands for, or empty when that file is missing
    // or lies outside the data folder (after resolving "..", symlinks).
    static QString filePathForKey(const QString& key);

    // In kilobytes of decoded pixels; past this, least recently used entries go.
    static constexpr int maxCostKB = 256 * 1024;

private:
    mutable QMutex mutex_;
    QCache<QString, QImage> cache_;
    const QImage notFoundMarker_;
};

} // namespace kestrune
