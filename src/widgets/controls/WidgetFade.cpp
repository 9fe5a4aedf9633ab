/*
 * Fades a widget by way of an opacity effect and can shut off its input while it leaves. fadeIn
 * and fadeOut set a target on presence_ and call show, which applies the present opacity and asks
 * the ticker for another frame until the animation ends; the ticker's callback is show again.
 * outPending_ remembers that a fade out still owes its fadedOut signal. refuseInput works apart
 * from the fade and has no way back.
 */
#include "widgets/controls/WidgetFade.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QShortcut>
#include <QWidget>

namespace kestrune::controls {

namespace {

// Events left out, such as Paint, Leave and FocusOut, still get through, so a refusing widget goes
// on drawing and learns that pointer and focus have gone.
bool isInputEvent(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::Enter:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

WidgetFade& WidgetFade::of(QWidget* widget, paint::Ticker& ticker)
{
    // The search stops at direct children, or the fade of a nested widget could be taken for this
    // one's. The constructor makes the new fade a child of the widget, which is how the next call
    // finds it.
    if (auto* fade = widget->findChild<WidgetFade*>(QString(), Qt::FindDirectChildrenOnly))
        return *fade;
    return *new WidgetFade(widget, ticker);
}

WidgetFade::WidgetFade(QWidget* widget, paint::Ticker& ticker)
    : QObject(widget)
    , widget_(widget)
    , presence_(1.0, ticker.clock())
{
    // Shown as it is until told otherwise; a fade in starts from nothing.
    presence_.setVisible(true, paint::Animation::none());
    frames_ = ticker.subscribe([this](double) { show(); });
}

void WidgetFade::fadeIn(const paint::Animation& animation)
{
    // Drops a new widget to transparent first so the animation has somewhere to start. Later calls
    // skip this and carry on from the present opacity, as when a fade out is turned round halfway.
    if (fresh_ && animation.kind != paint::Animation::Kind::None)
        presence_.setVisible(false, paint::Animation::none());
    fresh_ = false;
    presence_.setVisible(true, animation);
    // Cleared before show, so a fade out that was interrupted does not report fadedOut.
    outPending_ = false;
    show();
}

void WidgetFade::fadeOut(const paint::Animation& animation)
{
    fresh_ = false;
    presence_.setVisible(false, animation);
    // With Animation::none() the show below emits fadedOut before fadeOut returns, so connect to
    // the signal first.
    outPending_ = true;
    show();
}

void WidgetFade::show()
{
    const double o = presence_.opacity();
    if (o >= 1.0) {
        // effect_ is a QPointer and becomes null when the effect is deleted, so the next fade
        // makes a new one.
        if (effect_)
            widget_->setGraphicsEffect(nullptr);  // deletes it
    } else {
        if (!effect_) {
            effect_ = new QGraphicsOpacityEffect(widget_);
            widget_->setGraphicsEffect(effect_);
        }
        effect_->setOpacity(o);
    }
    if (presence_.isAnimating()) {
        frames_.requestFrame(presence_.nextFrameTime());
    } else if (outPending_) {
        // Cleared before the signal, which comes last, so a slot may start another fade without
        // its state being overwritten here.
        outPending_ = false;
        emit fadedOut();
    }
}

void WidgetFade::refuseInput()
{
    if (refusing_)
        return;
    refusing_ = true;
    if (QWidget* focus = QApplication::focusWidget(); focus && (focus == widget_ || widget_->isAncestorOf(focus)))
        focus->clearFocus();
    QList<QWidget*> all = widget_->findChildren<QWidget*>();
    // findChildren leaves out the widget itself.
    all.prepend(widget_);
    for (QWidget* w : all) {
        w->setFocusPolicy(Qt::NoFocus);
        w->installEventFilter(this);
    }
    // Focus given in code (a delayed focus of its own) goes straight back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!now || (now != widget_ && !widget_->isAncestorOf(now)))
            return;
        // Focus from outside goes back there. That raises focusChanged once more, now with a
        // target outside the widget, and the check above ends it.
        if (old && old != widget_ && !widget_->isAncestorOf(old))
            old->setFocus(Qt::OtherFocusReason);
        else
            now->clearFocus();
    });
    // Qt sends a shortcut's event to the QShortcut or QAction itself, not to a widget, so the
    // filters installed above do not catch it.
    for (QShortcut* s : widget_->findChildren<QShortcut*>())
        s->setEnabled(false);
    for (QAction* a : widget_->findChildren<QAction*>())
        a->setShortcuts({});
}

bool WidgetFade::eventFilter(QObject* watched, QEvent* event)
{
    if (refusing_ && isInputEvent(event->type()))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace kestrune::controls
