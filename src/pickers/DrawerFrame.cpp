/*
 * Works out where a drawer sits in its layer and paints its fill and outline. drawerPlacement
 * gives the position and the cap, and DrawerPlacement::height applies that cap to the content's
 * height. DrawerChrome::of picks the look for a kind, which the paint methods then draw at the
 * size they are given. No state is kept between calls, so the same inputs give the same frame.
 */
#include "pickers/DrawerFrame.h"

#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <QPainter>
#include <algorithm>

namespace kestrune {

using namespace paint;

double DrawerPlacement::height(double contentHeight) const
{
    return availableHeight ? std::min(contentHeight, *availableHeight) : contentHeight;
}

DrawerPlacement drawerPlacement(DrawerKind kind, const QSizeF& layer, const QRectF& trigger)
{
    const double W = layer.width();
    const double H = layer.height();
    const double triggerBottom = trigger.y() + trigger.height();
    switch (kind) {
    case DrawerKind::PadJump:
        return {2, 0.07 * H + 4, W - 4, std::nullopt};
    case DrawerKind::Icon: {
        const double below = triggerBottom + 5;
        const double bottomMargin = std::max(0.12 * H, 80.0);
        // With H = 800 the margin is 96, so the drawer must end by 704. A trigger bottom of 200
        // gives 205, as 485 fits; one of 500 would need 785, so the top becomes 704 - 5 - 280 =
        // 419.
        const double top = H - bottomMargin >= below + 280 ? below : std::max(H - bottomMargin - 5 - 280, 35.0);
        return {0, top, W, std::nullopt};
    }
    case DrawerKind::App:
    case DrawerKind::BrowserTab:
    case DrawerKind::Monitor:
    case DrawerKind::Control:
        break;
    }
    const bool fallsBack = kind == DrawerKind::BrowserTab || kind == DrawerKind::Control;
    // A bottom edge at or above 0 counts as not measured: with H = 1000 the top is then 280 and
    // the room 980 - 280 = 700.
    const double top = fallsBack && triggerBottom <= 0 ? 0.28 * H : triggerBottom + 5;
    double available = 0.98 * H - top;
    if (kind != DrawerKind::App)
        available = std::max(available, 120.0);
    return {0, top, W, available};
}

DrawerChrome DrawerChrome::of(DrawerKind kind, const QColor& accent)
{
    DrawerChrome c;
    c.border = withOpacity(accent, 0.5);
    switch (kind) {
    case DrawerKind::App:
    case DrawerKind::BrowserTab:
        c.columnSpacing = 6;
        break;
    case DrawerKind::Monitor:
    case DrawerKind::Control:
        break;
    case DrawerKind::PadJump:
        c.innerPadding = 0;
        c.cornerRadius = 6;
        c.border = QColor(255, 255, 255, 51);
        c.borderWidth = 2;
        break;
    case DrawerKind::Icon:
        c.innerPadding = 0;
        c.border = withOpacity(palette::blue(), 0.5);
        break;
    }
    return c;
}

QColor DrawerChrome::fill() { return rgb(0, 0, 0, 0.85); }

QPainterPath DrawerChrome::shape(const QSizeF& size) const
{
    return continuousRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius);
}

QRectF DrawerChrome::contentRect(const QSizeF& size) const
{
    return QRectF(QPointF(0, 0), size).adjusted(innerPadding, innerPadding, -innerPadding, -innerPadding);
}

void DrawerChrome::paintFill(QPainter& p, const QSizeF& size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape(size), fill());
    p.restore();
}

void DrawerChrome::paintBorder(QPainter& p, const QSizeF& size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half a line in, so the whole line lies on the drawer.
    const double h = borderWidth / 2;
    const QRectF r = QRectF(QPointF(0, 0), size).adjusted(h, h, -h, -h);
    // The radius shrinks with the inset so the line's outer edge follows the fill's corner: 8 with
    // a line of 1 gives 7.5.
    p.strokePath(continuousRoundedRect(r, std::max(cornerRadius - h, 0.0)), makePen(border, borderWidth));
    p.restore();
}

} // namespace kestrune
