/*
 * Finds a PAD's picture without blocking the caller on a decode. A plain path goes straight to the
 * shared cache; a generated one first tries the PAD's newest base picture, found in the kept
 * folder listing, then its own file. That file's decode runs on a worker and lands back on the
 * main thread, where it moves from the loading table to the finished one and the notifier fires,
 * so the next request finds it. invalidate() empties both tables and raises the generation, which
 * makes late results drop out.
 */
#include "editor/PadIconLookup.h"

#include "core/DataFolder.h"
#include "core/MainThread.h"
#include "icons/IconWorkPool.h"
#include "icons/ImageProcessingUtilities.h"

#include <QFile>
#include <sys/stat.h>

namespace kestrune {

namespace {

long long nanoseconds(const timespec& t)
{
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

bool isGeneratedIcon(const QString& path)
{
    return path.contains(QLatin1String("_auto_")) || path.contains(QLatin1String("_preview"));
}

constexpr int kMaxGenerated = 64;
constexpr qint64 kMaxGeneratedBytes = 32ll * 1024 * 1024;

} // namespace

PadIconLookup& PadIconLookup::shared()
{
    static PadIconLookup lookup;
    return lookup;
}

PadIconLookup::PadIconLookup(ImageCache& cache)
    : cache_(cache)
{
}

void PadIconLookup::invalidate()
{
    listed_ = false;
    names_.reset();
    generated_.clear();
    generatedBytes_ = 0;
    generatedLoading_.clear();
    ++generation_;
}

bool PadIconLookup::isLoading() const
{
    return !generatedLoading_.isEmpty() || cache_.isLoading();
}

PadIconLookup::FolderStamp PadIconLookup::stampOfIconFolder()
{
    FolderStamp s;
    struct stat st {};
    const QByteArray path = QFile::encodeName(storageRootPath() + QStringLiteral("/uploads/icons"));
    if (::stat(path.constData(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.mtimeNs = nanoseconds(st.st_mtim);
    s.ctimeNs = nanoseconds(st.st_ctim);
    return s;
}

const std::optional<QStringList>& PadIconLookup::folderNames()
{
    // A new or removed file changes the folder's times; the caller's
    // invalidate() covers what a coarse clock could hide.
    const FolderStamp now = stampOfIconFolder();
    if (!listed_ || !(now == stamp_)) {
        names_ = now.exists ? ImageProcessingUtilities::iconFolderNames() : std::nullopt;
        // The stamp taken before the listing is kept: a file added while the folder was being read
        // makes the next stamp differ and forces a new listing.
        stamp_ = now;
        listed_ = true;
        ++listings_;
    }
    return names_;
}

std::optional<QString> PadIconLookup::latestBaseIconPath(const QString& padId)
{
    const std::optional<QStringList>& names = folderNames();
    if (!names)
        return std::nullopt;
    return ImageProcessingUtilities::latestBaseIconPath(padId, *names);
}

QImage PadIconLookup::image(const ButtonConfig& pad, int side)
{
    if (!pad.iconPath || pad.iconPath->isEmpty())
        return {};
    if (isGeneratedIcon(*pad.iconPath))
        return generatedIcon(pad, side);
    return cache_.requestIconImage(*pad.iconPath, side).value_or(QImage());
}

QImage PadIconLookup::generatedIcon(const ButtonConfig& pad, int side)
{
    if (const std::optional<QString> base = latestBaseIconPath(pad.id());
        base && !ImageCache::filePathForKey(*base).isEmpty()) {
        const std::optional<QImage> image = cache_.requestIconImage(*base, side);
        if (!image)
            return {}; // being decoded
        if (!image->isNull())
            return *image;
        // A base marked as not found ends the search with no picture; a null one without that mark
        // falls through to the generated file.
        if (const std::optional<QImage> cached = cache_.lookup(*base); cached && cache_.isNotFoundMarker(*cached))
            return {};
    }
    if (pad.actionURL.startsWith(QLatin1String("sys://trackpad")))
        return {};
    const QString file = ImageCache::filePathForKey(*pad.iconPath);
    if (file.isEmpty())
        return {};
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    const long long mtime = nanoseconds(st.st_mtim);
    const qint64 size = qint64(st.st_size);
    side = std::clamp(side, 1, ImageCache::maxRequestSide);
    const auto it = generated_.constFind(file);
    const bool current = it != generated_.constEnd() && it->mtimeNs == mtime && it->size == size;
    // A result smaller than its request is taken as the file's full size. A 48 x 48 picture
    // decoded for 256 also serves 512, as 48 < 256. A null image measures 0, so a failed decode is
    // not repeated while its entry stays and the file is unchanged.
    const bool sharpEnough = current
        && (it->side >= side || std::max(it->image.width(), it->image.height()) < it->side);
    if (sharpEnough)
        return it->image;

    // A running decode of the same file version at this size or larger is waited for; a smaller
    // one is superseded and its result dropped on arrival.
    const auto loading = generatedLoading_.constFind(file);
    if (loading == generatedLoading_.constEnd() || loading->mtimeNs != mtime || loading->size != size
        || loading->side < side) {
        generatedLoading_.insert(file, {mtime, size, side, {}});
        IconWorkPool::gridDecodes().start([this, life = std::weak_ptr<int>(life_), file, mtime, size, side,
                                           generation = generation_] {
            QImage image = ImageProcessingUtilities::decodeImageFile(file, QSize(side, side));
            runOnMain([this, life, file, mtime, size, side, generation, image = std::move(image)] {
                // The weak token is tested before any member is read, as the lookup may be gone
                // when the result lands.
                if (!life.lock() || generation != generation_)
                    return;
                const auto at = generatedLoading_.constFind(file);
                if (at == generatedLoading_.constEnd() || at->mtimeNs != mtime || at->size != size || at->side != side)
                    return;
                generatedLoading_.erase(at);
                // Going over either limit empties the whole store. The replaced entry's bytes are
                // subtracted after that, so they are never taken off twice.
                if (generated_.size() >= kMaxGenerated || generatedBytes_ + image.sizeInBytes() > kMaxGeneratedBytes) {
                    generated_.clear();
                    generatedBytes_ = 0;
                }
                if (const auto old = generated_.constFind(file); old != generated_.constEnd())
                    generatedBytes_ -= old->image.sizeInBytes();
                generated_.insert(file, {mtime, size, side, image});
                generatedBytes_ += image.sizeInBytes();
                emit cache_.notifier()->iconLoaded(file);
            });
        });
    }
    // While a sharper version loads, the smaller picture of the same file version stands in.
    return current ? it->image : QImage();
}

} // namespace kestrune
