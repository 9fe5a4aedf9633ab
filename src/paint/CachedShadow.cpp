#include "paint/CachedShadow.h"

#include <cmath>

namespace kestrune::paint {

void drawCachedShadowOf(QPainter& p, const QPainterPath& shape, const Shadow& shadow, LayerCache& cache)
{
    if (shape.isEmpty() || shadow.color.alpha() == 0)
        return;
    auto cast = [&](QPainter& q) {
        drawShadowOf(q, shadow, [&](QPainter& r) { r.fillPath(shape, Qt::black); }, shape.boundingRect());
    };
    if (!shadow.offset.isNull()) {
        cast(p);
        return;
    }
    const QRectF box = shape.boundingRect();
    if (!std::isfinite(box.width()) || !std::isfinite(box.height()))
        return;
    // The blur fades out within 1.5 radii; whole points keep an upright copy on the pixel grid.
    const double pad = std::ceil(1.5 * std::max(0.0, shadow.radius)) + 1;
    const QRectF rect(std::floor(box.left() - pad), std::floor(box.top() - pad), 0, 0);
    const QRectF sprite(rect.topLeft(), QSizeF(std::ceil(box.right() + pad) - rect.left(),
                                               std::ceil(box.bottom() + pad) - rect.top()));
    LayerKey key = LayerKey::of(QStringLiteral("paint.shapeShadow"), shadow.color, shadow.radius,
                                int(shape.fillRule()), sprite.topLeft());
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        key << int(e.type) << e.x << e.y;
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawCachedLayer(p, key, sprite, [&](QPainter& lp) {
        lp.translate(-sprite.topLeft());
        cast(lp);
    }, cache);
    p.restore();
}

} // namespace kestrune::paint
