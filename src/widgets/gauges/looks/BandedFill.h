#pragma once

#include <QBrush>
#include <QPainter>
#include <QPainterPath>

namespace kestrune {

// Fills path as p.fillPath would, pixel for pixel, in bands of a few whole
// device rows, each painted through a view of those rows of p's image. The
// raster engine's cost grows faster than a path's size when many contours
// cross the same rows (it redraws a whole fill whenever a row outgrows its
// working memory), so a tall path of many contours costs far less in bands.
// Painters on other devices, clipped or turned ones take one fill.
void fillInBands(QPainter& p, const QPainterPath& path, const QBrush& brush);

} // namespace kestrune
