#pragma once
#include "paint/Animation.h"
#include "paint/LayerCache.h"
#include "widgets/meters/PivotCap.h"
#include "widgets/meters/VUMeterNeedleModifier.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace kestrune {

// The Vellmore needle standing straight up from pivot: a wedge baseWidth
// wide at the pivot, a blunt tip always 0.5 points wide length above it,
// and a point baseWidth / 2 below the pivot. Absolute coordinates: the
// frame it is drawn in plays no part.
struct TaperedNeedleShape {
    QPointF pivot;
    double length = 0;
    double baseWidth = 0;

    QPainterPath path() const;
    QPainterPath path(const QRectF& /*frame*/) const { return path(); }

    bool operator==(const TaperedNeedleShape&) const = default;
};

// A Vellmore needle turned by turn: filled dark at frame's bottom edge,
// orange half way up and red at its top edge (the window it swings in),
// glowing orange by glowRadius.
void drawVellmoreNeedle(QPainter& p, paint::NeedleAnimator& needle, const VUMeterNeedleModifier& turn,
                        const TaperedNeedleShape& shape, const QRectF& frame, double glowRadius,
                        paint::LayerCache& cache = paint::LayerCache::shared());

// The cap over a Vellmore needle's pivot: a dark dome (white 0.4, white
// 0.12, black out to gradientRadius) ringed in faint grey, casting a shadow
// down.
PivotCap vellmorePivotCap(QPointF center, double diameter, double gradientRadius);

} // namespace kestrune
