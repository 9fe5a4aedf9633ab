#pragma once
#include <QPainter>
#include <QPointF>

namespace kestrune {

// The turned decorations of the Brennhalt bezel ring, drawn about the
// centre of the square at (0, 0) they are given (diameter, or 2
// outerRadius, across). Switching isSilver changes colours only.

// Five concentric grooves on the ring's face, bright, dark, bright, dark,
// bright from the inside out, 0.16 thickness apart about the ring's middle.
struct BrennhaltBezelLatheGroovesView {
    double diameter = 0;
    double thickness = 0;
    bool isSilver = false;

    double midRadius() const { return (diameter - thickness) / 2; }
    // Groove i of -2 ... 2: midRadius + 0.16 thickness i.
    double grooveRadius(int i) const { return midRadius() + 0.16 * thickness * i; }
    double lineWidth() const;  // max(0.04 thickness, 0.5)

    void paint(QPainter& p) const;

    bool operator==(const BrennhaltBezelLatheGroovesView&) const = default;
};

// Eight bolt heads in countersunk recesses, one every 45 degrees clockwise
// from 3 o'clock on the ring's middle circle: copper heads in the black
// look, steel in the silver.
struct BrennhaltBezelBoltsView {
    double outerRadius = 0;
    double innerRadius = 0;
    bool isSilver = false;

    static constexpr int kCount = 8;
    double boltRadius() const { return (outerRadius + innerRadius) / 2; }
    double headDiameter() const;    // max(0.075 outerRadius, 3)
    double recessDiameter() const { return 1.36 * headDiameter(); }
    double bevelWidth() const;      // max(0.12 recess, 0.6), inside the recess
    double rimWidth() const;        // max(0.17 head, 0.85), centred on the head
    static double angle(int i) { return 45.0 * i; }
    // Bolt i's centre in the square 2 outerRadius across.
    QPointF center(int i) const;

    void paint(QPainter& p) const;

    bool operator==(const BrennhaltBezelBoltsView&) const = default;
};

} // namespace kestrune
