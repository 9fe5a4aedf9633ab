// Drafting a PAD from a dropped file, folder, application or web address,
// the picture of a dropped application, and the application list.
#include "editor/EditorModel.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/MainThread.h"
#include "editor/PadIconLookup.h"
#include "icons/IconProcessor.h"
#include "icons/ImageCache.h"
#include "icons/ImageProcessingUtilities.h"
#include "model/ConfigManager.h"
#include "model/PresetApps.h"
#include "model/SafeDataPath.h"
#include "platform/AppCatalog.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMutex>
#include <QThreadPool>
#include <algorithm>

namespace kestrune {

namespace {

// The process's application list once a scan has finished.
QMutex cacheMutex;
// The list is built on first use and handed out by reference, so a caller holds cacheMutex for as
// long as it reads or writes through that reference.
QList<AppDrawerItem>& appCache()
{
    static QList<AppDrawerItem> list;
    return list;
}

// Drawer icons are shown small; a theme's 512-point pictures would only cost memory.
std::optional<QImage> drawerIcon(const AppEntry& entry, const QString& iconTheme)
{
    QImage icon = preset_apps::entryIconFromFiles(entry, iconTheme);
    if (icon.isNull())
        return std::nullopt;
    // One side over 256 is enough to scale, and the proportions stay: 512 x 256 becomes 256 x 128.
    // A smaller picture is not enlarged.
    if (icon.width() > 256 || icon.height() > 256)
        icon = icon.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return icon;
}

// What a drop means for the draft. targetApp holds the file name with its extension, not the path.
// It can be set while entry is empty, when an "app" path resolves to nothing; the PAD then gets no
// extracted icon.
struct DroppedTarget {
    QString target;
    QString name;
    std::optional<QString> targetApp; // an application
    std::optional<AppEntry> entry;
};

DroppedTarget classify(const QUrl& url, AppCatalog& catalog)
{
    DroppedTarget d;
    // A prefix test, so https matches as well. The whole address becomes the target and the host
    // alone the label.
    if (url.scheme().startsWith(QLatin1String("http"))) {
        d.target = url.toString();
        d.name = url.host().isEmpty() ? QStringLiteral("Web Link") : url.host();
        return d;
    }
    d.target = url.isLocalFile() ? url.toLocalFile() : url.path();
    const QString last = lastPathComponent(d.target);
    // A dot in first place starts no extension: ".profile" keeps its whole name, while "a.tar.gz"
    // is named "a.tar" with the extension "gz".
    const qsizetype dot = last.lastIndexOf(u'.');
    const QString extension = dot > 0 ? last.mid(dot + 1).toLower() : QString();
    d.name = dot > 0 ? last.left(dot) : last;
    if (extension == u"app" || extension == u"desktop") {
        d.entry = catalog.resolve(d.target);
        // A desktop entry that names no application is a document like any other.
        if (extension == u"app" || d.entry) {
            d.targetApp = last;
            if (d.entry && !d.entry->name.isEmpty())
                d.name = d.entry->name;
        }
    }
    return d;
}

} // namespace

// Starts from a copy of the stored record, so fields not set here survive the drop. The store
// itself is not written; that waits for saveDraft.
void EditorModel::draftFromDrop(const QUrl& url, const ButtonConfig& stored)
{
    const DroppedTarget d = classify(url, *options_.catalog);
    ButtonConfig draft = stored;
    draft.label = d.name;
    draft.actionURL = d.target;
    draft.emoji = QString();
    draft.targetApp = d.targetApp.value_or(QString());
    // The selection must be set before the icon is extracted, because extractAppIcon names its
    // file after the draft's identifier.
    setSelection(stored.id(), draft, stored);
    setSelectedPanelMode(QStringLiteral("TRIGGER"));
    ImageCache::shared().remove(draft.iconPath.value_or(QString()));
    if (d.targetApp && d.entry)
        extractAppIcon(*d.entry);
    config_.setStatusMessage(QStringLiteral("📝 [") + stored.label + QStringLiteral("] - Drafted file (") + d.name
                             + QStringLiteral("). Click Apply to save & sync."));
}

// Works in three stages: the main thread makes the folder and fixes the file name, a pool thread
// decodes and writes the picture, and applyExtractedIcon puts it into the draft back on the main
// thread.
void EditorModel::extractAppIcon(const AppEntry& entry)
{
    const QString folder = storageRootPath() + QStringLiteral("/uploads/icons");
    if (!QDir().mkpath(folder)) {
        logLine(QStringLiteral("Failed to extract icon: the folder ") + folder + QStringLiteral(" cannot be made"));
        return;
    }
    const QString id = draftConfig_ ? draftConfig_->id() : selectedButtonId_.value_or(QStringLiteral("btn"));
    // For btn_3 at 1700000000000 ms this gives "btn_3_base_1700000000000.png"; the time keeps
    // later drops on the same PAD from reusing the name.
    const QString fileName = id + QStringLiteral("_base_") + QString::number(nowMs()) + QStringLiteral(".png");
    const QString target = folder + u'/' + fileName;
    // Icons of themes are decoded and scaled off the main thread.
    QThreadPool::globalInstance()->start([self = QPointer<EditorModel>(this), entry, id, fileName, target,
                                          theme = QIcon::themeName()] {
        // This thread works on captured copies. The model may be destroyed meanwhile on the main
        // thread, so self is not looked at before runOnMain.
        const QImage image = preset_apps::entryIconFromFiles(entry, theme);
        // A picture that is missing, too small or of one colour is dropped without a message, and
        // the draft keeps the icon path it had.
        if (image.isNull() || IconProcessor::isTooSmallOrSolidColor(image))
            return;
        IconError error;
        if (!ImageProcessingUtilities::saveIconPNG(QVariant(image), target, ImageSourceType::appIcon, QSizeF(256, 256),
                                                   &error)) {
            logLine(error.domain == QLatin1String(ImageResizeError::fileWriteDomain)
                        ? QStringLiteral("Failed to extract icon: ") + error.message
                        : QStringLiteral("Failed to process image through ImageProcessingUtilities: ") + error.message);
            return;
        }
        // The file is already on the disk here, so when the model is gone nobody is left to claim
        // it and it is deleted.
        runOnMain([self, id, fileName, target] {
            if (self)
                self->applyExtractedIcon(id, fileName);
            else
                QFile::remove(target);
        });
    });
}

void EditorModel::applyExtractedIcon(const QString& id, const QString& fileName)
{
    const QString relative = QStringLiteral("uploads/icons/") + fileName;
    // Meant for that PAD's draft only; left lying, it would be the PAD's newest base picture.
    if (!draftConfig_ || draftConfig_->id() != id) {
        if (const auto path = safeDataPath(storageRootPath(), relative))
            QFile::remove(*path);
        PadIconLookup::shared().invalidate();
        return;
    }
    // Remembered so that revertPadDraft can delete the file. A save, or a paste onto the selected
    // PAD, empties the set and leaves the files.
    extractedForDraft_.insert(relative);
    PadIconLookup::shared().invalidate();
    ButtonConfig draft = *draftConfig_;
    draft.iconPath = relative;
    ImageCache::shared().remove(relative);
    applyDraft(draft);
    config_.setStatusMessage(QStringLiteral("🎨 Icon extracted and applied (") + fileName + u')');
}

// ---- the application list ------------------------------------------------------

QList<AppDrawerItem> EditorModel::scanApplications(AppCatalog& catalog, const QString& iconTheme)
{
    QList<AppDrawerItem> items;
    QSet<QString> paths;
    // The file manager comes first and stands for the design's Finder.
    if (const auto fm = catalog.fileManager()) {
        items.append({QStringLiteral("Finder"), fm->path, drawerIcon(*fm, iconTheme)});
        // Keeps the file manager from being listed a second time when the installed applications
        // include it under the same path.
        paths.insert(fm->path);
    }
    for (const AppEntry& entry : catalog.installed()) {
        if (paths.contains(entry.path))
            continue;
        paths.insert(entry.path);
        items.append({entry.name, entry.path, drawerIcon(entry, iconTheme)});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&](const AppDrawerItem& a, const AppDrawerItem& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return items;
}

QList<AppDrawerItem> EditorModel::cachedApplications()
{
    // The list is copied out while the lock is held. QList shares its data until one side writes,
    // so the copy is cheap and the caller's list does not change under it.
    QMutexLocker lock(&cacheMutex);
    return appCache();
}

void EditorModel::clearApplicationCacheForTesting()
{
    QMutexLocker lock(&cacheMutex);
    appCache().clear();
}

void EditorModel::loadApplicationList()
{
    const QList<AppDrawerItem> cached = cachedApplications();
    // An empty cached list counts as no scan yet.
    if (!cached.isEmpty()) {
        appDrawerItems_ = cached;
        emit appDrawerItemsChanged();
        return;
    }
    // scanning_ is read and written on the main thread alone, so it needs no lock. It keeps a
    // second call from starting another scan while one is running.
    if (!appDrawerItems_.isEmpty() || scanning_)
        return;
    scanning_ = true;
    AppCatalog* catalog = options_.catalog;
    // The catalog is captured as a plain pointer and has to outlive the scan, while self may go
    // away in the meantime.
    QThreadPool::globalInstance()->start([self = QPointer<EditorModel>(this), catalog, theme = QIcon::themeName()] {
        QList<AppDrawerItem> list = scanApplications(*catalog, theme);
        runOnMain([self, list = std::move(list)] {
            {
                // The cache is filled even when the model is gone, for the next editor to use. The
                // braces release the mutex before the signal: a slot that called
                // cachedApplications would otherwise wait forever on a lock its own thread holds.
                QMutexLocker lock(&cacheMutex);
                appCache() = list;
            }
            if (!self)
                return;
            self->scanning_ = false;
            self->appDrawerItems_ = list;
            emit self->appDrawerItemsChanged();
        });
    });
}

} // namespace kestrune
