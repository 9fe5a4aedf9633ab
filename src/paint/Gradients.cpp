/*
 * Turns lists of located colours into Qt gradients laid out in a frame. Linear stops go to Qt
 * clamped but unsorted; the radial and conical kinds sort them first. Both sweeps end in one
 * helper that mirrors the stops, and a partial sweep is first squeezed into its share of the turn
 * and padded to a full one.
 */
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

// The stable sort keeps stops at equal locations in the order given, which decides the first and
// last colour that angularGradient reads.
GradientStops sorted(const GradientStops& stops)
{
    GradientStops s = stops;
    for (auto& [at, color] : s)
        at = std::clamp(at, 0.0, 1.0);
    std::stable_sort(s.begin(), s.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return s;
}

// Qt's conical gradient turns counter-clockwise from its angle: mirrored
// stops make the colours advance clockwise on screen.
QConicalGradient clockwiseSweep(const QPointF& center, double startDegrees, const GradientStops& stops)
{
    QConicalGradient g(center, -startDegrees);
    QGradientStops qs;
    // A stop at 0.25 moves to 0.75, a quarter turn clockwise; walking backwards keeps the mirrored
    // list ascending.
    for (auto it = stops.rbegin(); it != stops.rend(); ++it)
        qs.append({1.0 - it->first, it->second});
    g.setStops(qs);
    return g;
}
} // namespace

GradientStops evenStops(const std::vector<QColor>& colors)
{
    GradientStops stops;
    const size_t n = colors.size();
    // Three colours land at 0, 0.5 and 1; a lone one sits at 0 to avoid dividing by zero.
    for (size_t i = 0; i < n; ++i)
        stops.emplace_back(n > 1 ? double(i) / double(n - 1) : 0.0, colors[i]);
    return stops;
}

QLinearGradient linearGradient(const QRectF& frame, QPointF startUnit, QPointF endUnit, const GradientStops& stops)
{
    QLinearGradient g(place(frame, startUnit), place(frame, endUnit));
    addStops(g, stops);
    return g;
}

QRadialGradient radialGradient(const QRectF& frame, QPointF centerUnit, double startRadius, double endRadius,
                               const GradientStops& stops)
{
    // One circle with the stops moved out to the start radius: the pad spread
    // then fills the inside with the first colour.
    const QPointF c = place(frame, centerUnit);
    // Kept above zero because the next line divides by it.
    const double outer = std::max(endRadius, 1e-6);
    const double inner = std::clamp(startRadius / outer, 0.0, 1.0);
    QRadialGradient g(c, outer);
    // Radii 20 and 100 give inner 0.2, so a stop at 0.5 lands at 0.6.
    for (const auto& [at, color] : sorted(stops))
        g.setColorAt(inner + at * (1.0 - inner), color);
    return g;
}

QConicalGradient conicalGradient(const QPointF& center, double startDegrees, const GradientStops& stops)
{
    return clockwiseSweep(center, startDegrees, sorted(stops));
}

QConicalGradient angularGradient(const QPointF& center, double startDegrees, double endDegrees,
                                 const GradientStops& stops)
{
    const GradientStops s = sorted(stops);
    const double span = endDegrees - startDegrees;
    // Written as !(span > 0) so that NaN also takes the full sweep.
    if (s.empty() || span >= 360.0 || !(span > 0))
        return conicalGradient(center, startDegrees, s);
    const double f = span / 360.0;
    GradientStops out;
    for (const auto& [at, color] : s)
        out.emplace_back(at * f, color);
    // From 0 to 270 degrees, f is 0.75 and mid 0.875: the end colour holds from 0.75 to there.
    const double mid = f + (1.0 - f) / 2.0;
    constexpr double edge = 1e-6;
    // Two locations a hair apart make the hard edge; QGradient keeps one colour per location, so a
    // shared one would lose a side.
    out.emplace_back(mid - edge, s.back().second);
    out.emplace_back(mid + edge, s.front().second);
    out.emplace_back(1.0, s.front().second);
    return clockwiseSweep(center, startDegrees, out);
}

} // namespace kestrune::paint
