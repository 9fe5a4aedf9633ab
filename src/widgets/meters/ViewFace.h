#pragma once
#include "widgets/WidgetFace.h"

#include <QPainter>
#include <QRectF>
#include <utility>

namespace kestrune {

// A meter view as a face: a value with paint(QPainter&, FaceContext&) that
// draws at (0, 0) in its own size, placed at the top left of the face's
// rectangle.
template <class View>
class ViewFace : public WidgetFace {
public:
    explicit ViewFace(View view)
        : view_(std::move(view))
    {
    }
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        p.save();
        p.translate(rect.topLeft());
        view_.paint(p, ctx);
        p.restore();
    }

private:
    View view_;
};

} // namespace kestrune
