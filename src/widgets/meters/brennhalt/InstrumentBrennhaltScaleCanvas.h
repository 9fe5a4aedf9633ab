#pragma once
#include "widgets/gauges/MonitorItemGaugeRegistry.h"
#include "widgets/meters/brennhalt/BrennhaltPrintedScale.h"

#include <span>

namespace kestrune {

// The printed scale of the Brennhalt monitor meter, in its diameter x
// diameter square at (0, 0): the VU decibels, 0 to 100 red from 80 up
// (percentage), -90 to -30 dBm red up to a quarter of the way (Wi-Fi), or
// 0 to 100 red up to 20 (battery), over the same 175 degrees the needle
// sweeps. Drawn once per diameter and scale.
struct InstrumentBrennhaltScaleCanvas {
    double diameter = 0;
    InstrumentScaleType scaleType = InstrumentScaleType::percentage;

    static std::span<const BrennhaltScaleTick> ticksFor(InstrumentScaleType type);
    BrennhaltPrintedScale scale() const;
    void paint(QPainter& p) const { scale().paint(p); }
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const
    {
        scale().paintCached(p, cache);
    }

    bool operator==(const InstrumentBrennhaltScaleCanvas&) const = default;
};

} // namespace kestrune
