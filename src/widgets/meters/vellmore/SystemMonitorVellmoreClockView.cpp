/*
 * Draws an analogue clock inside the shared panel container: two sub-dials for minutes and seconds
 * with the hour scale as one cached layer, then the hour needle and its cap. The container works
 * out the window and calls back with its size, and the face is laid out from that size. Painting
 * through a cell's context first asks for the tick timer, then shows the fixed preview moment; the
 * other paint shows whatever time it is given.
 */
#include "widgets/meters/vellmore/SystemMonitorVellmoreClockView.h"

#include "core/PreviewDate.h"
#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Ticker.h"
#include "widgets/meters/MeterSize.h"
#include "widgets/meters/PivotCap.h"
#include "widgets/meters/VUMeterNeedleModifier.h"
#include "widgets/meters/ViewFace.h"
#include "widgets/meters/vellmore/TaperedNeedleShape.h"
#include "widgets/meters/vellmore/VellmoreRetrogradeHourScaleCanvas.h"
#include "widgets/meters/vellmore/VellmoreSubDialView.h"
#include "widgets/meters/vellmore/VellmoreThemedContainer.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

VellmoreClockFaceGeometry vellmoreClockFaceGeometry(QSizeF window)
{
    const double w = window.width(), h = window.height();
    VellmoreClockFaceGeometry g;
    const VellmoreNeedleArc arc = vellmoreNeedleArc(window);
    g.m = std::min(w, h);
    g.arcRadius = arc.radius;
    g.pivot = arc.pivot;
    // For a 200 x 100 window this is min(56, 32) * 0.9 = 28.8. The floor of 18 takes over once the
    // smaller of the two drops under 20.
    g.subDialDiameter = std::max(std::min(0.28 * w, 0.32 * h) * 0.9, 18.0);
    // The two centres mirror each other about the window's middle, so a change to one needs the
    // same change to the other.
    g.minuteDialCenter = {0.18 * w, 0.25 * h};
    g.secondDialCenter = {0.82 * w, 0.25 * h};
    g.needleLength = (g.pivot.y() - 0.06 * h) * 0.75;
    g.needleBaseWidth = std::max(0.016 * g.m, 0.9);
    g.capDiameter = std::max(0.09 * g.m, 8.0);
    g.capGradientRadius = std::max(0.055 * g.m, 4.0);
    return g;
}

BrandClockTime SystemMonitorVellmoreClockView::time() const
{
    return BrandClockTime::of(previewReferenceDate(), timezoneId);
}

QSizeF SystemMonitorVellmoreClockView::windowSize() const { return vellmorePanelGeometry(size).window.size(); }

TickTimer& SystemMonitorVellmoreClockView::timer(FaceState& state)
{
    // The fixed name makes repeated paints ask for the same timer of the cell.
    return state.timer(QStringLiteral("vl.clock.timer"), kBrandClockTickInterval);
}

namespace {

void paintSubDial(QPainter& p, const VellmoreSubDialView& dial, QPointF center, LayerCache& cache)
{
    p.save();
    // The sub-dial draws from the top left of its square, so its radius is taken off to put its
    // middle on center.
    p.translate(center - QPointF(dial.radius(), dial.radius()));
    dial.paint(p, cache);
    p.restore();
}

void paintFace(QPainter& p, const SystemMonitorVellmoreClockView& v, QSizeF window, const BrandClockTime& t,
               NeedleAnimator& needle, LayerCache& cache)
{
    const VellmoreClockFaceGeometry g = vellmoreClockFaceGeometry(window);
    const bool black = v.isBlackTheme(), vivid = v.isVividBlue();
    const double D = g.subDialDiameter;
    // The hands below the needle show one moment: they and the scale are one layer.
    const LayerKey key = LayerKey::of(QStringLiteral("vellmore.clock.face"), window, black, t.minuteAngle(),
                                      t.secondAngle());
    drawCachedLayer(p, key, QRectF(QPointF(0, 0), window), [&](QPainter& lp) {
        // The clock time gives degrees and the sub-dial takes radians, so a quarter turn of 90
        // goes in as about 1.571.
        paintSubDial(lp, {D, t.minuteAngle() * kDegreesToRadians, true, black, vivid}, g.minuteDialCenter, cache);
        paintSubDial(lp, {D, t.secondAngle() * kDegreesToRadians, false, black, vivid}, g.secondDialCenter, cache);
        // The scale's ends must match vellmoreClockNeedleAngle, which runs from -45 to 45: 3 h is
        // a fraction of 0.25 and gives -22.5, 9 h gives 22.5. Changing one alone would make the
        // needle point at the wrong hour.
        VellmoreRetrogradeHourScaleCanvas {window, g.pivot, g.arcRadius, black, vivid, -45, 45}.paint(lp);
    }, cache);

    drawVellmoreNeedle(p, needle, {vellmoreClockNeedleAngle(t), g.pivot, NeedleAnimator::kVUDuration},
                       {g.pivot, g.needleLength, g.needleBaseWidth}, QRectF(QPointF(0, 0), window), 2, cache);

    // Painted last, so that it covers the needle's root.
    vellmorePivotCap(g.pivot, g.capDiameter, g.capGradientRadius).paintCached(p, cache);
}

} // namespace

void SystemMonitorVellmoreClockView::paint(QPainter& p, const BrandClockTime& t, NeedleAnimator& needle,
                                           LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    // The container lives only for this statement, so the face can borrow t, needle and cache by
    // reference.
    VellmoreThemedContainer {isBlackTheme(), label, size, [&](QPainter& q, QSizeF window) {
        paintFace(q, *this, window, t, needle, cache);
    }}.paint(p, cache);
}

void SystemMonitorVellmoreClockView::paint(QPainter& p, FaceContext& ctx) const
{
    // Called for its effect on the cell's state; the timer it returns is not needed here.
    timer(ctx.state);
    paint(p, time(), ctx.state.needle(QStringLiteral("needle")), ctx.cache);
}

std::unique_ptr<WidgetFace> makeVellmoreClockView(const BrandClockInputs& in)
{
    // The inputs are matched by position. label and theme are both strings, so swapping them would
    // still compile but caption the clock with its theme and pick the look from its label.
    return std::make_unique<ViewFace<SystemMonitorVellmoreClockView>>(
        SystemMonitorVellmoreClockView {in.label, in.theme, in.size, in.timezoneId});
}

} // namespace kestrune
