#include "widgets/meters/brennhalt/SystemMonitorBrennhaltMeterView.h"

#include "widgets/meters/MeterSize.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltCenterCapView.h"
#include "widgets/meters/brennhalt/BrennhaltGlassOverlay.h"
#include "widgets/meters/brennhalt/BrennhaltSingleDialUnit.h"
#include "widgets/meters/brennhalt/InstrumentBrennhaltScaleCanvas.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

double SystemMonitorBrennhaltMeterView::needleAngle() const
{
    return value < 1 ? -87.5 + 175 * std::max(value, 0.0) : 87.5;
}

double SystemMonitorBrennhaltMeterView::centerCapDiameter() const
{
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
    paintBrennhaltFront(p, size, silver, ctx.cache);

    const BrennhaltFaceLayer under {
        LayerKey::of(QStringLiteral("brennhalt.meter.under"), silver, int(style.scaleType)), [&](QPainter& q) {
            BrennhaltBackPanelView {F, silver}.paint(q);
            InstrumentBrennhaltScaleCanvas {F, style.scaleType}.paint(q);
        }};
    const InstrumentBrennhaltWaveMaskView mask = waveMask();
    const BrennhaltFaceLayer over {LayerKey::of(QStringLiteral("brennhalt.meter.over"), silver, mask.isPeak(), label,
                                                style.bhFontRatio, style.bhTracking, style.bhLabelOffsetY),
                                   [&](QPainter& q) {
                                       mask.paint(q);
                                       const double cap = centerCapDiameter();
                                       q.save();
                                       q.translate(R - cap / 2, R - cap / 2);
                                       BrennhaltCenterCapView {cap}.paint(q);
                                       q.restore();
                                       BrennhaltGlassOverlay {F}.paint(q);
                                   }};
    NeedleAnimator& needle = ctx.state.needle(element);
    p.save();
    p.translate(g.meterRect().topLeft());
    BrennhaltRoundMeter {g.meterDiameter, silver}.paint(
        p, under, [&](QPainter& q) { BrennhaltDialNeedle {R}.paint(q, needle, needleAngle(), interval, ctx.cache); },
        false, over, ctx.cache);
    p.restore();
}

} // namespace kestrune
