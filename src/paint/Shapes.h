#pragma once
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace kestrune::paint {

// A rounded rectangle with continuous ("squircle") corners: the curvature
// eases into the straight edges instead of meeting them at a circle's end.
// The radius is clamped to half the shorter side.
// The path with data of its own. Qt fills in a path's outline lazily, in
// data its copies share, so a path handed to another thread, or out of a
// cache, must not share it.
QPainterPath unshared(QPainterPath path);

QPainterPath continuousRoundedRect(const QRectF& rect, double radius);
// The same with a radius per corner (0 leaves a corner square); radii too
// large for their edges shrink together.
QPainterPath continuousRoundedRect(const QRectF& rect, double topLeft, double topRight, double bottomRight,
                                   double bottomLeft);
// Continuous corners at the top, square ones at the bottom.
QPainterPath topRoundedRect(const QRectF& rect, double radius);
// A plain circular-corner rounded rectangle.
QPainterPath roundedRect(const QRectF& rect, double radius);
// A rectangle whose short sides are half circles.
QPainterPath capsule(const QRectF& rect);
// A circle whose outline starts at 3 o'clock and runs clockwise, so dashes
// and trims fall where the design puts them.
QPainterPath circle(const QPointF& center, double radius);

// Angles in degrees measured clockwise from 3 o'clock, as screen geometry reads them.
QPointF polarPoint(const QPointF& center, double radius, double degrees);
// An open arc from start to end degrees, turning clockwise (or counter-clockwise).
QPainterPath arc(const QPointF& center, double radius, double startDegrees, double endDegrees,
                 bool clockwise = true);

// The part from `from` to `to` (fractions 0-1 of its length, clamped) of a
// circle's outline from 3 o'clock clockwise, then turned clockwise by
// turnDegrees about the centre. Empty when nothing is left, so a round cap
// never leaves a dot for a fraction of 0.
QPainterPath trimmedCircle(const QPointF& center, double radius, double from, double to, double turnDegrees = 0);
// A level arc: from 12 o'clock clockwise over fraction (clamped to 0-1) of
// the circle; empty at 0.
QPainterPath levelArc(const QPointF& center, double radius, double fraction);

// The outer shape with the inner one (or two) cut out (even-odd fill).
QPainterPath cutOut(const QPainterPath& outer, const QPainterPath& inner);
QPainterPath cutOut(const QPainterPath& outer, const QPainterPath& firstHole, const QPainterPath& secondHole);

// A clockwise turn by degrees about pivot, for "moved, then turned about the centre".
QTransform turnAbout(const QPointF& pivot, double degrees);

} // namespace kestrune::paint
