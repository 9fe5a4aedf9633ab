/*
 * Lays a widget that ignores the mouse over a target and paints a blinking outline on it. follow()
 * sets place, visibility and stacking, and runs again when the outline is switched or when the
 * target or a widget between it and the host moves, resizes, shows or hides. The blinking is a
 * chain of single requests: each frame repaints and asks for the next one, until deactivation
 * cancels the pending request.
 */
#include "widgets/controls/NeonOutlineView.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace kestrune::controls {

using namespace paint;

NeonOutlineView::NeonOutlineView(QWidget* target, const NeonOutlineStyle& style, Ticker& ticker, QWidget* host)
    : QWidget(host ? host : target->parentWidget())
    , target_(target)
    , style_(style)
    , blink_(ticker.clock())
    , frames_(ticker.subscribe([this](double) {
        update();
        scheduleFrame();
    }))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    blink_.setActive(false);
    // When an ancestor moves, the target shifts within the host without getting a move event
    // itself, so the widgets in between are watched as well.
    for (QWidget* w = target; w && w != parentWidget(); w = w->parentWidget()) {
        w->installEventFilter(this);
        chain_ << w;
    }
    follow();
}

void NeonOutlineView::setActive(bool active)
{
    if (active == blink_.isActive())
        return;
    blink_.setActive(active);
    if (active)
        blink_.restart();
    else
        frames_.cancel();
    follow();
    scheduleFrame();
    update();
}

QRectF NeonOutlineView::targetInHost() const
{
    if (!target_ || !parentWidget())
        return {};
    return QRectF(QPointF(target_->mapTo(parentWidget(), QPoint(0, 0))), QSizeF(target_->size()));
}

QRectF NeonOutlineView::targetRect() const { return targetInHost().translated(-QPointF(pos())); }

void NeonOutlineView::follow()
{
    if (!target_)
        return;
    const QRectF bounds = neonOutlineBounds(targetInHost(), style_);
    // Rounds outwards to whole pixels so the glow is not cut off. QRect counts its bottom right
    // corner as inside, hence the minus one: 10.4 to 20.2 becomes pixels 10 to 20, a width of 11.
    setGeometry(QRect(QPoint(int(std::floor(bounds.left())), int(std::floor(bounds.top()))),
                      QPoint(int(std::ceil(bounds.right())), int(std::ceil(bounds.bottom()))) - QPoint(1, 1)));
    setVisible(blink_.isActive() && target_->isVisibleTo(parentWidget()));
    raise();
}

void NeonOutlineView::scheduleFrame()
{
    if (blink_.isActive())
        frames_.requestFrame(blink_.nextFrameTime());
}

bool NeonOutlineView::eventFilter(QObject* watched, QEvent* event)
{
    if (chain_.contains(qobject_cast<QWidget*>(watched))) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NeonOutlineView::paintEvent(QPaintEvent*)
{
    if (!blink_.isActive() || !target_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawNeonOutline(p, targetRect(), style_, blink_.strength());
}

} // namespace kestrune::controls
