// The operations that change stored PADs and their files: saving a draft,
// reverting it, swapping two PADs and pasting one onto another, each with
// its undo step. Their file changes land in one transaction with
// "config.json", or not at all.
#include "editor/EditorFilePlan.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/RegularFile.h"
#include "editor/ButtonCellContentView.h"
#include "editor/PadIconLookup.h"
#include "icons/ImageCache.h"
#include "icons/ImageProcessingUtilities.h"
#include "model/ConfigManager.h"
#include "model/SafeDataPath.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

namespace kestrune {

namespace {

// Relative to the data folder and closed with a slash, so a bare file name can be appended
// directly. Records and the plan's sets spell icon paths this way.
const QString iconsPrefix = QStringLiteral("uploads/icons/");

// Layouts lie in the data folder itself; for btn_3 the name is "workspace_layout_btn_3.json".
QString layoutName(const QString& id) { return QStringLiteral("workspace_layout_") + id + QStringLiteral(".json"); }

// Treats an absent path and an empty one alike. saveDraft tells them apart where it matters: an
// empty path in a draft means that the icon was cleared.
bool hasText(const std::optional<QString>& s) { return s && !s->isEmpty(); }

// Encodes in memory, so that the picture can be staged with the other files instead of going
// straight to the disk. An empty result means that encoding failed.
QByteArray pngBytes(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
        return {};
    return out;
}

// The name a swap gives an icon file of PAD from: its own files
// ("btn_3_auto_1.png") and its bare preset icon ("btn_3.png"), renamed as
// the record's path is; nothing for another PAD's file.
std::optional<QString> swappedName(const QString& name, const QString& from, const QString& to)
{
    // The character after the identifier has to be tested too: for btn_3, "btn_30.png" matches
    // neither form and is left alone.
    if (!name.startsWith(from + u'_') && !name.startsWith(from + u'.'))
        return std::nullopt;
    // A throwaway record does the renaming, so the file gets its name from the same method that
    // swapButtons applies to the records' icon paths.
    ButtonConfig probe;
    probe.iconPath = name;
    probe.remapIconPath(from, to);
    return *probe.iconPath;
}

// An undo step's work: the earlier contents go back into the PADs of their
// identifiers, and "config.json" is written in one step with the files going
// back. False, and nothing changed, when a PAD is gone or the write fails.
bool restoreRecords(ConfigManager& config, const QList<ButtonConfig>& earlier, FileTransaction* files,
                    const QStringList& cacheKeys)
{
    // All PADs are looked up before one is changed, so a missing one leaves the store untouched.
    // The records collected here also put the store back when the write fails.
    QList<std::pair<int, ButtonConfig>> current;
    for (const ButtonConfig& record : earlier) {
        int j = -1;
        for (int k = 0; k < config.buttons().size() && j < 0; ++k)
            if (config.buttons()[k].id() == record.id())
                j = k;
        if (j < 0)
            return false;
        current.append({j, config.buttons()[j]});
    }
    for (int n = 0; n < earlier.size(); ++n) {
        // Starts from the PAD as it is now and takes over the earlier content, so whatever
        // copyContent leaves out keeps its present value.
        ButtonConfig back = current[n].second;
        back.copyContent(earlier[n]);
        config.setButton(current[n].first, back);
    }
    if (!(files ? config.revertConfigWith(*files) : config.saveConfig())) {
        for (const auto& [j, record] : current)
            config.setButton(j, record);
        return false;
    }
    // The keys name files whose contents have just changed back, so pictures cached under them are
    // stale. After a failed write the cache is left as it was.
    for (const QString& key : cacheKeys)
        ImageCache::shared().remove(key);
    PadIconLookup::shared().invalidate();
    return true;
}

} // namespace

// ---- the file plan ------------------------------------------------------------

EditorModel::FilePlan::FilePlan()
    : root(storageRootPath())
    , files(std::make_unique<FileTransaction>(root))
{
}

// Gives the absolute path, or none when safeDataPath refuses the name. The reading methods then
// behave as if there were no such file, and write reports an error.
std::optional<QString> EditorModel::FilePlan::resolve(const QString& relative) const
{
    return safeDataPath(root, relative);
}

// Answers as if the plan had already landed: a staged file counts before it is on the disk, and a
// removed one no longer counts though it still lies there. No name is in both sets, since write
// takes it out of removed and remove leaves a staged name alone.
bool EditorModel::FilePlan::exists(const QString& relative) const
{
    if (staged.contains(relative))
        return true;
    if (removed.contains(relative))
        return false;
    const auto path = resolve(relative);
    return path && QFileInfo(*path).isFile();
}

// Reads what the disk holds now and ignores the plan. A swap relies on this: once btn_3's picture
// is staged under btn_5's name, btn_5's own picture must still be readable.
std::optional<QByteArray> EditorModel::FilePlan::diskBytes(const QString& relative) const
{
    const auto path = resolve(relative);
    if (!path)
        return std::nullopt;
    return readRegularFile(*path);
}

// Staged contents win over the disk. The removed set is not consulted, so a file marked for
// removal can still serve as a source.
std::optional<QByteArray> EditorModel::FilePlan::bytes(const QString& relative) const
{
    if (const auto it = staged.constFind(relative); it != staged.constEnd())
        return *it;
    return diskBytes(relative);
}

QImage EditorModel::FilePlan::image(const QString& relative, int side) const
{
    auto data = bytes(relative);
    if (!data)
        return {};
    // A save runs on the main thread and a picture from outside may be a
    // bomb: it is read at the size the face needs, never more.
    QBuffer buffer(&*data);
    // The shorter side fills the box: with a side of 256, a picture of 4000 x 2000 is asked for at
    // 512 x 256. boundedTo prevents enlarging, so 100 x 50 stays 100 x 50. When no size can be
    // read, the square box itself is used.
    QSize box(side, side);
    if (buffer.open(QIODevice::ReadOnly))
        if (const QSize declared = QImageReader(&buffer).size(); !declared.isEmpty())
            box = declared.scaled(box, Qt::KeepAspectRatioByExpanding).boundedTo(declared);
    return ImageProcessingUtilities::decodeImageData(*data, box);
}

std::optional<QString> EditorModel::FilePlan::latestBase(const QString& padId) const
{
    std::optional<QStringList> names = ImageProcessingUtilities::iconFolderNames();
    if (!names)
        return std::nullopt;
    // Files this plan removes are still in the folder until the commit; without this step a base
    // picture just cleared would be found again.
    names->removeIf([this](const QString& name) { return removed.contains(iconsPrefix + name); });
    return ImageProcessingUtilities::latestBaseIconPath(padId, *names);
}

// A name already written in this plan is left alone, because the removal was meant for the old
// file there and would take the new contents with it. Names without a regular file are skipped as
// well, so touched is limited to files the plan changes.
void EditorModel::FilePlan::remove(const QString& relative)
{
    if (staged.contains(relative))
        return;
    const auto path = resolve(relative);
    if (!path || !QFileInfo(*path).isFile())
        return;
    files->removeOnCommit(*path);
    removed.insert(relative);
    touched.insert(relative);
}

bool EditorModel::FilePlan::write(const QString& relative, const QByteArray& data, QString* error)
{
    const auto path = resolve(relative);
    if (!path) {
        if (error)
            *error = QStringLiteral("%1 lies outside the data folder").arg(relative);
        return false;
    }
    // The sets change after staging has succeeded, so a failed write leaves the plan's view as it
    // was.
    if (!files->stage(*path, data, error))
        return false;
    staged.insert(relative, data);
    // A file can be removed and then written in the same plan, as pastePad does with a layout; the
    // later write counts.
    removed.remove(relative);
    touched.insert(relative);
    return true;
}

// Reads through the plan, so a file staged earlier can be the source; move reads the disk instead.
bool EditorModel::FilePlan::copy(const QString& from, const QString& to)
{
    const auto data = bytes(from);
    return data && write(to, *data);
}

// Two moves can exchange names. Moving "btn_3.png" to "btn_5.png" stages the second name and
// removes the first. Moving "btn_5.png" to "btn_3.png" then reads the old btn_5 picture from the
// disk and stages it under the first name, which is no longer removed. The final remove of
// "btn_5.png" does nothing, since that name is staged.
bool EditorModel::FilePlan::move(const QString& from, const QString& to)
{
    const auto data = diskBytes(from);
    if (!data || !write(to, *data))
        return false;
    remove(from);
    return true;
}

// To be called after the commit. Freshly drawn faces are among the touched names too, so the
// removal has to come before the storing or it would throw them out again.
void EditorModel::FilePlan::updateImageCache() const
{
    ImageCache& cache = ImageCache::shared();
    for (const QString& key : touched)
        cache.remove(key);
    for (auto it = rendered.constBegin(); it != rendered.constEnd(); ++it)
        cache.store(it.value(), it.key());
    if (!touched.isEmpty())
        PadIconLookup::shared().invalidate();
}

QStringList EditorModel::FilePlan::touchedKeys() const { return QStringList(touched.begin(), touched.end()); }

// ---- shared steps ------------------------------------------------------------------

std::optional<QString> EditorModel::renderAutoIcon(FilePlan& plan, const ButtonConfig& pad, const QString& id,
                                                   const QString& emoji, const std::optional<QString>& base,
                                                   qint64 ms)
{
    // Returning none leaves the choice of icon path to the caller: a save keeps the record's path,
    // and a paste falls back to the base picture when there is one.
    if (!options_.renderFace)
        return std::nullopt;
    PadFaceRequest request;
    request.emoji = emoji;
    request.label = EditorRules::faceLabel(pad);
    request.iconColor = pad.iconColor;
    request.fillColor = pad.fillColor;
    request.isTrackpad = EditorRules::isTrackpad(pad);
    // The picture is read through the plan, so a base that the same save or paste has just staged
    // can be drawn before it exists on the disk.
    if (hasText(base))
        request.picture = plan.image(*base, int(ButtonCellContentView::kIconSide));
    const QImage face = options_.renderFace(request);
    const QByteArray png = face.isNull() ? QByteArray() : pngBytes(face);
    if (png.isEmpty())
        return std::nullopt;
    // For btn_3 at 1700000000000 ms the path is "uploads/icons/btn_3_auto_1700000000000.png".
    const QString relative = iconsPrefix + id + QStringLiteral("_auto_") + QString::number(ms) + QStringLiteral(".png");
    QString error;
    if (!plan.write(relative, png, &error)) {
        logLine(QStringLiteral("Failed to save generated image: ") + error);
        return std::nullopt;
    }
    // Kept decoded, so that updateImageCache can store the face without reading the file back.
    plan.rendered.insert(relative, face);
    return relative;
}

bool EditorModel::storeAndCommit(const QList<std::pair<int, ButtonConfig>>& records, FilePlan& plan)
{
    QList<std::pair<int, ButtonConfig>> before;
    for (const auto& [i, record] : records) {
        // The replaced record is kept before the store changes, as putBack depends on it. The
        // index must be valid; callers take it from indexOf in the same operation.
        before.append({i, config_.buttons()[i]});
        config_.setButton(i, record);
    }
    auto putBack = [&] {
        for (const auto& [i, record] : before)
            config_.setButton(i, record);
    };
    // The store's status line tells the user about a failed write.
    if (!config_.saveConfigWith(*plan.files, true)) {
        logLine(QStringLiteral("⚠️ [ButtonAssignEditorView] The PAD's files could not be changed"));
        putBack();
        return false;
    }
    // Runs after the commit, because until then the disk still holds the old pictures and a view
    // could load them into the cache again.
    plan.updateImageCache();
    return true;
}

// ---- saving -------------------------------------------------------------------------

EditorModel::SaveResult EditorModel::saveDraft(const QStringList& alsoRemove)
{
    if (!draftConfig_)
        return SaveResult::nothing;
    // A copy, as setSelection replaces the draft further down while this function still works with
    // it.
    const ButtonConfig draft = *draftConfig_;
    const QString id = draft.id();
    const int i = indexOf(id);
    if (i < 0)
        return SaveResult::nothing;
    // The record before the save: it decides which old icon file goes and whether the face
    // changed, and the undo step restores it.
    const ButtonConfig old = config_.buttons()[i];
    const QString& u = draft.actionURL;
    const QString emoji = draft.emoji.trimmed();
    const qint64 ms = nowMs();
    // The member is changed while the files are being planned; a failed commit sets it back to
    // this value.
    const auto baseBefore = currentBaseCustomImagePath_;
    FilePlan plan;
    for (const QString& path : alsoRemove) {
        // This call makes exists and latestBase treat the file as gone. The next one hands the
        // absolute path to the transaction even where the plan declined it, for example because
        // the name does not resolve.
        plan.remove(QDir(plan.root).relativeFilePath(path)); // the plan's view of the folder
        plan.files->removeOnCommit(path);
    }
    ButtonConfig saved = EditorRules::normalizedForSave(draft);

    // When the action is a monitor, the stored icon's file goes if it was generated or its path
    // contains "_base.png". Another picture stays on the disk.
    if (EditorRules::saveAction(u) == EditorRules::SaveAction::monitor && hasText(old.iconPath)
        && (EditorRules::isGeneratedIconPath(*old.iconPath) || old.iconPath->contains(QLatin1String("_base.png"))))
        plan.remove(*old.iconPath);
    // The layout file is of use to a workspace action alone, so a PAD saved with another action
    // gives it up. A PAD without a layout passes through unharmed, since remove ignores missing
    // files.
    if (!u.startsWith(QLatin1String("sys://workspace")))
        plan.remove(layoutName(id));
    // Takes one picture per call. A draft with a cleared icon and an emoji runs it twice, and the
    // second call looks past the file the first one removed.
    auto removeNewestBase = [&] {
        if (const auto base = plan.latestBase(id))
            plan.remove(*base);
    };
    // A cleared icon takes its base picture along; so does an emoji.
    if (draft.iconPath && draft.iconPath->isEmpty()) {
        // Reached for an empty path, not for an absent one: a PAD that has no icon path at all
        // keeps its base picture.
        currentBaseCustomImagePath_.reset();
        removeNewestBase();
    }
    if (!emoji.isEmpty()) {
        removeNewestBase();
        currentBaseCustomImagePath_.reset();
    }

    // The face is drawn anew when the rules see a change in it; otherwise the record keeps its
    // icon path and no new picture is staged.
    if (EditorRules::faceChanged(old, saved)) {
        // The base is sought in order: the one the editor holds, the newest on the disk, then the
        // record's own picture if it was not generated.
        std::optional<QString> base = currentBaseCustomImagePath_;
        if (!base)
            base = plan.latestBase(id);
        if (!base && hasText(saved.iconPath) && !EditorRules::isGeneratedIconPath(*saved.iconPath)) {
            // A picture of the user's becomes the PAD's base picture.
            const QString target = iconsPrefix + id + QStringLiteral("_base_") + QString::number(ms) + QStringLiteral(".png");
            // The source has to exist, the new name has to be free and the copy has to be staged.
            // If one of these fails, the face is drawn from the picture where it lies and the
            // editor's base path stays unset.
            if (plan.exists(*saved.iconPath) && !plan.exists(target) && plan.copy(*saved.iconPath, target)) {
                base = target;
                currentBaseCustomImagePath_ = target;
            } else {
                base = saved.iconPath;
            }
        }
        // The old generated file goes once the outcome is settled: there is nothing to draw, or a
        // new face is staged. When drawing fails it stays. Should both faces have the same name,
        // remove spares it because it is staged.
        const bool generatedOld = hasText(old.iconPath) && EditorRules::isGeneratedIconPath(*old.iconPath);
        // Without emoji, picture or trackpad there is nothing to draw, and the icon path is
        // emptied instead of pointing to a stale face.
        if (emoji.isEmpty() && !base && !EditorRules::isTrackpad(saved)) {
            if (generatedOld)
                plan.remove(*old.iconPath);
            saved.iconPath = QString();
        } else if (const auto path = renderAutoIcon(plan, saved, id, emoji, base, ms)) {
            if (generatedOld)
                plan.remove(*old.iconPath);
            saved.iconPath = *path;
        }
    }

    if (!storeAndCommit({{i, saved}}, plan)) {
        currentBaseCustomImagePath_ = baseBefore;
        return SaveResult::failed;
    }
    if (options_.host.loadConfigCache)
        options_.host.loadConfigCache();
    config_.setStatusMessage(QStringLiteral("📝 [") + saved.label + QStringLiteral("] - Saved. Click Sync to deploy."));
    // The pictures are no longer on trial; left in the set, they would be candidates for deletion
    // at the next revert.
    extractedForDraft_.clear();
    // Passing the saved record as both draft and initial state keeps the PAD selected and makes
    // this save the state that a revert returns to.
    setSelection(selectedButtonId_, saved, saved);
    postSaveToast();

    // The step takes over the transaction, which it needs to bring the replaced files back. Its
    // pointers are guarded because it can outlive the editor: without the store it does nothing,
    // and without the model just the draft is not updated.
    registerUndo(QStringLiteral("Save PAD"), std::move(plan.files),
                 [config = QPointer<ConfigManager>(&config_), self = QPointer<EditorModel>(this),
                  host = options_.host, old, keys = plan.touchedKeys()](FileTransaction* files) {
                     if (!config || !restoreRecords(*config, {old}, files, keys))
                         return;
                     if (host.syncToPeers)
                         host.syncToPeers();
                     if (self)
                         self->followRestoredRecord(old);
                 });
    return SaveResult::saved;
}

void EditorModel::revertPadDraft()
{
    // -1 stands for no selection as well as for a PAD that is gone. In both cases no stored icon
    // protects a picture below, and no record is put back.
    const auto stored = selectedButtonId_ ? indexOf(*selectedButtonId_) : -1;
    const std::optional<QString> storedIcon =
        stored >= 0 ? config_.buttons()[stored].iconPath : std::optional<QString>();
    // Pictures on trial, and pictures taken for this draft, go with it
    // unless the stored PAD uses them.
    QSet<QString> dropped = extractedForDraft_;
    if (draftConfig_ && draftConfig_->iconPath && draftConfig_->iconPath->contains(QLatin1String("_preview")))
        dropped.insert(*draftConfig_->iconPath);
    for (const QString& relative : dropped) {
        if (relative == storedIcon)
            continue;
        // Deleted at once and outside a transaction, so no undo step brings these pictures back.
        if (const auto path = safeDataPath(storageRootPath(), relative))
            QFile::remove(*path);
        ImageCache::shared().remove(relative);
        PadIconLookup::shared().invalidate();
    }
    // The store is written when the record in it differs from the initial state; a plain revert
    // leaves "config.json" alone.
    if (stored >= 0 && initialConfig_ && config_.buttons()[stored] != *initialConfig_) {
        config_.setButton(stored, *initialConfig_);
        config_.saveConfig();
    }
    clearSelection();
}

// ---- swapping ----------------------------------------------------------------------

bool EditorModel::swapButtons(const QString& sourceId, const QString& targetId)
{
    if (sourceId == targetId)
        return false;
    // The draft has to be settled first: the swap rewrites the stored records and ends the
    // selection of either PAD, which would lose the edits.
    if (hasUnsavedChanges()) {
        logLine(QStringLiteral("⚠️ [swapButtons] Blocked: Unsaved changes detected."));
        return false;
    }
    const int si = indexOf(sourceId), ti = indexOf(targetId);
    if (si < 0 || ti < 0)
        return false;
    // Copies of both records, since each new record is built from the other and the undo step
    // needs them as they were.
    const ButtonConfig S = config_.buttons()[si], T = config_.buttons()[ti];

    FilePlan plan;
    // Icon files of either PAD, moved to the other one's names.
    const QDir icons(plan.root + QStringLiteral("/uploads/icons"));
    // Without the folder there are no icon files to move. If it cannot be listed, that is logged
    // and the swap of the records goes on.
    if (icons.exists()) {
        if (!icons.isReadable()) {
            logLine(QStringLiteral("Failed to swap physical images: the folder ") + icons.path()
                    + QStringLiteral(" cannot be listed"));
        } else {
            const QStringList names = icons.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            for (const QString& name : names) {
                // Tried first as the source's file, then as the target's. Swapping btn_3 and btn_5
                // renames files of both, while "btn_30.png" yields no new name either way and
                // stays.
                std::optional<QString> to = swappedName(name, sourceId, targetId);
                if (!to)
                    to = swappedName(name, targetId, sourceId);
                if (to)
                    plan.move(iconsPrefix + name, iconsPrefix + *to);
            }
        }
    }
    const QString fa = layoutName(sourceId), fb = layoutName(targetId);
    const bool ea = plan.exists(fa), eb = plan.exists(fb);
    if (ea || eb) {
        // Both layouts are read before one is written. If an existing one cannot be read, neither
        // file is touched, as writing over it would lose its contents.
        const auto a = ea ? plan.diskBytes(fa) : std::nullopt;
        const auto b = eb ? plan.diskBytes(fb) : std::nullopt;
        QString error;
        if ((ea && !a) || (eb && !b))
            logLine(QStringLiteral("Failed to swap physical workspace files: a layout file cannot be read"));
        else if ((a && !plan.write(fb, *a, &error)) || (b && !plan.write(fa, *b, &error)))
            logLine(QStringLiteral("Failed to swap physical workspace files: ") + error);
        else {
            // A lone layout is moved: if btn_3 has one and btn_5 has none, it is written under
            // btn_5's name and btn_3's file goes. With two layouts, both names are overwritten and
            // nothing is removed.
            if (!b)
                plan.remove(fa);
            if (!a)
                plan.remove(fb);
        }
    }

    // Both records keep their place and identifier and take the other's content. The icon paths
    // and layout references are then renamed to match the moved files.
    ButtonConfig atSource = S, atTarget = T;
    atSource.copyContent(T);
    atTarget.copyContent(S);
    atSource.remapIconPath(targetId, sourceId);
    atTarget.remapIconPath(sourceId, targetId);
    // Layout references follow the file; "id=btn_30" is not btn_3's.
    if (atSource.actionURL.startsWith(QLatin1String("sys://workspace")))
        atSource.actionURL = replaceQueryValue(atSource.actionURL, QStringLiteral("id"), targetId, sourceId);
    if (atTarget.actionURL.startsWith(QLatin1String("sys://workspace")))
        atTarget.actionURL = replaceQueryValue(atTarget.actionURL, QStringLiteral("id"), sourceId, targetId);

    // The drag marks are cleared before the commit, so a failed swap does not leave cells
    // highlighted either.
    dragSourceId_.reset();
    dropTargetId_.reset();
    if (!storeAndCommit({{si, atSource}, {ti, atTarget}}, plan)) {
        emit changed();
        return false;
    }
    // The draft of a selected PAD still shows its content from before the swap, so the selection
    // ends instead of carrying that into a later save.
    if (selectedButtonId_ == sourceId || selectedButtonId_ == targetId)
        clearSelection();
    config_.setStatusMessage(QStringLiteral("🔀 [") + sourceId + QStringLiteral("] ⇄ [") + targetId
                             + QStringLiteral("] - Swapped. Click Sync to deploy."));
    if (options_.host.loadConfigCache)
        options_.host.loadConfigCache();
    emit changed();

    // The two records go back in one call to restoreRecords, so the undo cannot leave the PADs
    // half swapped.
    registerUndo(QStringLiteral("Swap PADs"), std::move(plan.files),
                 [config = QPointer<ConfigManager>(&config_), self = QPointer<EditorModel>(this),
                  host = options_.host, S, T, keys = plan.touchedKeys()](FileTransaction* files) {
                     if (!config || !restoreRecords(*config, {S, T}, files, keys))
                         return;
                     if (host.syncToPeers)
                         host.syncToPeers();
                     if (self) {
                         self->followRestoredRecord(S);
                         self->followRestoredRecord(T);
                     }
                 });
    return true;
}

// ---- pasting -----------------------------------------------------------------------------

bool EditorModel::pastePad(const ButtonConfig& target)
{
    if (!copiedButtonConfig_)
        return false;
    // The record is the one that was copied, but its pictures and layout are read now, from the
    // files under the copied PAD's identifier.
    const ButtonConfig s = *copiedButtonConfig_;
    const QString src = s.id(), dst = target.id();
    const int i = indexOf(dst);
    if (i < 0)
        return false;
    const ButtonConfig old = config_.buttons()[i];
    ButtonConfig pasted = target;
    pasted.copyContent(s);
    const qint64 ms = nowMs();
    FilePlan plan;

    if (s.actionURL.startsWith(QLatin1String("sys://workspace"))) {
        // Pasting a PAD onto itself leaves its layout in place; without this test the file would
        // be removed and written again.
        if (src != dst && plan.exists(layoutName(src))) {
            // The target's old layout goes first, and the write then takes the name out of the
            // removed set. If the source cannot be read, the target does not keep a layout that
            // belonged to its former content.
            plan.remove(layoutName(dst));
            if (const auto layout = plan.diskBytes(layoutName(src)))
                plan.write(layoutName(dst), *layout);
        }
        // The reference has to name the target's own layout: "id=btn_3" becomes "id=btn_5" when
        // btn_3 is pasted onto btn_5.
        pasted.actionURL = replaceQueryValue(pasted.actionURL, QStringLiteral("id"), src, dst);
    }

    // The copied PAD's picture, under the target's name.
    std::optional<QString> base;
    const QString baseTarget = iconsPrefix + dst + QStringLiteral("_base_") + QString::number(ms) + QStringLiteral(".png");
    // A base picture is preferred, then the record's own icon if it was not generated. A generated
    // icon is a finished face, and using it would draw a face inside a face.
    std::optional<QString> source = plan.latestBase(src);
    if (!source && hasText(s.iconPath) && !EditorRules::isGeneratedIconPath(*s.iconPath))
        source = s.iconPath;
    if (source && plan.exists(*source) && plan.copy(*source, baseTarget))
        base = baseTarget;

    const QString emoji = pasted.emoji.trimmed();
    if (!base && emoji.isEmpty() && !EditorRules::isTrackpad(pasted))
        pasted.iconPath = QString();
    else if (const auto path = renderAutoIcon(plan, pasted, dst, emoji, base, ms))
        pasted.iconPath = *path;
    else if (base)
        pasted.iconPath = base;

    if (!storeAndCommit({{i, pasted}}, plan))
        return false;
    // The editor's state follows when the target is the selected PAD. Its base path becomes the
    // one just staged, or none, so that the next save does not draw the former picture.
    if (selectedButtonId_ == dst) {
        currentBaseCustomImagePath_ = base;
        extractedForDraft_.clear();
        setSelection(selectedButtonId_, pasted, pasted);
    }
    if (options_.host.loadConfigCache)
        options_.host.loadConfigCache();
    config_.setStatusMessage(QStringLiteral("📋 [") + EditorRules::statusName(pasted)
                             + QStringLiteral("] - Pasted. Click Sync to deploy."));
    postSaveToast();
    emit changed();

    // Combines the target's identifier, by which restoreRecords finds the PAD, with the content it
    // had before the paste.
    ButtonConfig earlier = pasted;
    earlier.copyContent(old);
    registerUndo(QStringLiteral("Paste PAD"), std::move(plan.files),
                 [config = QPointer<ConfigManager>(&config_), self = QPointer<EditorModel>(this),
                  host = options_.host, earlier, keys = plan.touchedKeys()](FileTransaction* files) {
                     if (!config || !restoreRecords(*config, {earlier}, files, keys))
                         return;
                     if (host.loadConfigCache)
                         host.loadConfigCache();
                     if (self)
                         self->followRestoredRecord(earlier);
                 });
    return true;
}

} // namespace kestrune
