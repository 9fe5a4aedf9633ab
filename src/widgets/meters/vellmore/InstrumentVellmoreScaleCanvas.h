#pragma once
#include "paint/LayerCache.h"
#include "widgets/gauges/MonitorItemGaugeRegistry.h"
#include "widgets/meters/vellmore/VellmoreScaleCanvas.h"

#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <vector>

namespace kestrune {

// The marks each scale type prints, in drawing order: a VU scale in dB, 0
// to 100 with the top in red, -90 to -30 dBm and a battery's 0 to 100,
// both red at the low end.
const std::vector<VellmoreScaleTick>& instrumentVellmoreTicks(InstrumentScaleType type);

// The printed scale of the Vellmore monitor meter: the arc about the
// needle's pivot with its red range where the figure is bad (high load,
// low signal, low charge), the marks, and numerals at the major ones from
// s = min(w, h) = 40 up. A Vellmore dial's scale with the type's marks,
// red range and numeral size, and no channel name. Drawn at (0, 0) of
// size, with pivot and arcRadius as given.
struct InstrumentVellmoreScaleCanvas {
    QSizeF size;
    QPointF pivot;
    double arcRadius = 0;
    bool isBlackTheme = false;
    InstrumentScaleType scaleType = InstrumentScaleType::percentage;
    double minAngle = -45;
    double maxAngle = 45;

    bool operator==(const InstrumentVellmoreScaleCanvas&) const = default;

    // Where the red range lies along the sweep, 0...1.
    static double redFrom(InstrumentScaleType type);
    static double redTo(InstrumentScaleType type);
    VellmoreScaleCanvas canvas() const;

    void paint(QPainter& p) const { canvas().paint(p); }
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const
    {
        canvas().paintCached(p, cache);
    }
};

} // namespace kestrune
