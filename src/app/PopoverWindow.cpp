/*
 * Shows the host menu in a popup of fixed width, sized to its content and placed on one screen.
 * showAt refreshes the content before measuring it, and resizes and moves the window before
 * showing it. Hiding starts the timer that justClosed reads.
 */
#include "app/PopoverWindow.h"

#include "app/HostMenuView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace kestrune {

PopoverWindow::PopoverWindow()
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setWindowTitle("KESTRUNE Host");
    // Closing only hides the window, so the same object can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x0A, 0x0A, 0x0E));
    setPalette(pal);
    setAutoFillBackground(true);
    resize(popoverWidth, popoverMinimumHeight);
}

void PopoverWindow::setContent(HostMenuView* view)
{
    content_ = view;
    layout()->addWidget(view);
    // Height changes that arrive while hidden are skipped, since showAt measures again.
    connect(view, &HostMenuView::fittingHeightChanged, this, [this](double h) {
        if (isVisible())
            resize(popoverWidth, heightFor(h));
    });
}

int PopoverWindow::heightFor(double fittingHeight) { return std::max(popoverMinimumHeight, int(std::ceil(fittingHeight))); }

QPoint PopoverWindow::placement(QSize popover, std::optional<QRect> anchor, QPoint pointer, QRect screen)
{
    int x, y;
    if (anchor && anchor->isValid() && !anchor->isEmpty()) {
        // Centred on the anchor: x 1000 and width 24 give 1000 + 12 - 160 = 852 for a width of
        // 320.
        x = anchor->x() + anchor->width() / 2 - popover.width() / 2;
        y = anchor->bottom() + 1;
        if (y + popover.height() > screen.bottom() + 1)
            y = anchor->top() - popover.height();
    } else {
        x = pointer.x() - popover.width() / 2;
        y = pointer.y() + 4;
        if (y + popover.height() > screen.bottom() + 1)
            y = pointer.y() - 4 - popover.height();
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // forbids. A popover wider than the screen is then pinned to the left edge; on a screen from 0
    // to 1919, x is at most 1600.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - popover.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - popover.height()));
    return {x, y};
}

void PopoverWindow::showAt(std::optional<QRect> anchor)
{
    if (content_)
        content_->refresh();
    const QSize size(popoverWidth, heightFor(content_ ? content_->fittingHeight() : popoverMinimumHeight));
    const QPoint pointer = QCursor::pos();
    QScreen* screen = anchor ? QGuiApplication::screenAt(anchor->center()) : QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    resize(size);
    move(placement(size, anchor, pointer, area));
    show();
    raise();
    activateWindow();
}

// The timer is invalid until the first hide, so this is false before then.
bool PopoverWindow::justClosed() const { return sinceHide_.isValid() && sinceHide_.elapsed() < 300; }

void PopoverWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    sinceHide_.start();
    emit closed();
}

} // namespace kestrune
