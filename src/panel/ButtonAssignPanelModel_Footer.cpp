// The footer's four actions: Cancel, Apply, Clear (with its undo) and TEST FIRE.
#include "panel/ButtonAssignPanelModel.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "editor/EditorUndoCommand.h"
#include "icons/ImageCache.h"
#include "link/wifi/MultipeerHostManager.h"
#include "model/ConfigManager.h"
#include "model/FeedbackTiming.h"
#include "model/FileTransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoStack>

namespace kestrune {

namespace {

// The icon file a PAD's iconPath names, when it is a regular file in the
// icon folder: a path from an imported file must not reach "config.json",
// another PAD's layout or a folder.
QString removableIconFile(const std::optional<QString>& iconPath)
{
    if (!iconPath || iconPath->isEmpty())
        return {};
    const QString file = ImageCache::filePathForKey(*iconPath);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return {};
    const QString icons = QFileInfo(iconFolderPath()).canonicalFilePath();
    return !icons.isEmpty() && file.startsWith(icons + u'/') ? file : QString();
}

} // namespace

void ButtonAssignPanelModel::cancelDraftEdits()
{
    const auto id = editor_.selectedButtonId();
    if (!id)
        return;
    for (const ButtonConfig& stored : config_.buttons())
        if (stored.id() == *id)
            return writeBinding(stored);
}

void ButtonAssignPanelModel::applyDraftEdits()
{
    setFocusedField(std::nullopt);
    // An address typed to the end is finished now, whether the field still
    // had the keyboard or not.
    if (selectedMode() == u"TRIGGER")
        followActionURLMode();
    editor_.savePadDraft();
}

void ButtonAssignPanelModel::requestClearPad() { setShowClearConfirm(true); }

ButtonConfig ButtonAssignPanelModel::clearedRecord(const ButtonConfig& draft)
{
    ButtonConfig c;
    c.page = draft.page;
    c.index = draft.index;
    c.label = QStringLiteral("PAD") + QString::number(draft.index + 1);
    c.colorClass = QStringLiteral("standby-gray");
    c.debounceMs = defaultDebounceMs;
    c.iconPath = QString();
    c.style = QStringLiteral("filled");
    c.fillColor = QString();
    c.borderColor = QString();
    c.iconColor = QString();
    c.feedbackTiming = defaultFeedbackTiming(c.actionURL, std::nullopt, std::nullopt);
    return c;
}

void ButtonAssignPanelModel::clearPad()
{
    const ButtonConfig draft = binding();
    const std::optional<QString> iconPath = draft.iconPath;

    // The files go aside, not away: a failed save or the Undo brings them back.
    auto files = std::make_unique<FileTransaction>(storageRootPath());
    const QString icon = removableIconFile(iconPath);
    if (!icon.isEmpty())
        files->removeOnCommit(icon);
    files->removeOnCommit(storageRootPath() + QStringLiteral("/workspace_layout_") + draft.id() + ".json");
    QString error;
    if (!files->commitKeepingOld(&error))
        logLine(QStringLiteral("⚠️ [ClearPad] The PAD's files stay: ") + error);

    writeBinding(clearedRecord(draft));
    editor_.setSelectedPanelMode(QStringLiteral("TRIGGER"));
    tabScan_.clearScanState();
    iconSearch_.clearCandidates();
    iconSearch_.cancel();
    setDrawerOpen(PanelDrawer::Monitor, false);
    setDrawerOpen(PanelDrawer::Control, false);
    ImageCache::shared().remove(iconPath.value_or(QString()));

    // One Undo runs the save's entry, which puts the stored record back,
    // saves, syncs the remotes and reloads the draft, and Clear's own, which
    // puts the files back. Clear's is pushed last, so it runs first: the
    // files are in place before the sync.
    QUndoStack* stack = editor_.undoStack();
    if (stack)
        stack->beginMacro(QStringLiteral("Clear PAD"));
    const bool saved = editor_.savePadDraft();
    if (!saved)
        files->revert();
    if (stack) {
        stack->push(new EditorUndoCommand(QStringLiteral("Clear PAD"), std::move(files),
                                          [iconPath](FileTransaction* aside) {
                                              if (aside)
                                                  aside->revert();
                                              ImageCache::shared().remove(iconPath.value_or(QString()));
                                          }));
        stack->endMacro();
    }
    if (saved)
        setStatusMessage(QStringLiteral("🧹 Cleared"));
    setShowClearConfirm(false);
}

void ButtonAssignPanelModel::testFirePad()
{
    if (!host_)
        return;
    const ButtonConfig draft = binding();
    host_->handleTrigger(draft.id(), draft.actionURL, draft.debounceMs.value_or(defaultDebounceMs),
                         QString::fromLatin1(testFirePeerName));
}

} // namespace kestrune
