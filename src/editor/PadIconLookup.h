#pragma once
#include "icons/ImageCache.h"
#include "model/ButtonConfig.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace kestrune {

// The picture a grid cell draws on a PAD's face. A plain icon is read
// through ImageCache (a failure is remembered by its not-found marker); a
// generated one ("_auto_", "_preview") shows the PAD's newest base picture
// when there is one, else itself unless the PAD is a trackpad. Every path
// is resolved inside the data folder: one that leads out is no picture.
//
// The icon folder is listed once for all PADs and listed again only after
// invalidate() (the store reloaded, icons were written) or when the folder
// itself changed. Pictures are decoded off the main thread at the size they
// are shown; until one lands there is no picture, and notifier() says when
// to look again. Main thread.
class PadIconLookup {
public:
    static PadIconLookup& shared();
    explicit PadIconLookup(ImageCache& cache = ImageCache::shared());

    // Null for no picture (yet). side: the longer side shown, in pixels.
    QImage image(const ButtonConfig& pad, int side = 256);
    IconLoadNotifier* notifier() { return cache_.notifier(); }
    // Whether a picture asked for is still being decoded.
    bool isLoading() const;
    // The newest base picture of a PAD, from the kept listing.
    std::optional<QString> latestBaseIconPath(const QString& padId);

    void invalidate();
    // How often the icon folder was listed, for tests and benchmarks.
    int listingCount() const { return listings_; }

private:
    struct FolderStamp {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        long long mtimeNs = 0;
        long long ctimeNs = 0;
        bool operator==(const FolderStamp&) const = default;
    };
    static FolderStamp stampOfIconFolder();
    const std::optional<QStringList>& folderNames();
    QImage generatedIcon(const ButtonConfig& pad, int side);

    ImageCache& cache_;
    bool listed_ = false;
    FolderStamp stamp_;
    std::optional<QStringList> names_;
    int listings_ = 0;

    // Generated icons shown without a base picture are read past the cache;
    // kept here by file identity so a repaint does not decode them again.
    struct Decoded {
        long long mtimeNs = 0;
        qint64 size = -1;
        int side = 0;
        QImage image;
    };
    QHash<QString, Decoded> generated_;
    qint64 generatedBytes_ = 0;
    QHash<QString, Decoded> generatedLoading_; // file -> what is being decoded
    quint64 generation_ = 0;                   // invalidate() drops what was under way
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace kestrune
