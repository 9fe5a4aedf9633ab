/*
 * Keeps a set of overlay widgets in step with the flags of the panel's model. Both model signals
 * lead to sync(), which compares the flags with the views held, makes what has come up through
 * makeView() and arrive(), hands what has gone down to retire(), and then settles stacking,
 * visibility and the click mask. A view that fades out moves to leaving_, a sibling of the layer,
 * so its slot is free at once. The views' own moves and resizes come back through the event
 * filter, which queues a new click mask.
 */
#include "panel/PanelOverlayLayer.h"

#include "panel/ButtonAssignPanel.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/ModalPopups.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/HitRegion.h"
#include "widgets/controls/WidgetFade.h"

#include <QEvent>
#include <algorithm>
#include <QPainter>
#include <QShortcut>

namespace kestrune {

using namespace paint;

namespace {

// Back to front; the colour picker, the icon drawer and the confirmation
// are lifted above the drawers.
constexpr PanelDrawer stackingOrder[] = {PanelDrawer::App,  PanelDrawer::TabList, PanelDrawer::Monitor,
                                         PanelDrawer::Control, PanelDrawer::Pad,  PanelDrawer::ColorPicker,
                                         PanelDrawer::Icon};

constexpr const char* leavingRank = "kestruneLeavingRank";

bool isPlacedEvent(QEvent::Type t)
{
    return t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide;
}

} // namespace

paint::Animation flagAnimationTiming(FlagAnimation animation)
{
    switch (animation) {
    case FlagAnimation::EaseIn:
        return paint::Animation::easeIn(0.1);
    case FlagAnimation::EaseOut:
        return paint::Animation::easeOut(0.15);
    case FlagAnimation::None:
        break;
    }
    return paint::Animation::none();
}

PanelOverlayLayer::PanelOverlayLayer(ButtonAssignPanel& panel, PanelParts& parts)
    : QWidget(&panel)
    , panel_(panel)
    , parts_(parts)
{
    setGeometry(panel.rect());
    // Leaving views fade out here, beneath what is shown, where clicks pass
    // through them to the panel.
    leaving_ = new QWidget(&panel);
    leaving_->setAttribute(Qt::WA_TransparentForMouseEvents);
    leaving_->setGeometry(panel.rect());
    leaving_->hide();
    panel.installEventFilter(this);
    ButtonAssignPanelModel& model = panel.model();
    // The shortcut belongs to the panel and works across its window, so sync() has to switch it
    // off while no drawer is open; Escape is then left to other users of the key.
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), &panel, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape_, &QShortcut::activated, &model, [&model] { model.closeAllDrawers(); });
    connect(&model, &ButtonAssignPanelModel::drawersChanged, this, &PanelOverlayLayer::sync);
    connect(&model, &ButtonAssignPanelModel::anchorsChanged, this, &PanelOverlayLayer::sync);
    sync();
}

controls::DimmingMask* PanelOverlayLayer::dimmingMask() const { return mask_; }

bool PanelOverlayLayer::escapeEnabled() const { return escape_->isEnabled(); }

// The factory is looked up at each opening. With none registered, or when it returns null, the
// placeholder steps in, so sync() gets a view to hold either way.
QWidget* PanelOverlayLayer::makeView(PanelDrawer drawer)
{
    PanelPartContext context {panel_.model(), panel_};
    QWidget* view = nullptr;
    if (const PanelDrawerFactory& make = parts_.drawer(drawer))
        view = make(context, this);
    if (!view)
        view = new PanelDrawerPlaceholder(panel_.model(), drawer, this);
    view->installEventFilter(this);
    view->show();
    return view;
}

void PanelOverlayLayer::arrive(QWidget* view, FlagAnimation animation)
{
    if (animation != FlagAnimation::None)
        controls::WidgetFade::of(view, *ticker_).fadeIn(flagAnimationTiming(animation));
}

void PanelOverlayLayer::retire(QWidget* view, FlagAnimation animation, int rank)
{
    view->removeEventFilter(this);
    if (animation == FlagAnimation::None) {
        // A picker often closes itself from one of its own handlers.
        view->hide();
        // Until the event loop deletes it, the view is still a child of the layer; being hidden
        // keeps it out of hitArea() meanwhile.
        view->deleteLater();
        return;
    }
    controls::WidgetFade& fade = controls::WidgetFade::of(view, *ticker_);
    fade.refuseInput();
    // Nor does it follow the panel any more: a new view for its flag may
    // already be taking over the state it kept in step.
    ButtonAssignPanelModel& model = panel_.model();
    // The search is recursive, so nested widgets and plain helper objects are cut off as well; it
    // leaves out the view itself, hence the prepend.
    QList<QObject*> parts = view->findChildren<QObject*>();
    parts.prepend(view);
    for (QObject* part : parts) {
        QObject::disconnect(&model, nullptr, part, nullptr);
        QObject::disconnect(&model.editor(), nullptr, part, nullptr);
    }
    // A change of parent hides the widget, which is why show() has to follow below.
    view->setParent(leaving_);
    view->setProperty(leavingRank, rank);
    QWidget* above = nullptr;
    // The list runs back to front, so the first view of higher rank is the one to go beneath. With
    // ranks 0 and 4 fading, a view of rank 2 lands between them. Where no rank is higher it stays
    // on top, where a new child starts.
    for (QWidget* other : leavingViews())
        if (other != view && other->property(leavingRank).toInt() > rank) {
            above = other;
            break;
        }
    view->show();
    if (above)
        view->stackUnder(above);
    leaving_->show();
    // The view is hidden before the count because deleteLater() leaves it a child of leaving_ for
    // now; leaving_ itself is hidden once no other view is fading.
    connect(&fade, &controls::WidgetFade::fadedOut, view, [this, view] {
        view->hide();
        view->deleteLater();
        leaving_->setVisible(!leavingViews().isEmpty());
    });
    fade.fadeOut(flagAnimationTiming(animation));
}

QList<QWidget*> PanelOverlayLayer::leavingViews() const
{
    QList<QWidget*> views;
    // children() follows the stacking order. isHidden() asks about the widget itself, not its
    // ancestors, so a view counts even while leaving_ is not shown yet.
    for (QObject* child : leaving_->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden())
            views << w;
    return views;
}

// Works from the difference between flags and held views, so a call with no flag changed makes and
// drops nothing.
void PanelOverlayLayer::sync()
{
    ButtonAssignPanelModel& model = panel_.model();
    for (int i = 0; i < panelDrawerCount; ++i) {
        QPointer<QWidget>& view = views_[size_t(i)];
        const PanelDrawer drawer = PanelDrawer(i);
        const bool open = model.isDrawerOpen(drawer);
        if (open && !view) {
            view = makeView(drawer);
            arrive(view, model.drawerAnimation(drawer));
        } else if (!open && view) {
            // Ranks start at 1 because 0 is the dimming mask's: App comes first in the list and
            // gets 1, Control gets 4, Icon gets 7.
            const int rank = int(std::find(std::begin(stackingOrder), std::end(stackingOrder), drawer) -
                                 std::begin(stackingOrder)) + 1;
            retire(view, model.drawerAnimation(drawer), rank);
            // Emptied although the widget may still be fading, so a flag that rises again gets a
            // fresh view instead of the leaving one.
            view = nullptr;
        }
    }

    const bool anyOpen = model.isAnyDrawerOpen();
    // One mask serves all the drawers. It goes when none is open, so exchanging one drawer for
    // another in a single change leaves it in place.
    if (anyOpen && !mask_) {
        mask_ = new controls::DimmingMask(this);
        mask_->installEventFilter(this);
        connect(mask_, &controls::DimmingMask::clicked, &model,
                [&model] { model.closeAllDrawers(FlagAnimation::EaseOut); });
        mask_->show();
        arrive(mask_, model.latestDrawerAnimation());
    } else if (!anyOpen && mask_) {
        retire(mask_, model.latestDrawerAnimation(), 0);
        mask_ = nullptr;
    }
    if (mask_)
        mask_->setHoleRect(model.dimmingHole());

    if (model.showClearConfirm() && !clearConfirm_) {
        ButtonAssignPanelModel* m = &model;
        clearConfirm_ = new ClearConfirmPopup(
            this, [m](bool on) { m->setShowClearConfirm(on); }, [m] { m->clearPad(); }, panel_.panelLayout().bands.footer);
        clearConfirm_->installEventFilter(this);
        clearConfirm_->show();
    } else if (!model.showClearConfirm() && clearConfirm_) {
        clearConfirm_->hide();
        clearConfirm_.data()->deleteLater();
        clearConfirm_ = nullptr;
    }

    escape_->setEnabled(anyOpen);
    restack();
    setVisible(mask_ || clearConfirm_ || std::any_of(views_.begin(), views_.end(), [](const auto& v) { return v; }));
    refreshHitArea();
}

void PanelOverlayLayer::restack()
{
    if (mask_)
        mask_->raise();
    for (PanelDrawer d : stackingOrder)
        if (QWidget* v = views_[size_t(d)])
            v->raise();
    if (clearConfirm_)
        clearConfirm_->raise();
    raise();
    // Has to follow raise(), so that the fading views end up directly below the layer and above
    // the rest of the panel.
    leaving_->stackUnder(this);
}

QRegion PanelOverlayLayer::hitArea() const
{
    QRegion area;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isHidden())
            continue;
        // A widget's mask is in its own coordinates and is shifted to the layer's. A view at (10,
        // 20) masked to a square of 30 adds that square at (10, 20); without a mask its whole
        // rectangle counts.
        const QRegion own = w->mask();
        area += own.isEmpty() ? QRegion(w->geometry()) : own.translated(w->pos());
    }
    return area;
}

void PanelOverlayLayer::refreshHitArea()
{
    hitAreaPending_ = false;
    const QRegion area = hitArea();
    // An empty mask would take clicks everywhere; the layer is hidden then.
    if (area.isEmpty())
        clearMask();
    else
        setMask(area);
}

bool PanelOverlayLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &panel_ && event->type() == QEvent::Resize) {
        setGeometry(panel_.rect());
        leaving_->setGeometry(panel_.rect());
    } else if (watched != &panel_ && isPlacedEvent(event->type()) && !hitAreaPending_) {
        // The mask sets its own region on resize; read it once it has.
        hitAreaPending_ = true;
        // A burst of events shares one queued call, since the flag stays set until
        // refreshHitArea() runs.
        QMetaObject::invokeMethod(this, &PanelOverlayLayer::refreshHitArea, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

PanelDrawerPlaceholder::PanelDrawerPlaceholder(ButtonAssignPanelModel& model, PanelDrawer drawer, QWidget* layer)
    : QWidget(layer)
    , model_(model)
    , drawer_(drawer)
{
    layer->installEventFilter(this);
    connect(&model, &ButtonAssignPanelModel::anchorsChanged, this, &PanelDrawerPlaceholder::place);
    place();
}

void PanelDrawerPlaceholder::place()
{
    const QRectF anchor = model_.anchorRect(ButtonAssignPanelModel::anchorOf(drawer_));
    const QSizeF layer = parentWidget()->size();
    // An anchor whose bottom is above zero puts the frame 5 below it, so 120 gives 125. Otherwise
    // the top is 28 % down the layer, at 168 when the layer is 600 high.
    const double top = anchor.bottom() > 0 ? anchor.bottom() + 5 : 0.28 * layer.height();
    setGeometry(QRectF(0, top, layer.width(), 120).toAlignedRect());
}

bool PanelDrawerPlaceholder::eventFilter(QObject* watched, QEvent* event)
{
    // Compared with the present parent: once retire() has moved the view under leaving_, a resize
    // of the layer no longer shifts it while it fades.
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void PanelDrawerPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    p.fillPath(shape, rgb(0, 0, 0, 0.85));
    p.strokePath(shape, makePen(withOpacity(controls::ControlPalette::accentRed(), 0.5), 1));
    drawLine(p, QRectF(rect()).adjusted(12, 0, -12, 0), panelDrawerName(drawer_),
             TextStyle(paint::font(FontDesign::Default, 12, FontWeight::Bold), controls::ControlPalette::grey(),
                       Qt::AlignCenter));
}

} // namespace kestrune
