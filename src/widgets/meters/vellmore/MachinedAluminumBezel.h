#pragma once
#include "paint/LayerCache.h"

#include <QPainter>
#include <algorithm>
#include <optional>

namespace kestrune {

// The frame pieces of the Vellmore dials and knob faces. Each fills
// width x height at (0, 0); paintCached draws the same through the layer
// cache.

// The dark machined plate: a vertical gradient with a fine horizontal
// hairline grain, clipped to a rounded rectangle of max(0.08 s, 6), and,
// unless isMonoBlue (a plain plate in a lighter, bluer set), a machined rim
// of a dark inner line, a metallic ring and a highlight ring. The grain is
// the same on every drawing, so the plate can be cached.
struct MachinedAluminumBezelBackground {
    double width = 0;
    double height = 0;
    bool isMonoBlue = false;

    static constexpr double kGrainStep = 1.2;
    double cornerRadius() const;
    double innerLineRadius() const { return std::max(cornerRadius() - 1.5, 3.0); }
    double ringWidth() const;
    // Grain line i lies at y = 1.2 i; its white's opacity, 0.03 to 0.09,
    // comes from a hash of i.
    static double grainOpacity(int i);

    void paint(QPainter& p) const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    paint::LayerKey layerKey() const;

    bool operator==(const MachinedAluminumBezelBackground&) const = default;
};

// The pane of glass over a dial window: a faint blue tint, a diagonal
// sheen, a highlight along the top and a bright-and-dark rim, inside a
// rounded rectangle of cornerRadius (absent: max(0.08 min(w, h), 4)).
// It takes no pointer input.
struct GlassFaceOverlay {
    double width = 0;
    double height = 0;
    std::optional<double> cornerRadius;

    double resolvedCornerRadius() const;

    void paint(QPainter& p) const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    paint::LayerKey layerKey() const;

    bool operator==(const GlassFaceOverlay&) const = default;
};

} // namespace kestrune
