#include "paint/CachedShadow.h"

#include <cmath>

namespace kestrune::paint {

void drawCachedShadowOf(QPainter& p, const QPainterPath& shape, const Shadow& shadow, LayerCache& cache)
{
    if (shape.isEmpty() || shadow.color.alpha() == 0)
        return;
    if (!shadow.offset.isNull()) {
        // The offset in the painter's units: its linear part must be a turn
        // with one scale, as a needle's or a hand's is.
        const QTransform t = p.worldTransform();
        const double scale2 = t.m11() * t.m11() + t.m12() * t.m12();
        const bool similar = std::abs(t.m11() - t.m22()) <= 1e-9 * (1 + std::abs(t.m11()))
            && std::abs(t.m12() + t.m21()) <= 1e-9 * (1 + std::abs(t.m12())) && scale2 > 0 && t.type() <= QTransform::TxRotate;
        if (!similar) {
            drawShadowOf(p, shadow, [&](QPainter& r) { r.fillPath(shape, Qt::black); }, shape.boundingRect());
            return;
        }
        // Screen direction d maps back through the transpose of the rotation.
        const double s = std::sqrt(scale2), ox = shadow.offset.x(), oy = shadow.offset.y();
        const QPointF local((t.m11() * ox + t.m12() * oy) / s, (t.m21() * ox + t.m22() * oy) / s);
        drawCachedShadowOf(p, shape.translated(local), Shadow {shadow.color, shadow.radius, {}}, cache);
        return;
    }
    auto cast = [&](QPainter& q) {
        drawShadowOf(q, shadow, [&](QPainter& r) { r.fillPath(shape, Qt::black); }, shape.boundingRect());
    };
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
