#pragma once
#include <QColor>
#include <QGradient>
#include <QPointF>
#include <QRectF>
#include <utility>
#include <vector>

namespace kestrune::paint {

using GradientStops = std::vector<std::pair<double, QColor>>;

// Gradients placed in a given frame, with points in unit coordinates of that
// frame (0,0 top left, 1,1 bottom right), not in the filled shape's bounds.
QLinearGradient linearGradient(const QRectF& frame, QPointF startUnit, QPointF endUnit, const GradientStops& stops);
// Radii in points, centre in unit coordinates of the frame.
QRadialGradient radialGradient(const QRectF& frame, QPointF centerUnit, double startRadius, double endRadius,
                               const GradientStops& stops);
// A sweep starting at startDegrees (clockwise from 3 o'clock) and turning clockwise.
QConicalGradient conicalGradient(const QPointF& center, double startDegrees, const GradientStops& stops);

} // namespace kestrune::paint
