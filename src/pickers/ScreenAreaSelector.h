#pragma once
#include "pickers/IconDrawerController.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QWidget>
#include <functional>

namespace kestrune {

// The screen area selection of the icon drawer, on X: every screen is
// grabbed and shown frozen, full-screen and above everything, the user drags
// a rectangle over it, and the area is cut from the grab. Escape (or the
// right button) cancels. While it is shown it holds the pointer and the
// keyboard, and it lets them go whichever way it ends. A capture is also put
// on the clipboard; a cancelled one leaves the clipboard alone; without X
// (or without a grab) it fails at once. One selection at a time: asking
// again while one is shown cancels the new request. Main thread.
class ScreenAreaSelector : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const ScreenCaptureResult&)>;

    // done runs once, on a later turn of the main loop.
    static void select(Done done);
    // The selection on screen, if any.
    static ScreenAreaSelector* active();

    ~ScreenAreaSelector() override;

    // Whether the pointer and the keyboard are held (tests wait for it).
    bool isGrabbing() const { return grabbing_; }
    // The area selected so far, in global coordinates.
    QRect band() const { return band_; }

    // The selection's steps, for the windows (global coordinates).
    void pointerPressed(QPointF global);
    void pointerMoved(QPointF global);
    void pointerReleased(QPointF global);
    void cancel();

    // The part of a frozen screen under a global rectangle, at that screen's
    // pixel density: the screen holding the rectangle's first corner, cut to it.
    struct Frozen {
        QRect geometry; // in global coordinates
        QPixmap grab;
    };
    static QImage cut(const QList<Frozen>& screens, const QRect& band);

private:
    explicit ScreenAreaSelector(Done done);
    bool open();
    void tryGrab(int attemptsLeft);
    void finish(ScreenCaptureResult result);

    Done done_;
    QList<Frozen> screens_;
    QList<QWidget*> windows_;
    QRect band_;
    QPointF start_;
    bool dragging_ = false;
    bool grabbing_ = false;
    bool finished_ = false;
};

} // namespace kestrune
