/*
 * Places the timer's figures in one of two brand frames, with the content painted by a callback
 * the frame runs. The view holds the seconds it was built with and reads no clock, so a new time
 * needs a new view.
 */
#include "widgets/gauges/brand/UnifiedDigitalTimerView.h"

#include "widgets/gauges/brand/BrandViewFace.h"

namespace kestrune {

VellmoreFrameView UnifiedDigitalTimerView::vellmoreFrame(QSizeF size, paint::LayerCache& cache) const
{
    const bool black = look().isBlackTheme;
    // The callback reads elapsed through this, so the frame must not outlive the view. paint()
    // keeps to that by using its frames within the call.
    return {black, shownName(), size, [this, black, &cache](QPainter& q, QSizeF window) {
                VellmoreTimerContent {elapsed, isRunning, black, window}.paint(q, cache);
            }};
}

BrennhaltFrameView UnifiedDigitalTimerView::brennhaltFrame(QSizeF size, paint::LayerCache& cache) const
{
    const bool silver = look().isSilver;
    return {silver, shownName(), isRunning ? QStringLiteral("RUNNING") : QStringLiteral("STOPPED"), size, false, false,
            true, [this, silver, &cache](QPainter& q, double d) {
                BrennhaltTimerContent {elapsed, isRunning, d, silver}.paint(q, cache);
            },
            true};
}

void UnifiedDigitalTimerView::paint(QPainter& p, QSizeF size, paint::LayerCache& cache) const
{
    paintBrandFrame(p, size, look().brand, [&] { return vellmoreFrame(size, cache); },
                    [&] { return brennhaltFrame(size, cache); }, cache);
}

std::unique_ptr<WidgetFace> makeUnifiedDigitalTimerFace(const FaceInputs& in)
{
    // Only the presence of startTime is used here, as the running flag. The seconds shown come
    // from value alone.
    const UnifiedDigitalTimerView view {in.value, in.label, in.startTime.has_value(), brandThemeOf(in), in.minDim};
    return makeBrandViewFace([view](QPainter& p, QSizeF size, FaceContext& ctx) { view.paint(p, size, ctx.cache); });
}

} // namespace kestrune
