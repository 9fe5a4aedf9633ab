#include "widgets/FaceCell.h"

#include <cmath>

namespace kestrune {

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

bool FaceCell::paint(QPainter& p, const QRectF& rect)
{
    lastWasCopy_ = false;
    if (rect.isEmpty())
        return false;
    const double ratio = paint::painterPixelRatio(p);
    if (still_ && name_ == stillName_ && rect.size() == stillSize_ && ratio == stillRatio_ && inputs_ == stillInputs_) {
        paint::drawImageAsIs(p, rect.topLeft(), canvas_);
        lastWasCopy_ = true;
        return true;
    }
    still_ = false;
    const std::unique_ptr<WidgetFace> face = registry_.make(name_, inputs_);
    if (!face)
        return false;
    const QSize px(int(std::ceil(rect.width() * ratio - 1e-9)), int(std::ceil(rect.height() * ratio - 1e-9)));
    if (canvas_.size() != px || canvas_.devicePixelRatio() != ratio) {
        canvas_ = QImage(px, QImage::Format_ARGB32_Premultiplied);
        canvas_.setDevicePixelRatio(ratio);
    }
    canvas_.fill(Qt::transparent);
    double next = paint::kNoFrame;
    {
        QPainter cp(&canvas_);
        cp.setRenderHints(p.renderHints() | QPainter::Antialiasing | QPainter::TextAntialiasing);
        FaceContext ctx(state_, cache_);
        face->paint(cp, QRectF(QPointF(0, 0), rect.size()), ctx);
        next = face->nextFrameTime(ctx);
    }
    paint::drawImageAsIs(p, rect.topLeft(), canvas_);
    if (next == paint::kNoFrame) {
        // A frame asked for while it still moved would only copy the picture.
        subscription_.cancel();
        still_ = true;
        stillName_ = name_;
        stillInputs_ = inputs_;
        stillSize_ = rect.size();
        stillRatio_ = ratio;
    } else if (visible_) {
        subscription_.requestFrame(next);
    }
    return true;
}

} // namespace kestrune
