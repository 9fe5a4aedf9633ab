/*
 * Scrolls content vertically with the built-in bars hidden and lays a thin bar of its own over the
 * viewport. The hidden vertical scroll bar still holds the offset and the range, and both the
 * public methods and drags go through it. Its signals and resizes lead to refreshIndicator(),
 * where the overlay works out its place and visibility anew from indicatorRect(). A drag thus goes
 * full circle: mouse move, setScrollOffset(), valueChanged, refresh.
 */
#include "widgets/controls/ScrollArea.h"

#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace kestrune::controls {

using namespace paint;

namespace {
constexpr double indicatorThickness = 3;
constexpr double indicatorInset = 2;
constexpr int indicatorStrip = 9; // the width that takes drags
} // namespace

QRectF scrollIndicatorRect(const QRectF& viewport, double contentHeight, double offset, double thickness, double inset)
{
    const double view = viewport.height();
    // Returning here also keeps the divisors below above zero.
    if (view <= 0 || contentHeight <= view)
        return {};
    // A view of 200 on content of 800 gives 200 * 200 / 800 = 50. The outer limit wins over the
    // minimum of 12, so the bar never outgrows a very low viewport.
    const double length = std::min(view, std::max(12.0, view * view / contentHeight));
    // With the same numbers, an offset of 300 out of 600 gives 0.5, and the bar starts (200 - 50)
    // * 0.5 = 75 below the top.
    const double travel = std::clamp(offset / (contentHeight - view), 0.0, 1.0);
    return QRectF(viewport.right() - inset - thickness, viewport.top() + (view - length) * travel, thickness, length);
}

// The overlay bar. It lies over the viewport's trailing edge and takes the
// pointer only on the bar itself, so the content under the rest of its strip
// stays clickable.
class ScrollIndicator : public QWidget {
public:
    explicit ScrollIndicator(ScrollArea* area)
        : QWidget(area)
        , area_(area)
    {
        setCursor(Qt::ArrowCursor);
    }

    // The bar in this widget's coordinates.
    QRectF bar() const
    {
        const QRectF r = area_->indicatorRect();
        return r.isEmpty() ? QRectF() : r.translated(-QPointF(pos()));
    }

    void refresh()
    {
        const QRect vp = area_->viewport()->geometry();
        // QRect::right() is the last pixel inside, so one is added to reach the edge: a viewport
        // 300 wide starting at 0 puts the strip at 291.
        setGeometry(vp.right() + 1 - indicatorStrip, vp.top(), indicatorStrip, vp.height());
        // Read after setGeometry(), because bar() subtracts this widget's position.
        const QRectF b = bar();
        setVisible(area_->isIndicatorVisible() && !b.isEmpty());
        // The mask keeps the bar's rows but the strip's full width, so a bar 3 wide can be grabbed
        // over 9.
        if (!b.isEmpty())
            setMask(QRect(0, int(std::floor(b.top())), width(), int(std::ceil(b.height()))));
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A dragged bar is 1.6 times as opaque, up to fully opaque: an alpha of 0.3 becomes 0.48.
        QColor c = area_->indicatorColor_;
        if (dragging_)
            c.setAlphaF(std::min(1.0f, c.alphaF() * 1.6f));
        p.fillPath(capsule(bar()), c);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        dragging_ = e->button() == Qt::LeftButton;
        // Remembers how far down the bar it was taken, so the bar does not jump to put its top
        // under the pointer.
        grabY_ = e->position().y() - bar().top();
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!dragging_)
            return;
        const double view = area_->viewport()->height();
        const double content = view + area_->maximumScrollOffset();
        const double length = bar().height();
        const double room = view - length;
        if (room <= 0)
            return;
        // Turns the placing in scrollIndicatorRect() round: with a view of 200, content of 800 and
        // a bar of 50, a top of 75 gives 75 / 150 * 600 = 300. The scroll bar limits results
        // beyond either end.
        const double top = e->position().y() - grabY_;
        area_->setScrollOffset(int(std::lround(top / room * (content - view))));
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        dragging_ = false;
        update();
    }

private:
    ScrollArea* area_;
    bool dragging_ = false;
    double grabY_ = 0;
};

ScrollArea::ScrollArea(QWidget* parent)
    : QScrollArea(parent)
    , indicatorColor_(withOpacity(Qt::white, 0.3))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Children that fill their background fill it with nothing.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::transparent);
    setPalette(pal);
    indicator_ = new ScrollIndicator(this);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ScrollArea::refreshIndicator);
    // The indicator is refreshed before the signal goes out, so listeners find it at its new
    // place.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        refreshIndicator();
        emit scrollOffsetChanged(value);
    });
    refreshIndicator();
}

// Qt turns the content's background filling on in its own setWidget(), so it has to be turned off
// afterwards. That method is not virtual: a call through a QScrollArea pointer skips this step.
void ScrollArea::setWidget(QWidget* content)
{
    QScrollArea::setWidget(content);
    if (content)
        content->setAutoFillBackground(false);
}

void ScrollArea::setIndicatorVisible(bool visible)
{
    indicatorVisible_ = visible;
    refreshIndicator();
}

void ScrollArea::setIndicatorColor(const QColor& color)
{
    indicatorColor_ = color;
    indicator_->update();
}

int ScrollArea::scrollOffset() const { return verticalScrollBar()->value(); }
void ScrollArea::setScrollOffset(int offset) { verticalScrollBar()->setValue(offset); }
int ScrollArea::maximumScrollOffset() const { return verticalScrollBar()->maximum(); }

void ScrollArea::scrollToTop(QWidget* child)
{
    // mapTo() needs an ancestor, which this check ensures at any depth of nesting. The content
    // widget is not its own ancestor, so passing it does nothing.
    if (!child || !widget() || !widget()->isAncestorOf(child))
        return;
    setScrollOffset(child->mapTo(widget(), QPoint(0, 0)).y());
}

QRectF ScrollArea::indicatorRect() const
{
    const QRectF vp = viewport()->geometry();
    return scrollIndicatorRect(vp, vp.height() + maximumScrollOffset(), scrollOffset(), indicatorThickness,
                               indicatorInset);
}

void ScrollArea::refreshIndicator()
{
    // Covers calls that come before the constructor has made the indicator.
    if (indicator_)
        indicator_->refresh();
}

void ScrollArea::wheelEvent(QWheelEvent* event)
{
    // An area with something to scroll keeps the turn even at its ends, so
    // the area around it does not move instead; one whose content fits
    // passes it on.
    if (maximumScrollOffset() <= 0) {
        event->ignore();
        return;
    }
    QScrollArea::wheelEvent(event);
    // Comes after the base handler, which may leave the event ignored when the bar cannot move
    // further.
    event->accept();
}

void ScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    refreshIndicator();
}

bool ScrollArea::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        refreshIndicator();
    return QScrollArea::viewportEvent(event);
}

} // namespace kestrune::controls
