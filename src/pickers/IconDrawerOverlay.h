#pragma once
#include "paint/NeonOutline.h"
#include "paint/Ticker.h"
#include "pickers/DrawerFrameView.h"
#include "pickers/IconDrawerController.h"
#include "pickers/IconDrawerLayout.h"


namespace kestrune {

struct PanelPartContext;
namespace controls {
class ScrollArea;
}

// The icon drawer: the sources (a file, the clipboard, a screen area and
// the panel's suggestions) beside the 160-point preview and, while a source
// image is held, the eight crop modes; Cancel and Confirm below. It spans
// the layer's width below "Set Image" (higher when 280 points do not fit),
// its scroll area as tall as its content up to the rule's limit.
class IconDrawerOverlay : public DrawerFrameView {
    Q_OBJECT
public:
    // trigger: "Set Image" in the layer; close lowers the panel's flag.
    IconDrawerOverlay(DrawerDraft draft, std::function<QRectF()> trigger, std::function<void()> close,
                      QWidget* layer, IconDrawerServices services = IconDrawerServices::system(),
                      paint::Ticker& ticker = paint::Ticker::shared());

    IconDrawerController& controller() { return controller_; }
    const IconDrawerLayout& layout() const { return layout_; }
    controls::ScrollArea* scrollArea() const { return scroll_; }
    // The scroll content, where the layout's content rectangles lie.
    QWidget* content() const { return content_; }

    double contentHeight() const override { return layout_.height; }
    // The opening control moved: the top and the scroll limit follow it.
    void anchorMoved() { refresh(); }

    // What a click at a point of the scroll content or of the drawer does.
    void clickContent(QPointF at);
    void clickDrawer(QPointF at);

protected:
    void layOutContent() override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class IconDrawerContent;
    void refresh();
    void relayout();
    void paintContent(QPainter& p) const;
    void paintPreview(QPainter& p) const;
    void scheduleFrames();

    std::function<QRectF()> trigger_;
    IconDrawerController controller_;
    IconDrawerLayout layout_;
    controls::ScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    paint::MonotonicClock clock_;
    paint::NeonBlink blink_;
    double loadingSince_ = 0;
    paint::Ticker::Subscription frames_;
};

// The panel's factory of the icon drawer: opened by raising the panel's
// PanelDrawer::Icon flag, placed under the PanelAnchor::IconDrawer frame.
QWidget* makeIconDrawer(PanelPartContext& context, QWidget* layer);

} // namespace kestrune
