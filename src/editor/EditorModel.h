#pragma once
#include "editor/EditorRules.h"
#include "model/AppDrawerItem.h"
#include "model/ButtonConfig.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QUndoStack;

namespace kestrune {

class AppCatalog;
class ConfigManager;
class FileTransaction;
class SaveToastCenter;
struct AppEntry;

// What the automatic icon of a PAD is drawn from: the PAD face at 256 x 256
// with the colours of the rendered-face palette.
struct PadFaceRequest {
    QString emoji; // trimmed
    QString label;
    std::optional<QString> iconColor; // token, white when it names none
    std::optional<QString> fillColor; // token, clear when it names none
    QImage picture;                   // null: none
    bool isTrackpad = false;
};
// Draws the face into a 256 x 256 image at scale 1; null when it cannot.
using PadFaceRenderer = std::function<QImage(const PadFaceRequest&)>;

// The editor's reach into the peer host.
struct EditorHostHooks {
    std::function<void()> loadConfigCache; // after a save, swap or paste and a paste's undo
    std::function<void()> syncToPeers;     // after the undo of a save or a swap
};

// What an editor model is given besides the store.
struct EditorModelOptions {
    EditorHostHooks host;
    // The window's undo list, asked at each registration; none: no undo.
    std::function<QUndoStack*()> undoStack;
    PadFaceRenderer renderFace;    // EditorModel::renderPadFace by default
    std::function<qint64()> nowMs; // milliseconds since 1970; the wall clock by default
    AppCatalog* catalog = nullptr;     // AppCatalog::shared() by default
    SaveToastCenter* toasts = nullptr; // SaveToastCenter::shared() by default
};

// The state and the operations of the PAD editor of the Assign tab: the
// selection and its draft, the unsaved-changes guard, saving, reverting,
// swapping, copy and paste, drafting from dropped files, the application
// list, and the undo steps of the operations that change stored PADs. The
// view shows it and forwards clicks, drops and keys; the assign panel edits
// the draft through it. Main thread.
class EditorModel : public QObject {
    Q_OBJECT
public:
    using Options = EditorModelOptions;
    // The undo steps a window keeps: a step holds the files it replaced.
    static constexpr int undoSteps = 50;

    explicit EditorModel(ConfigManager& config, Options options = {}, QObject* parent = nullptr);
    ~EditorModel() override;

    ConfigManager& configManager() const { return config_; }

    // ---- state ----------------------------------------------------------
    const std::optional<QString>& selectedButtonId() const { return selectedButtonId_; }
    const std::optional<ButtonConfig>& draftConfig() const { return draftConfig_; }
    const std::optional<ButtonConfig>& initialConfig() const { return initialConfig_; }
    const std::optional<QString>& currentBaseCustomImagePath() const { return currentBaseCustomImagePath_; }
    const std::optional<ButtonConfig>& copiedButtonConfig() const { return copiedButtonConfig_; }
    const std::optional<QString>& dragSourceId() const { return dragSourceId_; }
    const std::optional<QString>& dropTargetId() const { return dropTargetId_; }
    int currentBank() const { return currentBank_; }
    int selectedPage() const { return selectedPage_; }

    // The fields the assign panel binds to.
    bool isAnyFieldFocused() const { return isAnyFieldFocused_; }
    void setAnyFieldFocused(bool focused);
    bool showAppDrawer() const { return showAppDrawer_; }
    void setShowAppDrawer(bool show);
    bool showTabList() const { return showTabList_; }
    void setShowTabList(bool show);
    const QString& appDrawerFilter() const { return appDrawerFilter_; }
    void setAppDrawerFilter(const QString& filter);
    const QString& selectedPanelMode() const { return selectedPanelMode_; }
    void setSelectedPanelMode(const QString& mode);
    const QList<AppDrawerItem>& appDrawerItems() const { return appDrawerItems_; }
    QUndoStack* undoStack() const;

    // The PAD face of the grid at 256 x 256, scale 1, in the face icon's palette.
    static QImage renderPadFace(const PadFaceRequest& request);

    // The blank record a binding reads while there is no draft.
    static ButtonConfig blankRecord();
    // The draft as the panel reads it: the blank record while there is none.
    ButtonConfig draftBinding() const { return draftConfig_.value_or(blankRecord()); }
    // Writing the draft (the panel's binding); none ends it.
    void setDraftConfig(const std::optional<ButtonConfig>& draft);

    // ---- the grid ---------------------------------------------------------
    // The first stored PAD at that BANK and index.
    std::optional<ButtonConfig> storedConfig(int bank, int index) const;
    // The record a cell shows: the draft for the selected PAD, else the stored one.
    ButtonConfig cellConfig(const ButtonConfig& stored) const;
    bool isSelected(const QString& id) const { return selectedButtonId_ == id; }
    // Selected, dragged or dropped onto: drawn above the others.
    bool isActiveCell(const QString& id) const;

    // ---- the BANK binding -------------------------------------------------
    // The main window's selected BANK: write puts a value back into it.
    void bindSelectedPage(int page, std::function<void(int)> write);
    // The editor came on screen: the BANK edited is the one shown.
    void appeared();
    void handleBankChange(int page);

    // ---- the unsaved-changes guard ----------------------------------------
    bool hasUnsavedChanges() const;
    bool showUnsavedChangesAlert() const { return showUnsavedChangesAlert_; }
    QString unsavedChangesMessage() const;
    const std::optional<ButtonConfig>& pendingTargetButton() const { return pendingTargetButton_; }
    const std::optional<std::pair<QString, QString>>& pendingSwapTargets() const { return pendingSwapTargets_; }
    const std::optional<int>& pendingBankTarget() const { return pendingBankTarget_; }
    // The pop-up's answers; it has closed itself before it calls them.
    void saveAndContinue();
    void discardAndContinue();
    void cancelPendingAction();
    // Leaving the editor (another tab, the window closing): proceed runs at
    // once without unsaved changes, else after Save or Discard.
    void requestLeave(std::function<void()> proceed);

    // ---- selection and the grid's callbacks ---------------------------------
    void selectPad(const ButtonConfig& config);
    void dragStarted(const QString& id);
    // A drag that began on a cell ended, dropped anywhere or cancelled.
    void dragEnded();
    void dropEntered(const QString& id);
    void dropExited(const QString& id);
    // A text dropped on the cell of targetId: a PAD identifier swaps.
    void dropReceived(const QString& text, const QString& targetId);
    // A file, folder, application or web address dropped on a cell: the
    // stored PAD of that cell becomes a TRIGGER draft for it.
    void fileURLDropped(const QUrl& url, const ButtonConfig& stored);

    // ---- saving -------------------------------------------------------------
    // True when the draft was stored and "config.json" written.
    bool savePadDraft();
    // The same, and the files at these absolute paths go in the same step
    // (and come back with its undo): Clear's icon and layout.
    bool savePadDraftRemoving(const QStringList& paths);
    void revertPadDraft();
    // The panel hands back an edited record.
    void applyDraft(const ButtonConfig& config);
    // The shortcut editor's save request.
    void triggerSaveMacro();

    // ---- swapping, copy and paste -------------------------------------------
    bool swapButtons(const QString& sourceId, const QString& targetId);
    void copyPad(const ButtonConfig& config);
    void copySelectedPad();
    void pasteSelectedPad();
    bool pastePad(const ButtonConfig& target);
    // A key of the application while the editor is shown; true: consumed.
    bool handleEditorKey(bool escape, bool control, const QString& letter, bool inEditorWindow);

    // ---- the application list ------------------------------------------------
    // The default file manager first, then the installed applications, in
    // case-insensitive order of their names, equal names as found; icons
    // from image files of that icon theme. Any thread.
    static QList<AppDrawerItem> scanApplications(AppCatalog& catalog, const QString& iconTheme = {});
    // The list of this process once a scan has finished.
    static QList<AppDrawerItem> cachedApplications();
    static void clearApplicationCacheForTesting();

signals:
    // Any field the view shows changed.
    void changed();
    void selectedButtonIdChanged();
    void draftConfigChanged();
    void anyFieldFocusedChanged();
    void showAppDrawerChanged();
    void showTabListChanged();
    void appDrawerFilterChanged();
    void selectedPanelModeChanged();
    void appDrawerItemsChanged();
    void showUnsavedChangesAlertChanged();
    void copiedButtonConfigChanged();

private:
    struct FilePlan;
    enum class Held { leave, bank, swap, selection };
    enum class SaveResult { nothing, saved, failed };

    int indexOf(const QString& id) const;
    qint64 nowMs() const;
    void setSelection(const std::optional<QString>& id, const std::optional<ButtonConfig>& draft,
                      const std::optional<ButtonConfig>& initial);
    void clearSelection();
    void refreshBaseImagePath();
    void setAlert(bool shown);
    void writeSelectedPage(int page);
    Held heldAction() const;
    void clearHeld();
    void carryOutHeldSelection();
    // The popup's Save (true) or Discard, then what was held.
    void answerHeld(bool save);
    void postSaveToast();
    SaveResult saveDraft(const QStringList& alsoRemove = {});
    void loadApplicationList();
    void draftFromDrop(const QUrl& url, const ButtonConfig& stored);
    void extractAppIcon(const AppEntry& entry);
    void applyExtractedIcon(const QString& id, const QString& fileName);
    // Draws the face for a record into the plan; the new icon path or none.
    std::optional<QString> renderAutoIcon(FilePlan& plan, const ButtonConfig& pad, const QString& id,
                                          const QString& emoji, const std::optional<QString>& base, qint64 ms);
    // Stores the records, writes "config.json" and lands the plan's files,
    // or puts the records back; true when all of it happened.
    bool storeAndCommit(const QList<std::pair<int, ButtonConfig>>& records, FilePlan& plan);
    void registerUndo(const QString& text, std::unique_ptr<FileTransaction> files,
                      std::function<void(FileTransaction*)> undo);
    // After an undo wrote a record back: the selected PAD's draft follows.
    void followRestoredRecord(const ButtonConfig& record);

    ConfigManager& config_;
    Options options_;

    std::optional<QString> selectedButtonId_;
    std::optional<ButtonConfig> draftConfig_;
    bool isAnyFieldFocused_ = false;
    bool showAppDrawer_ = false;
    bool showTabList_ = false;
    QList<AppDrawerItem> appDrawerItems_;
    QString appDrawerFilter_;
    bool showUnsavedChangesAlert_ = false;
    std::optional<ButtonConfig> pendingTargetButton_;
    std::optional<QUrl> pendingDropURL_; // a drop drafting the held PAD
    std::optional<std::pair<QString, QString>> pendingSwapTargets_;
    std::optional<int> pendingBankTarget_;
    std::function<void()> pendingLeave_;
    int currentBank_ = 1;
    int selectedPage_ = 1;
    std::function<void(int)> writeSelectedPage_;
    std::optional<ButtonConfig> initialConfig_;
    std::optional<QString> currentBaseCustomImagePath_;
    std::optional<ButtonConfig> copiedButtonConfig_;
    std::optional<QString> dropTargetId_;
    std::optional<QString> dragSourceId_;
    QString selectedPanelMode_ = QStringLiteral("TRIGGER");
    bool scanning_ = false;
    // Pictures taken from dropped applications for the current draft; a
    // revert removes those the stored PAD does not use.
    QSet<QString> extractedForDraft_;
};

} // namespace kestrune
