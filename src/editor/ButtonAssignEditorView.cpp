#include "editor/ButtonAssignEditorView.h"

#include "model/ConfigManager.h"
#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Images.h"
#include "paint/LayerCache.h"
#include "paint/Pens.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"
#include "widgets/ModalPopups.h"
#include "widgets/SaveToastOverlay.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QThreadPool>
#include <QWindow>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace kestrune {

using namespace paint;

namespace {

AssignPanelFactory& panelFactory()
{
    static AssignPanelFactory factory;
    return factory;
}

// The key's letter ignoring modifiers ("v" for Ctrl+Shift+V).
QString letterOf(const QKeyEvent& key)
{
    if (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
        return QString(QChar('a' + (key.key() - Qt::Key_A)));
    return key.text().toLower();
}

} // namespace

// One BANK's cells painted ahead by one pool thread, so that a slow machine
// never has more than that queued and the editor's own paints keep the rest.
struct ButtonAssignEditorView::Prefetch {
    std::vector<std::function<void()>> jobs;
    std::atomic<bool> cancelled {false};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;

    void cancelAndWait()
    {
        std::unique_lock lock(mutex);
        cancelled = true;
        finished.wait(lock, [this] { return done; });
    }
};

ButtonAssignEditorView::ButtonAssignEditorView(ConfigManager& config, MultipeerHostManager* host,
                                               EditorModelOptions options, QWidget* parent)
    : QWidget(parent)
    , config_(config)
    , host_(host)
    , model_(std::make_unique<EditorModel>(config, std::move(options)))
{
    ensureFontsLoaded();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(minimumSizeHint());
    auto logo = std::make_unique<QSvgRenderer>(QStringLiteral(":/assets/Logo_Shape1_3x1_Var1.svg"));
    if (logo->isValid())
        logo_ = std::move(logo);
    setAcceptDrops(true);
    for (size_t i = 0; i < cells_.size(); ++i) {
        cells_[i] = std::make_unique<DraggableButtonGridCell>([this] { update(); });
        cells_[i]->setCallbacks(callbacksFor(int(i)));
    }
    toast_ = new SaveToastOverlay(this);
    connect(model_.get(), &EditorModel::changed, this, [this] {
        refreshCells();
        update();
    });
    connect(model_.get(), &EditorModel::selectedButtonIdChanged, this, &ButtonAssignEditorView::refreshPanel);
    connect(model_.get(), &EditorModel::draftConfigChanged, this, &ButtonAssignEditorView::refreshPanel);
    connect(model_.get(), &EditorModel::showUnsavedChangesAlertChanged, this, &ButtonAssignEditorView::refreshPopup);
    idle_.setSingleShot(true);
    idle_.setInterval(kIdlePrefetchMs);
    connect(&idle_, &QTimer::timeout, this, [this] {
        if (!isVisible() || window()->isMinimized() || paintedDpr_ <= 0)
            return;
        const QByteArray at = prefetchPlacement();
        if (at == prefetched_)
            return;
        // A drag or press under way, or the last BANK's work still running: later.
        if (pressedCell_ >= 0 || hoveredCell_ >= 0 || isPrefetching()) {
            idle_.start();
            return;
        }
        prefetched_ = at;
        reserveLayersForThreeBanks();
        const int bank = model_->selectedPage();
        prefetchBanks_.clear();
        for (const int b : {bank - 1, bank + 1})
            if (b >= 1 && b <= ConfigManager::bankCount)
                prefetchBanks_.push_back(b);
        prefetchNext();
    });
    refreshCells();
    relayout();
}

ButtonAssignEditorView::~ButtonAssignEditorView()
{
    cancelPrefetch();
    if (prefetch_)
        prefetch_->cancelAndWait();
    removeKeyMonitor();
    // The panel and the pop-up hold the model; they go first.
    delete panel_.data();
    delete popup_.data();
}

void ButtonAssignEditorView::setPanelFactory(AssignPanelFactory factory) { panelFactory() = std::move(factory); }

EditorGridLayout ButtonAssignEditorView::gridLayout() const { return EditorGridLayout::compute(size()); }

QSize ButtonAssignEditorView::minimumSizeHint() const
{
    return {int(EditorGridLayout::minimumWidth), int(EditorGridLayout::minimumHeight)};
}

QSize ButtonAssignEditorView::sizeHint() const { return {1300, 800}; }

void ButtonAssignEditorView::requestLeave(std::function<void()> proceed) { model_->requestLeave(std::move(proceed)); }

void ButtonAssignEditorView::relayout()
{
    const EditorGridLayout l = gridLayout();
    if (panel_)
        panel_->setGeometry(l.panel.toRect());
    toast_->setGeometry(l.column.toRect());
    toast_->raise();
    if (popup_) {
        popup_->setGeometry(rect());
        popup_->raise();
    }
}

void ButtonAssignEditorView::refreshPanel()
{
    // The panel is never shown without a draft.
    const bool wanted = model_->selectedButtonId() && model_->draftConfig();
    if (wanted == bool(panel_))
        return;
    if (!wanted) {
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
        // Its fields go with it, focused or not.
        model_->setAnyFieldFocused(false);
    } else {
        const AssignPanelContext context {*model_, host_, config_};
        panel_ = panelFactory() ? panelFactory()(context, this) : new AssignPanelStandIn(*model_, this);
        panel_->setParent(this);
        panel_->show();
    }
    relayout();
    update();
}

void ButtonAssignEditorView::refreshPopup()
{
    // It may be answering from its own click handler: it goes later.
    if (popup_) {
        popup_->hide();
        popup_->deleteLater();
        popup_ = nullptr;
    }
    if (!model_->showUnsavedChangesAlert())
        return;
    QPointer<EditorModel> model(model_.get());
    auto answer = [model](void (EditorModel::*fn)()) {
        return [model, fn] {
            if (model)
                (model.data()->*fn)();
        };
    };
    popup_ = new UnsavedChangesPopup(
        this, [this](bool shown) { if (!shown && popup_) popup_->hide(); }, model_->unsavedChangesMessage(),
        answer(&EditorModel::saveAndContinue), answer(&EditorModel::discardAndContinue),
        answer(&EditorModel::cancelPendingAction));
    popup_->show();
    relayout();
}

void ButtonAssignEditorView::resizeEvent(QResizeEvent*)
{
    relayout();
    // Not for every size a resize passes through: once it rests.
    armPrefetch();
}

bool ButtonAssignEditorView::isPrefetching() const
{
    if (!prefetch_)
        return false;
    std::lock_guard lock(prefetch_->mutex);
    return !prefetch_->done;
}

QByteArray ButtonAssignEditorView::prefetchPlacement() const
{
    const QTransform& t = paintedWorld_;
    return LayerKey::of(QStringLiteral("editor.prefetch"), model_->selectedPage(), QSizeF(size()), paintedDpr_, t.m11(),
                        t.m12(), t.m21(), t.m22(), t.dx(), t.dy())
        .bytes();
}

void ButtonAssignEditorView::armPrefetch()
{
    if (isVisible() && paintedDpr_ > 0 && prefetchPlacement() != prefetched_)
        idle_.start();
}

void ButtonAssignEditorView::cancelPrefetch()
{
    idle_.stop();
    prefetchBanks_.clear();
    prefetched_.clear();
    if (prefetch_)
        prefetch_->cancelled = true;
}

void ButtonAssignEditorView::reserveLayersForThreeBanks()
{
    // A BANK of mixed faces keeps about five bytes a cell pixel (11 MB for
    // 30 cells of 143.5 points at ratio 2); eight leave room for richer
    // faces, and 16 MB more for the other views' layers, so that the
    // shown BANK and both neighbours stay.
    const double side = gridLayout().cell * paintedDpr_;
    const qint64 wanted = qint64(3.0 * double(cells_.size()) * side * side * 8) + 16LL * 1024 * 1024;
    LayerCache& cache = LayerCache::shared();
    if (cache.byteLimit() < wanted)
        cache.setByteLimit(wanted);
}

void ButtonAssignEditorView::prefetchNext()
{
    // Put away meanwhile: all again once it is back.
    if (!isVisible() || window()->isMinimized()) {
        cancelPrefetch();
        return;
    }
    if (isPrefetching() || prefetchBanks_.empty())
        return;
    const int bank = prefetchBanks_.front();
    prefetchBanks_.erase(prefetchBanks_.begin());
    // Cells of its own for that BANK, laid out as the grid's and painted with
    // the last paint's ratio and transform, so the layers are the ones a
    // switch to it asks for. The jobs hold copies; the cells may go.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDevicePixelRatio(paintedDpr_);
    QPainter p(&device);
    p.setWorldTransform(paintedWorld_);
    const EditorGridLayout l = gridLayout();
    std::vector<std::unique_ptr<DraggableButtonGridCell>> cells;
    std::vector<std::pair<DraggableButtonGridCell*, QRectF>> shown;
    for (int i = 0; i < int(cells_.size()); ++i) {
        const std::optional<ButtonConfig> stored = model_->storedConfig(bank, i);
        if (!stored)
            continue;
        cells.push_back(std::make_unique<DraggableButtonGridCell>([] {}));
        cells.back()->setVisible(false);
        cells.back()->setConfig(model_->cellConfig(*stored));
        cells.back()->setState(stateFor(*stored));
        shown.emplace_back(cells.back().get(), l.cellRect(i));
    }
    auto run = std::make_shared<Prefetch>();
    run->jobs = prepareCellJobs(p, shown);
    p.end();
    prefetch_ = run;
    QThreadPool::globalInstance()->start([run, view = this] {
        for (const auto& job : run->jobs)
            if (!run->cancelled)
                job();
        std::lock_guard lock(run->mutex);
        // Cancelling waits on this lock, so the view is alive here; a call
        // it leaves queued goes with it.
        if (!run->cancelled)
            QMetaObject::invokeMethod(view, [view] { view->prefetchNext(); }, Qt::QueuedConnection);
        run->done = true;
        run->finished.notify_all();
    });
}

void ButtonAssignEditorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EditorGridLayout l = gridLayout();
    p.fillRect(rect(), bgColor());
    p.fillRect(l.divider, borderGray());
    p.fillRect(l.column, panelBg());
    if (!panel_)
        paintPlaceholder(p, l.panel);
    // Cells drawn for the first time (a BANK switch) paint their pictures
    // side by side first; the grid then copies them.
    std::vector<std::pair<DraggableButtonGridCell*, QRectF>> shown;
    for (size_t i = 0; i < cells_.size(); ++i)
        if (stored_[i])
            shown.emplace_back(cells_[i].get(), l.cellRect(int(i)));
    prepareCells(p, shown);
    paintedDpr_ = painterPixelRatio(p);
    paintedWorld_ = p.worldTransform();
    // The grid lies above the divider and the column; active cells above the rest.
    for (const bool active : {false, true})
        for (size_t i = 0; i < cells_.size(); ++i)
            if (stored_[i] && model_->isActiveCell(cells_[i]->config().id()) == active)
                cells_[i]->paint(p, l.cellRect(int(i)));
    // A BANK, size or ratio shown for the first time: its neighbours next, once quiet.
    if (!idle_.isActive())
        armPrefetch();
}

void ButtonAssignEditorView::refreshCells()
{
    const int bank = model_->selectedPage();
    // The neighbours painted ahead were another BANK's.
    if (!prefetched_.isEmpty() && prefetched_ != prefetchPlacement())
        cancelPrefetch();
    for (size_t i = 0; i < cells_.size(); ++i) {
        const std::optional<ButtonConfig> stored = model_->storedConfig(bank, int(i));
        stored_[i] = stored.has_value();
        // A slot without a stored PAD stays empty.
        cells_[i]->setVisible(stored_[i]);
        if (!stored)
            continue;
        cells_[i]->setConfig(model_->cellConfig(*stored));
        cells_[i]->setState(stateFor(*stored));
    }
}

GridCellState ButtonAssignEditorView::stateFor(const ButtonConfig& stored) const
{
    const QString id = stored.id();
    GridCellState state;
    state.isSelected = model_->isSelected(id);
    state.isDragSource = model_->dragSourceId() == id;
    state.isDropTarget = model_->dropTargetId() == id;
    if (state.isSelected)
        state.activePanelMode = model_->selectedPanelMode();
    state.hasClipboardData = model_->copiedButtonConfig().has_value();
    return state;
}

GridCellCallbacks ButtonAssignEditorView::callbacksFor(int index)
{
    // Each call reads the slot's record as it is then.
    auto stored = [this, index] { return model_->storedConfig(model_->selectedPage(), index); };
    auto id = [stored] { return stored().value_or(ButtonConfig {}).id(); };
    GridCellCallbacks cb;
    cb.onTap = [this, stored] {
        if (const auto p = stored())
            model_->selectPad(*p);
    };
    cb.onDragStarted = [this, id] { model_->dragStarted(id()); };
    cb.onDragEnded = [this] { model_->dragEnded(); };
    cb.onDropEntered = [this, id] { model_->dropEntered(id()); };
    cb.onDropExited = [this, id] { model_->dropExited(id()); };
    cb.onDropReceived = [this, id](const QString& text) { model_->dropReceived(text, id()); };
    cb.onFileURLDropped = [this, stored](const QUrl& url) {
        if (const auto p = stored())
            model_->fileURLDropped(url, *p);
    };
    cb.onCopy = [this, stored] {
        if (const auto p = stored())
            model_->copyPad(model_->cellConfig(*p));
    };
    cb.onPaste = [this, stored] {
        if (const auto p = stored())
            model_->pastePad(*p);
    };
    return cb;
}

int ButtonAssignEditorView::cellAt(QPointF pos) const
{
    const int i = gridLayout().indexAt(pos);
    return i >= 0 && stored_[size_t(i)] ? i : -1;
}

void ButtonAssignEditorView::paintPlaceholder(QPainter& p, const QRectF& rect)
{
    const QRectF inner = rect.adjusted(16, 16, -16, -16);
    const QFont textFont = paint::font(FontDesign::Default, 16, FontWeight::Bold);
    const double textH = std::ceil(lineHeight(textFont));
    const double logoH = logo_ ? 60 : 40;
    const double top = inner.center().y() - (logoH + 8 + textH) / 2;
    const QColor tint = withOpacity(accentRed(), 0.8);
    if (logo_) {
        // A template image: its shape in the tint.
        const QRectF frame(inner.center().x() - 90, top, 180, 60);
        Layer layer = Layer::over(p, frame, 1);
        layer.paint([&](QPainter& q) { logo_->render(&q, aspectFitRect(logo_->defaultSize(), frame)); });
        layer.tint(tint);
        layer.drawInto(p);
    } else {
        drawSymbol(p, QStringLiteral("square.grid.3x3.topleft.filled"), QPointF(inner.center().x(), top + 20), 40, tint);
    }
    drawLine(p, QRectF(inner.left(), top + logoH + 8, inner.width(), textH), QStringLiteral("Select a PAD to configure"),
             {textFont, Qt::white, Qt::AlignCenter});
}

// ---- pointer and drops ----------------------------------------------------------

void ButtonAssignEditorView::mousePressEvent(QMouseEvent* event)
{
    pressedCell_ = cellAt(event->position());
    if (pressedCell_ >= 0)
        cells_[size_t(pressedCell_)]->mousePressed(event->position(), event->button());
}

void ButtonAssignEditorView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag runs inside mouseMoved and ends the press.
    if (pressedCell_ >= 0 && cells_[size_t(pressedCell_)]->mouseMoved(this, event->position(), event->buttons()))
        pressedCell_ = -1;
}

void ButtonAssignEditorView::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = std::exchange(pressedCell_, -1);
    if (pressed >= 0)
        cells_[size_t(pressed)]->mouseReleased(event->position(), event->button(), gridLayout().cellRect(pressed));
}

void ButtonAssignEditorView::contextMenuEvent(QContextMenuEvent* event)
{
    const int i = cellAt(event->pos());
    if (i >= 0)
        cells_[size_t(i)]->showContextMenu(this, event->globalPos());
}

void ButtonAssignEditorView::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
    hoverDrop(event);
}

void ButtonAssignEditorView::dragMoveEvent(QDragMoveEvent* event) { hoverDrop(event); }

void ButtonAssignEditorView::dragLeaveEvent(QDragLeaveEvent*) { leaveDrop(); }

void ButtonAssignEditorView::dropEvent(QDropEvent* event)
{
    const int i = cellAt(event->position());
    if (i != hoveredCell_)
        leaveDrop();
    hoveredCell_ = -1;
    if (i < 0 || !cells_[size_t(i)]->dropped(event))
        event->ignore();
}

void ButtonAssignEditorView::hoverDrop(QDropEvent* event)
{
    const int i = cellAt(event->position());
    if (i != hoveredCell_)
        leaveDrop();
    hoveredCell_ = i;
    if (i < 0 || !cells_[size_t(i)]->dragEntered(event))
        event->ignore();
}

void ButtonAssignEditorView::leaveDrop()
{
    if (hoveredCell_ >= 0)
        cells_[size_t(hoveredCell_)]->dragLeft();
    hoveredCell_ = -1;
}

// ---- keys ------------------------------------------------------------------------------

void ButtonAssignEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    model_->appeared();
    refreshCells();
    installKeyMonitor();
}

void ButtonAssignEditorView::hideEvent(QHideEvent* event)
{
    // Nothing is painted ahead for a hidden editor.
    cancelPrefetch();
    removeKeyMonitor();
    // Off screen the blinking outlines ask for no frames.
    for (const auto& cell : cells_)
        cell->setVisible(false);
    QWidget::hideEvent(event);
}

void ButtonAssignEditorView::installKeyMonitor()
{
    if (keyMonitor_)
        return;
    qApp->installEventFilter(this);
    keyMonitor_ = true;
}

void ButtonAssignEditorView::removeKeyMonitor()
{
    if (!keyMonitor_)
        return;
    qApp->removeEventFilter(this);
    keyMonitor_ = false;
}

bool ButtonAssignEditorView::isForThisWindow(QObject* watched) const
{
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget() || popup_)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return widget->window() == window();
    if (auto* w = qobject_cast<QWindow*>(watched))
        return window()->windowHandle() == w;
    return false;
}

bool ButtonAssignEditorView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Input to this window puts off the idle wait.
    if (idle_.isActive()) {
        switch (type) {
        case QEvent::KeyPress: case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: case QEvent::Wheel: case QEvent::DragMove: case QEvent::TouchBegin:
        case QEvent::TouchUpdate: {
            auto* widget = qobject_cast<QWidget*>(watched);
            auto* w = qobject_cast<QWindow*>(watched);
            if ((widget && widget->window() == window()) || (w && window()->windowHandle() == w))
                idle_.start();
            break;
        }
        default:
            break;
        }
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool escape = key->key() == Qt::Key_Escape;
    const bool control = key->modifiers().testFlag(Qt::ControlModifier);
    const bool forUs = isForThisWindow(watched);
    if (type == QEvent::ShortcutOverride) {
        // Claim Ctrl+C and Ctrl+V before a shortcut takes them; Escape stays
        // with any shortcut that wants it (an open drawer's).
        if (escape || !forUs)
            return false;
        EditorRules::KeyContext context {model_->selectedButtonId().has_value(), model_->isAnyFieldFocused(),
                                         model_->copiedButtonConfig().has_value(), true};
        if (EditorRules::decideKey(false, control, letterOf(*key), context) == EditorRules::KeyAction::pass)
            return false;
        key->accept();
        return true;
    }
    return model_->handleEditorKey(escape, control, letterOf(*key), forUs);
}

} // namespace kestrune
