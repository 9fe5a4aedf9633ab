/*
 * Computes the editor window's sizes and runs the window itself: its undo list, its size floor,
 * its aspect ratio and the question asked before it closes. The floor follows the hosted view
 * through layout requests. Since Qt rewrites the native size hints whenever the floor changes, the
 * aspect ratio is put back afterwards from a zero-delay timer. Closing can take two passes through
 * closeEvent() when the answer comes later.
 */
#include "app/EditorWindow.h"

#include "app/MainHostView.h"
#include "editor/EditorModel.h"
#include "model/PadActionParser.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <memory>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

namespace kestrune {

QSizeF EditorWindowGeometry::contentSize(std::optional<QRectF> visibleFrame)
{
    const QRectF frame = visibleFrame.value_or(QRectF(0, 0, 1920, 1080));
    // For a 1080 high screen: 950.4 floors to 950, less 28 gives 922, and the width becomes about
    // 1487. A 1440 high screen gives 1239, above the maximum, so both sides take their maximum
    // values.
    double h = std::floor(frame.height() * 0.88) - 28;
    h = std::max(h, minimumContentHeight);
    double w = h * widthPerHeight;
    if (h > maximumContentHeight) {
        h = maximumContentHeight;
        w = maximumContentWidth;
    }
    return {w, h};
}

QSizeF EditorWindowGeometry::constrainedFrameSize(QSizeF proposed)
{
    // The ratio times 612 is 988 again. The sides are limited independently, so a proposed 500 x
    // 900 becomes 988 x 900 and proportions are not restored here.
    const double ratio = minimumContentWidth / minimumContentHeight;
    return {std::max(proposed.width(), ratio * 612), std::max(proposed.height(), 640.0)};
}

QSize EditorWindowGeometry::minimumContentSize(QSize rootMinimum)
{
    const int h = std::max(int(minimumContentHeight), rootMinimum.height());
    // Rounding up keeps the width from falling short of the ratio: a view needing 700 in height
    // gives 1130.07, hence 1131.
    const int w = std::max({int(minimumContentWidth), rootMinimum.width(),
                            int(std::ceil(h * minimumContentWidth / minimumContentHeight))});
    return {w, h};
}

QString EditorWindowGeometry::title()
{
    return "KESTRUNE - PAD Assign Editor (" + appVersionString() + " Build " + buildNumberString() + ")";
}

EditorWindow::EditorWindow(MainHostView* root)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
    , root_(root)
{
    // Each step keeps the files it replaced; the oldest go with their step.
    undoStack_.setUndoLimit(EditorModel::undoSteps);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the view to the layout makes it a child of this window, which then owns it.
    layout->addWidget(root_);
    refreshMinimumSize();
    setWindowTitle(EditorWindowGeometry::title());
    // The dark look: dialogs and tooltips opened from here follow it.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(8, 8, 12));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(20, 20, 26));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(30, 30, 36));
    dark.setColor(QPalette::ButtonText, Qt::white);
    setPalette(dark);
    setAutoFillBackground(true);
    root_->setUndoStack(&undoStack_);
    auto* undo = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Z), this);
    undo->setContext(Qt::WindowShortcut);
    connect(undo, &QShortcut::activated, &undoStack_, &QUndoStack::undo);
}

void EditorWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!hinted_) {
        hinted_ = true;
        // After Qt has written its own size hints for the new window.
        QTimer::singleShot(0, this, &EditorWindow::applyAspectRatioHint);
    }
}

bool EditorWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The view's floor moves with the banner and the tab.
    if (event->type() == QEvent::LayoutRequest)
        refreshMinimumSize();
    return handled;
}

void EditorWindow::refreshMinimumSize()
{
    const QSize floor = EditorWindowGeometry::minimumContentSize(root_->minimumSize());
    // Layout requests that leave the floor as it was stop here and do not disturb the hints.
    if (floor == minimumSize())
        return;
    setMinimumSize(floor);
    // Qt writes the size hints anew, without the aspect ratio.
    if (hinted_)
        QTimer::singleShot(0, this, &EditorWindow::applyAspectRatioHint);
}

void EditorWindow::applyAspectRatioHint()
{
    // Other platforms have no such hint, and before the native window exists there is nothing to
    // set it on.
    if (QGuiApplication::platformName() != "xcb" || !windowHandle())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const auto window = xcb_window_t(windowHandle()->winId());
    xcb_size_hints_t hints {};
    // The current hints are read first so that writing them back keeps the size limits Qt set.
    xcb_icccm_get_wm_normal_hints_reply(c, xcb_icccm_get_wm_normal_hints(c, window), &hints, nullptr);
    // Minimum and maximum aspect are the same fraction, which leaves the window manager one ratio
    // to hold.
    xcb_icccm_size_hints_set_aspect(&hints, 988, 612, 988, 612);
    xcb_icccm_set_wm_normal_hints(c, window, &hints);
    xcb_flush(c);
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    if (!closeAllowed_) {
        // 0: asking, 1: allowed while asking, 2: the answer comes later.
        auto state = std::make_shared<int>(0);
        QPointer<EditorWindow> self(this);
        // If the callback runs inside this call, state goes from 0 to 1 and this same close event
        // is accepted. Otherwise state becomes 2 and the event is ignored; a callback that never
        // comes leaves the window open.
        root_->requestLeave([state, self] {
            if (*state == 0) {
                *state = 1;
            } else if (self) {
                // The flag must be set before close(), which enters closeEvent() again and would
                // otherwise ask a second time.
                self->closeAllowed_ = true;
                self->close();
            }
        });
        if (*state != 1) {
            *state = 2;
            event->ignore();
            return;
        }
    }
    event->accept();
    emit closed();
}

} // namespace kestrune
