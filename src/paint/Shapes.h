#pragma once
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace kestrune::paint {

// A rounded rectangle with continuous ("squircle") corners: the curvature
// eases into the straight edges instead of meeting them at a circle's end.
// The radius is clamped to half the shorter side.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);
// A plain circular-corner rounded rectangle.
QPainterPath roundedRect(const QRectF& rect, double radius);
// A rectangle whose short sides are half circles.
QPainterPath capsule(const QRectF& rect);
QPainterPath circle(const QPointF& center, double radius);

// Angles in degrees measured clockwise from 3 o'clock, as screen geometry reads them.
QPointF polarPoint(const QPointF& center, double radius, double degrees);
// An open arc from start to end degrees, turning clockwise (or counter-clockwise).
QPainterPath arc(const QPointF& center, double radius, double startDegrees, double endDegrees,
                 bool clockwise = true);

// The outer shape with the inner one cut out (even-odd fill).
QPainterPath cutOut(const QPainterPath& outer, const QPainterPath& inner);

} // namespace kestrune::paint
