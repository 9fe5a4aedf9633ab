#pragma once
#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace kestrune {

// Tells the views that an icon they asked for has been decoded (or found
// missing): they draw again and find it in the cache. Main thread.
class IconLoadNotifier : public QObject {
    Q_OBJECT
signals:
    void iconLoaded(const QString& key);
};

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
// Views use requestIconImage, which never decodes on the calling thread.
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

    // The same read-through without waiting, for views: a known key answers
    // at once (a null image for no icon); an unknown one answers nothing and
    // is decoded on the grid's own thread (IconWorkPool::gridDecodes), scaled
    // to fit in side x side pixels, then stored or marked, and notifier()
    // announces it. An image decoded smaller than side is still answered
    // while a larger one loads. Removing or clearing the key meanwhile drops
    // that decode's result. Main thread.
    std::optional<QImage> requestIconImage(const QString& key, int side);
    IconLoadNotifier* notifier() { return &notifier_; }
    // Whether a decode of key (of any key when empty) is under way.
    bool isLoading(const QString& key = {}) const;

    // The absolute file a key stands for, or empty when that file is missing
    // or lies outside the data folder (after resolving "..", symlinks).
    static QString filePathForKey(const QString& key);

    // In kilobytes of decoded pixels; past this, least recently used entries go.
    static constexpr int maxCostKB = 64 * 1024;
    // The largest side a view's request decodes at.
    static constexpr int maxRequestSide = 1024;

private:
    void decodeInBackground(const QString& key, int side);
    void decoded(const QString& key, QImage image, quint64 startedAt);

    mutable QMutex mutex_;
    QCache<QString, QImage> cache_;
    const QImage notFoundMarker_;
    IconLoadNotifier notifier_;
    // Decodes under way: key -> the side asked for.
    QHash<QString, int> loading_;
    // Removals since a decode started make its result stale.
    quint64 epoch_ = 0;
    quint64 clearedAt_ = 0;
    QHash<QString, quint64> removedAt_;
    // Decodes that land after this cache is gone find it expired.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace kestrune
