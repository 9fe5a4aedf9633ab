/*
 * Draws one face through a picture of its own: paint() either copies canvas_ or makes the face,
 * renders it there with paintOnCanvas() and then copies it. The face's answer about its next frame
 * steers the rest: a time goes to the ticker, whose callback asks for a repaint, while kNoFrame
 * marks the picture as still and stores what it was drawn for.
 */
#include "widgets/FaceCell.h"

#include <cmath>

namespace kestrune {

// The ticker callback captures this, so the cell has to stay at its address while subscribed.
FaceCell::FaceCell(std::function<void()> repaint, paint::Ticker& ticker, const FaceRegistry& registry,
                   paint::LayerCache& cache)
    : repaint_(std::move(repaint))
    , registry_(registry)
    , cache_(cache)
    , state_(ticker.clock())
    , subscription_(ticker.subscribe([this](double) {
        if (visible_ && repaint_)
            repaint_();
    }))
{
    state_.attachTicker(&ticker);
}

void FaceCell::setFace(const QString& name, FaceInputs inputs)
{
    name_ = name;
    state_.setLook(name);
    inputs_ = std::move(inputs);
}

void FaceCell::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    state_.setShown(visible);
    if (!visible)
        subscription_.cancel();
    else if (repaint_)
        repaint_();  // its time may have moved on while hidden
}

bool FaceCell::paint(QPainter& p, const QRectF& area, const QRectF& layout, double scale)
{
    lastWasCopy_ = false;
    // Written as !(scale > 0) so that NaN is turned away as well.
    if (area.isEmpty() || layout.isEmpty() || !(scale > 0))
        return false;
    const double ratio = paint::painterPixelRatio(p);
    // Relative to the area, so a cell that moves together with its layout still matches its still
    // picture.
    const QRectF local = layout.translated(-area.topLeft());
    if (still_ && name_ == stillName_ && area.size() == stillSize_ && local == stillLayout_ && scale == stillScale_
        && ratio == stillRatio_ && inputs_ == stillInputs_) {
        paint::drawImageAsIs(p, area.topLeft(), canvas_);
        lastWasCopy_ = true;
        return true;
    }
    still_ = false;
    const std::unique_ptr<WidgetFace> face = registry_.make(name_, inputs_);
    if (!face)
        return false;
    // Part pixels round up, but the small subtraction absorbs floating point noise: 110 * 1.1
    // gives 121.00000000000001, which would otherwise become 122 pixels.
    const QSize px(int(std::ceil(area.width() * ratio - 1e-9)), int(std::ceil(area.height() * ratio - 1e-9)));
    if (canvas_.size() != px || canvas_.devicePixelRatio() != ratio) {
        canvas_ = QImage(px, QImage::Format_ARGB32_Premultiplied);
        canvas_.setDevicePixelRatio(ratio);
    }
    FaceContext ctx(state_, cache_);
    const double next = paintOnCanvas(canvas_, *face, ctx, area.size(), local, scale, p.renderHints());
    paint::drawImageAsIs(p, area.topLeft(), canvas_);
    if (next == paint::kNoFrame) {
        // A frame asked for while it still moved would only copy the picture.
        subscription_.cancel();
        still_ = true;
        stillName_ = name_;
        stillInputs_ = inputs_;
        stillSize_ = area.size();
        stillLayout_ = local;
        stillScale_ = scale;
        stillRatio_ = ratio;
    } else if (visible_) {
        subscription_.requestFrame(next);
    }
    return true;
}

double FaceCell::paintOnCanvas(QImage& canvas, const WidgetFace& face, FaceContext& ctx, QSizeF area,
                               const QRectF& local, double scale, QPainter::RenderHints hints)
{
    canvas.fill(Qt::transparent);
    QPainter cp(&canvas);
    cp.setRenderHints(hints | QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Scales about the centre: in an area 100 wide at scale 0.5, x = 0 lands on 25 and x = 100 on
    // 75.
    if (scale != 1.0) {
        const QPointF c(area.width() / 2, area.height() / 2);
        cp.translate(c);
        cp.scale(scale, scale);
        cp.translate(-c);
    }
    face.paint(cp, local, ctx);
    // Asked after painting and with the same context, so the answer can reflect what the paint
    // left in the state.
    return face.nextFrameTime(ctx);
}

} // namespace kestrune
