#pragma once
#include "pickers/DrawerFrame.h"

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <functional>

namespace kestrune {

namespace controls {
class FlatButton;
}

// A drawer in the assign panel's overlay layer: it places itself by its
// kind's rule from the layer's size, the frame of the control that opened
// it and its content's height, follows the layer's resizes, fills its
// rounded shape, strokes the border over its content, and takes clicks
// only inside that shape. Subclasses lay their content out in
// contentRect() and call place() when their content height changes.
class DrawerFrameView : public QWidget {
    Q_OBJECT
public:
    // trigger: the opening control's frame in the layer's coordinates, read
    // at every placement.
    DrawerFrameView(DrawerKind kind, QWidget* layer, std::function<QRectF()> trigger,
                    const QColor& accent = QColor(255, 45, 85));

    DrawerKind kind() const { return kind_; }
    const DrawerChrome& chrome() const { return chrome_; }
    QColor accent() const { return accent_; }
    // The content column's area: the drawer inside its padding.
    QRectF contentRect() const { return chrome_.contentRect(QSizeF(size())); }
    DrawerPlacement placement() const;

    // The height the content asks for; the placement caps it where the rule has a cap.
    virtual double contentHeight() const = 0;
    // Moves and sizes the drawer from the current inputs (the anchor moved,
    // the content height changed).
    void place();

protected:
    // Called whenever the drawer's size changed.
    virtual void layOutContent() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DrawerKind kind_;
    DrawerChrome chrome_;
    QColor accent_;
    std::function<QRectF()> trigger_;
    QWidget* border_ = nullptr;
};

// The close bar the App and browser-tab drawers put last in their column:
// a full-width "Close" 4 points in from either side.
class DrawerCloseBar : public QWidget {
    Q_OBJECT
public:
    explicit DrawerCloseBar(QWidget* parent = nullptr);
    controls::FlatButton* button() const { return button_; }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    controls::FlatButton* button_ = nullptr;
};

} // namespace kestrune
