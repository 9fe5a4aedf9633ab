#pragma once
#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QPainter;

namespace kestrune {

// The six drawers the assign panel lays over its band stack.
enum class DrawerKind { App, BrowserTab, Monitor, Control, PadJump, Icon };

// Where a drawer sits in the layer (of size W x H, the panel's band stack),
// worked out anew on every layout pass.
struct DrawerPlacement {
    double x = 0;
    double top = 0;
    double width = 0;
    // The most the drawer may take below its top; none where the height is
    // the content's own (PAD jump, icon).
    std::optional<double> availableHeight;

    // The drawer's height for a content height: the content's, capped by
    // the available height where there is one.
    double height(double contentHeight) const;
    QRectF rect(double contentHeight) const { return {x, top, width, height(contentHeight)}; }
};

// The placement rules: below the trigger's bottom edge (App, browser-tab,
// MONITOR, CONTROL; the browser-tab and CONTROL drawers fall back to 28 %
// of H before any trigger was measured, and those two and MONITOR are never
// lower than 120), the PAD jump drawer's fixed band, and the icon drawer
// below its trigger when 280 points fit above the footer's margin, else
// higher but at least 35 from the top.
DrawerPlacement drawerPlacement(DrawerKind kind, const QSizeF& layer, const QRectF& trigger);

// The chrome of a drawer: black at 85 % clipped to continuous corners, a
// border stroked over the content, the content column's spacing and padding.
struct DrawerChrome {
    double columnSpacing = 0;
    double innerPadding = 8;
    double cornerRadius = 8;
    QColor border;
    double borderWidth = 1;

    static DrawerChrome of(DrawerKind kind, const QColor& accent);
    static QColor fill();

    // The outline of a drawer of that size, at its origin.
    QPainterPath shape(const QSizeF& size) const;
    QRectF contentRect(const QSizeF& size) const;
    void paintFill(QPainter& p, const QSizeF& size) const;
    void paintBorder(QPainter& p, const QSizeF& size) const;
};

} // namespace kestrune
