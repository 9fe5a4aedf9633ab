#pragma once
// Painting one layer on several cores at once. Not for callers of the parts.
#include <QPainter>
#include <functional>

namespace kestrune::brennhalt {

// Paints fn on p's image in horizontal bands, side by side on the pool,
// each band through a painter of its own that sees only its rows: the same
// pixels as one painter, for what draws each pixel from its own place
// alone (fills, strokes, groups, plus-lighter; no blur or shadow, whose
// layers would end at a band). Runs fn on p as it is where bands do not
// pay or cannot be cut exactly: a small image, a painter not on a
// premultiplied image, one that clips, a ratio whose rows fall between
// points, no core free for the bands. Banded, gradients may round a level
// apart from one painter's.
void paintInBands(QPainter& p, const std::function<void(QPainter&)>& fn);

// Paints fn on p's image where fn paints the same in every device column
// strictly inside [left, right] (p's coordinates) and the image's pixels
// there are alike too (a fresh layer): fn paints only a few columns at each
// edge, each through a painter of its own on the same buffer, and the
// columns between repeat one of them. Pixel for pixel what one painter
// paints there, at the cost of a strip. Runs fn on p as it is where it
// cannot be cut exactly: no unclipped premultiplied image, a turned or
// mirrored transform, a span too narrow to gain.
void paintAlikeColumns(QPainter& p, double left, double right, const std::function<void(QPainter&)>& fn);

} // namespace kestrune::brennhalt
