/*
 * Paints a solid black window over one screen and dims the picture through the window's opacity:
 * 0.25 darkens it slightly, 1 blacks it out.
 */
#include "actions/dimmer/DimmerOverlay.h"

#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace kestrune {

DimmerOverlay::DimmerOverlay(QScreen* screen)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
        | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    setTitle(QStringLiteral("Kestrune Dimmer"));
    setOpacity(0.0);
    cover(screen);
}

void DimmerOverlay::cover(QScreen* screen)
{
    setScreen(screen);
    setGeometry(screen->geometry());
}

void DimmerOverlay::setAlpha(double alpha)
{
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    // Set before show, so that the window does not appear with its previous opacity.
    setOpacity(alpha_);
    if (alpha_ <= 0.0) {
        hide();
        return;
    }
    if (!isVisible())
        show();
    // Repeated on each change, since a window that bypasses the window manager is not kept on top
    // by it.
    raise();
}

void DimmerOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(QPoint(0, 0), size()), Qt::black);
}

} // namespace kestrune
