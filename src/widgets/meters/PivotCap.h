#pragma once
#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/LayerCache.h"

#include <QColor>
#include <QPainter>
#include <QPointF>

namespace kestrune {

// The round cap over a needle's pivot: a circle of diameter filled with a
// radial gradient from its centre out to gradientRadius, an optional ring
// along its outline, and a shadow. It never changes with the level, so the
// dials draw it from the layer cache.
struct PivotCap {
    QPointF center;
    double diameter = 0;
    double gradientRadius = 0;
    paint::GradientStops stops;
    QColor ringColor = Qt::transparent;  // clear: no ring
    double ringWidth = 0;
    paint::Shadow shadow;

    void paint(QPainter& p) const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    paint::LayerKey layerKey() const;
};

} // namespace kestrune
