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

} // namespace kestrune::brennhalt
