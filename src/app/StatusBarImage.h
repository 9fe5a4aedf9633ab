#pragma once
#include <QIcon>
#include <QImage>
#include <QSizeF>

namespace kestrune {

// The menu-bar item's template image: the asset "MenuBarLogoTemplate" at a
// height of 18 points, or a black rounded square of 18 x 18.
struct StatusBarImage {
    static constexpr double height = 18;
    static QSizeF sizeFor(QSizeF assetSize);
    // Black shapes on clear, at that device pixel ratio.
    static QImage make(double devicePixelRatio = 1.0);
    // A tray has no template tinting: the shape in light grey with a dark rim,
    // so it shows on light and dark panels alike.
    static QIcon trayIcon();
};

} // namespace kestrune
