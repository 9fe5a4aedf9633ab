#include "editor/PadIconLookup.h"

#include "core/DataFolder.h"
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

QImage PadIconLookup::image(const ButtonConfig& pad)
{
    if (!pad.iconPath || pad.iconPath->isEmpty())
        return {};
    if (isGeneratedIcon(*pad.iconPath))
        return generatedIcon(pad);
    return cache_.iconImage(*pad.iconPath);
}

QImage PadIconLookup::generatedIcon(const ButtonConfig& pad)
{
    if (const std::optional<QString> base = latestBaseIconPath(pad.id());
        base && !ImageCache::filePathForKey(*base).isEmpty()) {
        if (const std::optional<QImage> cached = cache_.lookup(*base); cached && cache_.isNotFoundMarker(*cached))
            return {};
        const QImage image = cache_.iconImage(*base);  // a failed load is marked
        if (!image.isNull())
            return image;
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
    const auto it = generated_.constFind(file);
    if (it != generated_.constEnd() && it->mtimeNs == mtime && it->size == qint64(st.st_size))
        return it->image;
    const QImage image = ImageProcessingUtilities::decodeImageFile(file);
    if (generated_.size() >= kMaxGenerated)
        generated_.clear();
    generated_.insert(file, {mtime, qint64(st.st_size), image});
    return image;
}

} // namespace kestrune
