/*
 * Builds export files, either all BANKs or a single one, from a snapshot of the PADs. The public
 * calls take that snapshot on the main thread and hand it to startExport(), which runs
 * writeExportFile() on a pool thread. That function gathers icons and window layouts from the data
 * folder, packs them with the PADs and settings into one JSON document and writes it in one step.
 * The outcome returns to the main thread, where the status, the processing flag and the finished
 * signal are set. The panel variants only ask for a destination first.
 */
#include "model/ConfigManager.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/MainThread.h"
#include "core/RegularFile.h"
#include "core/Settings.h"
#include "icons/ImageProcessingUtilities.h"
#include "model/FilePanel.h"
#include "model/KS1Project.h"
#include "model/PadActionParser.h"
#include "model/SafeDataPath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>

#include <pwd.h>
#include <unistd.h>

namespace kestrune {

namespace {

QString loginName()
{
    struct passwd pw;
    struct passwd* found = nullptr;
    char buffer[4096];
    // The reentrant call is used because exports run on a pool thread. It can return 0 without
    // finding an entry, so found is tested as well. The name lies in buffer and has to be
    // converted before the function returns.
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

std::optional<QStringList> ConfigManager::userColorPresets()
{
    QSettings& settings = Settings::shared();
    const QString key = QStringLiteral("user_color_presets");
    // No value means that no list is stored, while an empty list means that one is stored without
    // items. The export keeps them apart: the first leaves the setting out, the second writes it
    // as empty text.
    if (!settings.contains(key))
        return std::nullopt;
    const QVariant v = settings.value(key);
    // The INI form reads a one-item list back as text and an empty one as invalid.
    if (!v.isValid())
        return QStringList();
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() == QMetaType::QString)
        return QStringList{v.toString()};
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList out;
        for (const QVariant& item : v.toList()) {
            // One item that isn't text makes the whole value unusable; no partial list is
            // returned.
            if (item.typeId() != QMetaType::QString)
                return std::nullopt;
            out << item.toString();
        }
        return out;
    }
    return std::nullopt;
}

ConfigManager::ExportResult ConfigManager::writeExportFile(const ExportJob& job)
{
    // Everything about the PADs comes from job and none of it from a ConfigManager, which is what
    // lets this run off the main thread while the user goes on editing.
    ExportResult result;
    const QString& root = job.dataFolder;
    KS1Project project;
    KS1Project::StringMap icons;
    KS1Project::StringMap workspaces;

    // The relative path is the key in the project, so an icon shared by two PADs is stored once. A
    // path that would leave the data folder is reported in skipped; a file that can't be read is
    // left out silently, and the export goes on.
    auto embed = [&](const QString& relative) {
        const auto path = safeDataPath(root, relative);
        if (!path) {
            result.skipped << relative;
            return;
        }
        if (const auto bytes = readRegularFile(*path))
            icons[relative] = QString::fromLatin1(bytes->toBase64());
    };
    for (const ButtonConfig& b : job.pads) {
        if (!b.iconPath || b.iconPath->isEmpty())
            continue;
        embed(*b.iconPath);
        // Besides the icon shown, the PAD's base icon is embedded when there is one. PADs without
        // an icon path never get this far.
        if (const auto base = ImageProcessingUtilities::latestBaseIconPath(b.id()))
            embed(*base);
    }

    auto addLayout = [&](const QString& name) {
        const auto path = safeDataPath(root, name);
        if (!path) {
            result.skipped << name;
            return;
        }
        if (const auto bytes = readRegularFile(*path))
            workspaces[name] = QString::fromUtf8(*bytes);
    };
    for (const ButtonConfig& b : job.pads)
        if (b.actionURL.startsWith(QLatin1String("sys://workspace")))
            addLayout(QStringLiteral("workspace_layout_") + b.id() + QStringLiteral(".json"));
    // An export of all BANKs also carries layout files that no PAD refers to; the count() test
    // keeps those already added from being read twice. A single BANK takes only the layouts of its
    // own PADs.
    if (!job.bank) {
        const QStringList names = QDir(root).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& name : names)
            if (name.startsWith(QLatin1String("workspace_layout_")) && name.endsWith(QLatin1String(".json"))
                && !workspaces.count(name))
                addLayout(name);
    }

    if (job.colorPresets)
        project.settings = KS1Project::StringMap{{QStringLiteral("user_color_presets"), job.colorPresets->join(u',')}};
    project.version = appVersionString();
    project.metadata = KS1Metadata{
        QDateTime::currentDateTimeUtc().toString(Qt::ISODate), loginName(),
        job.bank ? QStringLiteral("Exported from Kestrune Mac (Bank %1)").arg(*job.bank)
                 : QStringLiteral("Exported from Kestrune Mac (All Banks)")};
    project.pads = job.pads;
    if (!icons.empty())
        project.icons = std::move(icons);
    if (!workspaces.empty())
        project.workspaces = std::move(workspaces);
    project.sliders.emplace();
    project.knobs.emplace();

    const QByteArray bytes = project.toJsonBytes();
    QSaveFile file(job.destination);
    // QSaveFile writes to a temporary file and replaces the destination only in commit(), so a
    // failed export leaves an earlier file there intact. The size comparison catches a short
    // write.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    result.ok = true;
    return result;
}

void ConfigManager::startExport(ExportJob job)
{
    setProcessing(true);
    // The manager may be destroyed while the export runs. The pool thread only carries this
    // pointer along; it is tested and used on the main thread. If the manager is gone, the file is
    // still written but nothing is reported.
    QPointer<ConfigManager> self(this);
    QThreadPool::globalInstance()->start([self, job = std::move(job)] {
        ExportResult result = writeExportFile(job);
        runOnMain([self, result = std::move(result), bank = job.bank, destination = job.destination] {
            if (!self)
                return;
            for (const QString& name : result.skipped)
                logLine(QStringLiteral("⚠️ [ConfigManager] Export skipped a file outside the data folder: ") + name);
            QString status;
            if (!result.ok)
                status = tr("Export Failed: ") + result.error;
            else
                status = bank ? tr("BANK %1 Export Successful").arg(*bank) : tr("Export Successful (All BANKs)");
            if (result.ok && !result.skipped.isEmpty())
                status += tr(" (skipped %1 file name(s) outside the data folder)").arg(result.skipped.size());
            self->setStatusMessage(status);
            // Cleared before exportFinished, so that a listener already sees isProcessing as false
            // and the final status text.
            self->setProcessing(false);
            emit self->exportFinished(result.ok, destination);
        });
    });
}

void ConfigManager::exportAllBanksTo(const QString& destination)
{
    // The list is passed by value, so later edits don't reach an export that has begun.
    startExport({buttons_, destination, std::nullopt, storageRootPath(), userColorPresets()});
}

void ConfigManager::exportBankTo(int bank, const QString& destination)
{
    QList<ButtonConfig> pads;
    // The PADs keep their page and index. In slot order BANK 2 covers positions 30 to 59; a bank
    // number that no PAD has gives an empty list.
    for (const ButtonConfig& b : buttons_)
        if (b.page == bank)
            pads << b;
    startExport({std::move(pads), destination, bank, storageRootPath(), userColorPresets()});
}

void ConfigManager::exportAllBanks(QWindow* window)
{
    QPointer<ConfigManager> self(this);
    presentFilePanel({FilePanelRequest::Mode::save, tr("Export All Settings (.ks5)"), QStringLiteral("KestruneSetup.ks5"),
                      {QStringLiteral("json"), QStringLiteral("ks5")}},
                     window, [self](const QString& path) {
                         // The panel may answer after the manager is gone, hence the guarded
                         // pointer. The PADs are taken when a path is chosen, not when the panel
                         // opens, so edits made in between are exported.
                         if (self)
                             self->exportAllBanksTo(path);
                     });
}

void ConfigManager::exportBank(int bank, QWindow* window)
{
    QPointer<ConfigManager> self(this);
    presentFilePanel({FilePanelRequest::Mode::save, tr("Export BANK %1 (.ks1)").arg(bank),
                      QStringLiteral("Kestrune_Bank%1.ks1").arg(bank), {QStringLiteral("json"), QStringLiteral("ks1")}},
                     window, [self, bank](const QString& path) {
                         if (self)
                             self->exportBankTo(bank, path);
                     });
}

} // namespace kestrune
