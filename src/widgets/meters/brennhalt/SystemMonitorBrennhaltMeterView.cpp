/*
 * Draws a meter with one needle by filling in a BrennhaltRoundMeter and handing it to
 * paintBrennhaltFront. It supplies painters for the back panel and scale, the needle, the wave
 * plate, and the mask, cap and glass. The first and last groups carry layer keys, while the needle
 * moves through the animator that the cell's state keeps under element.
 */
#include "widgets/meters/brennhalt/SystemMonitorBrennhaltMeterView.h"

#include "widgets/meters/MeterSize.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltCenterCapView.h"
#include "widgets/meters/brennhalt/BrennhaltGlassOverlay.h"
#include "widgets/meters/brennhalt/BrennhaltSingleDialUnit.h"
#include "widgets/meters/brennhalt/BrennhaltWavePlate.h"
#include "widgets/meters/brennhalt/InstrumentBrennhaltScaleCanvas.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

double SystemMonitorBrennhaltMeterView::needleAngle() const
{
    // A NaN fails value < 1 and so lands on the right stop. A value of 0.25 gives -87.5 + 43.75 =
    // -43.75.
    return value < 1 ? -87.5 + 175 * std::max(value, 0.0) : 87.5;
}

double SystemMonitorBrennhaltMeterView::centerCapDiameter() const
{
    // The floor takes over below a face radius of 25.
    return std::max(0.18 * geometry().faceRadius, 4.5);
}

InstrumentBrennhaltWaveMaskView SystemMonitorBrennhaltMeterView::waveMask() const
{
    return {geometry().faceDiameter, value, label, isSilver(), style};
}

void SystemMonitorBrennhaltMeterView::paint(QPainter& p, FaceContext& ctx, const QString& element) const
{
    if (!isDrawableSize(size))
        return;
    const BrennhaltFrontGeometry g = geometry();
    const double F = g.faceDiameter, R = g.faceRadius;
    const bool silver = isSilver();
    const InstrumentBrennhaltWaveMaskView mask = waveMask();
    NeedleAnimator& needle = ctx.state.needle(element);
    BrennhaltRoundMeter m;
    m.center = g.center();
    m.diameter = g.meterDiameter;
    m.under = {LayerKey::of(QStringLiteral("brennhalt.meter.under"), int(style.scaleType)), [&](QPainter& q) {
                   BrennhaltBackPanelView {F, silver}.paint(q);
                   InstrumentBrennhaltScaleCanvas {F, style.scaleType}.paint(q);
               }};
    m.content = [&](QPainter& q) { BrennhaltDialNeedle {R}.paint(q, needle, needleAngle(), interval, ctx.cache); };
    m.overBase = [&](QPainter& q) { BrennhaltWavePlate {F, silver}.paint(q); };
    // The key holds whether the peak lamp is lit, not value, so a new value that leaves the lamp
    // as it was keeps the key.
    m.over = {LayerKey::of(QStringLiteral("brennhalt.meter.over"), mask.isPeak(), label, style.bhFontRatio,
                           style.bhTracking, style.bhLabelOffsetY),
              [&](QPainter& q) {
                  mask.paintOverPlate(q);
                  const double cap = centerCapDiameter();
                  q.save();
                  // Centres the cap on (R, R): for R = 50 it is 9 wide and starts at 45.5.
                  q.translate(R - cap / 2, R - cap / 2);
                  BrennhaltCenterCapView {cap}.paint(q);
                  q.restore();
                  BrennhaltGlassOverlay {F}.paint(q);
              }};
    paintBrennhaltFront(p, size, silver, {m}, ctx.cache);
}

} // namespace kestrune
