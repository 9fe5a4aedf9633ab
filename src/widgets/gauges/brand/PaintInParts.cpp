#include "widgets/gauges/brand/PaintInParts.h"

#include "paint/LayerCache.h"
#include "widgets/LayersAhead.h"

namespace kestrune {

using namespace paint;

void paintInParts(QPainter& q, QSizeF size, bool paintsDirectly, const std::vector<std::function<void(QPainter&)>>& parts)
{
    if (parts.empty())
        return;
    const QRectF frame(QPointF(0, 0), size);
    // The layers live only until they are laid on.
    LayerCache layers;
    layers.setPaintsDirectly(paintsDirectly);
    auto layer = [&](size_t i, QPainter& r) {
        drawAlignedCachedLayer(r, LayerKey::of(QStringLiteral("parts.part"), int(i)), frame, parts[i], layers);
    };
    {
        LayersAhead ahead(painterPixelRatio(q));
        if (!paintsDirectly)
            for (size_t i = 1; i < parts.size(); ++i)
                ahead.add([&layer, i, world = q.worldTransform()](QPainter& r) {
                    r.setWorldTransform(world);
                    layer(i, r);
                });
        q.save();
        parts[0](q);
        q.restore();
    }
    for (size_t i = 1; i < parts.size(); ++i)
        layer(i, q);
}

} // namespace kestrune
