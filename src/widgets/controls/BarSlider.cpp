/*
 * Draws a bar with a round thumb and turns mouse and key input into requests for a value. Input
 * never changes the value shown: request() emits valueEdited, and the thumb moves once the owner
 * answers with setValue(). A pointer position goes through along() and fractionAt() to a fraction
 * of the thumb's travel, which SliderScale::valueAt() turns into a snapped value; thumbRect() goes
 * the opposite way for painting and for hit tests.
 */
#include "widgets/controls/BarSlider.h"

#include "paint/Effects.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/controls/ControlDrawing.h"
#include "widgets/controls/ControlPalette.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace kestrune::controls {

using namespace paint;

namespace {

// The decimals a number is written with, up to 12.
int decimalsOf(double x)
{
    // 0.25 is tried as 0.25, 2.5 and 25, and the third is whole, so the answer is 2. The tolerance
    // grows with the scaled number, as the error of repeated multiplication does.
    double scaled = std::abs(x);
    for (int d = 0; d < 12; ++d, scaled *= 10)
        if (std::abs(scaled - std::round(scaled)) < 1e-7 * std::max(1.0, scaled))
            return d;
    return 12;
}

} // namespace

// The range may run backwards, with minimum above maximum, but std::clamp needs its bounds in
// order.
double SliderScale::clamped(double value) const
{
    const double lo = std::min(minimum, maximum), hi = std::max(minimum, maximum);
    return std::clamp(value, lo, hi);
}

// Steps count from minimum, not from zero: a minimum of 1 and a step of 2 allow 1, 3, 5. A step of
// zero or less turns snapping off.
double SliderScale::snapped(double value) const
{
    const double v = clamped(value);
    if (!(step > 0))
        return v;
    const double k = std::round((v - minimum) / step);
    // Rounding to the decimals of step and minimum removes binary noise: 3 * 0.1 is slightly above
    // 0.3 and comes out as 0.3. The last clamp matters when the range is no whole number of steps:
    // from 0 to 10 by 4, the value 10 rounds to 12 and is brought back to 10.
    const double p = std::pow(10.0, std::max(decimalsOf(step), decimalsOf(minimum)));
    return clamped(std::round((minimum + k * step) * p) / p);
}

// Works for a backwards range too: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25. An empty
// range gives 0 instead of dividing by zero.
double SliderScale::fraction(double value) const
{
    const double span = maximum - minimum;
    if (span == 0)
        return 0;
    return std::clamp((value - minimum) / span, 0.0, 1.0);
}

double SliderScale::valueAt(double fraction) const
{
    return snapped(minimum + std::clamp(fraction, 0.0, 1.0) * (maximum - minimum));
}

BarSlider::Style BarSlider::Style::bar()
{
    Style s;
    s.trackColor = withOpacity(Qt::white, 0.15);
    s.fillColor = ControlPalette::accentRed();
    return s;
}

// A thickness of 0 makes trackRect() fill the widget's whole cross side. Both track colours are
// transparent because the picture is expected from a TrackPainter.
BarSlider::Style BarSlider::Style::colorBar()
{
    Style s;
    s.trackThickness = 0;
    s.trackRadius = 8;
    s.trackColor = Qt::transparent;
    s.fillColor = Qt::transparent;
    s.outline = withOpacity(Qt::white, 0.2);
    s.thumbDiameter = 14;
    return s;
}

BarSlider::BarSlider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , orientation_(orientation)
    , style_(Style::bar())
{
    // Neither a click nor Tab focuses the slider; for key input the owner has to set another
    // policy or the focus itself.
    setFocusPolicy(Qt::NoFocus);
}

// The value is not pulled into the new range. One outside it is drawn at the nearer end and finds
// its place again if the range widens.
void BarSlider::setRange(double minimum, double maximum)
{
    scale_.minimum = minimum;
    scale_.maximum = maximum;
    update();
}

void BarSlider::setStep(double step)
{
    scale_.step = step;
    update();
}

// Stores the value as given, without snapping, and emits nothing, so an owner that answers
// valueEdited with this call starts no loop.
void BarSlider::setValue(double value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
}

void BarSlider::setSliderStyle(const Style& style)
{
    style_ = style;
    // The size hints depend on the thumb and track sizes, so the layout has to ask for them again.
    updateGeometry();
    update();
}

void BarSlider::setTrackPainter(TrackPainter painter)
{
    trackPainter_ = std::move(painter);
    update();
}

// Half a thumb is kept free at each end so the thumb stays inside the widget. A length of 160 with
// a thumb of 14 lets its centre run from 7 to 153, a travel of 146.
double BarSlider::travelStart() const { return style_.thumbDiameter / 2; }

double BarSlider::travelLength() const
{
    const double length = orientation_ == Qt::Horizontal ? width() : height();
    return std::max(0.0, length - style_.thumbDiameter);
}

// Vertical sliders grow upwards while y grows downwards, so the position is measured from the
// bottom edge.
double BarSlider::along(QPointF pos) const
{
    return orientation_ == Qt::Horizontal ? pos.x() : height() - pos.y();
}

double BarSlider::fractionAt(double alongPos) const
{
    const double len = travelLength();
    return len > 0 ? std::clamp((alongPos - travelStart()) / len, 0.0, 1.0) : 0.0;
}

QRectF BarSlider::trackRect() const
{
    const QRectF r = rect();
    if (orientation_ == Qt::Horizontal) {
        const double t = style_.trackThickness > 0 ? style_.trackThickness : r.height();
        return QRectF(0, (r.height() - t) / 2, r.width(), t);
    }
    const double t = style_.trackThickness > 0 ? style_.trackThickness : r.width();
    return QRectF((r.width() - t) / 2, 0, t, r.height());
}

// For a height of 124, a thumb of 14 and a fraction of 0.25, a is 7 + 0.25 * 110 = 34.5, so the
// centre lies at y = 89.5.
QRectF BarSlider::thumbRect() const
{
    const double d = style_.thumbDiameter;
    const double a = travelStart() + scale_.fraction(value_) * travelLength();
    if (orientation_ == Qt::Horizontal)
        return QRectF(a - d / 2, (height() - d) / 2, d, d);
    return QRectF((width() - d) / 2, height() - a - d / 2, d, d);
}

QSize BarSlider::sizeHint() const
{
    const int cross = int(std::ceil(std::max(style_.thumbDiameter, style_.trackThickness) + 4));
    if (orientation_ == Qt::Horizontal)
        return QSize(160, cross);
    return QSize(style_.trackThickness > 0 ? cross : 16, 124);
}

QSize BarSlider::minimumSizeHint() const
{
    const int d = int(std::ceil(style_.thumbDiameter));
    return orientation_ == Qt::Horizontal ? QSize(2 * d, d) : QSize(d, 2 * d);
}

void BarSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before save(), so the opacity still holds after restore() and dims the thumb and outline
    // too.
    if (!isEnabled())
        p.setOpacity(ControlPalette::disabledOpacity);
    const QRectF track = trackRect();
    const double thickness = orientation_ == Qt::Horizontal ? track.height() : track.width();
    const double radius = style_.trackRadius >= 0 ? style_.trackRadius : thickness / 2;
    const QPainterPath shape = continuousRoundedRect(track, radius);
    const QRectF thumb = thumbRect();
    // The clip gives the track its rounded ends and confines a TrackPainter to it. It must be
    // lifted before the thumb, whose shadow and edge may reach beyond the track.
    p.save();
    p.setClipPath(shape);
    if (trackPainter_) {
        trackPainter_(p, track);
    } else {
        p.fillRect(track, style_.trackColor);
        // The fill ends at the thumb's centre, where the knob painted later covers its edge.
        const QRectF filled = orientation_ == Qt::Horizontal
            ? QRectF(track.left(), track.top(), thumb.center().x() - track.left(), track.height())
            : QRectF(track.left(), thumb.center().y(), track.width(), track.bottom() - thumb.center().y());
        p.fillRect(filled, style_.fillColor);
    }
    p.restore();
    // The half-point inset keeps a line of width 1 wholly inside the track.
    if (style_.outline.alpha() > 0)
        p.strokePath(continuousRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, radius - 0.5)),
                     makePen(style_.outline, 1));

    const QPainterPath knob = circle(thumb.center(), thumb.width() / 2);
    drawDropShadow(p, knob, rgb(0, 0, 0, 0.35), 2, {0, 1});
    p.fillPath(knob, style_.thumbColor);
    p.strokePath(knob, makePen(rgb(0, 0, 0, 0.25), 0.5));
    if (showsKeyboardFocus(this))
        drawFocusRing(p, circle(thumb.center(), thumb.width() / 2 + 2));
}

// Many pointer moves snap to one value, and this reports it once. The comparison is with the last
// request rather than value_, because the owner may not have applied that request.
void BarSlider::request(double value)
{
    if (value == lastRequested_)
        return;
    // Stored before the signal, so a slot that leads back here with the same value stops at the
    // test above.
    lastRequested_ = value;
    emit valueEdited(value);
}

void BarSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    dragging_ = true;
    // A new drag starts from the value shown, so a press that asks for that same value emits
    // nothing.
    lastRequested_ = value_;
    const QRectF thumb = thumbRect();
    // Grabbing the thumb keeps it under the pointer; anywhere else on the
    // track jumps there first.
    grabOffset_ = thumb.adjusted(-2, -2, 2, 2).contains(event->position())
        ? along(event->position()) - along(thumb.center())
        : 0;
    // Emitted ahead of the first request, so every valueEdited of a drag falls between dragStarted
    // and dragFinished.
    emit dragStarted();
    // A thumb centred at 80 and grabbed at 84 has an offset of 4, so the press still counts as 80
    // and the thumb does not jump.
    request(scale_.valueAt(fractionAt(along(event->position()) - grabOffset_)));
}

void BarSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    request(scale_.valueAt(fractionAt(along(event->position()) - grabOffset_)));
}

void BarSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button leaves the drag going. The value needs no request here: the last
    // press or move has made it.
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    emit dragFinished();
}

void BarSlider::keyPressEvent(QKeyEvent* event)
{
    // Without a step, one key press moves a hundredth of the range: 0.5 for 0 to 50, and 5 for a
    // page key.
    const double unit = scale_.step > 0 ? scale_.step : (scale_.maximum - scale_.minimum) / 100;
    const double from = scale_.clamped(value_);
    double to = from;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: to = from - unit; break;
    case Qt::Key_Right:
    case Qt::Key_Up: to = from + unit; break;
    case Qt::Key_PageDown: to = from - 10 * unit; break;
    case Qt::Key_PageUp: to = from + 10 * unit; break;
    case Qt::Key_Home: to = scale_.minimum; break;
    case Qt::Key_End: to = scale_.maximum; break;
    default: QWidget::keyPressEvent(event); return;
    }
    // Each press is compared with the value shown, so a request the owner turned down can be made
    // again, while a press at the end of the range emits nothing.
    lastRequested_ = value_;
    request(scale_.snapped(to));
}

// Left to the parent, so that turning the wheel over a slider scrolls the surrounding area instead
// of changing a value.
void BarSlider::wheelEvent(QWheelEvent* event) { event->ignore(); }

void BarSlider::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // paintEvent() picks its opacity by the enabled state.
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace kestrune::controls
