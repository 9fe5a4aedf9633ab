#pragma once
#include "widgets/EditorLeaveGuard.h"
#include "editor/AssignPanelStandIn.h"
#include "editor/DraggableButtonGridCell.h"
#include "editor/EditorModel.h"
#include "editor/EditorRules.h"
#include "widgets/ModalPopups.h"

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <array>
#include <memory>

class QSvgRenderer;

namespace kestrune {

class ConfigManager;
class MultipeerHostManager;
class SaveToastOverlay;

// The Assign tab's PAD editor: the 30 PADs of the BANK shown as a 6 x 5
// grid, a divider, and the right-hand column with the assign panel of the
// selected PAD (or a placeholder) under the save toast; the unsaved-changes
// popup over all of it. What it does is the model's; the view lays out,
// paints, and hands clicks, drops and keys to it.
class ButtonAssignEditorView : public QWidget, public EditorLeaveGuard {
    Q_OBJECT
public:
    static QColor bgColor() { return QColor(8, 8, 12); }
    static QColor panelBg() { return QColor(18, 18, 24); }
    static QColor accentRed() { return QColor(255, 45, 85); }
    static QColor borderGray() { return QColor(255, 255, 255, 31); } // white at 0.12

    ButtonAssignEditorView(ConfigManager& config, MultipeerHostManager* host, EditorModelOptions options,
                           QWidget* parent = nullptr);
    ~ButtonAssignEditorView() override;

    // The panel the column shows for the selected PAD; the stand-in by default.
    static void setPanelFactory(AssignPanelFactory factory);

    EditorModel& model() { return *model_; }
    EditorGridLayout gridLayout() const;
    QWidget* panel() const { return panel_; }
    DraggableButtonGridCell& cell(int index) { return *cells_[size_t(index)]; }
    SaveToastOverlay* toast() const { return toast_; }
    // Quiet this long, a shown editor paints its neighbouring BANKs' cells
    // ahead on the thread pool, once per BANK it shows.
    static constexpr int kIdlePrefetchMs = 300;
    bool isPrefetchPending() const { return idle_.isActive(); }
    // True while a neighbouring BANK is being painted ahead.
    bool isPrefetching() const;
    UnsavedChangesPopup* popup() const { return popup_; }

    void requestLeave(std::function<void()> proceed) override;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void refreshPanel();
    void refreshPopup();
    void paintPlaceholder(QPainter& p, const QRectF& rect);
    // The cells take the BANK's records and the editor's flags.
    void refreshCells();
    GridCellState stateFor(const ButtonConfig& stored) const;
    // The idle wait starts again unless this BANK's neighbours are painted already.
    void armPrefetch();
    void cancelPrefetch();
    void prefetchNext();
    // The shared layer cache's bound raised, never lowered, to hold three BANKs of cells at their size.
    void reserveLayersForThreeBanks();
    // What the neighbours were painted ahead for: BANK, size, ratio, transform.
    QByteArray prefetchPlacement() const;
    GridCellCallbacks callbacksFor(int index);
    // The slot under a point that holds a PAD, or -1.
    int cellAt(QPointF pos) const;
    void hoverDrop(QDropEvent* event);
    void leaveDrop();
    // Whether a key event goes to this editor's window with no pop-up,
    // menu or dialog over it.
    bool isForThisWindow(QObject* watched) const;
    void installKeyMonitor();
    void removeKeyMonitor();

    ConfigManager& config_;
    MultipeerHostManager* host_;
    std::unique_ptr<EditorModel> model_;
    QPointer<QWidget> panel_;
    SaveToastOverlay* toast_ = nullptr;
    QPointer<UnsavedChangesPopup> popup_;
    std::unique_ptr<QSvgRenderer> logo_;
    std::array<std::unique_ptr<DraggableButtonGridCell>, EditorGridLayout::rows * EditorGridLayout::columns> cells_;
    std::array<bool, EditorGridLayout::rows * EditorGridLayout::columns> stored_ {};
    bool keyMonitor_ = false;
    int pressedCell_ = -1;
    int hoveredCell_ = -1;

    struct Prefetch;
    QTimer idle_;
    std::shared_ptr<Prefetch> prefetch_;  // the BANK being painted ahead, if any
    std::vector<int> prefetchBanks_;      // those still to paint
    QByteArray prefetched_;               // the placement all were painted ahead for
    double paintedDpr_ = 0;               // the last paint's, to paint ahead at the same
    QTransform paintedWorld_;
};

} // namespace kestrune
