/*
 * Turns a painter path into a region of whole logical pixels and uses it as the mask of a dimming
 * overlay, so that the overlay is drawn and takes clicks only outside its hole. A change of hole,
 * size or screen leads to refreshMask, which rebuilds the region from the same path that
 * paintEvent fills. The overlay follows its parent's size through an event filter, and its clicked
 * signal needs a left press and release that both land on the masked part.
 */
#include "widgets/controls/HitRegion.h"

#include "paint/Pens.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>
#include <utility>
#include <vector>

namespace kestrune::controls {

namespace {

// The device pixels [first, last) that logical pixel i covers, at least one.
std::pair<int, int> deviceSpan(int i, double dpr, int limit)
{
    // At a ratio of 1.5, pixels 0, 1 and 2 cover [0, 1), [1, 3) and [3, 4). The small addition
    // keeps a product that falls just under a whole number from losing a pixel. Below a ratio of
    // 1, neighbours may share a device pixel.
    const int first = std::min(limit - 1, int(std::floor(i * dpr + 1e-9)));
    const int last = std::min(limit, std::max(first + 1, int(std::floor((i + 1) * dpr + 1e-9))));
    return {first, last};
}

} // namespace

QRegion hitRegion(const QPainterPath& shape, const QSize& size, double devicePixelRatio)
{
    if (size.isEmpty() || shape.isEmpty())
        return {};
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The small subtraction stops rounding noise from adding a row or column: 100 * 1.1 comes out
    // slightly above 110 and would otherwise give 111.
    const QSize device(std::max(1, int(std::ceil(size.width() * dpr - 1e-9))),
                       std::max(1, int(std::ceil(size.height() * dpr - 1e-9))));
    // Aliased filling takes a device pixel when its centre is inside.
    QImage inside(device, QImage::Format_Alpha8);
    inside.fill(0);
    {
        QPainter p(&inside);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.scale(dpr, dpr);
        p.fillPath(shape, Qt::black);
    }

    std::vector<std::pair<int, int>> columns(size.width());
    for (int x = 0; x < size.width(); ++x)
        columns[x] = deviceSpan(x, dpr, device.width());

    // Rows of runs; equal neighbouring rows merge into one band, which is
    // the banded form QRegion::setRects wants.
    QList<QRect> rects;
    std::vector<std::pair<int, int>> runs, previous;
    qsizetype bandStart = 0;
    for (int y = 0; y < size.height(); ++y) {
        const auto [top, bottom] = deviceSpan(y, dpr, device.height());
        runs.clear();
        int runStart = -1;
        // The extra step at x == width is never inside, so it closes a run that reaches the right
        // edge.
        for (int x = 0; x <= size.width(); ++x) {
            bool in = false;
            if (x < size.width()) {
                // A logical pixel belongs to the region when at least half of its device pixels
                // do: at a ratio of 2, two of the four are enough.
                int count = 0;
                const auto [left, right] = columns[x];
                for (int dy = top; dy < bottom; ++dy) {
                    const uchar* line = inside.constScanLine(dy);
                    for (int dx = left; dx < right; ++dx)
                        count += line[dx] >= 128;
                }
                in = 2 * count >= (bottom - top) * (right - left);
            }
            if (in && runStart < 0)
                runStart = x;
            else if (!in && runStart >= 0) {
                runs.emplace_back(runStart, x);
                runStart = -1;
            }
        }
        // Ten equal rows with the run [0, 20) thus become one 20 x 10 rectangle. An empty row
        // leaves previous empty, so the next filled row starts a new band and the gap is kept.
        if (!runs.empty() && runs == previous && bandStart < rects.size()) {
            for (qsizetype i = bandStart; i < rects.size(); ++i)
                rects[i].setBottom(y);
        } else {
            bandStart = rects.size();
            for (const auto& [a, b] : runs)
                rects.append(QRect(a, y, b - a, 1));
        }
        previous.swap(runs);
    }
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

QPainterPath HoleShape::path(const QRectF& rect) const
{
    QPainterPath p;
    // With the odd-even rule the hole's rectangle, lying inside the outer one, is counted twice
    // and so left out.
    p.setFillRule(Qt::OddEvenFill);
    p.addRect(rect);
    if (hasHole())
        p.addRect(holeRect);
    return p;
}

DimmingMask::DimmingMask(QWidget* parent)
    : QWidget(parent)
    , dimColor_(paint::rgb(0, 0, 0, 0.7))
{
    if (parent) {
        setGeometry(parent->rect());
        // The filter tells the overlay when the parent is resized, as a child's geometry does not
        // follow by itself.
        parent->installEventFilter(this);
    }
    raise();
    refreshMask();
}

void DimmingMask::setHoleRect(const QRectF& hole)
{
    if (hole == hole_.holeRect)
        return;
    hole_.holeRect = hole;
    refreshMask();
    update();
}

void DimmingMask::setDimColor(const QColor& color)
{
    dimColor_ = color;
    update();
}

QPainterPath DimmingMask::maskShape() const { return hole_.path(rect()); }

void DimmingMask::refreshMask()
{
    const QRegion region = hitRegion(maskShape(), size(), devicePixelRatioF());
    // An empty region would clear the mask and so take clicks everywhere.
    empty_ = region.isEmpty();
    // With no mask the whole widget would catch the mouse, so it is made transparent to it
    // instead; paintEvent draws nothing in that state.
    setAttribute(Qt::WA_TransparentForMouseEvents, empty_);
    if (empty_)
        clearMask();
    else
        setMask(region);
}

void DimmingMask::paintEvent(QPaintEvent*)
{
    if (empty_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(maskShape(), dimColor_);
}

void DimmingMask::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held clears the flag, so that sequence ends
    // without a click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void DimmingMask::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool was = std::exchange(pressed_, false);
    // The widget that took the press also gets the release wherever the pointer has gone, so the
    // mask is tested again: letting go over the hole is no click.
    if (was && event->button() == Qt::LeftButton && mask().contains(event->position().toPoint()))
        emit clicked();
}

// Nothing under the dimmed part scrolls while it is dimmed.
void DimmingMask::wheelEvent(QWheelEvent* event) { event->accept(); }

void DimmingMask::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshMask();
}

void DimmingMask::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The native window may not exist before the first show, so the connection is made here.
    // Remembering the window avoids a second connection on later shows and drops the old one after
    // a move to another window.
    QWindow* window = this->window()->windowHandle();
    if (window && window != watchedWindow_) {
        if (watchedWindow_)
            disconnect(watchedWindow_, nullptr, this, nullptr);
        watchedWindow_ = window;
        connect(window, &QWindow::screenChanged, this, &DimmingMask::refreshMask);
    }
    refreshMask();
}

bool DimmingMask::eventFilter(QObject* watched, QEvent* event)
{
    // Setting the geometry leads to resizeEvent, which rebuilds the mask. The event is then passed
    // on, so the parent still handles its own resize.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrune::controls
