#pragma once

#include <QBrush>
#include <QColor>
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

// Fills path in one colour as p.fillPath would, within a level at any
// pixel: the same curves flattened the same way, each pixel's covered area
// summed over all contours (so neighbours that overlap or share edge pixels
// meet without seams), then the colour blended as Qt's solid fill blends
// it. Its cost grows with the path's length and area alone, however many
// contours cross a row. Painters that clip, turn, blend otherwise or draw
// see-through, and other devices, take fillInBands.
void fillSolid(QPainter& p, const QPainterPath& path, const QColor& color);

} // namespace kestrune
