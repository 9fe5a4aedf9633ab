/*
 * Draws per-core loads as bars in a panel or as needles on a dial. The panel goes through the
 * common frame painter. The dial reads its loads once, queues its layers for other cores, paints
 * the frame and waits for the layers only when the frame asks for its content.
 */
#include "widgets/gauges/brand/UnifiedDigitalCoreView.h"

#include "core/CFormat.h"
#include "widgets/gauges/brand/BrandViewFace.h"

namespace kestrune {

VellmoreFrameView UnifiedDigitalCoreView::vellmoreFrame(QSizeF size, paint::LayerCache& cache) const
{
    const bool black = look().isBlackTheme;
    return {black, kName, size, [c = cores(), average = averageValue, black, &cache](QPainter& q, QSizeF window) {
                VellmoreCoreContent {c, average, black, window, 10}.paint(q, cache);
            }};
}

QString UnifiedDigitalCoreView::averageText() const { return cFormat("AVG %.0f%%", averageValue); }

BrennhaltFrameView UnifiedDigitalCoreView::brennhaltFrame(QSizeF size, FaceContext& ctx) const
{
    const bool silver = look().isSilver;
    return {silver, kName, averageText(), size, false, false, true, [c = cores(), silver, &ctx](QPainter& q, double d) {
                BrennhaltCoreContent {c, d, silver}.paint(q, ctx);
            }};
}

void UnifiedDigitalCoreView::paint(QPainter& p, QSizeF size, FaceContext& ctx) const
{
    // A size that cannot be drawn takes this way too, so the geometry below is worked out only for
    // a drawable one.
    if (look().brand == Brand::Vellmore || !isDrawableSize(size)) {
        paintBrandFrame(p, size, look().brand, [&] { return vellmoreFrame(size, ctx.cache); },
                        [&] { return brennhaltFrame(size, ctx); }, ctx.cache);
        return;
    }
    BrennhaltFrameView frame = brennhaltFrame(size, ctx);
    const BrennhaltCoreContent content {cores(), frame.faceDiameter(), frame.isSilver};
    bool settled = true;
    // The queued layers and the final drawing must use the same loads and settled flag, or the
    // layers painted ahead would not be the ones looked up.
    const std::vector<double> loads = content.shownLoads(ctx, settled);
    // Drawn cold, the dial's layers are painted on other cores while this
    // one paints the housing, which they do not depend on.
    AlignedLayersAhead ahead(p, ctx.cache);
    // add() copies the transform of p, so p stands at the face's corner while layers are queued
    // and is put back before the housing is drawn.
    p.save();
    p.translate(frame.container().geometry().faceRect().topLeft());
    content.addLayersAhead(ahead, loads, ctx.cache, settled);
    p.restore();
    // Replaces the callback from brennhaltFrame, which would read the loads again. The locals it
    // refers to live until frame.paint returns.
    frame.content = [&](QPainter& q, double) {
        ahead.wait();
        content.paint(q, loads, ctx.cache, settled);
    };
    frame.paint(p, ctx.cache);
}

std::unique_ptr<WidgetFace> makeUnifiedDigitalCoreView(const BrandCoreInputs& in)
{
    const UnifiedDigitalCoreView view {in.values, in.averageValue, in.theme, in.minDim};
    return makeBrandViewFace([view](QPainter& p, QSizeF size, FaceContext& ctx) { view.paint(p, size, ctx); });
}

} // namespace kestrune
