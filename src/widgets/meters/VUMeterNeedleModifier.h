#pragma once
#include "paint/Animation.h"
#include "paint/Effects.h"
#include "paint/LayerCache.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace kestrune {

// The standard VU needle standing straight up from pivot: a blade baseWidth
// wide at the pivot narrowing to a flat tip (a quarter of the base, never
// under 0.5 points) length above it, with a short point 0.4 x baseWidth
// below the pivot. Absolute coordinates: the frame it is drawn in plays no part.
struct NeedleShape {
    QPointF pivot;
    double length = 0;
    double baseWidth = 0;

    QPainterPath path() const;
    QPainterPath path(const QRectF& /*frame*/) const { return path(); }

    bool operator==(const NeedleShape&) const = default;
};

// Turns a needle drawn pointing up by angle degrees (clockwise) about pivot,
// the point it turns about in the coordinates it is drawn in. The angle
// shown lives in a NeedleAnimator (a cell's FaceState), since the dials are
// rebuilt for every level: the first angle is drawn in place, the same angle
// starts nothing, a new one moves linearly over duration seconds from the
// angle shown at that moment, and a duration of 0 turns at once.
struct VUMeterNeedleModifier {
    double angle = 0;
    QPointF pivot;
    double duration = paint::NeedleAnimator::kVUDuration;

    // Binds needle to angle and returns the angle shown now. An angle that is
    // not a finite number leaves the needle where it is (NaN when it has
    // never been shown); a duration that is not a positive finite number
    // turns at once.
    double presentedAngle(paint::NeedleAnimator& needle) const;
    // Draws content turned about pivot to the presented angle; nothing while
    // no finite angle has been shown.
    void apply(QPainter& p, paint::NeedleAnimator& needle, const paint::DrawFn& content) const;
};

} // namespace kestrune

namespace kestrune {

// A needle outline (drawn pointing up) filled with fill and casting shadow,
// both turning with it, turned by turn with the angle kept in needle. The
// shadow is cast before the turn, so its offset turns with the needle
// too; its blur is drawn once into cache and turned with the needle.
void drawTurnedNeedle(QPainter& p, paint::NeedleAnimator& needle, const VUMeterNeedleModifier& turn,
                      const QPainterPath& outline, const QBrush& fill, const paint::Shadow& shadow,
                      paint::LayerCache& cache = paint::LayerCache::shared());

} // namespace kestrune
