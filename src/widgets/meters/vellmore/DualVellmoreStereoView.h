#pragma once
#include "paint/Animation.h"
#include "paint/LayerCache.h"
#include "widgets/WidgetFace.h"
#include "widgets/meters/VUMeterScale.h"
#include "widgets/meters/vellmore/SingleStereoMeterWindow.h"

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kestrune {

// Where the stereo meter of W x H puts its two windows and the divider.
// Windows never get lower than 15, so below H = 50 the lower one reaches
// past the meter's bottom edge (the meter cuts it there).
struct StereoMeterGeometry {
    double m = 0;             // min(W, H)
    double sideInset = 0;     // sx = max(0.08 W, 8)
    double margin = 0;        // ty = max(0.06 H, 6), above and below
    double gap = 0;           // g = max(0.07 H, 8), between the windows
    double available = 0;     // H - 2 ty - g
    double cornerRadius = 0;  // c = max(0.04 m, 4)
    QRectF upper, lower;
    double dividerY = 0;      // ty + wh + g / 2
    double dividerLength = 0; // W - 1.2 sx, centred
};
StereoMeterGeometry stereoMeterGeometry(QSizeF size);

// The stereo layout of the Vellmore VU meter: one machined plate with two
// windows stacked (left channel above, right below) and an engraved
// divider between them, the windows shaded into the plate and, in the
// black look, each ringed by a blue glow. No caption, value or lamps of
// its own. Drawn at (0, 0) of size and clipped to it, so a meter too
// short for its windows never paints into the cells below. The plate,
// glows and shading come from one cached layer.
struct DualVellmoreStereoView {
    double levelL = 0;
    double levelR = 0;
    QString theme;  // carried; the look follows isBlackTheme
    bool isBlackTheme = false;
    QSizeF size;
    VUMeterScaleConfig scaleConfig = VUMeterScaleConfig::vellmore();

    bool operator==(const DualVellmoreStereoView&) const = default;

    StereoMeterGeometry geometry() const { return stereoMeterGeometry(size); }
    SingleStereoMeterWindow upperWindow() const;  // "LEFT", levelL
    SingleStereoMeterWindow lowerWindow() const;  // "RIGHT", levelR

    // An empty or non-finite size draws nothing.
    void paint(QPainter& p, paint::NeedleAnimator& left, paint::NeedleAnimator& right,
               paint::LayerCache& cache = paint::LayerCache::shared()) const;
    // The same with the needles under "needle.left" and "needle.right" of the cell's state.
    void paint(QPainter& p, FaceContext& ctx) const;
};

} // namespace kestrune
