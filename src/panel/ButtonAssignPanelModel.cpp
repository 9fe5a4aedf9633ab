/*
 * Holds the assign panel's state and links it to the editor, which owns the draft, the selected
 * mode and the flags of the App and TabList drawers. Changes to those go to the editor, and its
 * signals bring them back here, where they are passed on to the view. The other drawer flags,
 * anchors and focus fields live in this object. When the PAD's id changes, the mode follows its
 * URL, the mode cache is emptied and a new icon search starts. Whatever feeds the editor's
 * field-focus flag has to end in updateAnyFieldFocus.
 */
#include "panel/ButtonAssignPanelModel.h"

#include "link/wifi/MultipeerHostManager.h"
#include "model/ConfigManager.h"
#include "model/PadActionParser.h"

namespace kestrune {

// The order matters: ButtonAssignPanel uses a word's position as tab index and as index of the
// mode's content, so CONTROL has to stay at 1.
const QStringList& ButtonAssignPanelModel::modeWords()
{
    static const QStringList words = {"TRIGGER", "CONTROL", "MONITOR", "WORKSPACE", "TRACKPAD"};
    return words;
}

// Matches modeWords position by position: WORK at 3 labels WORKSPACE.
const QStringList& ButtonAssignPanelModel::modeLabels()
{
    static const QStringList labels = {"TRIG", "CTRL", "MON", "WORK", "TrackPad"};
    return labels;
}

ButtonAssignPanelModel::ButtonAssignPanelModel(EditorModel& editor, ConfigManager& config,
                                               MultipeerHostManager* host, QObject* parent)
    : QObject(parent)
    , editor_(editor)
    , config_(config)
    , host_(host)
    , iconSearch_([this](const QString& text) { setStatusMessage(text); })
    , tabScan_([this](const QString& text) { setStatusMessage(text); })
{
    // Seeds what counts as already shown, so that the first draft signal for the same PAD is not
    // taken for a change of PAD.
    shownPadId_ = binding().id();
    shownMode_ = selectedMode();
    connect(&editor_, &EditorModel::draftConfigChanged, this, &ButtonAssignPanelModel::onDraftConfigChanged);
    connect(&editor_, &EditorModel::selectedButtonIdChanged, this, &ButtonAssignPanelModel::selectedPadChanged);
    connect(&editor_, &EditorModel::selectedPanelModeChanged, this,
            &ButtonAssignPanelModel::onSelectedModeChanged);
    const std::pair<void (EditorModel::*)(), PanelDrawer> editorFlags[] = {
        {&EditorModel::showAppDrawerChanged, PanelDrawer::App},
        {&EditorModel::showTabListChanged, PanelDrawer::TabList}};
    for (auto [signal, drawer] : editorFlags)
        connect(&editor_, signal, this, [this, drawer] {
            // forwarded_ is set only while setDrawerOpen is calling the editor; a change the
            // editor makes by itself finds it empty and is recorded as None.
            drawerAnimation_[size_t(drawer)] = latestAnimation_ = forwarded_.value_or(FlagAnimation::None);
            updateAnyFieldFocus();
            emit drawersChanged();
        });
}

ButtonAssignPanelModel::~ButtonAssignPanelModel() { iconSearch_.cancel(); }

// Null if no host was given, and also once the host has been destroyed, since host_ is a QPointer.
MultipeerHostManager* ButtonAssignPanelModel::hostManager() const { return host_; }

// ---- the draft ---------------------------------------------------------------

void ButtonAssignPanelModel::writeBinding(const ButtonConfig& record) { editor_.setDraftConfig(record); }

void ButtonAssignPanelModel::applyDraft() { editor_.applyDraft(binding()); }

// applyDraft reads the draft back from the editor, so the write has to come first, or the old
// record would be handed over.
void ButtonAssignPanelModel::editDraft(const ButtonConfig& record)
{
    writeBinding(record);
    applyDraft();
}

void ButtonAssignPanelModel::setStatusMessage(const QString& text) { config_.setStatusMessage(text); }

void ButtonAssignPanelModel::onDraftConfigChanged()
{
    emit draftChanged();
    const QString id = binding().id();
    if (id != shownPadId_) {
        // Stored before the handler runs: if following the URL changes the draft again, the nested
        // signal finds the same id and does not start a second reset.
        shownPadId_ = id;
        padIdentifierChanged();
    }
}

// ---- lifecycle ---------------------------------------------------------------

void ButtonAssignPanelModel::setModeFromURL()
{
    followActionURLMode();
    // Read after the mode has followed the URL. For a PAD of another mode the trackpad settings
    // keep their previous values.
    if (selectedMode() == u"TRACKPAD")
        parseTrackpadURL(binding().actionURL);
}

void ButtonAssignPanelModel::panelAppeared()
{
    setModeFromURL();
    iconSearch_.searchIconCandidates(binding().actionURL);
}

// The cache is emptied after the mode change, so nothing stored during that change carries over to
// the new PAD. The previous PAD's search is cancelled before the new one starts.
void ButtonAssignPanelModel::padIdentifierChanged()
{
    setModeFromURL();
    modeCache_.clear();
    iconSearch_.cancel();
    iconSearch_.searchIconCandidates(binding().actionURL);
}

// The editor's selection and draft signals may come in either order, and both orders end in one
// reset per PAD. The App, TabList and Pad drawers are not closed here.
void ButtonAssignPanelModel::selectedPadChanged()
{
    for (PanelDrawer d : {PanelDrawer::Monitor, PanelDrawer::Control, PanelDrawer::Icon, PanelDrawer::ColorPicker})
        setDrawerOpen(d, false);
    // A new PAD's draft may already be in place: its handler runs now, and
    // its search is the one search of the new selection.
    const QString id = binding().id();
    if (id != shownPadId_) {
        // With the id recorded, a draft signal that follows for this PAD finds nothing new and
        // does not search again.
        shownPadId_ = id;
        return padIdentifierChanged();
    }
    // The draft still has the id already shown. If the new PAD's draft arrives later,
    // onDraftConfigChanged does the full reset then.
    editor_.setSelectedPanelMode(PadActionParser::actionMode(binding().actionURL));
    iconSearch_.searchIconCandidates(binding().actionURL);
}

// ---- drawers and anchors -------------------------------------------------------

bool ButtonAssignPanelModel::isDrawerOpen(PanelDrawer drawer) const
{
    switch (drawer) {
    case PanelDrawer::App:
        return editor_.showAppDrawer();
    case PanelDrawer::TabList:
        return editor_.showTabList();
    default:
        return drawerOpen_[size_t(drawer)];
    }
}

void ButtonAssignPanelModel::setDrawerOpen(PanelDrawer drawer, bool open, FlagAnimation animation)
{
    if (isDrawerOpen(drawer) == open)
        return;
    // The editor's two flags come back through its signals.
    if (drawer == PanelDrawer::App || drawer == PanelDrawer::TabList) {
        // Carries the animation across the editor's signal, whose handler runs inside the setter
        // call. Closing App with EaseOut sets this, the handler stores EaseOut for App, and the
        // reset below keeps it from a later change.
        forwarded_ = animation;
        if (drawer == PanelDrawer::App)
            editor_.setShowAppDrawer(open);
        else
            editor_.setShowTabList(open);
        forwarded_.reset();
        // The handler has already updated the focus flag and emitted drawersChanged; going on
        // would signal twice.
        return;
    }
    drawerOpen_[size_t(drawer)] = open;
    drawerAnimation_[size_t(drawer)] = latestAnimation_ = animation;
    updateAnyFieldFocus();
    emit drawersChanged();
}

// Asks isDrawerOpen and not the array, because two of the flags are kept by the editor.
bool ButtonAssignPanelModel::isAnyDrawerOpen() const
{
    for (int i = 0; i < panelDrawerCount; ++i)
        if (isDrawerOpen(PanelDrawer(i)))
            return true;
    return false;
}

// Drawers already closed return early and keep their last animation; each open one sends its own
// drawersChanged.
void ButtonAssignPanelModel::closeAllDrawers(FlagAnimation animation)
{
    for (int i = 0; i < panelDrawerCount; ++i)
        setDrawerOpen(PanelDrawer(i), false, animation);
}

void ButtonAssignPanelModel::capturedAppsPressed()
{
    setDrawerOpen(PanelDrawer::TabList, false);
    toggleDrawer(PanelDrawer::App);
}

void ButtonAssignPanelModel::getBrowserTabPressed()
{
    bool showTabList = isDrawerOpen(PanelDrawer::TabList);
    bool showAppDrawer = isDrawerOpen(PanelDrawer::App);
    // The scan works on local copies of the two flags. Writing them back through setDrawerOpen
    // signals only those that changed.
    tabScan_.getBrowserTabPressed(showTabList, showAppDrawer);
    setDrawerOpen(PanelDrawer::App, showAppDrawer);
    setDrawerOpen(PanelDrawer::TabList, showTabList);
}

// Shares drawersChanged with the drawers but is not one of them: it does not count in
// isAnyDrawerOpen or in the field-focus flag.
void ButtonAssignPanelModel::setShowClearConfirm(bool show)
{
    if (show == showClearConfirm_)
        return;
    showClearConfirm_ = show;
    emit drawersChanged();
}

// One moved control makes the panel store every visible anchor again, so equal rectangles have to
// end here without a signal.
void ButtonAssignPanelModel::setAnchorRect(PanelAnchor anchor, const QRectF& rect)
{
    QRectF& held = anchors_[size_t(anchor)];
    if (held == rect)
        return;
    held = rect;
    emit anchorsChanged();
}

PanelAnchor ButtonAssignPanelModel::anchorOf(PanelDrawer drawer)
{
    switch (drawer) {
    case PanelDrawer::App:
        return PanelAnchor::AppDrawer;
    case PanelDrawer::TabList:
        return PanelAnchor::UrlDrawer;
    case PanelDrawer::Monitor:
        return PanelAnchor::MonitorDrawer;
    case PanelDrawer::Control:
        return PanelAnchor::ControlDrawer;
    case PanelDrawer::Pad:
        return PanelAnchor::PadDrawer;
    case PanelDrawer::Icon:
        return PanelAnchor::IconDrawer;
    case PanelDrawer::ColorPicker:
        break;
    }
    return PanelAnchor::ColorPicker;
}

// With the colour picker and the icon drawer both open the result is empty; with the colour picker
// alone it is the colour row's rectangle.
QRectF ButtonAssignPanelModel::dimmingHole() const
{
    if (!isDrawerOpen(PanelDrawer::ColorPicker))
        return {};
    for (int i = 0; i < panelDrawerCount; ++i)
        if (PanelDrawer(i) != PanelDrawer::ColorPicker && isDrawerOpen(PanelDrawer(i)))
            return {};
    return anchorRect(PanelAnchor::ColorPicker);
}

// Works on a copy of the draft, so the page is kept and the draft is untouched. PAD numbers start
// at 1 and indexes at 0: n = 1 asks for index 0.
QString ButtonAssignPanelModel::padIdentifierInShownBank(int n) const
{
    ButtonConfig pad = binding();
    pad.index = n - 1;
    return pad.id();
}

// Does nothing when the editor has no stored record for that position.
void ButtonAssignPanelModel::selectPadInShownBank(int n)
{
    if (const auto stored = editor_.storedConfig(int(binding().page), n - 1))
        editor_.selectPad(*stored);
}

// ---- focus ---------------------------------------------------------------------

void ButtonAssignPanelModel::setFocusedField(std::optional<FocusableField> field)
{
    if (field == focusedField_)
        return;
    // Kept for the test below, which needs to know which field was left.
    const auto old = focusedField_;
    focusedField_ = field;
    emit focusedFieldChanged();
    // Every text field counts in every mode: copy and paste belong to the
    // field the user types in.
    updateAnyFieldFocus();
    // The target field's own handlers run while it is shown.
    if (selectedMode() != u"TRIGGER" || old != FocusableField::actionURL || field)
        return;
    // Reached only in TRIGGER when actionURL gives up the focus to no named field; moving straight
    // to label or emoji returns above.
    followActionURLMode();
    searchForFocusLoss();
}

void ButtonAssignPanelModel::followActionURLMode()
{
    editor_.setSelectedPanelMode(PadActionParser::actionMode(binding().actionURL));
}

void ButtonAssignPanelModel::setTextInputFocused(bool focused)
{
    if (focused == textInputFocused_)
        return;
    textInputFocused_ = focused;
    updateAnyFieldFocus();
}

void ButtonAssignPanelModel::searchForFocusLoss()
{
    const QString text = binding().actionURL.trimmed();
    if (text.isEmpty() || !(text.startsWith(u"http") || text.endsWith(u".app") || text.contains(u'/')))
        return;
    iconSearch_.cancel();
    // Set before the search starts, so that it cannot overwrite a message from the search.
    setStatusMessage(QStringLiteral("Finding icon..."));
    iconSearch_.searchIconCandidates(text, iconSearch_.usualCompletion());
}

void ButtonAssignPanelModel::setDrawerSearchFocused(bool focused)
{
    if (focused == drawerSearchFocused_)
        return;
    drawerSearchFocused_ = focused;
    emit drawerSearchFocusedChanged();
    updateAnyFieldFocus();
}

// Recomputed from all four sources, so closing a drawer does not clear the flag while a text field
// still has the keyboard.
void ButtonAssignPanelModel::updateAnyFieldFocus()
{
    editor_.setAnyFieldFocused(isAnyDrawerOpen() || drawerSearchFocused_ || focusedField_.has_value()
                               || textInputFocused_);
}

// ---- small state -----------------------------------------------------------------

void ButtonAssignPanelModel::setLastJumped(const QString& letter, int index)
{
    if (letter == lastJumpedLetter_ && index == lastJumpedIndex_)
        return;
    lastJumpedLetter_ = letter;
    lastJumpedIndex_ = index;
    emit lastJumpedChanged();
}

void ButtonAssignPanelModel::setColorPickerMode(ColorEditMode mode)
{
    if (mode == colorPickerMode_)
        return;
    colorPickerMode_ = mode;
    emit colorPickerChanged();
}

// Shares colorPickerChanged with setColorPickerMode, so changing both sends the signal twice.
void ButtonAssignPanelModel::setInitialColorForPicker(const std::optional<QString>& color)
{
    if (color == initialColorForPicker_)
        return;
    initialColorForPicker_ = color;
    emit colorPickerChanged();
}

// Changes the settings only; the draft's URL is not rewritten here.
void ButtonAssignPanelModel::setTrackpad(const TrackpadSettings& settings)
{
    if (settings == trackpad_)
        return;
    trackpad_ = settings;
    emit trackpadChanged();
}

// Signals on every call, as the counter has a new value each time.
void ButtonAssignPanelModel::bumpWorkspaceCaptureRevision()
{
    ++workspaceCaptureRevision_;
    emit workspaceCaptureRevisionChanged();
}

// Unlike the search on focus loss, this takes the text as given, with no check of its form, and
// does not cancel a running search itself.
void ButtonAssignPanelModel::promptRecommendedIcon(const QString& text)
{
    setStatusMessage(QStringLiteral("Finding icon..."));
    iconSearch_.searchIconCandidates(text, iconSearch_.usualCompletion());
}

} // namespace kestrune
