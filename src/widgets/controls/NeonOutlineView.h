#pragma once
#include "paint/NeonOutline.h"
#include "paint/Ticker.h"

#include <QPointer>
#include <QWidget>

namespace kestrune::controls {

// The blinking neon outline (paint/NeonOutline.h) around one widget: a
// child of host (the target's parent, or any widget around it whose room
// the glow may use), laid over the target and its neighbours wherever the
// glow reaches, following the target's place and size, taking no pointer.
// Drawn and blinking while active and the target is shown; a newly active
// outline starts lit.
class NeonOutlineView : public QWidget {
    Q_OBJECT
public:
    NeonOutlineView(QWidget* target, const paint::NeonOutlineStyle& style,
                    paint::Ticker& ticker = paint::Ticker::shared(), QWidget* host = nullptr);

    void setActive(bool active);
    bool isActive() const { return blink_.isActive(); }
    const paint::NeonBlink& blink() const { return blink_; }
    // The target's rectangle in this widget.
    QRectF targetRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void scheduleFrame();
    QRectF targetInHost() const;

    QPointer<QWidget> target_;
    QList<QPointer<QWidget>> chain_; // the target and its ancestors below the host
    paint::NeonOutlineStyle style_;
    paint::NeonBlink blink_;
    paint::Ticker::Subscription frames_;
};

} // namespace kestrune::controls
