/*
 * Freezes the screens under full-screen windows, lets the user drag a band over them and returns
 * the image beneath it. select() creates a selector that owns itself; open() takes the pictures
 * and shows the windows, and tryGrab() repeats until pointer and keyboard are held. The windows
 * only paint and forward input, while the band and the drag state live in the selector. Success,
 * cancel and failure all end in finish(), which releases the grabs, queues the callback and
 * schedules the deletion.
 */
#include "pickers/ScreenAreaSelector.h"

#include "core/MainThread.h"
#include "paint/Pens.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

namespace kestrune {

namespace {

// Set from construction until finish(); as a QPointer it also turns null if the selector is
// destroyed some other way.
QPointer<ScreenAreaSelector> g_active;

// One screen's frozen picture and the band over it.
class SelectorWindow : public QWidget {
public:
    SelectorWindow(ScreenAreaSelector& selector, const ScreenAreaSelector::Frozen& frozen)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                               Qt::Tool)
        , selector_(selector)
        , frozen_(frozen)
    {
        // The selector deletes its windows itself, so closing one must not delete it first.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setCursor(Qt::CrossCursor);
        setGeometry(frozen.geometry);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(rect(), frozen_.grab);
        // The band is in global coordinates; taking off the screen's corner gives window
        // coordinates, and a part on another screen falls outside this window.
        const QRect band = selector_.band().translated(-frozen_.geometry.topLeft());
        if (band.isEmpty())
            return;
        p.fillRect(band, QColor(255, 255, 255, 40));
        p.setPen(paint::makePen(Qt::white, 1));
        // Half a pixel inwards puts the 1-wide line on pixel centres, inside the band.
        p.drawRect(QRectF(band).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            selector_.pointerPressed(e->globalPosition());
        else
            selector_.cancel();
    }
    void mouseMoveEvent(QMouseEvent* e) override { selector_.pointerMoved(e->globalPosition()); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            selector_.pointerReleased(e->globalPosition());
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape)
            selector_.cancel();
    }

private:
    ScreenAreaSelector& selector_;
    ScreenAreaSelector::Frozen frozen_;
};

} // namespace

void ScreenAreaSelector::select(Done done)
{
    // The refusal is queued as well, so a caller never sees done run from within select().
    if (g_active) {
        runOnMain([done = std::move(done)] { done({ScreenCaptureResult::Outcome::cancelled, {}}); });
        return;
    }
    auto* selector = new ScreenAreaSelector(std::move(done));
    if (!selector->open())
        selector->finish({ScreenCaptureResult::Outcome::failed, {}});
}

ScreenAreaSelector* ScreenAreaSelector::active() { return g_active; }

ScreenAreaSelector::ScreenAreaSelector(Done done)
    : done_(std::move(done))
{
    g_active = this;
}

ScreenAreaSelector::~ScreenAreaSelector()
{
    // Releases the grabs again for a selector destroyed without passing through finish().
    for (QWidget* w : windows_) {
        if (QWindow* handle = w->windowHandle()) {
            handle->setKeyboardGrabEnabled(false);
            handle->setMouseGrabEnabled(false);
        }
        delete w;
    }
}

bool ScreenAreaSelector::open()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // All screens are grabbed before a window is shown, otherwise a selector window could end up
    // in a later picture. One failed grab fails the whole selection.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QPixmap grab = screen->grabWindow(0);
        if (grab.isNull())
            return false;
        screens_.append({screen->geometry(), grab});
    }
    if (screens_.isEmpty())
        return false;
    for (const Frozen& f : screens_) {
        auto* w = new SelectorWindow(*this, f);
        windows_.append(w);
        w->show();
        w->raise();
    }
    // 100 retries 20 ms apart give the windows about two seconds to become viewable.
    tryGrab(100);
    return true;
}

void ScreenAreaSelector::tryGrab(int attemptsLeft)
{
    if (finished_)
        return;
    // Only the first window takes the grabs, so it may receive input for the other screens too;
    // hence the global positions.
    QWindow* handle = windows_.first()->windowHandle();
    // X refuses a grab on a window that is not viewable yet; ask again shortly.
    if (handle && handle->isExposed() && handle->setMouseGrabEnabled(true)) {
        if (handle->setKeyboardGrabEnabled(true)) {
            grabbing_ = true;
            return;
        }
        // Both grabs or neither: the pointer is let go before the next try.
        handle->setMouseGrabEnabled(false);
    }
    if (attemptsLeft <= 0) {
        finish({ScreenCaptureResult::Outcome::failed, {}});
        return;
    }
    // With this as context, the timer is dropped if the selector is destroyed first.
    QTimer::singleShot(20, this, [this, attemptsLeft] { tryGrab(attemptsLeft - 1); });
}

void ScreenAreaSelector::pointerPressed(QPointF global)
{
    dragging_ = true;
    start_ = global;
    band_ = {};
}

void ScreenAreaSelector::pointerMoved(QPointF global)
{
    if (!dragging_)
        return;
    // Floored corners make the band the same whichever way the user drags: from (10.6, 20.2) to
    // (4.3, 30.9) it starts at (4, 20) and is 6 by 10. Flooring also treats screens at negative
    // coordinates alike, where a plain cast would round towards zero.
    const QPoint a(int(std::floor(std::min(start_.x(), global.x()))), int(std::floor(std::min(start_.y(), global.y()))));
    const QPoint b(int(std::floor(std::max(start_.x(), global.x()))), int(std::floor(std::max(start_.y(), global.y()))));
    band_ = QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
    // The band may cross screens, so every window repaints.
    for (QWidget* w : windows_)
        w->update();
}

void ScreenAreaSelector::pointerReleased(QPointF global)
{
    if (!dragging_)
        return;
    // Takes in the release position, which may differ from the last move.
    pointerMoved(global);
    dragging_ = false;
    const QImage image = band_.isEmpty() ? QImage() : cut(screens_, band_);
    if (image.isNull()) {
        // A click without an area selects nothing.
        cancel();
        return;
    }
    finish({ScreenCaptureResult::Outcome::captured, image});
}

void ScreenAreaSelector::cancel() { finish({ScreenCaptureResult::Outcome::cancelled, {}}); }

QImage ScreenAreaSelector::cut(const QList<Frozen>& screens, const QRect& band)
{
    for (const Frozen& f : screens) {
        if (!f.geometry.contains(band.topLeft()))
            continue;
        const QRect local = band.intersected(f.geometry).translated(-f.geometry.topLeft());
        // The ratio comes from the picture itself: a grab 3840 wide of a screen 1920 wide gives 2,
        // so a local area at (100, 50) of 30 by 20 is cut at (200, 100) as 60 by 40.
        const double dpr = f.geometry.width() > 0 ? double(f.grab.width()) / f.geometry.width() : 1.0;
        const QRect pixels(int(std::round(local.x() * dpr)), int(std::round(local.y() * dpr)),
                           int(std::round(local.width() * dpr)), int(std::round(local.height() * dpr)));
        QImage image = f.grab.copy(pixels).toImage().convertToFormat(QImage::Format_ARGB32);
        // From here on the image's size counts plain pixels.
        image.setDevicePixelRatio(1);
        return image;
    }
    return {};
}

void ScreenAreaSelector::finish(ScreenCaptureResult result)
{
    // A later cancel or grab retry may still arrive before the deletion; this keeps done to a
    // single run.
    if (finished_)
        return;
    finished_ = true;
    grabbing_ = false;
    for (QWidget* w : windows_) {
        if (QWindow* handle = w->windowHandle()) {
            handle->setKeyboardGrabEnabled(false);
            handle->setMouseGrabEnabled(false);
        }
        w->hide();
    }
    if (result.outcome == ScreenCaptureResult::Outcome::captured)
        QGuiApplication::clipboard()->setImage(result.image);
    // Cleared before done is queued, so the callback can start a new selection.
    g_active = nullptr;
    runOnMain([done = std::move(done_), result = std::move(result)] { done(result); });
    // finish() can run inside an event handler of one of the windows, which the destructor
    // deletes, so deletion waits for the event loop.
    deleteLater();
}

} // namespace kestrune
