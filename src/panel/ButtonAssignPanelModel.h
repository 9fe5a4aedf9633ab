#pragma once
#include "model/ButtonConfig.h"
#include "editor/EditorModel.h"
#include "panel/BrowserTabScanModel.h"
#include "panel/IconCandidateSearch.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kestrune {

class ConfigManager;
class MultipeerHostManager;

// The seven pickers of the panel's overlay layer, in their stacking order
// (the colour picker and the icon drawer are lifted above the rest).
enum class PanelDrawer { App, TabList, Monitor, Control, Pad, Icon, ColorPicker };
inline constexpr int panelDrawerCount = 7;

// The animation a flag changes in, which its view comes or goes with:
// none, the openers' 0.1 s ease-in or the closers' 0.15 s ease-out.
enum class FlagAnimation { None, EaseIn, EaseOut };

// The controls whose frame, measured in the panel's band stack, places a
// picker: the header PAD button, "Captured Apps", "Get Browser Tab", the
// MONITOR and CONTROL picker buttons, "Set Image" and the colour row.
enum class PanelAnchor { PadDrawer, AppDrawer, UrlDrawer, MonitorDrawer, ControlDrawer, IconDrawer, ColorPicker };
inline constexpr int panelAnchorCount = 7;

// The panel's text fields that take the keyboard.
enum class FocusableField { label, emoji, actionURL };
// Which of the PAD's colours the colour picker edits.
enum class ColorEditMode { background, border, font };

// The TRACKPAD editor's settings, kept by the panel across PADs.
struct TrackpadSettings {
    QString trackpadExpandSize = QStringLiteral("3x3");
    double trackpadAccel = 1.0;
    bool trackpadDrag = true;
    bool trackpadNaturalScroll = true;
    bool trackpadGestures = true;
    QString trackpad3Up = QStringLiteral("sys://none");
    QString trackpad3Down = QStringLiteral("sys://none");
    QString trackpad3Left = QStringLiteral("sys://none");
    QString trackpad3Right = QStringLiteral("sys://none");
    bool operator==(const TrackpadSettings&) const = default;
};

// The assign panel without its view: the state it keeps for one panel on
// screen, the editor's draft and state it reaches through the editor, the
// mode switch with its cache, the footer actions, the drawer flags and
// their anchors, the focus rule, the icon suggestions and the tab scan.
// Selecting another PAD keeps the same model; its handlers reset what
// belongs to the PAD. Main thread.
class ButtonAssignPanelModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* testFirePeerName = "Mac (TEST FIRE)";
    static constexpr int64_t defaultDebounceMs = 250;
    // What a fresh switch to TRACKPAD loads into the settings.
    static constexpr const char* defaultTrackpadURL =
        "sys://trackpad?expand=3x3&accel=1.0&naturalScroll=true&gestures=true&drag=true";
    // The five mode words with the tab labels, left to right.
    static const QStringList& modeWords();  // "TRIGGER", "CONTROL", "MONITOR", "WORKSPACE", "TRACKPAD"
    static const QStringList& modeLabels(); // "TRIG", "CTRL", "MON", "WORK", "TrackPad"

    // host may be null: TEST FIRE then does nothing.
    ButtonAssignPanelModel(EditorModel& editor, ConfigManager& config, MultipeerHostManager* host,
                           QObject* parent = nullptr);
    ~ButtonAssignPanelModel() override;

    EditorModel& editor() const { return editor_; }
    ConfigManager& configManager() const { return config_; }
    MultipeerHostManager* hostManager() const;

    // ---- the draft ---------------------------------------------------------
    // The PAD being edited (a blank record while the editor has no draft).
    ButtonConfig binding() const { return editor_.draftBinding(); }
    // Replaces the draft.
    void writeBinding(const ButtonConfig& record);
    // Hands the draft back to the editor (after a section changed it).
    void applyDraft();
    // Writes the record and hands it back: a section's usual edit.
    void editDraft(const ButtonConfig& record);
    void setStatusMessage(const QString& text);

    // ---- modes -------------------------------------------------------------
    QString selectedMode() const { return editor_.selectedPanelMode(); }
    // A mode tab: a new mode runs the mode switch; the current one does nothing.
    void selectMode(const QString& mode);
    // The mode switch, run for every change of the selected mode.
    void applyModeDefaults(const QString& previous, const QString& next);
    // The switch changes nothing when the URL already belongs to the mode.
    static bool modeSwitchSkipped(const QString& actionURL, const QString& mode);
    // The draft with the fresh defaults of a mode.
    static ButtonConfig freshModeRecord(const ButtonConfig& draft, const QString& mode);
    const QHash<QString, ButtonConfig>& modeCache() const { return modeCache_; }

    // ---- lifecycle ---------------------------------------------------------
    // The panel came on screen.
    void panelAppeared();

    // ---- footer ------------------------------------------------------------
    void cancelDraftEdits();
    void applyDraftEdits();
    void requestClearPad();
    // The confirmed clear: the PAD's record, icon and window layout go; one
    // Undo of the editor brings all three back.
    void clearPad();
    void testFirePad();
    // What Clear leaves of a draft.
    static ButtonConfig clearedRecord(const ButtonConfig& draft);

    // ---- drawers and anchors -----------------------------------------------
    bool isDrawerOpen(PanelDrawer drawer) const;
    void setDrawerOpen(PanelDrawer drawer, bool open, FlagAnimation animation = FlagAnimation::None);
    void toggleDrawer(PanelDrawer drawer, FlagAnimation animation = FlagAnimation::None)
    {
        setDrawerOpen(drawer, !isDrawerOpen(drawer), animation);
    }
    bool isAnyDrawerOpen() const;
    // The mask's click (ease-out) and Escape (none): the seven flags go
    // down; the clear confirmation stays.
    void closeAllDrawers(FlagAnimation animation = FlagAnimation::None);
    // The animation of the latest change of a drawer's flag, and of any of
    // the seven (a change the editor makes itself has none).
    FlagAnimation drawerAnimation(PanelDrawer drawer) const { return drawerAnimation_[size_t(drawer)]; }
    FlagAnimation latestDrawerAnimation() const { return latestAnimation_; }
    void togglePadDrawer() { toggleDrawer(PanelDrawer::Pad); }
    // "Captured Apps": the tab list closes, the application drawer toggles.
    void capturedAppsPressed();
    // "Get Browser Tab": an open tab list closes; otherwise the application
    // drawer closes and a scan starts, which opens the tab list.
    void getBrowserTabPressed();
    bool showClearConfirm() const { return showClearConfirm_; }
    void setShowClearConfirm(bool show);

    QRectF anchorRect(PanelAnchor anchor) const { return anchors_[size_t(anchor)]; }
    void setAnchorRect(PanelAnchor anchor, const QRectF& rect);
    // The anchor each drawer is placed against (none for the clear confirmation).
    static PanelAnchor anchorOf(PanelDrawer drawer);
    // The mask's hole: the colour row while the colour picker is the only
    // thing open, else the zero rectangle.
    QRectF dimmingHole() const;

    // The PAD drawer's pick: PAD n (1 to 30) of the BANK being edited,
    // selected as a click on its cell would (the unsaved-changes guard asks first).
    QString padIdentifierInShownBank(int n) const;
    void selectPadInShownBank(int n);

    // ---- focus -------------------------------------------------------------
    std::optional<FocusableField> focusedField() const { return focusedField_; }
    void setFocusedField(std::optional<FocusableField> field);
    bool isDrawerSearchFocused() const { return drawerSearchFocused_; }
    void setDrawerSearchFocused(bool focused);
    // Any text input of the panel, its editors and its drawers holds the
    // keyboard (the view watches them all, named fields or not).
    bool isTextInputFocused() const { return textInputFocused_; }
    void setTextInputFocused(bool focused);
    // isAnyFieldFocused := a drawer is open, the drawer's search field or a
    // text field of the panel has the keyboard.
    void updateAnyFieldFocus();
    // The mode follows the draft's address: once the user has finished the
    // target (Return, the field losing the keyboard, Apply), and at once
    // for a change that did not come key by key.
    void followActionURLMode();

    // ---- the application drawer's memory -----------------------------------
    QString lastJumpedLetter() const { return lastJumpedLetter_; }
    int lastJumpedIndex() const { return lastJumpedIndex_; }
    void setLastJumped(const QString& letter, int index);

    // ---- colour picker -----------------------------------------------------
    ColorEditMode colorPickerMode() const { return colorPickerMode_; }
    void setColorPickerMode(ColorEditMode mode);
    std::optional<QString> initialColorForPicker() const { return initialColorForPicker_; }
    void setInitialColorForPicker(const std::optional<QString>& color);

    // ---- TRACKPAD and WORKSPACE editors -----------------------------------
    const TrackpadSettings& trackpad() const { return trackpad_; }
    void setTrackpad(const TrackpadSettings& settings);
    // Loads the settings from a trackpad URL (the TRACKPAD editor's reading).
    void parseTrackpadURL(const QString& url);
    // Writes the draft's trackpad URL from the settings (a trackpad PAD only).
    void buildTrackpadURL();
    // A user's edit of the settings: kept, then the URL rebuilt.
    void editTrackpad(const TrackpadSettings& settings);
    int workspaceCaptureRevision() const { return workspaceCaptureRevision_; }
    void bumpWorkspaceCaptureRevision();

    // ---- icon suggestions and the tab scan ---------------------------------
    IconCandidateSearch& iconSearch() { return iconSearch_; }
    BrowserTabScanModel& tabScan() { return tabScan_; }
    // The application and browser-tab drawers' hand-over of a pick.
    void promptRecommendedIcon(const QString& text);

signals:
    void draftChanged();
    void selectedModeChanged();
    void drawersChanged();
    void anchorsChanged();
    void focusedFieldChanged();
    void drawerSearchFocusedChanged();
    void lastJumpedChanged();
    void colorPickerChanged();
    void trackpadChanged();
    void workspaceCaptureRevisionChanged();

private:
    void onDraftConfigChanged();
    void onSelectedModeChanged();
    void padIdentifierChanged();
    void selectedPadChanged();
    void setModeFromURL();
    void searchForFocusLoss();

    EditorModel& editor_;
    ConfigManager& config_;
    QPointer<MultipeerHostManager> host_;
    IconCandidateSearch iconSearch_;
    BrowserTabScanModel tabScan_;

    QString shownPadId_;
    QString shownMode_;
    QHash<QString, ButtonConfig> modeCache_;
    std::array<bool, panelDrawerCount> drawerOpen_ {};
    std::array<FlagAnimation, panelDrawerCount> drawerAnimation_ {};
    FlagAnimation latestAnimation_ = FlagAnimation::None;
    // The animation of a change handed to the editor, while it reports back.
    std::optional<FlagAnimation> forwarded_;
    bool showClearConfirm_ = false;
    std::array<QRectF, panelAnchorCount> anchors_ {};
    std::optional<FocusableField> focusedField_;
    bool drawerSearchFocused_ = false;
    bool textInputFocused_ = false;
    QString lastJumpedLetter_;
    int lastJumpedIndex_ = 0;
    ColorEditMode colorPickerMode_ = ColorEditMode::background;
    std::optional<QString> initialColorForPicker_;
    TrackpadSettings trackpad_;
    int workspaceCaptureRevision_ = 0;
};

} // namespace kestrune
