#pragma once
#include <QColor>
#include <QRectF>
#include <QScrollArea>

namespace kestrune::controls {

// Where a vertical scroll indicator goes: a thin bar at the viewport's
// trailing edge whose length is the visible share of the content (at least
// 12 points) and whose place follows the offset. Empty while everything fits.
QRectF scrollIndicatorRect(const QRectF& viewport, double contentHeight, double offset, double thickness = 3,
                           double inset = 2);

// A vertical scroll area for the dark panels: it draws no background and no
// frame of its own, shows a thin overlay indicator (which can be dragged)
// instead of a scroll bar, and keeps every wheel turn it is given: at either
// end it stops there rather than handing the turn on to an area around it
// (an area whose content fits hands it on). The content is set with
// setWidget and follows the area's width; children inherit a transparent
// window colour, so what fills its background fills it with nothing.
class ScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollArea(QWidget* parent = nullptr);

    // QScrollArea's, leaving the content's background unfilled.
    void setWidget(QWidget* content);

    // Whether the indicator is shown while the content does not fit.
    void setIndicatorVisible(bool visible);
    bool isIndicatorVisible() const { return indicatorVisible_; }
    void setIndicatorColor(const QColor& color);

    int scrollOffset() const;
    void setScrollOffset(int offset);
    int maximumScrollOffset() const;
    // Scrolls so that the child's top edge is the viewport's top (as far as
    // the content allows).
    void scrollToTop(QWidget* child);
    QRectF indicatorRect() const;

signals:
    void scrollOffsetChanged(int offset);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class ScrollIndicator;
    void refreshIndicator();

    class ScrollIndicator* indicator_ = nullptr;
    bool indicatorVisible_ = true;
    QColor indicatorColor_;
};

} // namespace kestrune::controls
