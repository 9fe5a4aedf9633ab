/*
 * Runs one PAD slot of the editor grid: paints it through a shared layer cache, animates its
 * selection, scale and hint, and turns mouse, drag and menu events into callbacks. paint leads to
 * paintFrame, which draws either one cached picture of face and frame, or a base, a live preview,
 * a hint and the frame in turn. prepare hands out jobs that fill the same cache ahead of the
 * paint, so its keys and rectangles must match those the paint asks for. Stored placements tell
 * prepare what has been drawn or warmed before.
 */
#include "editor/DraggableButtonGridCell.h"

#include "core/DataFolder.h"
#include "editor/ButtonCellContentView.h"
#include "editor/EmptyPadFace.h"
#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/NeonOutline.h"
#include "paint/ParallelPaint.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "widgets/controls/MenuPicker.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

const NeonOutlineStyle kSelectionOutline {10, DraggableButtonGridCell::kSelectionPadding, 3.9, 6};
const NeonOutlineStyle kHintOutline {4, 0, 2.5, 3};
constexpr double kHintFontRatio = 0.13;
constexpr double kHintPadX = 6, kHintPadY = 2;

QPainterPath frameShape(const QRectF& rect)
{
    return continuousRoundedRect(rect, cellLooks::kCornerRadius);
}

} // namespace

// repaint is moved from at once, so the later initialisers use the member repaint_. context_ is
// the receiver of the icon connection and of queued drops: when it goes with the cell, the
// connection ends and drops still waiting are discarded.
DraggableButtonGridCell::DraggableButtonGridCell(std::function<void()> repaint, Ticker& ticker,
                                                 const FaceRegistry& registry, LayerCache& cache, PadIconLookup& icons)
    : repaint_(std::move(repaint))
    , registry_(registry)
    , cache_(cache)
    , icons_(icons)
    , clock_(ticker.clock())
    , motion_(ticker.clock())
    , subscription_(ticker.subscribe([this](double) {
        if (visible_ && repaint_)
            repaint_();
    }))
    , preview_(repaint_, ticker, registry, cache)
    , context_(std::make_unique<QObject>())
{
    // Icons decode off the main thread: draw again when one lands.
    QObject::connect(icons_.notifier(), &IconLoadNotifier::iconLoaded, context_.get(), [this] {
        if (visible_ && repaint_)
            repaint_();
    });
}

DraggableButtonGridCell::~DraggableButtonGridCell() = default;

void DraggableButtonGridCell::setConfig(const ButtonConfig& config)
{
    // One paint overload calls this on each frame, so an equal config returns here and leaves the
    // preview's spec alone.
    if (config == config_)
        return;
    config_ = config;
    preview_.setSpec(cellPreview(config_));
}

void DraggableButtonGridCell::setState(const GridCellState& state)
{
    // No repaint is asked for here; the new state shows at the next paint.
    state_ = state;
}

void DraggableButtonGridCell::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    preview_.setVisible(visible);
    // Hiding cancels the frame already asked for, and requestFrames asks for none while hidden.
    // Showing therefore has to ask for a repaint, since it is paint that starts the chain of
    // frames again.
    if (!visible)
        subscription_.cancel();
    else if (repaint_)
        repaint_();
}

// The room a cell may paint in at its largest: the selection outline's bounds, scaled about the
// cell's centre as paint scales them. At a scale of 1.1, an edge 60 from the centre would move to
// 66.
QRectF DraggableButtonGridCell::paintBounds(const QRectF& rect)
{
    const QRectF grown = neonOutlineBounds(rect, kSelectionOutline);
    const QPointF c = rect.center();
    const double s = cellLooks::kDropTargetScale;
    return QRectF(c + (grown.topLeft() - c) * s, grown.size() * s);
}

void DraggableButtonGridCell::paint(QPainter& p, const QRectF& rect, const ButtonConfig& config,
                                    const GridCellState& state)
{
    setConfig(config);
    setState(state);
    paint(p, rect);
}

void DraggableButtonGridCell::paint(QPainter& p, const QRectF& rect)
{
    if (rect.isEmpty())
        return;
    lastSize_ = rect.size();

    NeonBlink& selection = motion_.blink(QStringLiteral("selection"));
    selection.restartOnChange(cellLooks::identity(config_, state_.isSelected));
    selection.setActive(state_.isSelected);
    const double scale =
        motion_.value(QStringLiteral("scale"))
            .follow(cellLooks::scale(state_), Animation::easeInOut(cellLooks::kScaleAnimationSeconds));

    p.save();
    // Moving the centre to the origin, scaling and moving back makes the cell grow about its own
    // centre instead of the painter's origin. The selection outline is drawn before the restore,
    // so it grows along.
    const QPointF c = rect.center();
    p.translate(c);
    p.scale(scale, scale);
    p.translate(-c);
    paintFrame(p, rect);
    if (state_.isSelected)
        drawNeonOutline(p, rect, kSelectionOutline, selection.strength(), cache_);
    p.restore();
    // Comes last, once this paint has updated the blinks and the scale that motion_ takes the next
    // frame time from.
    requestFrames();
}

void DraggableButtonGridCell::paintFrame(QPainter& p, const QRectF& rect)
{
    const std::optional<QString> hint = cellLooks::modeHint(config_, state_, storageRootPath());
    NeonBlink& hintBlink = motion_.blink(QStringLiteral("hint"));
    if (hint && !hadHint_)
        hintBlink.restart();  // a hint that appears starts lit
    hintBlink.setActive(bool(hint));
    hadHint_ = bool(hint);

    const QColor border = cellLooks::borderColor(config_, state_);
    const double borderWidth = cellLooks::borderWidth(config_, state_);
    // Most cells are a face and a frame: one cached picture, one blit.
    if (!preview_.spec() && !hint) {
        paintBase(p, rect, border, borderWidth);
        return;
    }
    // The frame has to lie over the preview and the hint, so the base is painted without one and
    // the stroke follows at the end.
    paintBase(p, rect, Qt::transparent, 0);
    if (preview_.spec()) {
        p.save();
        p.setClipPath(frameShape(rect), Qt::IntersectClip);
        preview_.paint(p, rect);
        // The preview has just been painted at this placement, so prepare need not warm it again.
        warmedPreview_ = previewPlacement(rect, painterPixelRatio(p));
        p.restore();
    }
    if (hint)
        paintHint(p, rect, *hint);
    p.strokePath(frameShape(rect), makePen(border, borderWidth));
}

DraggableButtonGridCell::Base DraggableButtonGridCell::base(const QPainter& p, const QRectF& rect,
                                                             const QColor& border, double borderWidth)
{
    ButtonCellContentView face;
    face.emoji = config_.emoji;
    face.label = config_.label;
    face.textColor = cellLooks::textColor(config_);
    face.bgColor = cellLooks::fillColor(config_, state_);
    face.customImage = icons_.image(config_, iconSide(p, rect));
    face.isTrackpad = cellLooks::isTrackpad(config_);
    face.width = rect.width();
    face.height = rect.height();
    const bool blank = cellLooks::isBlankPad(config_, state_.isSelected);
    const int index = config_.index;
    // The frame's stroke lies half outside the cell.
    const double m = std::ceil(borderWidth / 2);
    // What the layer's look depends on has to be in the key, or a stale picture would be reused.
    // The picture's cacheKey brings a new layer once a decoded icon arrives. The index counts only
    // for a blank PAD, so other cells that look alike share one layer, and the label is left out
    // because it is not drawn.
    const LayerKey key = LayerKey::of(QStringLiteral("editor.cell.face"), face.emoji, face.textColor, face.bgColor,
                                      face.customImage.cacheKey(), face.isTrackpad, blank,
                                      blank ? config_.index : int64_t(0), border, borderWidth);
    // Copies only: the painter may run on another thread.
    return Base {key, rect.adjusted(-m, -m, m, m), [face, blank, index, border, borderWidth, m](QPainter& lp) {
        // The layer's origin is the corner of the grown rect, so the face starts m further in: a
        // border of 3 gives m = 2 and a face at (2, 2).
        const QRectF local(QPointF(m, m), QSizeF(face.width, face.height));
        const QPainterPath shape = frameShape(local);
        // The frame clips its whole stack (the raster engine's path clip is
        // anti-aliased, and far cheaper than erasing the corners).
        lp.save();
        lp.setClipPath(shape);
        face.paint(lp, local.topLeft());
        if (blank)
            drawEmptyPadFace(lp, local.center(), std::min(local.width(), local.height()), index);
        lp.restore();
        // Stroked after the restore, because the clip to the same shape would cut away the outer
        // half of the line.
        lp.strokePath(shape, makePen(border, borderWidth));
    }};
}

// Adds to the layer's key where and how it lands, the transform's shift included, so a cell that
// has moved or been resized no longer matches drawnBase_.
QByteArray DraggableButtonGridCell::placement(const Base& b, const QPainter& p) const
{
    const QTransform t = p.worldTransform();
    return (LayerKey(b.key) << b.rect << painterPixelRatio(p) << t.m11() << t.m12() << t.m21() << t.m22() << t.dx()
                            << t.dy())
        .bytes();
}

// Takes the size of the preview's face but not its position, so cells in different slots, or in
// different BANKs, can share one warmed preview. Empty when the cell has no preview.
QByteArray DraggableButtonGridCell::previewPlacement(const QRectF& rect, double dpr) const
{
    const std::optional<PreviewSpec>& spec = preview_.spec();
    if (!spec)
        return {};
    return (LayerKey::of(spec->view, previewFaceRect(*spec, rect).size(), dpr) << config_.actionURL << config_.label)
        .bytes();
}

void DraggableButtonGridCell::paintBase(QPainter& p, const QRectF& rect, const QColor& border, double borderWidth)
{
    const Base b = base(p, rect, border, borderWidth);
    drawCachedLayer(p, b.key, b.rect, b.paint, cache_);
    drawnBase_ = placement(b, p);
}

namespace {

// A layer of four bytes whose presence in the cache says that what a
// placement asks for was painted ahead. Nothing finds it but a cell's
// prepare, so the layers it stands for, drawn after it and then used, are
// dropped after it, never before.
constexpr QSizeF kAheadMarkSize {1, 1};

// Base64 is plain ASCII, so the placement's raw bytes pass through a QString without loss.
LayerKey aheadMark(const QByteArray& placement)
{
    return LayerKey::of(QStringLiteral("editor.cell.ahead"), QString::fromLatin1(placement.toBase64()));
}

} // namespace

// Reads the cell and the painter now and returns a job that needs neither, or an empty function
// when there is nothing to paint ahead. It also notes the placements as done before the job has
// run, so asking again for the same ones gives no second job; a returned job that is never run
// leaves its work to the next paint.
std::function<void()> DraggableButtonGridCell::prepare(const QPainter& p, const QRectF& rect)
{
    // A cell on its way to another scale paints itself.
    const AnimatedValue& scale = motion_.value(QStringLiteral("scale"));
    if (rect.isEmpty() || cellLooks::scale(state_) != 1 || (scale.hasValue() && scale.value() != 1))
        return {};
    const double dpr = painterPixelRatio(p);
    const std::optional<PreviewSpec>& spec = preview_.spec();
    // The preview's face, as its FaceCell lays it out: on a canvas of the
    // cell at the painter's ratio, scaled about its centre.
    std::shared_ptr<const WidgetFace> face;
    LayerKey faceDone;
    QRectF local;
    double faceScale = 1;
    QString look;
    if (spec) {
        local = previewLayoutRect(*spec, rect).translated(-rect.topLeft());
        faceScale = previewScale(*spec);
        QByteArray warm = previewPlacement(rect, dpr);
        if (warm != warmedPreview_ && !local.isEmpty()) {
            // Painted ahead already, by another cell with this preview (the
            // idle editor's for a neighbouring BANK).
            faceDone = aheadMark(warm);
            if (!cache_.find(faceDone, kAheadMarkSize, 1)) {
                face = registry_.make(spec->view, spec->inputs);
                look = spec->view;
            }
            warmedPreview_ = std::move(warm);
        }
    }
    // The same test as in paintFrame: a plain cell has its border in the cached base, the others
    // have a transparent one. If the two tests differed, the job would fill a layer that the paint
    // does not look for.
    const bool plain = !spec && !cellLooks::modeHint(config_, state_, storageRootPath());
    Base b = plain ? base(p, rect, cellLooks::borderColor(config_, state_), cellLooks::borderWidth(config_, state_))
                   : base(p, rect, Qt::transparent, 0);
    QByteArray at = placement(b, p);
    const LayerKey baseDone = aheadMark(at);
    // Two things spare the base: this cell drew or prepared it at this very placement, or a mark
    // in the cache says that another prepare did.
    const bool drawBase = at != drawnBase_ && !cache_.find(baseDone, kAheadMarkSize, 1);
    drawnBase_ = std::move(at);
    if (!drawBase && !face)
        return {};
    const QTransform world = p.worldTransform();
    const QSizeF area = rect.size();
    // The captures are copies or shared pointers and leave out the cell itself, which may go
    // before the job runs. The cache alone is held by reference and has to outlive the job.
    return [b = std::move(b), drawBase, face, area, local, faceScale, look, clock = clock_, world, dpr, baseDone,
            faceDone, &cache = cache_] {
        // Marked before drawing: older than the layers, the mark is dropped first.
        auto mark = [&cache](const LayerKey& done) { cache.layer(done, kAheadMarkSize, 1, {}); };
        if (face) {
            mark(faceDone);
            // A state of its own: the cell's talks to the ticker, which lives on the main thread.
            QImage canvas(int(std::ceil(area.width() * dpr - 1e-9)), int(std::ceil(area.height() * dpr - 1e-9)),
                          QImage::Format_ARGB32_Premultiplied);
            canvas.setDevicePixelRatio(dpr);
            FaceState state(clock);
            state.setLook(look);
            FaceContext ctx(state, cache);
            // The canvas is thrown away afterwards; what counts are the layers this painting
            // leaves in the cache.
            FaceCell::paintOnCanvas(canvas, *face, ctx, area, local, faceScale,
                                    QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        }
        if (!drawBase)
            return;
        mark(baseDone);
        // The very transform and ratio of the grid's painter, so the layer's
        // key is the one its paint asks for; only the cell's pixels are touched.
        const QRectF device = world.mapRect(b.rect);
        if (!(device.right() > 0) || !(device.bottom() > 0) || device.right() * dpr > 1e5 || device.bottom() * dpr > 1e5)
            return;
        // The image reaches from the origin to the cell's far corner, because the grid's transform
        // puts the cell there: one that ends at (600, 400) at a ratio of 2 gets 1201 x 801 pixels.
        QImage scratch(int(std::ceil(device.right() * dpr)) + 1, int(std::ceil(device.bottom() * dpr)) + 1,
                       QImage::Format_ARGB32_Premultiplied);
        scratch.setDevicePixelRatio(dpr);
        QPainter sp(&scratch);
        // Set before the world transform, since device is already mapped and would otherwise be
        // transformed twice.
        sp.setClipRect(device);
        sp.setWorldTransform(world);
        sp.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        drawCachedLayer(sp, b.key, b.rect, b.paint, cache);
    };
}

int DraggableButtonGridCell::iconSide(const QPainter& p, const QRectF& rect)
{
    // The pixels the face covers on the device, in steps of 64 so that a
    // resize does not decode again at every size.
    const QTransform t = p.deviceTransform();
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The hypotenuses give the stretch along each axis even under a rotation; the largest of them
    // and the device's ratio counts, so the icon is not decoded too small.
    const double scale = std::max({std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()), dpr});
    // A 100 x 80 cell at a scale of 2 covers 200 pixels on its longer side; 200 / 64 rounds up to
    // 4, which asks for 256.
    const double px = std::max(rect.width(), rect.height()) * scale;
    return std::max(64, int(std::ceil(px / 64.0)) * 64);
}

void DraggableButtonGridCell::paintHint(QPainter& p, const QRectF& rect, const QString& hint)
{
    // The shorter side sets the text size: a 100 x 80 cell gives 0.13 x 80 = 10.4. The outline
    // then follows the padded text box, not the cell.
    const double s = std::min(rect.width(), rect.height());
    const QFont f = font(FontDesign::Monospaced, kHintFontRatio * s, FontWeight::Bold);
    const double w = textWidth(f, hint) + 2 * kHintPadX, h = lineHeight(f) + 2 * kHintPadY;
    const QRectF box(rect.center().x() - w / 2, rect.center().y() - h / 2, w, h);
    drawTextAt(p, hint, f, box.center(), withOpacity(palette::red(), 0.85));
    drawNeonOutline(p, box, kHintOutline, motion_.blink(QStringLiteral("hint")).strength(), cache_);
}

void DraggableButtonGridCell::requestFrames()
{
    if (visible_)
        subscription_.requestFrame(motion_.nextFrameTime());
}

QImage DraggableButtonGridCell::snapshot(QSizeF size, double dpr)
{
    if (size.isEmpty() || !(dpr > 0))
        return {};
    QImage image(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Calls paintFrame and not paint, so the drag picture has neither the selection outline nor
    // the animated scale.
    paintFrame(p, QRectF(QPointF(0, 0), size));
    return image;
}

// Goes over the cells twice, so that those with a preview come first and each group keeps its
// order: of A, B with a preview, and C, the jobs come out as B, A, C. Cells with nothing to paint
// ahead add no job. The painter is only read here, not by the jobs.
std::vector<std::function<void()>> prepareCellJobs(const QPainter& p,
                                                   const std::vector<std::pair<DraggableButtonGridCell*, QRectF>>& cells)
{
    std::vector<std::function<void()>> jobs;
    for (const bool previews : {true, false})
        for (const auto& [cell, rect] : cells)
            if (bool(cell->preview().spec()) == previews)
                if (auto job = cell->prepare(p, rect))
                    jobs.push_back(std::move(job));
    if (!jobs.empty())
        ensureFontsLoaded();  // not for the first time on another thread
    return jobs;
}

void prepareCells(const QPainter& p, const std::vector<std::pair<DraggableButtonGridCell*, QRectF>>& cells)
{
    runInParallel(prepareCellJobs(p, cells));
}

// ---- pointer -------------------------------------------------------------------

void DraggableButtonGridCell::mousePressed(QPointF pos, Qt::MouseButton button)
{
    // Cleared first, so that pressing another button gives up a tap or drag still in waiting.
    pressedAt_.reset();
    if (button == Qt::LeftButton)
        pressedAt_ = pos;
}

bool DraggableButtonGridCell::mouseMoved(QWidget* source, QPointF pos, Qt::MouseButtons buttons)
{
    if (!pressedAt_ || !(buttons & Qt::LeftButton))
        return false;
    // The distance is the sum of both axes: with a start distance of 10, a move by (6, 3) makes 9
    // and still counts as a tap, while (6, 4) starts the drag.
    if ((pos - *pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return false;
    // Cleared before the drag, which blocks in startDrag until it ends: a later release is then no
    // tap, and further moves start no second drag.
    pressedAt_.reset();
    startDrag(source);
    return true;
}

void DraggableButtonGridCell::mouseReleased(QPointF pos, Qt::MouseButton button, const QRectF& rect)
{
    const bool tap = pressedAt_ && button == Qt::LeftButton && rect.contains(pos);
    pressedAt_.reset();
    if (tap && callbacks_.onTap)
        callbacks_.onTap();
}

void DraggableButtonGridCell::startDrag(QWidget* source)
{
    if (callbacks_.onDragStarted)
        callbacks_.onDragStarted();
    // The drag takes ownership of the mime data, and Qt deletes the drag when it is done, so
    // neither is deleted here. The text is the PAD's id, which reaches onDropReceived when dropped
    // on another cell.
    auto* mime = new QMimeData;
    mime->setText(config_.id());
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    if (!lastSize_.isEmpty()) {
        const double dpr = source ? source->devicePixelRatioF() : 1.0;
        QPixmap picture = QPixmap::fromImage(snapshot(lastSize_, dpr));
        picture.setDevicePixelRatio(dpr);
        drag->setPixmap(picture);
        drag->setHotSpot(QPoint(int(lastSize_.width() / 2), int(lastSize_.height() / 2)));
    }
    // The drag runs its own event loop, in which the grid may drop this cell.
    const std::function<void()> ended = callbacks_.onDragEnded;
    // Blocks until the drag is over. After it no member may be touched, only the copied callback,
    // which is called whether the drop was taken or not.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    if (ended)
        ended();
}

// ---- drag and drop ---------------------------------------------------------------

namespace {

bool offersCopy(const QDropEvent* event)
{
    return event->possibleActions() & Qt::CopyAction;
}

bool carriesPayload(const QMimeData* mime)
{
    return mime && (mime->hasUrls() || mime->hasText());
}

} // namespace

bool DraggableButtonGridCell::dragEntered(QDropEvent* event)
{
    if (!carriesPayload(event->mimeData()) || !offersCopy(event)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Further calls during the same hover accept the event again but do not repeat onDropEntered.
    if (!hovered_) {
        hovered_ = true;
        if (callbacks_.onDropEntered)
            callbacks_.onDropEntered();
    }
    return true;
}

void DraggableButtonGridCell::dragLeft()
{
    // Lets onDropExited follow only a reported entry, so dropped can call this without checking.
    if (!hovered_)
        return;
    hovered_ = false;
    if (callbacks_.onDropExited)
        callbacks_.onDropExited();
}

bool DraggableButtonGridCell::dropped(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    std::function<void()> deliver;
    // A valid first URL wins over text, and further URLs are ignored. Text is the fallback, also
    // when the first URL is empty or invalid. Each callback is copied, so the one set at the time
    // of the drop is called even if callbacks_ changes before delivery.
    if (mime && offersCopy(event)) {
        const QList<QUrl> urls = mime->hasUrls() ? mime->urls() : QList<QUrl> {};
        if (!urls.isEmpty() && urls.first().isValid() && !urls.first().isEmpty()) {
            const QUrl url = urls.first();
            deliver = [cb = callbacks_.onFileURLDropped, url] {
                if (cb)
                    cb(url);
            };
        } else if (mime->hasText()) {
            const QString text = mime->text();
            deliver = [cb = callbacks_.onDropReceived, text] {
                if (cb)
                    cb(text);
            };
        }
    }
    const bool accepted = bool(deliver);
    if (accepted) {
        // A copy: a file manager deletes the source of a move it sees accepted.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    // Ends the hover for a refused drop too, and before the delivery, so the drop mark is gone by
    // the time the callback runs.
    dragLeft();
    // Queued, so the callback runs after the drop event has been handled and not in the middle of
    // it.
    if (accepted)
        queue(std::move(deliver));
    return accepted;
}

void DraggableButtonGridCell::queue(std::function<void()> fn)
{
    // Posting to context_ ties the call to the cell: if the cell is destroyed first, Qt drops the
    // call.
    QMetaObject::invokeMethod(context_.get(), std::move(fn), Qt::QueuedConnection);
}

// ---- context menu ----------------------------------------------------------------

QMenu* DraggableButtonGridCell::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    controls::applyDarkMenuStyle(menu);
    QAction* copy = menu->addAction(symbolIcon(QStringLiteral("doc.on.doc"), 16, Qt::white), QStringLiteral("Copy PAD"));
    copy->setShortcut(QKeySequence::Copy);
    // The callback is copied into the action, so a menu still open after the cell has gone does
    // not reach back into it.
    QObject::connect(copy, &QAction::triggered, menu, [cb = callbacks_.onCopy] {
        if (cb)
            cb();
    });
    QAction* paste =
        menu->addAction(symbolIcon(QStringLiteral("doc.on.clipboard"), 16, Qt::white), QStringLiteral("Paste PAD"));
    paste->setShortcut(QKeySequence::Paste);
    // Read once, as the menu is built; a clipboard filled while the menu is open does not enable
    // the entry.
    paste->setEnabled(state_.hasClipboardData);
    QObject::connect(paste, &QAction::triggered, menu, [cb = callbacks_.onPaste] {
        if (cb)
            cb();
    });
    return menu;
}

void DraggableButtonGridCell::showContextMenu(QWidget* parent, QPoint globalPos)
{
    QMenu* menu = makeContextMenu(parent);
    // popup returns at once while the menu stays open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

} // namespace kestrune
