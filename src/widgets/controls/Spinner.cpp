/*
 * Draws a turning ring of spokes whose position comes from elapsed clock time, not from counting
 * timer ticks. start() records a clock reading, phase() turns the time since then into a spoke
 * number through phaseAt(), and paintEvent() passes that to paint(). The timer just requests
 * repaints, so a late tick does not slow the turning.
 */
#include "widgets/controls/Spinner.h"

#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cmath>

namespace kestrune::controls {

using namespace paint;

namespace {
qint64 steadyMs()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}
} // namespace

Spinner::Spinner(QWidget* parent)
    : QWidget(parent)
    , clock_(steadyMs)
    , timer_(new QTimer(this))
{
    timer_->setInterval(stepMs);
    connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Spinner::setClock(Clock clock)
{
    // An empty clock falls back to steadyMs. The start is read again below because two clocks need
    // not share a zero.
    clock_ = clock ? std::move(clock) : Clock(steadyMs);
    startedAt_ = clock_();
    update();
}

void Spinner::start()
{
    if (running_)
        return;
    running_ = true;
    startedAt_ = clock_();
    // A hidden spinner gets its start time but no timer; showEvent() starts that.
    if (isVisible())
        timer_->start();
    update();
}

void Spinner::stop()
{
    running_ = false;
    timer_->stop();
    update();
}

int Spinner::phaseAt(qint64 elapsedMs)
{
    // Rounds down for negative times too: 170 ms gives step 2, and -1 ms gives -80 / 80 = -1,
    // which the next line wraps to spoke 7.
    const qint64 step = elapsedMs >= 0 ? elapsedMs / stepMs : (elapsedMs - stepMs + 1) / stepMs;
    return int(((step % spokes) + spokes) % spokes);
}

int Spinner::phase() const { return running_ ? phaseAt(clock_() - startedAt_) : 0; }

void Spinner::setDiameter(double diameter)
{
    diameter_ = diameter;
    updateGeometry();
    update();
}

void Spinner::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void Spinner::paint(QPainter& p, const QPointF& center, double diameter, int phase, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double outer = diameter * 0.43, inner = diameter * 0.2, width = diameter * 0.1;
    for (int i = 0; i < spokes; ++i) {
        const double a = i * 360.0 / spokes - 90;
        // The lit spoke has age 0 and full opacity, the one just behind it 1/8 and 0.9, the one
        // ahead of it 7/8 and 0.3.
        const double age = double((phase - i + spokes) % spokes) / spokes;
        p.setPen(makePen(withOpacity(color, 1.0 - age * 0.8), width, Qt::RoundCap));
        p.drawLine(polarPoint(center, inner, a), polarPoint(center, outer, a));
    }
    p.restore();
}

QSize Spinner::sizeHint() const
{
    const int d = int(std::ceil(diameter_));
    return QSize(d, d);
}

void Spinner::paintEvent(QPaintEvent*)
{
    if (!running_)
        return;
    QPainter p(this);
    paint(p, QRectF(rect()).center(), std::min({diameter_, double(width()), double(height())}), phase(), color_);
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (running_)
        timer_->start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // running_ stays set, so showEvent() can resume.
    timer_->stop();
}

} // namespace kestrune::controls
