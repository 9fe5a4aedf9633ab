/*
 * Turns left-button mouse events into calls on a drag object and paints the face with the value
 * that object reports. A press stores its position and either begins the drag at once or leaves
 * that to the first move that covers the minimum distance. The release and the interruptions meet
 * in endDrag, which clears the press flags and tells the drag it has ended if it had begun.
 * Changes only request a repaint; paintEvent then asks the drag for its value.
 */
#include "widgets/knobs/KnobHost.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

namespace kestrune {

// The drag must not be null: paintEvent dereferences it even when nothing is pressed.
KnobHost::KnobHost(QString faceName, FaceInputs inputs, std::unique_ptr<KnobDrag> drag, QWidget* parent)
    : QWidget(parent)
    , drag_(std::move(drag))
    , cell_([this] { update(); })
    , inputs_(std::move(inputs))
{
    setFocusPolicy(Qt::NoFocus);
    cell_.setFace(faceName, inputs_);
}

KnobHost::~KnobHost() = default;

void KnobHost::setInputs(FaceInputs inputs)
{
    inputs_ = std::move(inputs);
    update();
}

// A negative distance becomes 0, so the press itself is the first change.
void KnobHost::setMinimumDragDistance(double points) { minimumDistance_ = std::max(0.0, points); }

void KnobHost::setDoubleTapHandler(std::function<void()> handler) { onDoubleTap_ = std::move(handler); }

void KnobHost::setPreview(bool preview)
{
    preview_ = preview;
    setAttribute(Qt::WA_TransparentForMouseEvents, preview);
    if (preview)
        endDrag();
}

bool KnobHost::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
        endDrag();
        break;
    case QEvent::EnabledChange:
        if (!isEnabled())
            endDrag();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void KnobHost::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A copy takes the drag's value, so inputs_ stays as the caller set it.
    FaceInputs shown = inputs_;
    shown.value = drag_->shownValue();
    cell_.setInputs(std::move(shown));
    cell_.paint(p, QRectF(rect()));
}

void KnobHost::press(QPointF at, bool secondOfDoubleClick)
{
    // A press that arrives while one is held keeps the first one's position and double-click flag.
    if (pressed_)
        return;
    pressed_ = true;
    started_ = false;
    doubleTap_ = secondOfDoubleClick;
    pressAt_ = at;
    if (minimumDistance_ <= 0) {
        started_ = true;
        drag_->dragChanged(at, QSizeF(size()));
        update();
    }
}

void KnobHost::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    press(event->position(), false);
}

void KnobHost::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    press(event->position(), true);
}

void KnobHost::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    // The distance is measured until the drag begins and not again, so coming back towards the
    // press point still turns the knob. With a minimum of 3, a move to 2 points away does nothing
    // and one to 4 is the first change.
    if (!started_ && QLineF(pressAt_, at).length() >= minimumDistance_)
        started_ = true;
    if (started_) {
        drag_->dragChanged(at, QSizeF(size()));
        update();
    }
}

void KnobHost::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    // A knob that waits for a distance began its drag with a move: that
    // double click turned it, and is no tap.
    const bool turned = started_ && minimumDistance_ > 0;
    // Worked out before endDrag clears the flags. With a minimum of 0 the press has already set
    // started_, so turned stays false and the distance to the release decides.
    const bool tapped = doubleTap_ && !turned
        && QLineF(pressAt_, event->position()).length() <= QGuiApplication::styleHints()->startDragDistance();
    endDrag();
    if (tapped && onDoubleTap_)
        onDoubleTap_();
}

void KnobHost::hideEvent(QHideEvent* event)
{
    endDrag();
    QWidget::hideEvent(event);
}

void KnobHost::endDrag()
{
    const bool started = started_;
    // Cleared before dragEnded runs, so a call that comes back here finds no drag to end twice.
    pressed_ = started_ = doubleTap_ = false;
    if (started) {
        drag_->dragEnded();
        update();
    }
}

} // namespace kestrune
