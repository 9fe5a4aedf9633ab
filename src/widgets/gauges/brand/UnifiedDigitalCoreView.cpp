#include "widgets/gauges/brand/UnifiedDigitalCoreView.h"

#include "widgets/gauges/brand/BrandViewFace.h"
#include "widgets/meters/MeterSize.h"

namespace kestrune {

VellmoreFrameView UnifiedDigitalCoreView::vellmoreFrame(QSizeF size, paint::LayerCache& cache) const
{
    const bool black = look().isBlackTheme;
    return {black, kName, size, [c = cores(), average = averageValue, black, &cache](QPainter& q, QSizeF window) {
                VellmoreCoreContent {c, average, black, window, 10}.paint(q, cache);
            }};
}

void UnifiedDigitalCoreView::paint(QPainter& p, QSizeF size, FaceContext& ctx) const
{
    if (!isDrawableSize(size))
        return;
    if (look().brand == Brand::Vellmore)
        vellmoreFrame(size, ctx.cache).paint(p, ctx.cache);
}

std::unique_ptr<WidgetFace> makeUnifiedDigitalCoreView(const BrandCoreInputs& in)
{
    const UnifiedDigitalCoreView view {in.values, in.averageValue, in.theme, in.minDim};
    if (!hasBrandFrame(view.look().brand))
        return nullptr;
    return makeBrandViewFace([view](QPainter& p, QSizeF size, FaceContext& ctx) { view.paint(p, size, ctx); });
}

} // namespace kestrune
