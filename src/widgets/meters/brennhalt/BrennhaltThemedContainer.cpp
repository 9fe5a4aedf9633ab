/*
 * Turns the container's flags, texts and content into a single BrennhaltRoundMeter and hands it to
 * paintBrennhaltFront, which paints it with the housing. The painters set up on the way capture
 * paint's locals by reference, so they must not be kept after paint returns.
 */
#include "widgets/meters/brennhalt/BrennhaltThemedContainer.h"

#include "widgets/meters/MeterSize.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltCenterCapView.h"
#include "widgets/meters/brennhalt/BrennhaltClockFace.h"
#include "widgets/meters/brennhalt/BrennhaltCopperWaveMaskView.h"
#include "widgets/meters/brennhalt/BrennhaltGlassOverlay.h"
#include "widgets/meters/brennhalt/BrennhaltWavePlate.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

// The floor holds below a face radius of 25.
double BrennhaltThemedContainer::centerCapDiameter() const { return std::max(0.18 * geometry().faceRadius, 4.5); }

void BrennhaltThemedContainer::paint(QPainter& p, LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    const BrennhaltFrontGeometry g = geometry();
    const double d = g.faceDiameter, r = g.faceRadius;
    BrennhaltRoundMeter m;
    m.center = g.center();
    m.diameter = g.meterDiameter;
    // The flag is in the key because both faces share one layer name.
    m.under = {LayerKey::of(QStringLiteral("brennhalt.container.under"), useClockBackPanel), [&](QPainter& q) {
                   if (useClockBackPanel)
                       BrennhaltClockBackPanelView {d, isSilver}.paint(q);
                   else
                       BrennhaltBackPanelView {d, isSilver}.paint(q);
               }};
    // Calling an empty std::function throws, so without content the meter gets no content painter
    // at all.
    if (content) {
        m.content = [&](QPainter& q) { content(q, d); };
        // Foreign content may paint anywhere in its square, unlike the VU dial's needle, which
        // goes without a clip.
        m.clipContent = true;
        m.contentAhead = contentAhead;
    }
    // With all three off, m.over and m.overBase keep their defaults.
    if (showWaveMask || showCenterCap || showGlassOverlay) {
        // The mask's level is a constant and so needs no place in the key; the texts do, as they
        // are painted into this layer.
        m.over.key = LayerKey::of(QStringLiteral("brennhalt.container.over"), showWaveMask, showCenterCap,
                                  showGlassOverlay, functionName, subText);
        // The mask comes in two parts under one flag: the plate here, free of the texts, and
        // paintOverPlate below for what lies on it.
        if (showWaveMask)
            m.overBase = [&](QPainter& q) { BrennhaltWavePlate {d, isSilver}.paint(q); };
        m.over.paint = [&](QPainter& q) {
            if (showWaveMask)
                BrennhaltCopperWaveMaskView {d, kWaveMaskLevel, functionName, subText, isSilver}.paintOverPlate(q);
            if (showCenterCap) {
                const double cap = centerCapDiameter();
                q.save();
                // Centres the cap: for r = 50 and cap = 9 it starts at 45.5.
                q.translate(r - cap / 2, r - cap / 2);
                BrennhaltCenterCapView {cap}.paint(q);
                q.restore();
            }
            if (showGlassOverlay)
                BrennhaltGlassOverlay {d}.paint(q);
        };
    }
    paintBrennhaltFront(p, size, isSilver, {m}, cache);
}

} // namespace kestrune
