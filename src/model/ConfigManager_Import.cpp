/*
 * Replaces the stored configuration, either all banks or a single one, with the content of an
 * exported project file. A job first captures the path, the data folder and, for one bank, the
 * current PADs. The worker step then reads the project, stages icons, layouts and config.json in
 * one FileTransaction and commits it, and the result is finally applied to the live store. The
 * worker step uses no live object, so it can run on a pool thread, while capturing and applying
 * belong on the main thread. Direct and background entry points share these steps, and
 * importRunning_ keeps two background imports from overlapping.
 */
#include "model/ConfigManager.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/MainThread.h"
#include "core/RegularFile.h"
#include "core/Settings.h"
#include "icons/ImageCache.h"
#include "model/FilePanel.h"
#include "model/FileTransaction.h"
#include "model/KS1Project.h"
#include "model/SafeDataPath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace kestrune {

namespace {

// Base64 with its padding and nothing else: a line break or any other
// character outside the alphabet refuses the whole value.
std::optional<QByteArray> strictBase64(const QString& text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Checked on the original text, because toLatin1() is lossy: what it makes of a character
    // outside Latin-1 says nothing about what the value really held.
    for (QChar c : text)
        if (c.unicode() > 127)
            return std::nullopt;
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

// A failed read and a failed parse both report through the same error, so runImport can pass it on
// without knowing which step refused the file.
std::optional<KS1Project> readProject(const QString& path, QString* error)
{
    const auto bytes = readRegularFile(path, maxReadableFileBytes, error);
    if (!bytes)
        return std::nullopt;
    return KS1Project::fromJsonBytes(*bytes, error);
}

// The colour presets of an imported file; nothing when it holds none.
std::optional<QStringList> importedColorPresets(const KS1Project& project)
{
    if (!project.settings)
        return std::nullopt;
    const auto it = project.settings->find(QStringLiteral("user_color_presets"));
    if (it == project.settings->end())
        return std::nullopt;
    // Empty pieces are dropped: "red,,blue" gives two presets, and "," gives none, which counts as
    // no presets at all.
    const QStringList pieces = it->second.split(u',', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces;
}

// Without a value the stored presets stay as they are, so a file that carries none does not wipe
// the user's own.
void storeColorPresets(const std::optional<QStringList>& presets)
{
    if (!presets)
        return;
    Settings::shared().setValue(QStringLiteral("user_color_presets"), *presets);
    Settings::shared().sync();
}

// Where an imported file may land: an icon somewhere under "uploads/", a
// layout as a "workspace_layout_*.json" of the data folder, as an export
// names them. Nothing for any other name: an import must not reach the
// host's own files ("config.json", the work folders of its transactions).
std::optional<QString> importTarget(const QString& root, const QString& key, bool layout)
{
    // safeDataPath decides whether the key may be used at all. A folder is refused as well, since
    // a file cannot be put in its place.
    const auto target = safeDataPath(root, key);
    if (!target || QFileInfo(*target).isDir())
        return std::nullopt;
    const QString base = QFileInfo(root).canonicalFilePath();
    // The name is judged relative to the canonical root, after the path has been resolved: with
    // the root "/data", the target "/data/uploads/a.png" becomes "uploads/a.png". The extra 1
    // skips the slash.
    const QString relative = target->mid(base.size() + 1);
    // Every component is tested, so a work folder is refused at any depth, not just at the top.
    for (const QString& part : relative.split(u'/'))
        if (part.startsWith(QLatin1String(".import-")))
            return std::nullopt;
    if (layout) {
        // The slash test keeps layouts directly in the data folder; a prefix test alone would also
        // accept "workspace_layout_x/y.json".
        if (relative.contains(u'/') || !relative.startsWith(QLatin1String("workspace_layout_"))
            || !relative.endsWith(QLatin1String(".json")))
            return std::nullopt;
    } else if (!relative.startsWith(QLatin1String("uploads/"))) {
        return std::nullopt;
    }
    return target;
}

void logSkipped(const QString& key)
{
    logLine(QStringLiteral("⚠️ [ConfigManager] Import skipped a name outside the data folder: ") + key);
}

} // namespace

ConfigManager::ImportJob ConfigManager::importJob(std::optional<int> bank, const QString& path) const
{
    // The job owns copies, so the worker never reads the live list. The PADs are copied for a bank
    // import alone, because stageBank merges into them; a full import takes its list from the
    // file.
    return {path, bank, storageRootPath(), bank ? buttons_ : QList<ButtonConfig>{}};
}

namespace {

// Serves the failures that occur before a commit is tried, which is why filesChanged is not set
// here.
ConfigManager::ImportResult failed(const QString& error)
{
    ConfigManager::ImportResult result;
    result.status = ConfigManager::tr("Import Failed: ") + error;
    return result;
}

} // namespace

ConfigManager::ImportResult ConfigManager::runImport(const ImportJob& job)
{
    QString error;
    // The bank is checked before the file is read, because stageBank derives PAD numbers and file
    // names from it.
    if (job.bank && (*job.bank < 1 || *job.bank > bankCount))
        return failed(tr("there is no BANK %1").arg(*job.bank));
    const auto project = readProject(job.path, &error);
    if (!project)
        return failed(error);
    return job.bank ? stageBank(job, *project) : stageAllBanks(job, *project);
}

ConfigManager::ImportResult ConfigManager::stageAllBanks(const ImportJob& job, const KS1Project& project)
{
    QString error;
    const QString& root = job.dataFolder;
    const QString iconFolder = root + QStringLiteral("/uploads/icons");
    QDir().mkpath(iconFolder);

    // Nothing is reported as done until commitImport succeeds. A stage that fails on the way ends
    // the whole import with that error, whereas a refused name or an undecodable icon is merely
    // passed over.
    FileTransaction tx(root);
    // Every old icon and layout goes; what the file holds takes their place.
    const QDir icons(iconFolder);
    for (const QString& name : icons.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.endsWith(QLatin1String(".png")))
            tx.removeOnCommit(icons.filePath(name));
    const QDir data(root);
    for (const QString& name : data.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(QLatin1String("workspace_layout_")) && name.endsWith(QLatin1String(".json")))
            tx.removeOnCommit(data.filePath(name));

    int skipped = 0;
    if (project.icons)
        for (const auto& [key, value] : *project.icons) {
            const auto target = importTarget(root, key, false);
            if (!target) {
                logSkipped(key);
                ++skipped;
                continue;
            }
            const auto bytes = strictBase64(value);
            // An icon that does not decode is dropped without being counted, as skipped stands for
            // refused names and ends up in the status message as such.
            if (!bytes)
                continue;
            if (!tx.stage(*target, *bytes, &error))
                return failed(error);
        }
    if (project.workspaces)
        for (const auto& [key, value] : *project.workspaces) {
            const auto target = importTarget(root, key, true);
            if (!target) {
                logSkipped(key);
                ++skipped;
                continue;
            }
            if (!tx.stage(*target, value.toUtf8(), &error))
                return failed(error);
        }
    return commitImport(tx, normalizedButtons(project.pads), project, skipped);
}

ConfigManager::ImportResult ConfigManager::stageBank(const ImportJob& job, const KS1Project& project)
{
    QString error;
    const int bank = *job.bank;
    const QString& root = job.dataFolder;
    QDir().mkpath(root + QStringLiteral("/uploads/icons"));

    FileTransaction tx(root);
    // PADs are numbered from 0 across the banks: bank 1 starts at 0, bank 2 at padsPerBank, and
    // index 3 of bank 2 is padsPerBank + 3. Layout and icon names use this number, while a PAD's
    // own index stays relative to its bank.
    const int first = (bank - 1) * padsPerBank;
    for (int n = first; n < first + padsPerBank; ++n) {
        const QString layout = root + QStringLiteral("/workspace_layout_btn_%1.json").arg(n);
        if (QFileInfo(layout).isFile())
            tx.removeOnCommit(layout);
    }

    const bool haveIcons = project.icons && !project.icons->empty();
    const bool haveLayouts = project.workspaces && !project.workspaces->empty();
    QList<ButtonConfig> moved;
    for (ButtonConfig pad : project.pads) {
        // An index outside the bank would give a number that belongs to a neighbouring bank, so
        // such a PAD is left out.
        if (pad.index < 0 || pad.index >= padsPerBank)
            continue;
        const qint64 stamp = QDateTime::currentMSecsSinceEpoch();
        // The old id is the name under which the file holds the PAD's base images and layout. It
        // is taken before the page changes, and the lookups below depend on it.
        const QString oldId = pad.id();
        const QString newNumber = QString::number(first + pad.index);
        const QString newId = QStringLiteral("btn_") + newNumber;
        pad.page = bank;

        if (haveIcons && pad.iconPath && !pad.iconPath->isEmpty()) {
            const auto entry = project.icons->find(*pad.iconPath);
            if (entry != project.icons->end()) {
                // The "_auto_" mark must survive the renaming, because cleanupOrphanIcons
                // recognises by it the icons whose base image has to be kept. PAD 5 thus gets
                // "btn_5_auto_<stamp>.png" rather than "btn_5_<stamp>.png".
                const QString separator = pad.iconPath->contains(QLatin1String("_auto_")) ? QStringLiteral("_auto_")
                                                                                          : QStringLiteral("_");
                if (const auto bytes = strictBase64(entry->second)) {
                    const QString relative =
                        QStringLiteral("uploads/icons/") + newId + separator + QString::number(stamp) + ".png";
                    if (!tx.stage(root + u'/' + relative, *bytes, &error))
                        return failed(error);
                    pad.iconPath = relative;
                }
                // The newest base image of the PAD travels under its name.
                const QString basePrefix = oldId + QStringLiteral("_base_");
                for (const auto& [key, value] : *project.icons) {
                    // Comparing the last path component lets the prefix match whatever folder the
                    // key names. The trailing "_" of "_base_" and the full id keep "btn_1" from
                    // matching images of "btn_12".
                    if (!lastPathComponent(key).startsWith(basePrefix))
                        continue;
                    const auto base = strictBase64(value);
                    if (!base)
                        continue;
                    const QString target = root + QStringLiteral("/uploads/icons/") + newId + QStringLiteral("_base_")
                        + QString::number(stamp) + QStringLiteral(".png");
                    if (!tx.stage(target, *base, &error))
                        return failed(error);
                    break;
                }
            }
        }

        if (haveLayouts) {
            const auto layout = project.workspaces->find(QStringLiteral("workspace_layout_") + oldId + ".json");
            if (layout != project.workspaces->end()) {
                const QString target = root + QStringLiteral("/workspace_layout_") + newId + QStringLiteral(".json");
                if (!tx.stage(target, layout->second.toUtf8(), &error))
                    return failed(error);
                // The layout now lies under the new id, so an action URL that refers to it by the
                // old id has to follow.
                pad.actionURL = replaceQueryValue(pad.actionURL, QStringLiteral("id"), oldId, newId);
            }
        }
        moved << pad;
    }
    // Slots of other banks, and slots the file has no PAD for, keep their current entry. When the
    // file holds the same index twice, the later PAD replaces the earlier one.
    QList<ButtonConfig> list = job.current;
    for (const ButtonConfig& pad : moved)
        for (ButtonConfig& b : list)
            if (b.page == bank && b.index == pad.index) {
                b = pad;
                break;
            }
    // The skipped count is 0 because the target names are built here from numbers and stamps, not
    // taken from the file's keys.
    return commitImport(tx, std::move(list), project, 0);
}

ConfigManager::ImportResult ConfigManager::commitImport(FileTransaction& tx, QList<ButtonConfig> buttons,
                                                        const KS1Project& project, int skippedUnsafe)
{
    // "config.json" lands in the same transaction as the files it names, so
    // that neither a failure nor a crash can leave it naming files that are
    // gone, or the files without it.
    applyDefaultTimings(buttons);
    QString error;
    if (!tx.stage(configPath(), configDocument(buttons), &error)) {
        logLine(QStringLiteral("[ID0500.005] Save error: ") + error);
        return failed(error);
    }
    ImportResult result;
    result.filesChanged = true; // even a failed commit may have moved files
    if (!tx.commit(&error)) {
        result.status = tr("Import Failed: ") + error;
        return result;
    }
    result.ok = true;
    result.buttons = std::move(buttons);
    result.colorPresets = importedColorPresets(project);
    result.skippedUnsafe = skippedUnsafe;
    return result;
}

// Takes over a finished import and must run where the store lives. The image cache is cleared
// before the outcome is looked at, since a failed commit may also have changed files that are
// cached by then.
bool ConfigManager::applyImport(ImportResult result)
{
    if (result.filesChanged)
        ImageCache::shared().clear();
    if (!result.ok) {
        setStatusMessage(result.status);
        return false;
    }
    setButtons(std::move(result.buttons));
    // The commit has already written config.json, so the store is told that it is saved instead of
    // writing the file again.
    noteSaved();
    storeColorPresets(result.colorPresets);
    if (result.skippedUnsafe > 0)
        setStatusMessage(statusMessage_
                         + tr(" (skipped %1 file name(s) outside the data folder)").arg(result.skippedUnsafe));
    return true;
}

// Runs the whole import on the calling thread and returns its outcome, unlike the start variant,
// which reports through importFinished.
bool ConfigManager::importAllBanksFrom(const QString& path)
{
    return applyImport(runImport(importJob(std::nullopt, path)));
}

bool ConfigManager::importBankFrom(int bank, const QString& path)
{
    return applyImport(runImport(importJob(bank, path)));
}

void ConfigManager::startImportAllBanksFrom(const QString& path)
{
    startImport(importJob(std::nullopt, path));
}

void ConfigManager::startImportBankFrom(int bank, const QString& path)
{
    startImport(importJob(bank, path));
}

void ConfigManager::startImport(ImportJob job)
{
    // The flag needs no lock as long as imports are started on the main thread, because it is also
    // reset there. A refused start still emits importFinished(false), so a caller waiting for the
    // signal gets an answer.
    if (importRunning_) {
        setStatusMessage(tr("Import Failed: ") + tr("another import is still running"));
        emit importFinished(false);
        return;
    }
    importRunning_ = true;
    setProcessing(true);
    QPointer<ConfigManager> self(this);
    // Reading, decoding and writing a file of many megabytes runs here; the
    // store takes the result on the main thread, as a direct import would.
    QThreadPool::globalInstance()->start([self, job = std::move(job)] {
        ImportResult result = runImport(job);
        // The lambda is mutable so that the result can be moved out of it. The QPointer is tested
        // here, on the main thread, because the store may have gone while the worker ran; the
        // files are committed by then either way.
        runOnMain([self, result = std::move(result)]() mutable {
            if (!self)
                return;
            self->importRunning_ = false;
            const bool ok = self->applyImport(std::move(result));
            self->setProcessing(false);
            // The signal comes last, so its receivers find the processing state ended and may
            // start another import at once.
            emit self->importFinished(ok);
        });
    });
}

void ConfigManager::importAllBanks(QWindow* window)
{
    // The panel's callback may come after the store is gone, hence the guarded pointer instead of
    // a captured this.
    QPointer<ConfigManager> self(this);
    presentFilePanel({FilePanelRequest::Mode::open, tr("Import All Settings (.ks5)"), {},
                      {QStringLiteral("json"), QStringLiteral("ks5")}},
                     window, [self](const QString& path) {
                         if (self)
                             self->startImportAllBanksFrom(path);
                     });
}

void ConfigManager::importBank(int bank, QWindow* window)
{
    QPointer<ConfigManager> self(this);
    presentFilePanel({FilePanelRequest::Mode::open, tr("Import to BANK %1 (.ks1)").arg(bank), {},
                      {QStringLiteral("json"), QStringLiteral("ks1")}},
                     window, [self, bank](const QString& path) {
                         if (self)
                             self->startImportBankFrom(bank, path);
                     });
}

} // namespace kestrune
