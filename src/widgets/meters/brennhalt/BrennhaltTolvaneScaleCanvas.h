#pragma once
#include "widgets/meters/brennhalt/BrennhaltPrintedScale.h"

namespace kestrune {

// The printed scale of the Brennhalt VU dial, -20 to +3 dB with a red
// section from 0 (the mark at 0.8) up, in its diameter x diameter square
// at (0, 0). It depends on the diameter alone: the needle moves over it,
// so its owner draws it from cache and only the needle is drawn anew.
struct BrennhaltTolvaneScaleCanvas {
    double diameter = 0;

    BrennhaltPrintedScale scale() const { return {diameter, kBrennhaltVUTicks}; }
    void paint(QPainter& p) const { scale().paint(p); }
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const
    {
        scale().paintCached(p, cache);
    }

    bool operator==(const BrennhaltTolvaneScaleCanvas&) const = default;
};

} // namespace kestrune
