// The editor's state, the grid's callbacks, selection, the BANK binding, the
// unsaved-changes guard and the keys. Saving, swapping and pasting are in
// EditorModel_Files.cpp; drops and the application list in EditorModel_Drop.cpp.
#include "editor/EditorModel.h"

#include "core/Log.h"
#include "core/SaveToastCenter.h"
#include "editor/ButtonCellContentView.h"
#include "editor/EditorUndoCommand.h"
#include "icons/ImageCache.h"
#include "icons/ImageProcessingUtilities.h"
#include "model/ConfigManager.h"
#include "model/FeedbackTiming.h"
#include "model/PadActionParser.h"
#include "platform/AppCatalog.h"
#include "widgets/ModalPopups.h"
#include "widgets/preview/ColorTokens.h"

#include <QDateTime>
#include <QUndoStack>

namespace kestrune {

// Missing options are filled in here, so the rest of the model uses the catalog, toasts and face
// renderer without checking them. The clock and the undo list may stay empty and are tested at
// each use. The ConfigManager is held by reference and must outlive the model.
EditorModel::EditorModel(ConfigManager& config, Options options, QObject* parent)
    : QObject(parent)
    , config_(config)
    , options_(std::move(options))
{
    if (!options_.catalog)
        options_.catalog = &AppCatalog::shared();
    if (!options_.toasts)
        options_.toasts = &SaveToastCenter::shared();
    if (!options_.renderFace)
        options_.renderFace = &EditorModel::renderPadFace;
    connect(&config_, &ConfigManager::buttonsChanged, this, &EditorModel::changed);
}

EditorModel::~EditorModel() = default;

qint64 EditorModel::nowMs() const
{
    return options_.nowMs ? options_.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

// Null when no undo list was supplied, so callers must check.
QUndoStack* EditorModel::undoStack() const { return options_.undoStack ? options_.undoStack() : nullptr; }

// The default for options_.renderFace. It works from the request alone and gives a square of
// kIconSide at ratio 1, whatever the screen's ratio is.
QImage EditorModel::renderPadFace(const PadFaceRequest& request)
{
    ButtonCellContentView face;
    face.emoji = request.emoji;
    face.label = request.label;
    face.textColor = paletteColor(request.iconColor, Qt::white);
    face.bgColor = paletteColor(request.fillColor, Qt::transparent);
    face.customImage = request.picture;
    face.isTrackpad = request.isTrackpad;
    face.width = face.height = ButtonCellContentView::kIconSide;
    return face.render(1.0);
}

// Page and index are not set here, so the caller has to place the record.
ButtonConfig EditorModel::blankRecord()
{
    ButtonConfig b;
    b.style = QStringLiteral("filled");
    b.fillColor = QString();
    b.borderColor = QStringLiteral("clear");
    b.feedbackTiming = defaultFeedbackTiming(QString(), std::nullopt, std::nullopt);
    return b;
}

// ---- state ----------------------------------------------------------------

void EditorModel::setAnyFieldFocused(bool focused)
{
    // An equal value ends here, so the signal marks real changes and a handler that writes the
    // same value back cannot loop.
    if (focused == isAnyFieldFocused_)
        return;
    isAnyFieldFocused_ = focused;
    emit anyFieldFocusedChanged();
}

void EditorModel::setShowAppDrawer(bool show)
{
    if (show == showAppDrawer_)
        return;
    showAppDrawer_ = show;
    emit showAppDrawerChanged();
    emit changed();
    // Runs at each opening, after the signals, so listeners already see the drawer as open.
    if (show)
        loadApplicationList();
}

void EditorModel::setShowTabList(bool show)
{
    if (show == showTabList_)
        return;
    showTabList_ = show;
    emit showTabListChanged();
    emit changed();
}

void EditorModel::setAppDrawerFilter(const QString& filter)
{
    if (filter == appDrawerFilter_)
        return;
    appDrawerFilter_ = filter;
    emit appDrawerFilterChanged();
}

void EditorModel::setSelectedPanelMode(const QString& mode)
{
    if (mode == selectedPanelMode_)
        return;
    selectedPanelMode_ = mode;
    emit selectedPanelModeChanged();
    emit changed();
}

void EditorModel::setDraftConfig(const std::optional<ButtonConfig>& draft)
{
    if (draft == draftConfig_)
        return;
    draftConfig_ = draft;
    // Done before the signals, so listeners find the base picture matching the new draft.
    // initialConfig_ stays as it is, which is what makes the edit count as unsaved.
    refreshBaseImagePath();
    emit draftConfigChanged();
    emit changed();
}

// Replaces the id, the draft and the baseline that hasUnsavedChanges compares with; passing the
// same record twice gives a clean selection. With an unchanged id the drawers and
// extractedForDraft_ are left alone. changed() is sent even if nothing differs, whereas the two
// specific signals need a difference.
void EditorModel::setSelection(const std::optional<QString>& id, const std::optional<ButtonConfig>& draft,
                               const std::optional<ButtonConfig>& initial)
{
    const bool idChanged = id != selectedButtonId_;
    selectedButtonId_ = id;
    initialConfig_ = initial;
    if (idChanged) {
        // A new selection closes the panel's drawers.
        setShowAppDrawer(false);
        setShowTabList(false);
        extractedForDraft_.clear();
    }
    const bool draftChanged = draft != draftConfig_;
    draftConfig_ = draft;
    if (draftChanged)
        refreshBaseImagePath();
    if (idChanged)
        emit selectedButtonIdChanged();
    if (draftChanged)
        emit draftConfigChanged();
    emit changed();
}

void EditorModel::clearSelection()
{
    // Has to be reset by hand: refreshBaseImagePath returns early when there is no draft and would
    // keep the old path.
    currentBaseCustomImagePath_.reset();
    setSelection(std::nullopt, std::nullopt, std::nullopt);
}

// Finds the picture that the draft's icon was made from. A path containing "_preview" or "_auto_"
// is taken as a derived picture, so the PAD's latest base is looked up instead; any other path is
// its own base. An empty path clears the base, but a draft with no path at all leaves the former
// one standing.
void EditorModel::refreshBaseImagePath()
{
    if (!draftConfig_ || !draftConfig_->iconPath)
        return;
    const QString& path = *draftConfig_->iconPath;
    if (path.isEmpty())
        currentBaseCustomImagePath_.reset();
    else if (path.contains(QLatin1String("_preview")) || path.contains(QLatin1String("_auto_")))
        currentBaseCustomImagePath_ = ImageProcessingUtilities::latestBaseIconPath(draftConfig_->id());
    else
        currentBaseCustomImagePath_ = path;
}

// ---- the grid -----------------------------------------------------------------

int EditorModel::indexOf(const QString& id) const
{
    // The position holds only until the list changes, so callers look it up right before use. -1
    // means that no record has this id.
    const auto& buttons = config_.buttons();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i].id() == id)
            return i;
    return -1;
}

std::optional<ButtonConfig> EditorModel::storedConfig(int bank, int index) const
{
    for (const ButtonConfig& b : config_.buttons())
        if (b.page == bank && b.index == index)
            return b;
    return std::nullopt;
}

// The selected cell shows the draft, so edits appear in the grid before they are saved. An unset
// selection equals no id, which leaves the other cells with their stored records.
ButtonConfig EditorModel::cellConfig(const ButtonConfig& stored) const
{
    return draftConfig_ && selectedButtonId_ == stored.id() ? *draftConfig_ : stored;
}

bool EditorModel::isActiveCell(const QString& id) const
{
    return selectedButtonId_ == id || dragSourceId_ == id || dropTargetId_ == id;
}

// ---- the BANK binding --------------------------------------------------------

void EditorModel::bindSelectedPage(int page, std::function<void(int)> write)
{
    // Only stores the page and the writer: nothing is written back and no signal is sent.
    selectedPage_ = page;
    writeSelectedPage_ = std::move(write);
}

void EditorModel::writeSelectedPage(int page)
{
    // Set before the writer runs, since that may lead straight back into handleBankChange.
    selectedPage_ = page;
    if (writeSelectedPage_)
        writeSelectedPage_(page);
    emit changed();
}

void EditorModel::appeared()
{
    // Takes over the bound page, so bindSelectedPage has to come first.
    currentBank_ = selectedPage_;
}

// selectedPage_ is what the header shows and currentBank_ is what is being edited; they part only
// while a change is under way. Say BANK 1 has unsaved edits and the header asks for 2: 2 is held,
// the header is written back to 1 and the question appears. Saving or discarding then moves to 2,
// and cancelling stays on 1.
void EditorModel::handleBankChange(int page)
{
    selectedPage_ = page;
    if (page == currentBank_) {
        emit changed();
        return;
    }
    if (selectedButtonId_ && hasUnsavedChanges()) {
        // The header goes back to the BANK being edited until the user answers.
        pendingBankTarget_ = page;
        writeSelectedPage(currentBank_);
        setAlert(true);
        return;
    }
    currentBank_ = page;
    clearSelection();
    setShowAppDrawer(false);
    setShowTabList(false);
}

// ---- the unsaved-changes guard --------------------------------------------------

bool EditorModel::hasUnsavedChanges() const
{
    // Without a selection, a draft and a baseline there is nothing to compare, so nothing counts
    // as unsaved.
    if (!selectedButtonId_ || !draftConfig_ || !initialConfig_)
        return false;
    return EditorRules::draftDiffers(*draftConfig_, *initialConfig_);
}

void EditorModel::setAlert(bool shown)
{
    if (shown == showUnsavedChangesAlert_)
        return;
    showUnsavedChangesAlert_ = shown;
    emit showUnsavedChangesAlertChanged();
    emit changed();
}

// The order decides which action wins if several are held: leaving comes before a BANK change,
// that before a swap. Selection is also the answer when nothing is held, which
// carryOutHeldSelection tolerates.
EditorModel::Held EditorModel::heldAction() const
{
    if (pendingLeave_)
        return Held::leave;
    if (pendingBankTarget_)
        return Held::bank;
    if (pendingSwapTargets_)
        return Held::swap;
    return Held::selection;
}

QString EditorModel::unsavedChangesMessage() const
{
    switch (heldAction()) {
    case Held::bank: return UnsavedChangesPopup::bankSwitchMessage();
    case Held::swap: return UnsavedChangesPopup::swapMessage();
    default: return UnsavedChangesPopup::moveMessage();
    }
}

void EditorModel::clearHeld()
{
    // Every answer ends every held action, so none rides on a later one.
    pendingLeave_ = nullptr;
    // Callers that still need a held value must copy it before clearHeld runs. The drag marks go
    // too, so no cell stays highlighted after the answer.
    pendingBankTarget_.reset();
    pendingSwapTargets_.reset();
    pendingTargetButton_.reset();
    pendingDropURL_.reset();
    dragSourceId_.reset();
    dropTargetId_.reset();
    setAlert(false);
    emit changed();
}

void EditorModel::carryOutHeldSelection()
{
    if (!pendingTargetButton_)
        return;
    // Both values are copied because the calls below emit signals, whose handlers could reset the
    // members. A held address turns into a draft on the target PAD; without one the PAD is simply
    // selected.
    const ButtonConfig p = *pendingTargetButton_;
    const std::optional<QUrl> drop = pendingDropURL_;
    if (drop) {
        draftFromDrop(*drop, p);
        return;
    }
    currentBaseCustomImagePath_.reset();
    setSelection(p.id(), p, p);
    setSelectedPanelMode(PadActionParser::actionMode(p.actionURL));
}

void EditorModel::saveAndContinue() { answerHeld(true); }

void EditorModel::discardAndContinue() { answerHeld(false); }

// Settles the draft first and then carries out what was held. Only a failed save stops the action:
// the header returns to the BANK being edited, and the selection and draft remain.
void EditorModel::answerHeld(bool save)
{
    const Held held = heldAction();
    if (!save) {
        revertPadDraft();
    } else if (saveDraft() == SaveResult::failed) {
        // The draft stays for another try; nothing held is carried out.
        if (pendingBankTarget_)
            writeSelectedPage(currentBank_);
        clearHeld();
        return;
    }
    switch (held) {
    case Held::leave: {
        // Copied, since clearHeld empties the member, and called last, when the selection and the
        // alert are already settled, so that it may start a new request.
        const auto proceed = pendingLeave_;
        clearSelection();
        clearHeld();
        proceed();
        return;
    }
    case Held::bank: {
        const int target = *pendingBankTarget_;
        setShowAppDrawer(false);
        setShowTabList(false);
        clearSelection();
        // Must precede writeSelectedPage: if the writer calls handleBankChange(target), the page
        // then equals currentBank_ and the call ends there instead of starting another change.
        currentBank_ = target;
        clearHeld();
        writeSelectedPage(target);
        return;
    }
    case Held::swap: {
        // The pair is copied out, so the ids stay valid whatever the swap's signals set off.
        const auto [source, target] = *pendingSwapTargets_;
        swapButtons(source, target);
        clearSelection();
        break;
    }
    case Held::selection:
        setShowAppDrawer(false);
        setShowTabList(false);
        carryOutHeldSelection();
        break;
    }
    clearHeld();
}

void EditorModel::cancelPendingAction()
{
    // The selection and its draft are kept. Only a held BANK change involves the header, so only
    // then is the page written again.
    if (pendingBankTarget_)
        writeSelectedPage(currentBank_);
    clearHeld();
}

// Runs proceed at once when there is nothing unsaved. Otherwise it is held until the user saves or
// discards, and it is dropped on cancelling or a failed save. An empty function is ignored.
void EditorModel::requestLeave(std::function<void()> proceed)
{
    if (!proceed)
        return;
    if (!selectedButtonId_ || !hasUnsavedChanges()) {
        proceed();
        return;
    }
    pendingLeave_ = std::move(proceed);
    setAlert(true);
}

// ---- selection and the grid's callbacks ---------------------------------------

void EditorModel::selectPad(const ButtonConfig& config)
{
    const QString id = config.id();
    // Clicking the selected PAD again must not reload it, as that would replace the draft with the
    // stored record.
    if (selectedButtonId_ == id)
        return;
    if (selectedButtonId_ && hasUnsavedChanges()) {
        pendingTargetButton_ = config;
        // A drop held earlier would otherwise turn this plain click into a draft from that
        // address.
        pendingDropURL_.reset();
        setAlert(true);
        return;
    }
    setShowAppDrawer(false);
    setShowTabList(false);
    currentBaseCustomImagePath_.reset();
    setSelection(id, config, config);
    setSelectedPanelMode(PadActionParser::actionMode(config.actionURL));
    for (const QString& line : EditorRules::selectionDump(config))
        logLine(line);
}

void EditorModel::dragStarted(const QString& id)
{
    dragSourceId_ = id;
    emit changed();
}

void EditorModel::dragEnded()
{
    // The marks may already be gone, as after dropReceived, and then no repaint is asked for.
    if (!dragSourceId_ && !dropTargetId_)
        return;
    dragSourceId_.reset();
    dropTargetId_.reset();
    emit changed();
}

void EditorModel::dropEntered(const QString& id)
{
    dropTargetId_ = id;
    emit changed();
}

void EditorModel::dropExited(const QString& id)
{
    // When a drag moves from cell A to cell B, B's entry may arrive before A's exit. The late exit
    // must not clear B's mark.
    if (dropTargetId_ != id)
        return;
    dropTargetId_.reset();
    emit changed();
}

void EditorModel::dropReceived(const QString& text, const QString& targetId)
{
    // The drag is over whatever the user answers, so its marks go before the question is asked.
    // The swap itself waits as a pair of ids.
    dragSourceId_.reset();
    dropTargetId_.reset();
    emit changed();
    if (selectedButtonId_ && hasUnsavedChanges()) {
        pendingSwapTargets_ = std::make_pair(text, targetId);
        setAlert(true);
        return;
    }
    swapButtons(text, targetId);
}

// A drop on the selected PAD asks nothing, because it goes into that PAD's own draft. On another
// PAD with edits pending, both the record and the address are held, and carryOutHeldSelection
// makes the draft later.
void EditorModel::fileURLDropped(const QUrl& url, const ButtonConfig& stored)
{
    // Drafting another PAD would drop unsaved edits: the guard asks first.
    if (selectedButtonId_ && *selectedButtonId_ != stored.id() && hasUnsavedChanges()) {
        pendingTargetButton_ = stored;
        pendingDropURL_ = url;
        setAlert(true);
        return;
    }
    draftFromDrop(url, stored);
}

// ---- saving: the draft's side ----------------------------------------------

bool EditorModel::savePadDraft() { return saveDraft() == SaveResult::saved; }

// True only when a save took place; any other result, failure included, gives false.
bool EditorModel::savePadDraftRemoving(const QStringList& paths) { return saveDraft(paths) == SaveResult::saved; }

void EditorModel::applyDraft(const ButtonConfig& config)
{
    setDraftConfig(config);
    // A picture can be rewritten under the same path, so the cached one is dropped even if the
    // draft compares equal and setDraftConfig did nothing.
    ImageCache::shared().remove(config.iconPath.value_or(QString()));
}

void EditorModel::triggerSaveMacro() { savePadDraft(); }

void EditorModel::postSaveToast() { options_.toasts->post(); }

// ---- copy and keys -----------------------------------------------------------

void EditorModel::copyPad(const ButtonConfig& config)
{
    copiedButtonConfig_ = config;
    config_.setStatusMessage(QStringLiteral("📋 [") + EditorRules::statusName(config) + QStringLiteral("] - Copied to clipboard."));
    emit copiedButtonConfigChanged();
    emit changed();
}

void EditorModel::copySelectedPad()
{
    // While a text field has the focus, copying belongs to the field and not to the PAD.
    if (!selectedButtonId_ || isAnyFieldFocused_)
        return;
    // The draft is preferred, so unsaved edits are copied along; the stored record serves only
    // when there is none.
    if (draftConfig_) {
        copyPad(*draftConfig_);
        return;
    }
    const int i = indexOf(*selectedButtonId_);
    if (i >= 0)
        copyPad(config_.buttons()[i]);
}

void EditorModel::pasteSelectedPad()
{
    if (!selectedButtonId_ || isAnyFieldFocused_ || !copiedButtonConfig_)
        return;
    // The target is looked up by id at the moment of pasting; if its record is gone, nothing
    // happens.
    const int i = indexOf(*selectedButtonId_);
    if (i >= 0)
        pastePad(config_.buttons()[i]);
}

// Returns true when the key was used up, so that the caller passes on only the others. Copy and
// paste on a PAD whose record no longer exists count as unused, unless a draft is there to be
// copied.
bool EditorModel::handleEditorKey(bool escape, bool control, const QString& letter, bool inEditorWindow)
{
    EditorRules::KeyContext context;
    context.hasSelection = selectedButtonId_.has_value();
    context.anyFieldFocused = isAnyFieldFocused_;
    context.hasCopy = copiedButtonConfig_.has_value();
    // While the unsaved-changes question is open, keys are judged as if they came from outside the
    // editor window.
    context.inEditorWindow = inEditorWindow && !showUnsavedChangesAlert_;
    switch (EditorRules::decideKey(escape, control, letter, context)) {
    case EditorRules::KeyAction::pass: return false;
    case EditorRules::KeyAction::revert: revertPadDraft(); return true;
    case EditorRules::KeyAction::copy: {
        if (draftConfig_) {
            copyPad(*draftConfig_);
            return true;
        }
        // Reading the id without a check relies on decideKey choosing copy or paste only when
        // hasSelection is true.
        const int i = indexOf(*selectedButtonId_);
        if (i < 0)
            return false;
        copyPad(config_.buttons()[i]);
        return true;
    }
    case EditorRules::KeyAction::paste: {
        const int i = indexOf(*selectedButtonId_);
        if (i < 0)
            return false;
        pastePad(config_.buttons()[i]);
        return true;
    }
    }
    return false;
}

// ---- undo -----------------------------------------------------------------------

void EditorModel::registerUndo(const QString& text, std::unique_ptr<FileTransaction> files,
                               std::function<void(FileTransaction*)> undo)
{
    // Without an undo list the old files go at once.
    if (QUndoStack* stack = undoStack())
        stack->push(new EditorUndoCommand(text, std::move(files), std::move(undo)));
}

// For the selected PAD the restored record becomes both draft and baseline, so nothing counts as
// unsaved afterwards and any pending edits to it are gone. The id stays the same, so open drawers
// stay open. An undo on another PAD leaves the selection untouched.
void EditorModel::followRestoredRecord(const ButtonConfig& record)
{
    // Otherwise the next Escape, Discard or save would write the undone record again.
    if (selectedButtonId_ != record.id())
        return;
    setSelection(selectedButtonId_, record, record);
}

} // namespace kestrune
