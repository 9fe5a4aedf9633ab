/*
 * Wraps a drawing function and an optional timing function as a WidgetFace, so that a unified
 * brand view needs no face class of its own.
 */
#include "widgets/gauges/brand/BrandViewFace.h"

#include <algorithm>

namespace kestrune {

namespace {

class BrandViewFace : public WidgetFace {
public:
    BrandViewFace(BrandViewPaint paint, BrandViewNextFrame nextFrame)
        : paint_(std::move(paint))
        , nextFrame_(std::move(nextFrame))
    {
    }
    void paint(QPainter& p, const QRectF& rect, FaceContext& ctx) const override
    {
        // Save and restore keep the shift, and any pen, clip or transform the view sets, from
        // reaching what is painted next.
        p.save();
        p.translate(rect.topLeft());
        paint_(p, rect.size(), ctx);
        p.restore();
    }
    double nextFrameTime(const FaceContext& ctx) const override
    {
        const double own = ctx.state.nextFrameTime();
        // The earlier time wins. The test comes first because calling an empty std::function
        // throws.
        return nextFrame_ ? std::min(own, nextFrame_(ctx)) : own;
    }

private:
    BrandViewPaint paint_;
    BrandViewNextFrame nextFrame_;
};

} // namespace

QString brandThemeOf(const FaceInputs& in)
{
    // "digital_vl_black" yields "vl_black". The format is copied first, as remove() edits in
    // place.
    return in.theme.isEmpty() ? QString(in.format).remove(QStringLiteral("digital_")) : in.theme;
}

std::unique_ptr<WidgetFace> makeBrandViewFace(BrandViewPaint paint, BrandViewNextFrame nextFrame)
{
    return std::make_unique<BrandViewFace>(std::move(paint), std::move(nextFrame));
}

} // namespace kestrune
