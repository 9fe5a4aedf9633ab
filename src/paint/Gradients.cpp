#include "paint/Gradients.h"

#include <algorithm>

namespace kestrune::paint {

namespace {
QPointF place(const QRectF& frame, QPointF unit)
{
    return {frame.left() + unit.x() * frame.width(), frame.top() + unit.y() * frame.height()};
}
template <class G>
void addStops(G& g, const GradientStops& stops)
{
    for (const auto& [at, color] : stops)
        g.setColorAt(std::clamp(at, 0.0, 1.0), color);
}
} // namespace

QLinearGradient linearGradient(const QRectF& frame, QPointF startUnit, QPointF endUnit, const GradientStops& stops)
{
    QLinearGradient g(place(frame, startUnit), place(frame, endUnit));
    addStops(g, stops);
    return g;
}

QRadialGradient radialGradient(const QRectF& frame, QPointF centerUnit, double startRadius, double endRadius,
                               const GradientStops& stops)
{
    const QPointF c = place(frame, centerUnit);
    QRadialGradient g(c, endRadius, c, startRadius);
    addStops(g, stops);
    return g;
}

QConicalGradient conicalGradient(const QPointF& center, double startDegrees, const GradientStops& stops)
{
    // Qt's conical gradient turns counter-clockwise from its angle; mirror the
    // stops so colours advance clockwise on screen.
    QConicalGradient g(center, -startDegrees);
    for (const auto& [at, color] : stops)
        g.setColorAt(1.0 - std::clamp(at, 0.0, 1.0), color);
    return g;
}

} // namespace kestrune::paint
