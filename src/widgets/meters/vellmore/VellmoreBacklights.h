#pragma once
#include "paint/Gradients.h"
#include "paint/LayerCache.h"

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace kestrune {

// The lit faces behind the scale, needle and glass of the Vellmore dials
// and knob faces. Each fills size at (0, 0) and clips itself to it; their
// paintCached draws the same through the layer cache, keyed by what the
// picture depends on.

// The blue look: an even base colour with a brighter radial glow above the
// needle's pivot.
struct VellmoreVividBlueBacklightView {
    // The base colour every caller passes: (18, 130, 220) / 255.
    static constexpr double kBaseR = 18.0 / 255, kBaseG = 130.0 / 255, kBaseB = 220.0 / 255;

    QSizeF size;
    QPointF pivot;
    double radius = 0;
    double baseR = kBaseR;
    double baseG = kBaseG;
    double baseB = kBaseB;

    // The glow's four colours from the base (red is not capped at 1).
    paint::GradientStops glowStops() const;
    // Its centre as a unit point: above the pivot by 0.6 radius, held
    // between 40 % and 58 % of the height.
    QPointF glowCenter() const;
    double glowRadius() const { return 1.35 * radius; }

    void paint(QPainter& p) const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    paint::LayerKey layerKey() const;

    bool operator==(const VellmoreVividBlueBacklightView&) const = default;
};

// The black look: dark brushed aluminium with a fine horizontal grain, a
// diagonal sheen and a vignette. pivot and radius are accepted and do not
// change the picture.
struct BlackAluminumPanelBacklightView {
    QSizeF size;
    QPointF pivot;
    double radius = 0;

    // 3.5 grain lines a point of height, at y = i x height / n.
    static int grainLineCount(double height);
    // The hash of line i, in [0, 1).
    static double grainValue(int i);
    // Light above 0.65, dark below 0.35, no line between.
    static std::optional<QColor> grainColor(double value);

    void paint(QPainter& p) const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    paint::LayerKey layerKey() const;

    bool operator==(const BlackAluminumPanelBacklightView&) const = default;
};

} // namespace kestrune
