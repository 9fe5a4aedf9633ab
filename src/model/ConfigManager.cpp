/*
 * Holds the PAD list in memory and keeps it in step with config.json. Construction settles
 * interrupted imports, loads the file and then cleans up icons, in that order. Loading either
 * takes the decoded PADs, filled out to one per slot, or falls back to presets after setting an
 * unreadable file aside. Saves go through a refusal check while an import runs, a recomputation of
 * the feedback timings and a write of the whole document, and they end in noteSaved() or
 * noteSaveError(). The list, the status text and presetStandsIn_ are the state these steps share,
 * and views learn of changes through signals.
 */
#include "model/ConfigManager.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/MainThread.h"
#include "core/RegularFile.h"
#include "icons/IconWorkPool.h"
#include "icons/ImageCache.h"
#include "icons/ImageProcessingUtilities.h"
#include "model/FeedbackTiming.h"
#include "model/FileTransaction.h"
#include "model/JsonCoding.h"
#include "model/PresetApps.h"
#include "model/SafeDataPath.h"
#include "model/UrlQuery.h"
#include "platform/AppCatalog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <array>

namespace kestrune {

using json::ordered_json;

QString iconFolderPath()
{
    return storageRootPath() + QStringLiteral("/uploads/icons");
}

QString lastPathComponent(const QString& path)
{
    // Trailing slashes are cut first, but one character is kept, so "///" ends as "/" and is
    // returned as such. "a/b.png/" is cut to "a/b.png", the last slash is at 1, and the result is
    // "b.png". Without a slash lastIndexOf() gives -1, so mid(0) returns the whole text; an empty
    // path gives an empty result.
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == u'/')
        --end;
    const QStringView trimmed = QStringView(path).left(end);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (trimmed == u"/")
        return QStringLiteral("/");
    return trimmed.mid(slash + 1).toString();
}

QString replaceQueryValue(const QString& url, const QString& name, const QString& from, const QString& to)
{
    const qsizetype q = url.indexOf(u'?');
    if (q < 0)
        return url;
    qsizetype end = url.indexOf(u'#', q + 1);
    if (end < 0)
        end = url.size();
    const QStringList items = url.mid(q + 1, end - q - 1).split(u'&');
    QStringList out;
    bool changed = false;
    for (const QString& item : items) {
        const qsizetype eq = item.indexOf(u'=');
        // An item without "=", or with nothing before it, has no name to compare and is copied as
        // it is.
        if (eq > 0) {
            const QString itemName = QUrl::fromPercentEncoding(item.left(eq).toUtf8());
            const QString value = QUrl::fromPercentEncoding(item.mid(eq + 1).toUtf8());
            if (itemName == name && value == from) {
                // The name keeps its original spelling, percent escapes included; only the value
                // is encoded anew, so a "&" or "#" inside it can't split the query.
                out << item.left(eq + 1) + QString::fromUtf8(QUrl::toPercentEncoding(to));
                changed = true;
                continue;
            }
        }
        out << item;
    }
    if (!changed)
        return url;
    return url.left(q + 1) + out.join(u'&') + url.mid(end);
}

ConfigManager::ConfigManager(QObject* parent) : QObject(parent)
{
    // Must come before loading: a crashed import may have left config.json and its icons out of
    // step, and loadConfig() would read that mixture.
    recoverInterruptedImports();
    loadConfig();
    // While presets stand in, the PADs in memory say nothing about which icons the unreadable file
    // uses. Cleaning up now would treat those icons as unused.
    if (presetStandsIn_)
        logLine(QStringLiteral("⚠️ [ConfigManager] Icon clean-up skipped: config.json could not be read"));
    else
        cleanupOrphanIcons();
}

void ConfigManager::recoverInterruptedImports()
{
    FileTransaction::recoverInterrupted(storageRootPath());
}

QString ConfigManager::configPath()
{
    return storageRootPath() + QStringLiteral("/config.json");
}

void ConfigManager::setButtons(QList<ButtonConfig> buttons)
{
    // The list is taken as given, without checks on its length or order. Code that addresses PADs
    // by position counts on slot order, which loadConfig() gets from normalizedButtons().
    buttons_ = std::move(buttons);
    emit buttonsChanged();
}

void ConfigManager::setButton(qsizetype position, const ButtonConfig& button)
{
    if (position < 0 || position >= buttons_.size())
        return;
    buttons_[position] = button;
    emit buttonsChanged();
}

void ConfigManager::setStatusMessage(const QString& text)
{
    statusMessage_ = text;
    emit statusMessageChanged();
}

void ConfigManager::setLoaded()
{
    // Goes from false to true once; a later loadConfig() on the same object does not emit again.
    if (isLoaded_)
        return;
    isLoaded_ = true;
    emit isLoadedChanged();
}

void ConfigManager::setProcessing(bool on)
{
    if (isProcessing_ == on)
        return;
    isProcessing_ = on;
    emit isProcessingChanged();
}

ButtonConfig ConfigManager::freshButton(int page, int index)
{
    // Differs from an empty PAD only in fillColor, which is a named colour here and an empty
    // string there.
    ButtonConfig b = emptyButton(page, index);
    b.fillColor = QStringLiteral("standby-gray");
    return b;
}

ButtonConfig ConfigManager::emptyButton(int page, int index)
{
    ButtonConfig b;
    b.page = page;
    b.index = index;
    // The label counts from 1 while index counts from 0, so index 0 shows "PAD1".
    b.label = QStringLiteral("PAD") + QString::number(index + 1);
    b.colorClass = QStringLiteral("standby-gray");
    b.debounceMs = 250;
    // Present but empty, which operator== tells apart from an absent value. Code that looks for an
    // icon has to test both cases, as writeExportFile() does.
    b.iconPath = QString();
    b.style = QStringLiteral("filled");
    b.fillColor = QString();
    b.borderColor = QStringLiteral("clear");
    b.feedbackTiming = defaultFeedbackTiming(QString(), std::nullopt, std::nullopt);
    return b;
}

QList<ButtonConfig> ConfigManager::normalizedButtons(const QList<ButtonConfig>& input)
{
    // One pass that keeps the first PAD of each slot gives what a search
    // of the input per slot would.
    std::array<const ButtonConfig*, padCount> firstOf{};
    for (const ButtonConfig& b : input) {
        // The range check has to come before the slot number is computed: page 0 would give a
        // negative number, which the cast to size_t turns into a huge array index.
        if (b.page < 1 || b.page > bankCount || b.index < 0 || b.index >= padsPerBank)
            continue;
        // BANK 2, index 5 gives (2 - 1) * 30 + 5 = 35. The loop below turns 35 back into page 35 /
        // 30 + 1 = 2 and index 35 % 30 = 5. The array holds pointers into input, so input must
        // stay unchanged until the PADs are copied out.
        auto& slot = firstOf[size_t((b.page - 1) * padsPerBank + b.index)];
        if (!slot)
            slot = &b;
    }
    QList<ButtonConfig> out;
    out.reserve(padCount);
    for (int k = 0; k < padCount; ++k)
        out << (firstOf[size_t(k)] ? *firstOf[size_t(k)] : freshButton(k / padsPerBank + 1, k % padsPerBank));
    return out;
}

QList<ButtonConfig> ConfigManager::emptyButtons()
{
    QList<ButtonConfig> out;
    out.reserve(padCount);
    for (int k = 0; k < padCount; ++k)
        out << emptyButton(k / padsPerBank + 1, k % padsPerBank);
    return out;
}

void ConfigManager::loadConfig()
{
    ImageCache::shared().clear();
    const QString path = configPath();
    // A missing file is an ordinary first start: the presets are made and saved. The later
    // failures pass true instead, so that the existing file is set aside and not overwritten.
    if (!QFileInfo::exists(path)) {
        takePresetPath(false, {});
        return;
    }
    QString readError;
    const auto bytes = readRegularFile(path, maxReadableFileBytes, &readError);
    if (!bytes) {
        takePresetPath(true, readError);
        return;
    }

    QString parseError;
    auto parsed = json::parse(*bytes, &parseError);
    if (!parsed) {
        logLine(QStringLiteral("[ID0500.002] Parse error: ") + parseError);
        takePresetPath(true, parseError);
        return;
    }
    ordered_json& doc = *parsed;
    if (!doc.is_object()) {
        takePresetPath(true, QStringLiteral("the top level is not an object"));
        return;
    }
    // "pads" wins over "buttons". With neither key the pointer falls back to the document itself,
    // which is known to be an object here, so the array check below rejects it.
    const ordered_json* list = doc.contains("pads") ? &doc["pads"] : doc.contains("buttons") ? &doc["buttons"] : &doc;
    QString why;
    QList<ButtonConfig> decoded;
    if (!list->is_array()) {
        why = QStringLiteral("the PAD list is not an array");
    } else {
        decoded.reserve(qsizetype(list->size()));
        for (size_t i = 0; i < list->size(); ++i) {
            QString padWhy;
            auto pad = ButtonConfig::fromJson((*list)[i], &padWhy);
            if (!pad) {
                // One unusable PAD rejects the whole file, since loading the rest would let the
                // next save drop that PAD for good. The number in the message is the position in
                // the array, counted from 0.
                why = QStringLiteral("PAD %1: %2").arg(i).arg(padWhy);
                break;
            }
            decoded << std::move(*pad);
        }
    }
    if (!why.isEmpty()) {
        logLine(QStringLiteral("[ID0500.002] Parse error: ") + why);
        takePresetPath(true, why);
        return;
    }

    // From here the PADs come from the file. They have to be in place before the last two steps,
    // which both read buttons_. Missing slots get fresh PADs and duplicates are dropped, so the
    // list holds 300 whatever the file held.
    presetStandsIn_ = false;
    setButtons(normalizedButtons(decoded));
    setLoaded();
    setStatusMessage(QStringLiteral("Loaded config.json (300 buttons)"));
    refreshPresetIcons();
    migrateWorkspaceAddresses();
}

void ConfigManager::takePresetPath(bool fileExisted, const QString& reason)
{
    // Has to run before generateInitialPresets(), which writes the preset icons and could replace
    // files that the unreadable configuration names.
    if (fileExisted)
        keepUnreadableConfig(reason);
    setButtons(generateInitialPresets());
    // Written at once only when there was no file. After an unreadable one the presets stay in
    // memory, and presetStandsIn_ stays set, until a save succeeds.
    if (!fileExisted)
        saveConfig();
    QString status = tr("Generated initial 3-app presets");
    if (fileExisted) {
        status += unreadableConfigPath_.isEmpty()
            ? tr(" (config.json could not be read and could not be set aside)")
            : tr(" (config.json could not be read; it was kept as %1)").arg(QFileInfo(unreadableConfigPath_).fileName());
    }
    setStatusMessage(status);
    setLoaded();
}

// The unreadable file, and a copy of the icons it may name, move out of the
// way of the presets so that nothing of the user's is lost.
void ConfigManager::keepUnreadableConfig(const QString& reason)
{
    presetStandsIn_ = true;
    // Cleared first, because takePresetPath() reads an empty path as "could not be set aside" when
    // it words the status.
    unreadableConfigPath_.clear();
    const QString path = configPath();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    // exists() follows links and reports false for a dangling one, hence the separate isSymLink()
    // test. Within one second the names run ".unreadable-<stamp>", then "-2", "-3" and so on.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(path, aside)) {
        logLine(QStringLiteral("❌ [ConfigManager] config.json could not be read (%1) and could not be set aside")
                    .arg(reason));
        return;
    }
    unreadableConfigPath_ = aside;
    const QDir icons(iconFolderPath());
    const QStringList names = icons.entryList({QStringLiteral("*.png")}, QDir::Files | QDir::Hidden);
    if (!names.isEmpty()) {
        const QString copyFolder = aside + QStringLiteral("-icons");
        // The icons are copied, not moved, so the originals remain where the set-aside file's
        // relative paths point.
        QDir().mkpath(copyFolder);
        for (const QString& name : names)
            QFile::copy(icons.filePath(name), copyFolder + u'/' + name);
    }
    logLine(QStringLiteral("⚠️ [ConfigManager] config.json could not be read (%1); kept as %2").arg(reason, aside));
}

ConfigManager::~ConfigManager()
{
    IconWorkPool::localDecodes().clear();
    IconWorkPool::localDecodes().waitForIdle(IconWorkPool::exitGraceMs);
}

void ConfigManager::refreshPresetIcons()
{
    static const char* const labels[] = {"Finder", "Safari", "App Store"};
    QList<std::pair<int, AppEntry>> due;
    // Positions 0 to 2 are the first three PADs of BANK 1, where the presets live. The size test
    // covers a shorter list.
    for (int n = 0; n < 3 && n < buttons_.size(); ++n) {
        const ButtonConfig& b = buttons_[n];
        // Older hosts named the presets after their Mac counterparts; a
        // preset made here carries its application's own name and entry.
        const bool named = b.label == QLatin1String(labels[n]);
        // A PAD the user has changed must keep its icon. One with the old label passes on that
        // label; any other needs a ".desktop" action whose catalogue entry matches both its label
        // and its path.
        if (b.actionURL.isEmpty() || (!named && !b.actionURL.endsWith(u".desktop")))
            continue;
        const auto entry = AppCatalog::shared().resolve(b.actionURL);
        if (!entry || (!named && (entry->name != b.label || entry->path != b.actionURL)))
            continue;
        due.append({n, *entry});
    }
    if (due.isEmpty())
        return;
    // An entry's icon may be any file: it is decoded off the main thread,
    // and the grid is told once the new icon is on disk.
    IconWorkPool::localDecodes().start([due, folder = iconFolderPath(), theme = preset_apps::currentThemeName()] {
        QStringList written;
        for (const auto& [n, entry] : due) {
            const QImage icon = preset_apps::entryIconFromFiles(entry, theme);
            // For these three PADs the list position equals the number in their id, so position 0
            // writes "btn_0.png".
            const QString name = QStringLiteral("btn_%1.png").arg(n);
            if (!icon.isNull() && ImageProcessingUtilities::saveIconPNG(icon, folder + u'/' + name))
                written << QStringLiteral("uploads/icons/") + name;
        }
        // Only icons that were really saved lose their cached image; after a failed decode or
        // write the old one stays in use.
        runOnMain([written] {
            for (const QString& key : written)
                ImageCache::shared().remove(key);
        });
    });
}

void ConfigManager::migrateWorkspaceAddresses()
{
    const QString root = storageRootPath();
    bool changed = false;
    for (ButtonConfig& b : buttons_) {
        // A cheap text test that spares most PADs the query parsing below; "id=" may still belong
        // to another item, which firstQueryValue() settles.
        if (!b.actionURL.startsWith(QLatin1String("sys://workspace")) || !b.actionURL.contains(QLatin1String("id=")))
            continue;
        const auto items = urlQueryItems(b.actionURL);
        if (!items)
            continue;
        const auto old = firstQueryValue(*items, QStringLiteral("id"));
        const QString id = b.id();
        // Compared as parsed values: "btn_12" is not "btn_1".
        if (!old || old->isEmpty() || *old == id)
            continue;
        const QString newFile = root + QStringLiteral("/workspace_layout_") + id + QStringLiteral(".json");
        // The old id comes from the loaded file and could hold path parts, so it passes through
        // safeDataPath(); the new name is built from the PAD's number alone.
        const auto oldFile = safeDataPath(root, QStringLiteral("workspace_layout_") + *old + QStringLiteral(".json"));
        if (!oldFile) {
            logLine(QStringLiteral("⚠️ [ConfigManager] Skipped layout name outside the data folder: ") + *old);
        } else if (!QFileInfo::exists(newFile) && QFileInfo(*oldFile).isFile()) {
            QFile::rename(*oldFile, newFile);
        }
        b.actionURL = QStringLiteral("sys://workspace/restore?id=") + id;
        changed = true;
    }
    if (changed)
        emit buttonsChanged();
}

bool ConfigManager::applyDefaultTimings(QList<ButtonConfig>& pads)
{
    bool changed = false;
    for (ButtonConfig& b : pads) {
        // The timing is derived from the action and the turbo values, so any stored value that
        // differs is replaced. The result tells the caller whether a signal is due.
        auto timing = defaultFeedbackTiming(b.actionURL, b.turboCount, b.turboIntervalMs);
        if (timing != b.feedbackTiming) {
            b.feedbackTiming = std::move(timing);
            changed = true;
        }
    }
    return changed;
}

void ConfigManager::recomputeFeedbackTimings()
{
    if (applyDefaultTimings(buttons_))
        emit buttonsChanged();
}

namespace {

QString mediumTime(const QTime& time)
{
    QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    if (!format.contains(u's')) {
        const qsizetype m = format.lastIndexOf(QLatin1String("mm"));
        // "h:mm AP" has "mm" at 2, so the insertion at 4 gives "h:mm:ss AP". A format without "mm"
        // is used unchanged.
        if (m >= 0)
            format.insert(m + 2, QStringLiteral(":ss"));
    }
    return QLocale::system().toString(time, format);
}

} // namespace

QByteArray ConfigManager::configDocument(const QList<ButtonConfig>& buttons)
{
    ordered_json pads = ordered_json::array();
    for (const ButtonConfig& b : buttons)
        pads.push_back(b.toJson());
    // ordered_json writes keys in the order they are added, so the order of these lines is the
    // order in the file.
    ordered_json doc = ordered_json::object();
    doc["type"] = "sync";
    doc["version"] = "1.0.1";
    doc["updatedAt"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    doc["pads"] = std::move(pads);
    return json::dump(doc, true);
}

bool ConfigManager::refusedWhileImporting()
{
    // An import in the background writes config.json whole from the PADs
    // of the moment it began: a save between would be lost, or lose it.
    if (!importRunning_)
        return false;
    noteSaveError(tr("an import is still running"));
    return true;
}

bool ConfigManager::saveConfig()
{
    if (refusedWhileImporting())
        return false;
    // Done before the document is built, so that the file holds timings that match the current
    // actions. It may emit buttonsChanged even if the write then fails.
    recomputeFeedbackTimings();
    QString error;
    if (!writeFileDurably(configPath(), configDocument(buttons_), &error)) {
        noteSaveError(error);
        return false;
    }
    noteSaved();
    return true;
}

bool ConfigManager::saveConfigWith(FileTransaction& files, bool keepOld)
{
    if (refusedWhileImporting())
        return false;
    recomputeFeedbackTimings();
    QString error;
    // config.json is staged last, next to what the caller already put in files, and && makes sure
    // nothing is committed when staging fails.
    const bool ok = files.stage(configPath(), configDocument(buttons_), &error)
        && (keepOld ? files.commitKeepingOld(&error) : files.commit(&error));
    if (!ok) {
        noteSaveError(error);
        return false;
    }
    noteSaved();
    return true;
}

bool ConfigManager::revertConfigWith(FileTransaction& files)
{
    if (refusedWhileImporting())
        return false;
    recomputeFeedbackTimings();
    QString error;
    // With nothing kept, the caller's files can't be put back, and only the PADs as they are now
    // get written.
    if (!files.isKeepingOld()) {
        // Nothing kept to put back: the file alone.
        return saveConfig();
    }
    const bool ok = files.revert({{configPath(), configDocument(buttons_)}}, &error);
    // isKeepingOld() after a failed revert separates the two failures: still true means nothing
    // changed on disk, and the undo may be tried again.
    if (!ok && files.isKeepingOld()) {
        noteSaveError(error);
        return false;
    }
    if (!ok) {
        // Put back in part (the next start finishes it) or settled meanwhile:
        // the file is written the usual way, with the same contents.
        logLine(QStringLiteral("[ID0500.005] Save error: ") + error);
        return saveConfig();
    }
    noteSaved();
    return true;
}

void ConfigManager::noteSaveError(const QString& error)
{
    // presetStandsIn_ is left alone here, because after a failed write the file still does not
    // hold the PADs shown.
    lastSaveError_ = error;
    setStatusMessage(tr("Save Error: ") + error);
    logLine(QStringLiteral("[ID0500.005] Save error: ") + error);
}

void ConfigManager::noteSaved()
{
    lastSaveError_.clear();
    presetStandsIn_ = false; // what is shown is now what the file holds
    setStatusMessage(tr("Saved: ") + mediumTime(QTime::currentTime()));
    logLine(QStringLiteral("[ID0500.005] Saved config.json successfully to ") + configPath());
    // Emitted last, so that a listener that reads the file or this object finds the finished
    // state.
    emit configWritten();
}

} // namespace kestrune
