/*
 * Moves the origin to the frame's corner for paintInParts, while each part goes on drawing in the
 * caller's coordinates.
 */
#include "widgets/gauges/GaugeParts.h"

#include "widgets/gauges/brand/PaintInParts.h"

namespace kestrune {

void paintPartsIn(QPainter& q, const QRectF& frame, bool paintsDirectly,
                  const std::vector<std::function<void(QPainter&)>>& parts)
{
    if (frame.isEmpty() || parts.empty())
        return;
    const QPointF origin = frame.topLeft();
    std::vector<std::function<void(QPainter&)>> moved;
    moved.reserve(parts.size());
    // The wrappers refer to the parts without copying them, so parts must stay alive until the
    // last one has painted.
    for (const auto& part : parts)
        moved.push_back([&part, origin](QPainter& r) {
            // Cancels the shift made on q below.
            r.translate(-origin);
            part(r);
        });
    q.save();
    q.translate(origin);
    paintInParts(q, frame.size(), paintsDirectly, moved);
    q.restore();
}

} // namespace kestrune
