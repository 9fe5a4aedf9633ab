#pragma once
#include <QColor>
#include <QGradient>
#include <QPointF>
#include <QRectF>
#include <utility>
#include <vector>

namespace kestrune::paint {

using GradientStops = std::vector<std::pair<double, QColor>>;

// Colours listed without locations, spaced evenly from 0 to 1.
GradientStops evenStops(const std::vector<QColor>& colors);

// Gradients placed in a given frame, with points in unit coordinates of that
// frame (0,0 top left, 1,1 bottom right), not in the filled shape's bounds.
QLinearGradient linearGradient(const QRectF& frame, QPointF startUnit, QPointF endUnit, const GradientStops& stops);
// Radii in points, centre in unit coordinates of the frame (anywhere, not only
// its middle). Inside the start radius the first colour holds, beyond the end
// radius the last (pad spread).
QRadialGradient radialGradient(const QRectF& frame, QPointF centerUnit, double startRadius, double endRadius,
                               const GradientStops& stops);
// A sweep starting at startDegrees (clockwise from 3 o'clock) and turning clockwise.
QConicalGradient conicalGradient(const QPointF& center, double startDegrees, const GradientStops& stops);
// An angular gradient whose stops span startDegrees to endDegrees clockwise
// (from 3 o'clock); the rest of the turn takes the end colour up to the middle
// of the gap and the start colour after it. A span of 360 or more is a full sweep.
QConicalGradient angularGradient(const QPointF& center, double startDegrees, double endDegrees,
                                 const GradientStops& stops);

} // namespace kestrune::paint
