/*
 * Draws a clock front as one round meter in three parts: back panel and scale below, the hands
 * between, cap and glass above. The lower and upper parts carry layer keys, while the hands, which
 * change with the time, carry none. The paint() that takes a face context asks for the timer,
 * works out the time and hands both time and cache to the other paint().
 */
#include "widgets/meters/brennhalt/SystemMonitorBrennhaltClockView.h"

#include "core/PreviewDate.h"
#include "paint/Pens.h"
#include "paint/Ticker.h"
#include "widgets/meters/MeterSize.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltGlassOverlay.h"
#include "widgets/meters/brennhalt/PolishedCopperHalfBallCap.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

namespace {

QColor handColor() { return grey(0.12); }

} // namespace

BrandClockTime SystemMonitorBrennhaltClockView::time() const
{
    return BrandClockTime::of(previewReferenceDate(), timezoneId);
}

BrennhaltClockHand SystemMonitorBrennhaltClockView::hourHand(const BrandClockTime& t) const
{
    const double R = geometry().faceRadius;
    // BrandClockTime gives degrees and the hand takes radians, hence the factor. The 2.6 floor
    // takes over below a face radius of about 43.
    return {{R, R}, 0.52 * R, std::max(0.06 * R, 2.6), handColor(), t.hourAngle() * kDegreesToRadians};
}

BrennhaltClockHand SystemMonitorBrennhaltClockView::minuteHand(const BrandClockTime& t) const
{
    const double R = geometry().faceRadius;
    // Here the floor takes over below a face radius of 45 (1.8 / 0.04).
    return {{R, R}, 0.78 * R, std::max(0.04 * R, 1.8), handColor(), t.minuteAngle() * kDegreesToRadians};
}

BrennhaltSecondHand SystemMonitorBrennhaltClockView::secondHand(const BrandClockTime& t) const
{
    const double R = geometry().faceRadius;
    return {{R, R}, 0.74 * R, 0.18 * R, rgbF(0.88, 0.18, 0.08), t.secondAngle() * kDegreesToRadians};
}

TickTimer& SystemMonitorBrennhaltClockView::timer(FaceState& state)
{
    return state.timer(QStringLiteral("bh.clock.timer"), kBrandClockTickInterval);
}

void SystemMonitorBrennhaltClockView::paint(QPainter& p, const BrandClockTime& t, LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    const BrennhaltFrontGeometry g = geometry();
    const double F = g.faceDiameter, R = g.faceRadius;
    const bool silver = isSilver();
    // The lambdas below capture locals such as F, R and silver by reference, so they must not run
    // after this function returns.
    BrennhaltRoundMeter m;
    m.center = g.center();
    m.diameter = g.meterDiameter;
    // The label belongs in the key because the scale draws it; clocks with different labels must
    // not share a layer.
    m.under = {LayerKey::of(QStringLiteral("brennhalt.clock.under"), label), [&](QPainter& q) {
                   BrennhaltClockBackPanelView {F, silver}.paint(q);
                   BrennhaltFullClockScaleCanvas {F, silver, label}.paint(q);
               }};
    // The hands stay on the face, so they need no clip.
    m.content = [&](QPainter& q) {
        // Later hands cover earlier ones, so the second hand ends up on top.
        hourHand(t).paint(q, cache);
        minuteHand(t).paint(q, cache);
        secondHand(t).paint(q, cache);
    };
    // The cap's centre lies at its own radius, so shifting by R less that radius puts it on the
    // pivot at (R, R): 90 for R = 100 and a cap of 10. The restore brings the glass back to the
    // face's origin.
    m.over = {LayerKey::of(QStringLiteral("brennhalt.clock.over")), [&](QPainter& q) {
                  const PolishedCopperHalfBallCap cap {capRadius()};
                  q.save();
                  q.translate(R - cap.radius, R - cap.radius);
                  cap.paint(q);
                  q.restore();
                  BrennhaltGlassOverlay {F}.paint(q);
              }};
    paintBrennhaltFront(p, size, silver, {m}, cache);
}

void SystemMonitorBrennhaltClockView::paint(QPainter& p, FaceContext& ctx) const
{
    timer(ctx.state);
    paint(p, time(), ctx.cache);
}

} // namespace kestrune
