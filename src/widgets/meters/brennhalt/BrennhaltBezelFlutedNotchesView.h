#pragma once
#include <QPainter>
#include <QPointF>

namespace kestrune {

// 18 bright capsules milled into the outer edge of the silver bezel, one
// every 20 degrees clockwise from 3 o'clock, each straddling the edge:
// 2 halfLength along its radius, alongRim along the rim, its dark-to-white
// gradient turned with it. Drawn in the diameter x diameter square at
// (0, 0); half of each notch lies outside it.
struct BrennhaltBezelFlutedNotchesView {
    double diameter = 0;
    double thickness = 0;

    static constexpr int kCount = 18;
    double radius() const { return 0.5 * diameter; }
    double halfLength() const;  // max(0.22 thickness, 1.2), radial
    double alongRim() const;    // max(0.045 diameter, 2.5)
    static double angle(int i) { return 20.0 * i; }
    QPointF center(int i) const;
    // How far a notch reaches past the square.
    double overhang() const;

    void paint(QPainter& p) const;

    bool operator==(const BrennhaltBezelFlutedNotchesView&) const = default;
};

} // namespace kestrune
