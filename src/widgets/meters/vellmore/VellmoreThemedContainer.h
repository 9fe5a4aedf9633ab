#pragma once
#include "paint/LayerCache.h"

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

namespace kestrune {

// The black look of the Vellmore VU and monitor meters: exactly "vl_black"
// or "vlblack", case and blanks included; every other theme is blue.
bool isVellmoreBlackTheme(const QString& theme);

// The arc a Vellmore needle sweeps in a window of w x h: radius
// min(0.52 w, 1.35 h) about the pivot (w / 2, h / 2 + 0.86 r), which
// usually lies near or below the window's lower edge. The blue backlight
// of every Vellmore window centres its light on it.
struct VellmoreNeedleArc {
    double radius = 0;
    QPointF pivot;  // in the window's coordinates
};
VellmoreNeedleArc vellmoreNeedleArc(QSizeF window);

// Where a single-window Vellmore panel of W x H puts its window and its
// name. The window keeps 20 x 20 at least, even where that reaches into
// the name's band or past the panel.
struct VellmorePanelGeometry {
    double m = 0;             // min(W, H)
    double bottomBand = 0;    // b = max(0.26 H, 26): the name's band
    double sideInset = 0;     // sx = max(0.08 W, 8)
    double topInset = 0;      // sy = max(0.12 H, 10)
    QRectF window;            // (sx, sy), max(W - 2 sx, 20) x max(H - sy - b, 20)
    double cornerRadius = 0;  // the window's corners are square
    VellmoreNeedleArc backlight;  // of the window
    double labelSize = 0;     // max(0.085 m, 8)
    QPointF labelCenter;      // (W / 2, H - b / 2)
};
VellmorePanelGeometry vellmorePanelGeometry(QSizeF size);

// The bold rounded lettering with 0.6 points of tracking that Vellmore
// panels print their names in, at size points.
QFont vellmorePanelLabelFont(double size);

// What lies over the face of a single-window Vellmore panel of size, in
// its coordinates, in the order drawn: the glass in the window, the black
// look's blue glow around it, the machined plate (mono blue in both looks)
// cut around the window with the caption glowing green on it (elided to
// captionWidth; empty prints nothing), and the shading that sinks the
// window behind the plate. Each part draws a layer of its own through
// cache, so that other cores may draw them all at once (under a painter
// with no transform); laid in turn on a clear front, at the panel's origin,
// they give the picture drawing them there would.
using VellmorePanelPart = std::function<void(QPainter&)>;
std::vector<VellmorePanelPart> vellmorePanelFrontParts(QSizeF size, const QRectF& window, bool isBlackTheme,
                                                       const QString& caption, const QFont& font,
                                                       QPointF captionCenter, double captionWidth,
                                                       paint::LayerCache& cache);

// Whether a front drawn at the origin of p, a cached layer, is painted
// under no transform: only then may its parts be painted ahead.
bool frontPartsMayGoAhead(const QPainter& p);

// Draws the face of a Vellmore window: the painter stands at the window's
// top left, clipped to it; the argument is the window's size.
using VellmoreWindowContent = std::function<void(QPainter&, QSizeF)>;

// The frame of every Vellmore panel meter: the machined plate with one
// square window, a backlight behind it (lit blue, or dark aluminium with a
// blue glow round the window in the black look), the content's face in
// the window under glass and shaded edges, and the panel's name in
// glowing green on the band below (elided between the side insets); all
// within a rounded rectangle of radius 8. Drawn at (0, 0) of size; the backlight and everything over
// the face come from the layer cache, the content is drawn on every paint.
struct VellmoreThemedContainer {
    static constexpr double kPanelCornerRadius = 8;

    bool isBlackTheme = false;
    QString label;
    QSizeF size;
    VellmoreWindowContent content;

    VellmorePanelGeometry geometry() const { return vellmorePanelGeometry(size); }
    QFont labelFont() const { return vellmorePanelLabelFont(geometry().labelSize); }

    // An empty or non-finite size draws nothing.
    void paint(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
};

} // namespace kestrune
