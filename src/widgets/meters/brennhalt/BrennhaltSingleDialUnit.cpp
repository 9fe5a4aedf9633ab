/*
 * Builds a round VU dial as a BrennhaltRoundMeter: a keyed layer under the needle, the needle, the
 * wave plate, and a keyed layer over them. paint hands that meter straight to
 * paintBrennhaltRoundMeter, while a front with several dials takes it from roundMeter and paints
 * it later. The needle's movement lives in the caller's NeedleAnimator, so the same one must come
 * back for each paint of a dial.
 */
#include "widgets/meters/brennhalt/BrennhaltSingleDialUnit.h"

#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "widgets/meters/VUMeterNeedleModifier.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltCenterCapView.h"
#include "widgets/meters/brennhalt/BrennhaltGlassOverlay.h"
#include "widgets/meters/brennhalt/BrennhaltTolvaneScaleCanvas.h"
#include "widgets/meters/brennhalt/BrennhaltWavePlate.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

QBrush BrennhaltDialNeedle::fill() const
{
    const double d = 2 * faceRadius;
    // Laid across the whole face from left to right, not across the needle: for a radius of 50 the
    // grey is 0.2 at x = 50, the face's middle.
    return linearGradient(QRectF(0, 0, d, d), {0, 0.5}, {1, 0.5},
                          {{0.0, grey(0.03)}, {0.5, grey(0.2)}, {1.0, grey(0.05)}});
}

void BrennhaltDialNeedle::paint(QPainter& p, NeedleAnimator& needle, double angle, double duration,
                                LayerCache& cache) const
{
    // Pivot and path come from one shape, so the needle turns about the point it was drawn for.
    const BrennhaltNeedleShape s = shape();
    drawTurnedNeedle(p, needle, {angle, s.pivot, duration}, s.path(), fill(), shadow(), cache);
}

// The floor holds below a face radius of 21; at 50 the cap is 10.
double BrennhaltSingleDialUnit::centerCapDiameter() const { return std::max(0.2 * faceRadius(), 4.2); }

BrennhaltCopperWaveMaskView BrennhaltSingleDialUnit::waveMask() const
{
    return {faceDiameter(), level, channelName, valueText, isSilver};
}

BrennhaltRoundMeter BrennhaltSingleDialUnit::roundMeter(QPointF center, NeedleAnimator& needle, LayerCache& cache) const
{
    // The painters below capture copies of these values and never this:
    // BrennhaltVUMeterView::paint drops its units before the meters are painted.
    const double d = faceDiameter(), r = d / 2;
    const bool silver = isSilver;
    const BrennhaltCopperWaveMaskView mask = waveMask();
    const double cap = centerCapDiameter(), angle = needleAngle();
    BrennhaltRoundMeter m;
    m.center = center;
    m.diameter = diameter;
    m.under = {LayerKey::of(QStringLiteral("brennhalt.vuDial.under")), [d, silver](QPainter& q) {
                   BrennhaltBackPanelView {d, silver}.paint(q);
                   BrennhaltTolvaneScaleCanvas {d}.paint(q);
               }};
    // The needle stays on the face (0.82 r with its shadow), so it needs no clip.
    m.content = [r, angle, &needle, &cache](QPainter& q) {
        BrennhaltDialNeedle {r}.paint(q, needle, angle, kNeedleDuration, cache);
    };
    m.overBase = [d, silver](QPainter& q) { BrennhaltWavePlate {d, silver}.paint(q); };
    // Of the level only isActive() enters the key, not the number, so a moving level asks for
    // another layer only when that answer changes.
    m.over = {LayerKey::of(QStringLiteral("brennhalt.vuDial.over"), mask.isActive(), channelName, valueText),
              [mask, cap, r, d](QPainter& q) {
                  mask.paintOverPlate(q);
                  q.save();
                  // The cap paints from its own top left: with r = 50 and cap = 10 it starts at 45
                  // and is centred on 50. The restore keeps this shift off the glass, which covers
                  // the whole face.
                  q.translate(r - cap / 2, r - cap / 2);
                  BrennhaltCenterCapView {cap}.paint(q);
                  q.restore();
                  BrennhaltGlassOverlay {d}.paint(q);
              }};
    return m;
}

void BrennhaltSingleDialUnit::paint(QPainter& p, NeedleAnimator& needle, LayerCache& cache) const
{
    paintBrennhaltRoundMeter(p, roundMeter({diameter / 2, diameter / 2}, needle, cache), isSilver, cache);
}

} // namespace kestrune
