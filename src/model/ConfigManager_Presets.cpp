/*
 * Fills, clears and tidies the PADs together with the icon files they name. The clearing methods
 * change the list in memory, save it, and delete icon files after the save has succeeded. The
 * preset generator looks up three installed applications, writes their icons and returns a list
 * that its caller has to store and save. The clean-up works the other way round: it gathers the
 * icon names still in use from memory, from config.json and from unsettled transactions, then
 * removes what else lies in the icon folder.
 */
#include "model/ConfigManager.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/RegularFile.h"
#include "core/Settings.h"
#include "icons/ImageCache.h"
#include "icons/ImageProcessingUtilities.h"
#include "model/FeedbackTiming.h"
#include "model/FileTransaction.h"
#include "model/JsonCoding.h"
#include "model/PresetApps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace kestrune {

using json::ordered_json;

namespace {

void removePngFiles()
{
    const QDir icons(iconFolderPath());
    if (!icons.exists())
        return;
    // Hidden entries and, through QDir::System, broken symlinks are listed too. A folder whose
    // name ends in ".png" may be listed as well, but QFile::remove does not delete folders.
    const QStringList names = icons.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (name.endsWith(QLatin1String(".png"), Qt::CaseSensitive))
            QFile::remove(icons.filePath(name));
}

// A preset PAD opens the application found for it under that application's
// own name; with none installed the slot stays an empty PAD, as a path to a
// program this system does not have could never open.
ButtonConfig presetButton(int index, const std::optional<AppEntry>& app)
{
    ButtonConfig b = ConfigManager::freshButton(1, index);
    if (!app)
        return b;
    // Without a name of its own the application is labelled by its file name up to the last dot:
    // "/apps/org.demo.Files.desktop" gives "org.demo.Files", while targetApp keeps the suffix.
    b.label = app->name.isEmpty() ? QFileInfo(app->path).completeBaseName() : app->name;
    b.actionURL = app->path;
    b.targetApp = QFileInfo(app->path).fileName();
    // This must stay the name under which generateInitialPresets saves the icon.
    b.iconPath = QStringLiteral("uploads/icons/btn_%1.png").arg(index);
    b.colorClass = QStringLiteral("ocean-blue");
    b.fillColor = QStringLiteral("ocean-blue");
    // No turbo values are passed, so a plain path without a script, slash parameter or macro gets
    // no timing.
    b.feedbackTiming = defaultFeedbackTiming(b.actionURL, std::nullopt, std::nullopt);
    return b;
}

// Removes one entry of the icon folder whatever it is; a symlink goes, never its target.
bool removeEntry(const QString& path, QString* error)
{
    const QFileInfo info(path);
    // isDir() follows links, so the symlink test is what keeps removeRecursively from emptying a
    // folder the link merely points to. A link falls through to QFile::remove, which deletes the
    // link itself.
    if (info.isDir() && !info.isSymLink()) {
        if (QDir(path).removeRecursively())
            return true;
        *error = QStringLiteral("the folder could not be removed");
        return false;
    }
    QFile file(path);
    if (file.remove())
        return true;
    *error = file.errorString();
    return false;
}

} // namespace

QList<ButtonConfig> ConfigManager::generateInitialPresets()
{
    const std::optional<AppEntry> apps[] = {preset_apps::fileManager(), preset_apps::webBrowser(),
                                            preset_apps::softwareCentre()};
    const QString folder = iconFolderPath();
    QDir().mkpath(folder);
    // The full list of slots comes first, and the first three entries are then overwritten; n
    // serves as list position, PAD index and icon number alike.
    QList<ButtonConfig> out = normalizedButtons({});
    for (int n = 0; n < 3; ++n) {
        out[n] = presetButton(n, apps[n]);
        if (!apps[n])
            continue;
        const QImage icon = preset_apps::entryIcon(*apps[n]);
        // An application without a usable icon still gets its PAD; just the file is not written.
        if (!icon.isNull())
            ImageProcessingUtilities::saveIconPNG(icon, folder + QStringLiteral("/btn_%1.png").arg(n));
    }
    return out;
}

bool ConfigManager::clearAllPads()
{
    setButtons(emptyButtons());
    Settings::shared().setValue(QStringLiteral("hasAppliedInitialPreset"), true);
    Settings::shared().sync();
    // The icons go only once the file that named them is gone: a failed save
    // leaves the old config.json with every icon it names.
    const bool saved = saveConfig();
    if (saved)
        removePngFiles();
    ImageCache::shared().clear();
    setStatusMessage(saved ? tr("🧹 Cleared all PADs and icon files") : tr("Failed to save after clearing all PADs"));
    return saved;
}

bool ConfigManager::clearBank(int bank)
{
    // The names are collected before the slots are emptied, because an empty PAD no longer tells
    // which icon it had.
    QStringList iconNames;
    for (const ButtonConfig& b : buttons_) {
        if (b.page != bank || !b.iconPath || b.iconPath->isEmpty())
            continue;
        // Reducing the path to its last component confines the later deletion to the icon folder,
        // whatever folder iconPath names. The names "." and ".." would lead out of that rule and
        // are left out.
        const QString name = lastPathComponent(*b.iconPath);
        if (!name.isEmpty() && name != u"." && name != u".." && name != u"/")
            iconNames << name;
    }
    QList<ButtonConfig> list = buttons_;
    for (int index = 0; index < padsPerBank; ++index)
        for (ButtonConfig& b : list)
            if (b.page == bank && b.index == index) {
                b = emptyButton(bank, index);
                break;
            }
    setButtons(std::move(list));
    const bool saved = saveConfig();
    if (saved) {
        const QString folder = iconFolderPath();
        for (const QString& name : iconNames)
            QFile::remove(folder + u'/' + name);
    }
    ImageCache::shared().clear();
    setStatusMessage(saved ? tr("🧹 Cleared BANK %1").arg(bank) : tr("Failed to save after clearing BANK %1").arg(bank));
    return saved;
}

bool ConfigManager::restoreInitialPresets()
{
    removePngFiles();
    ImageCache::shared().clear();
    setButtons(generateInitialPresets());
    const bool saved = saveConfig();
    setStatusMessage(saved ? tr("🚀 Restored initial 3-app presets (Safari, etc.)")
                           : tr("Failed to save after restoring initial presets"));
    return saved;
}

// Returns how many entries were really removed; a failed removal is logged and not counted.
// Everything to be kept must be gathered before the loop starts, as the loop deletes at once.
int ConfigManager::cleanupOrphanIcons()
{
    if (presetStandsIn_) {
        // The icons belong to the file that could not be read, not to the presets.
        setStatusMessage(tr("Icon clean-up skipped: config.json could not be read"));
        return 0;
    }
    QSet<QString> keep;
    auto keepNamedBy = [&keep](const QList<ButtonConfig>& pads) {
        for (const ButtonConfig& b : pads) {
            if (!b.iconPath || b.iconPath->isEmpty())
                continue;
            const QString name = lastPathComponent(*b.iconPath);
            if (name.isEmpty())
                continue;
            keep.insert(name);
            // An "_auto_" or "_preview_" icon has a base image that iconPath does not mention. The
            // latest one is looked up by the PAD's id and kept too, otherwise it would count as an
            // orphan.
            if (name.contains(QLatin1String("_auto_")) || name.contains(QLatin1String("_preview_")))
                if (const auto base = ImageProcessingUtilities::latestBaseIconPath(b.id()))
                    keep.insert(lastPathComponent(*base));
        }
    };
    keepNamedBy(buttons_);
    // The file on disk may name what the PADs in memory no longer do (a
    // save that failed half-way), and a transaction not yet settled may
    // still put its files back: neither loses a file to the clean-up.
    if (const auto onDisk = readRegularFile(configPath())) {
        const auto doc = json::parse(*onDisk);
        // Three shapes are accepted: an object with "pads", an object with "buttons", which is
        // consulted when "pads" is absent, and a bare array. A document that does not parse gives
        // nullptr and adds no names.
        const ordered_json* list = !doc ? nullptr
            : doc->is_object()        ? (doc->contains("pads") ? json::present(*doc, "pads") : json::present(*doc, "buttons"))
                                      : &*doc;
        if (list && list->is_array()) {
            QList<ButtonConfig> pads;
            for (const ordered_json& entry : *list)
                if (auto pad = ButtonConfig::fromJson(entry))
                    pads << std::move(*pad);
            keepNamedBy(pads);
        }
    }
    for (const QString& path : FileTransaction::pendingPaths(storageRootPath()))
        keep.insert(lastPathComponent(path));

    const QString folder = iconFolderPath();
    const QFileInfo folderInfo(folder);
    // A missing folder is simply created, with nothing to count. A broken symlink does not "exist"
    // either, but it is a link, so it goes on to the check below and is reported instead.
    if (!folderInfo.exists() && !folderInfo.isSymLink()) {
        QDir().mkpath(folder);
        return 0;
    }
    const QDir dir(folder);
    if (!folderInfo.isDir() || !dir.isReadable()) {
        setStatusMessage(tr("Icon directory not found"));
        return 0;
    }
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::NoSort);
    int removed = 0;
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        QString error;
        // An entry without the ".png" ending is removed without consulting keep. The ending is
        // compared in lower case, so "A.PNG" counts as an image, but its exact name must then be
        // in keep.
        if (!name.toLower().endsWith(QLatin1String(".png"))) {
            if (removeEntry(path, &error)) {
                ++removed;
                logLine(QStringLiteral("[GC] Sanitized non-PNG file: ") + name);
            } else {
                logLine(QStringLiteral("[GC] Failed to delete invalid file ") + name + QStringLiteral(": ") + error);
            }
        } else if (!keep.contains(name)) {
            if (removeEntry(path, &error)) {
                ++removed;
                logLine(QStringLiteral("[GC] Cleaned orphan icon: ") + name);
            } else {
                logLine(QStringLiteral("[GC] Failed to delete orphan icon ") + name + QStringLiteral(": ") + error);
            }
        }
    }
    setStatusMessage(removed == 0 ? tr("✨ Icon directory is clean")
                                  : tr("🧹 Cleaned up %1 unused file(s)").arg(removed));
    return removed;
}

} // namespace kestrune
