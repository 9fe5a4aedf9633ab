#include "widgets/meters/brennhalt/BrennhaltThemedContainer.h"

#include "widgets/meters/MeterSize.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltCenterCapView.h"
#include "widgets/meters/brennhalt/BrennhaltClockFace.h"
#include "widgets/meters/brennhalt/BrennhaltCopperWaveMaskView.h"
#include "widgets/meters/brennhalt/BrennhaltGlassOverlay.h"

#include <algorithm>

namespace kestrune {

using namespace paint;

double BrennhaltThemedContainer::centerCapDiameter() const { return std::max(0.18 * geometry().faceRadius, 4.5); }

void BrennhaltThemedContainer::paint(QPainter& p, LayerCache& cache) const
{
    if (!isDrawableSize(size))
        return;
    const BrennhaltFrontGeometry g = geometry();
    const double d = g.faceDiameter, r = g.faceRadius;
    paintBrennhaltFront(p, size, isSilver, cache);

    const BrennhaltFaceLayer under {LayerKey::of(QStringLiteral("brennhalt.container.under"), isSilver, useClockBackPanel),
                                    [&](QPainter& q) {
                                        if (useClockBackPanel)
                                            BrennhaltClockBackPanelView {d, isSilver}.paint(q);
                                        else
                                            BrennhaltBackPanelView {d, isSilver}.paint(q);
                                    }};
    BrennhaltFaceLayer over;
    if (showWaveMask || showCenterCap || showGlassOverlay) {
        over.key = LayerKey::of(QStringLiteral("brennhalt.container.over"), isSilver, showWaveMask, showCenterCap,
                                showGlassOverlay, functionName, subText);
        over.paint = [&](QPainter& q) {
            if (showWaveMask)
                BrennhaltCopperWaveMaskView {d, kWaveMaskLevel, functionName, subText, isSilver}.paint(q);
            if (showCenterCap) {
                const double cap = centerCapDiameter();
                q.save();
                q.translate(r - cap / 2, r - cap / 2);
                BrennhaltCenterCapView {cap}.paint(q);
                q.restore();
            }
            if (showGlassOverlay)
                BrennhaltGlassOverlay {d}.paint(q);
        };
    }
    BrennhaltFacePainter face;
    if (content)
        face = [&](QPainter& q) { content(q, d); };
    p.save();
    p.translate(g.meterRect().topLeft());
    BrennhaltRoundMeter {g.meterDiameter, isSilver}.paint(p, under, face, true, over, cache);
    p.restore();
}

} // namespace kestrune
