#pragma once
#include <QPainter>
#include <QRectF>
#include <functional>
#include <vector>

namespace kestrune {

// paintInParts over frame (in q's current coordinates, anywhere): the
// first part straight onto q, the others on clear layers of q's own pixels
// painted on other cores meanwhile, then laid on in order. Each part is
// handed a painter in q's coordinates. A part must come out as one layer
// laid on (a glow with its content) or touch no pixel a part before it
// painted, and must share nothing it changes, a path included, with the others.
void paintPartsIn(QPainter& q, const QRectF& frame, bool paintsDirectly,
                  const std::vector<std::function<void(QPainter&)>>& parts);

} // namespace kestrune
