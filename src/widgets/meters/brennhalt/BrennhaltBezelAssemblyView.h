#pragma once
#include "paint/Effects.h"
#include "paint/LayerCache.h"

#include <QPainter>
#include <vector>

namespace kestrune {

// The circular housing of every Brennhalt dial. Each part fills its
// diameter x diameter square at (0, 0), centred on (diameter / 2,
// diameter / 2); what it casts or strokes past that square is drawn too,
// and paintCached keeps it in the layer. The caller clips the dial face to
// its circle. Geometry never depends on isSilver, only colours and which
// layers are there. None takes pointer input.

// The dark disc under the dial with two shadows straight down, the second
// also shadowing the first.
struct BrennhaltBaseOcclusionView {
    double diameter = 0;
    bool isSilver = false;

    // Near first, then wider and softer; radii are the kit's blur radii.
    std::vector<paint::Shadow> shadows() const;
    // How far the shadows reach past the square.
    double overhang() const;

    void paint(QPainter& p) const;
    paint::LayerKey layerKey() const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltBaseOcclusionView&) const = default;
};

// The backlit dial face: the warm acid-lime backlight when silver, the
// emerald one otherwise, both unclipped squares.
struct BrennhaltBackPanelView {
    double diameter = 0;
    bool isSilver = false;

    void paint(QPainter& p) const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltBackPanelView&) const = default;
};

// The vignette at the rim of a dial face: a ring over the outer 16 % of
// the radius, clear inside 0.7 of it and darkening to the edge.
struct BrennhaltDialDropShadowView {
    double diameter = 0;
    bool isSilver = false;

    double ringWidth() const { return 0.08 * diameter; }

    void paint(QPainter& p) const;

    bool operator==(const BrennhaltDialDropShadowView&) const = default;
};

// The metal bezel ring in front of the dial, radii diameter / 2 -
// bezelThickness to diameter / 2: a gradient ring, a plus-lighter sheen
// (silver only), lathe grooves, fluted notches (silver only), an outer
// and an inner edge line and eight bolts.
struct BrennhaltBezelAssemblyView {
    double diameter = 0;
    bool isSilver = false;
    double bezelThickness = 0;

    // The dial face inside the ring: diameter - 2 bezelThickness.
    double innerDiameter() const { return diameter - 2 * bezelThickness; }
    double outerEdgeWidth() const;  // max(0.007 D, 1.2), centred on the outer circle
    double innerEdgeWidth() const;  // max(0.005 D, 0.8), centred on the dial's edge
    // How far notches and edge lines reach past the square.
    double overhang() const;

    // paint() is paintRing() then paintDetails(): the gradient ring with
    // its sheen, then what lies on it (grooves, notches, edges, bolts),
    // which blends with what is under it only as plain layers do.
    void paint(QPainter& p) const;
    void paintRing(QPainter& p) const;
    void paintDetails(QPainter& p) const;
    paint::LayerKey layerKey() const;
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltBezelAssemblyView&) const = default;
};

} // namespace kestrune
