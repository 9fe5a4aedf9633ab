#pragma once
#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QWidget>

namespace kestrune::controls {

// The region of a widget of that size (logical pixels) that a shape covers,
// for QWidget::setMask: the shape is filled with its own fill rule (even-odd
// keeps a cut-out open) at the device pixel ratio the widget is shown at, and
// a logical pixel belongs to the region when at least half of its device
// pixels do, so the clickable area follows what is drawn there.
QRegion hitRegion(const QPainterPath& shape, const QSize& size, double devicePixelRatio);

// A rectangle with an optional rectangular hole: the whole rectangle, plus
// holeRect as a second closed sub-path unless holeRect is the zero rectangle.
// Filled or clipped even-odd, the hole stays open.
struct HoleShape {
    QRectF holeRect;

    bool hasHole() const { return holeRect != QRectF(); }
    QPainterPath path(const QRectF& rect) const;
};

// A layer over its parent that dims it and takes clicks only where it dims:
// its shape (by default the whole parent with an optional hole) is painted in
// the dim colour and is the widget's mask, so a click in the hole reaches
// whatever lies beneath. It covers the parent's whole area and follows its
// resizes. Subclasses give another even-odd shape through maskShape() and
// call refreshMask() once it is ready and whenever it changes.
class DimmingMask : public QWidget {
    Q_OBJECT
public:
    explicit DimmingMask(QWidget* parent);

    // The hole, in this widget's (the parent's) coordinates; the zero
    // rectangle means no hole.
    void setHoleRect(const QRectF& hole);
    QRectF holeRect() const { return hole_.holeRect; }
    void setDimColor(const QColor& color);
    QColor dimColor() const { return dimColor_; }
    // The area that takes clicks now.
    QRegion hitArea() const { return mask(); }

signals:
    // A press and release of the left button on the mask.
    void clicked();

protected:
    virtual QPainterPath maskShape() const;
    void refreshMask();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HoleShape hole_;
    QColor dimColor_;
    bool pressed_ = false;
    bool empty_ = false;
    QPointer<QWindow> watchedWindow_;
};

} // namespace kestrune::controls
