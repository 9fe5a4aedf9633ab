/*
 * Shows a date and time in one of two brand frames. The view builds a frame whose content callback
 * carries the texts, and the frame calls it with the room it has. The face keeps one view made
 * from its inputs and paints a fresh copy with the current time on each call.
 */
#include "widgets/gauges/brand/UnifiedDigitalClockView.h"

#include "paint/Ticker.h"
#include "widgets/gauges/brand/BrandViewFace.h"

namespace kestrune {

VellmoreFrameView UnifiedDigitalClockView::vellmoreFrame(QSizeF size, paint::LayerCache& cache) const
{
    const bool black = look().isBlackTheme;
    // The texts are copied into the callback, but the cache is held by reference and must outlive
    // the frame.
    return {black, placeName(), size, [t = texts(), black, &cache](QPainter& q, QSizeF window) {
                VellmoreClockContent {t.time, t.date, black, window}.paint(q, cache);
            }};
}

BrennhaltFrameView UnifiedDigitalClockView::brennhaltFrame(QSizeF size, paint::LayerCache& cache) const
{
    const bool silver = look().isSilver;
    const QString place = placeName();
    return {silver, place, QString(), size, false, false, true,
            [t = texts(), place, silver, &cache](QPainter& q, double d) {
                BrennhaltClockContent {t.time, t.date, place, d, silver}.paint(q, cache);
            },
            true};
}

void UnifiedDigitalClockView::paint(QPainter& p, QSizeF size, paint::LayerCache& cache) const
{
    paintBrandFrame(p, size, look().brand, [&] { return vellmoreFrame(size, cache); },
                    [&] { return brennhaltFrame(size, cache); }, cache);
}

std::unique_ptr<WidgetFace> makeUnifiedDigitalClockFace(const FaceInputs& in)
{
    UnifiedDigitalClockView view;
    view.theme = brandThemeOf(in);
    view.minDim = in.minDim;
    // An invalid date leaves customDate empty, which makes the view follow the clock.
    if (in.date.isValid())
        view.customDate = in.date;
    view.label = in.label;
    view.timezoneId = in.timezoneId;
    const bool ticks = view.ticks();
    return makeBrandViewFace(
        [view](QPainter& p, QSizeF size, FaceContext& ctx) {
            // The captured view is const, so now is set on a copy. A customDate still wins over it
            // in shownMoment().
            UnifiedDigitalClockView shown = view;
            shown.now = QDateTime::currentDateTime();
            shown.paint(p, size, ctx.cache);
        },
        [ticks](const FaceContext& ctx) {
            return ticks ? paint::nextTickAfter(ctx.now, paint::kClockTickInterval) : paint::kNoFrame;
        });
}

} // namespace kestrune
