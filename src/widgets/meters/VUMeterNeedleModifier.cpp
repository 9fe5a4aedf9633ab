/*
 * Builds a needle outline and draws it with its shadow, turned to an animated angle.
 * drawTurnedNeedle hands a drawing function to apply, which gets the angle from presentedAngle,
 * turns the painter about the pivot and then calls it. Whatever is drawn there is therefore
 * described as if the needle stood upright.
 */
#include "widgets/meters/VUMeterNeedleModifier.h"

#include "paint/CachedShadow.h"
#include "paint/Shapes.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

QPainterPath NeedleShape::path() const
{
    const double px = pivot.x(), py = pivot.y(), b = baseWidth;
    const double half = b / 2;
    // A base of 2.2 gives a tip 0.55 wide; a base of 1.5 would give 0.375 and is raised to 0.5.
    const double tipHalf = std::max(0.25 * b, 0.5) / 2;
    QPainterPath p;
    p.moveTo(px - half, py);
    p.lineTo(px - tipHalf, py - length);
    p.lineTo(px + tipHalf, py - length);
    p.lineTo(px + half, py);
    p.lineTo(px, py + 0.8 * half);
    p.closeSubpath();
    return p;
}

double VUMeterNeedleModifier::presentedAngle(paint::NeedleAnimator& needle) const
{
    if (std::isfinite(angle)) {
        const double d = std::isfinite(duration) && duration > 0 ? duration : 0.0;
        return needle.follow(angle, d);
    }
    return needle.hasValue() ? needle.value() : std::nan("");
}

void VUMeterNeedleModifier::apply(QPainter& p, paint::NeedleAnimator& needle, const paint::DrawFn& content) const
{
    const double shown = presentedAngle(needle);
    if (!std::isfinite(shown) || !std::isfinite(pivot.x()) || !std::isfinite(pivot.y()))
        return;
    p.save();
    // Combined with the current transform, so a translation set by the caller still holds.
    p.setTransform(paint::turnAbout(pivot, shown), true);
    content(p);
    p.restore();
}

} // namespace kestrune

namespace kestrune {

void drawTurnedNeedle(QPainter& p, paint::NeedleAnimator& needle, const VUMeterNeedleModifier& turn,
                      const QPainterPath& outline, const QBrush& fill, const paint::Shadow& shadow,
                      paint::LayerCache& cache)
{
    turn.apply(p, needle, [&](QPainter& q) {
        // The offset is already in the moved outline, so the shadow itself is passed without one.
        paint::drawCachedShadowOf(q, outline.translated(shadow.offset), {shadow.color, shadow.radius, {}}, cache);
        q.fillPath(outline, fill);
    });
}

} // namespace kestrune
