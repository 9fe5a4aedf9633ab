#pragma once
#include "editor/GridCellLooks.h"
#include "editor/PadIconLookup.h"
#include "model/ButtonConfig.h"
#include "paint/LayerCache.h"
#include "paint/Ticker.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"
#include "widgets/preview/PreviewPane.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDropEvent;
class QMenu;
class QWidget;

namespace kestrune {

// What a cell reports; it changes nothing itself. Empty functions are not called.
struct GridCellCallbacks {
    std::function<void()> onTap;
    std::function<void()> onDragStarted;
    std::function<void(const QString&)> onDropReceived;   // a text was dropped (another cell's "btn_<n>")
    std::function<void()> onDropEntered;
    std::function<void()> onDropExited;                   // once after every onDropEntered, the drop included
    std::function<void(const QUrl&)> onFileURLDropped;    // a file, folder, application or web address
    std::function<void()> onCopy;
    std::function<void()> onPaste;
    // A drag this cell started is over, dropped anywhere or cancelled: the
    // editor clears its drag source here.
    std::function<void()> onDragEnded;
};

// One PAD of the editor's grid, as a painter and an event adapter: the
// widget that lays out the grid paints each cell into its rectangle and
// forwards pointer, drag-and-drop and context-menu events to the cell
// under them (positions in that widget's coordinates). The cell draws the
// PAD's face, the widget preview its action asks for, the empty-PAD face
// of a blank PAD, the blinking mode hint of the selected PAD, its frame
// and the selection outline, and keeps the animation state they need.
class DraggableButtonGridCell {
public:
    static constexpr double kSelectionPadding = -3;

    explicit DraggableButtonGridCell(std::function<void()> repaint, paint::Ticker& ticker = paint::Ticker::shared(),
                                     const FaceRegistry& registry = FaceRegistry::shared(),
                                     paint::LayerCache& cache = paint::LayerCache::shared(),
                                     PadIconLookup& icons = PadIconLookup::shared());
    ~DraggableButtonGridCell();
    DraggableButtonGridCell(const DraggableButtonGridCell&) = delete;
    DraggableButtonGridCell& operator=(const DraggableButtonGridCell&) = delete;

    void setConfig(const ButtonConfig& config);
    void setState(const GridCellState& state);
    void setCallbacks(GridCellCallbacks callbacks) { callbacks_ = std::move(callbacks); }
    const ButtonConfig& config() const { return config_; }
    const GridCellState& state() const { return state_; }

    // Paints the cell with rect as its frame (before the drag scale).
    void paint(QPainter& p, const QRectF& rect);
    void paint(QPainter& p, const QRectF& rect, const ButtonConfig& config, const GridCellState& state);
    // What a paint may touch around rect: the grown drop target and the
    // selection outline's glow. The grid draws active cells last.
    static QRectF paintBounds(const QRectF& rect);
    // A hidden cell asks for no frames.
    void setVisible(bool visible);
    // Work that paint(p, rect) would do first, as a job any thread may run
    // beside others: it paints the cell's base picture into the layer cache
    // for p's ratio and placement, so that the paint then only copies it,
    // and draws its preview's face once on a state of its own, so that the
    // face's static layers are kept when the paint asks for them. Empty when
    // the last paint or job drew all that already. Called on the main
    // thread; the job holds copies of what it needs.
    std::function<void()> prepare(const QPainter& p, const QRectF& rect);

    // Pointer. A press and release of the left button inside rect with no
    // drag between is a tap; moving the pressed pointer past the platform's
    // drag distance starts a drag from source, which returns when it ends.
    void mousePressed(QPointF pos, Qt::MouseButton button);
    // True when a drag ran.
    bool mouseMoved(QWidget* source, QPointF pos, Qt::MouseButtons buttons);
    void mouseReleased(QPointF pos, Qt::MouseButton button, const QRectF& rect);

    // Drag and drop over the cell, for enter and move events alike: true
    // (and the event accepted as a copy) for a drag carrying addresses or
    // text. The widget calls dragLeft when a drag moves to another cell or
    // leaves it.
    bool dragEntered(QDropEvent* event);
    void dragLeft();
    // Reads the payload at once and reports it through a queued call: the
    // first address to onFileURLDropped, else the text to onDropReceived.
    // A drop with neither is refused. Accepted drops are copies, never moves.
    bool dropped(QDropEvent* event);
    bool isDropHovered() const { return hovered_; }

    // "Copy PAD" and "Paste PAD" (enabled while hasClipboardData) for parent.
    QMenu* makeContextMenu(QWidget* parent);
    void showContextMenu(QWidget* parent, QPoint globalPos);

    // The cell's frame as a picture (for the drag image and icons), without
    // the selection outline and the drag scale.
    QImage snapshot(QSizeF size, double dpr);

    FaceState& faceState() { return motion_; }
    PreviewPane& preview() { return preview_; }

private:
    void paintFrame(QPainter& p, const QRectF& rect);
    // The face, the empty-PAD face and (for a width above 0) the frame, cached as one picture.
    void paintBase(QPainter& p, const QRectF& rect, const QColor& border, double borderWidth);
    struct Base {
        paint::LayerKey key;
        QRectF rect;
        paint::LayerPainter paint;
    };
    Base base(const QPainter& p, const QRectF& rect, const QColor& border, double borderWidth);
    // Which preview, at which size and ratio, its face's layers were drawn for.
    QByteArray previewPlacement(const QRectF& rect, double dpr) const;
    // What a paint with this placement drew last: key, rect, ratio and transform.
    QByteArray placement(const Base& b, const QPainter& p) const;
    void paintHint(QPainter& p, const QRectF& rect, const QString& hint);
    static int iconSide(const QPainter& p, const QRectF& rect);
    void startDrag(QWidget* source);
    void queue(std::function<void()> fn);
    void requestFrames();

    std::function<void()> repaint_;
    const FaceRegistry& registry_;
    paint::LayerCache& cache_;
    PadIconLookup& icons_;
    paint::MonotonicClock clock_;
    FaceState motion_;
    paint::Ticker::Subscription subscription_;
    PreviewPane preview_;
    std::unique_ptr<QObject> context_;  // queued calls die with the cell

    ButtonConfig config_;
    GridCellState state_;
    GridCellCallbacks callbacks_;
    bool hadHint_ = false;
    bool visible_ = true;

    std::optional<QPointF> pressedAt_;
    bool hovered_ = false;
    QSizeF lastSize_ {0, 0};
    QByteArray drawnBase_;
    QByteArray warmedPreview_;  // the preview, place and ratio whose layers a job drew
};

// What the cells' next paints with p (each at its rect) would draw first,
// painted side by side on the thread pool and the calling thread: a grid
// showing a BANK for the first time then only copies. Previews start first,
// as they take longest.
void prepareCells(const QPainter& p, const std::vector<std::pair<DraggableButtonGridCell*, QRectF>>& cells);
// Those pictures as jobs, previews first, for any thread to run later.
std::vector<std::function<void()>> prepareCellJobs(const QPainter& p,
                                                   const std::vector<std::pair<DraggableButtonGridCell*, QRectF>>& cells);

} // namespace kestrune
