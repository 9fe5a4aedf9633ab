// The footer's four actions: Cancel, Apply, Clear (with its undo) and TEST FIRE.
#include "panel/ButtonAssignPanelModel.h"

#include "core/DataFolder.h"
#include "core/Log.h"
#include "icons/ImageCache.h"
#include "link/wifi/MultipeerHostManager.h"
#include "model/ConfigManager.h"
#include "model/FeedbackTiming.h"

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

    // The files go in the save's own transaction with "config.json": a
    // failed save or a crash leaves both, and the Undo brings both back.
    QStringList files;
    const QString icon = removableIconFile(iconPath);
    if (!icon.isEmpty())
        files << icon;
    files << storageRootPath() + QStringLiteral("/workspace_layout_") + draft.id() + ".json";

    writeBinding(clearedRecord(draft));
    editor_.setSelectedPanelMode(QStringLiteral("TRIGGER"));
    tabScan_.clearScanState();
    iconSearch_.clearCandidates();
    iconSearch_.cancel();
    setDrawerOpen(PanelDrawer::Monitor, false);
    setDrawerOpen(PanelDrawer::Control, false);
    ImageCache::shared().remove(iconPath.value_or(QString()));

    QUndoStack* stack = editor_.undoStack();
    if (stack)
        stack->beginMacro(QStringLiteral("Clear PAD"));
    const bool saved = editor_.savePadDraftRemoving(files);
    if (stack)
        stack->endMacro();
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
