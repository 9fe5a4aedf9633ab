#pragma once
#include "paint/LayerCache.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <array>
#include <span>

namespace kestrune {

// One mark of a Brennhalt scale: its place along the scale (0 at the left
// end, 1 at the right), its numeral (null for none), and whether it is a
// long, heavy mark. The places are the literal ones of the print, never
// summed from steps: a boundary mark must compare equal to its boundary.
struct BrennhaltScaleTick {
    double val;
    const char* label;
    bool isMajor;
};

// The dB marks of the Brennhalt VU dials and the VU scale of the monitor meter.
inline constexpr std::array<BrennhaltScaleTick, 10> kBrennhaltVUTicks {{
    {0.00, "-20", true},
    {0.12, nullptr, false},
    {0.24, "-10", true},
    {0.38, "-7", false},
    {0.50, "-5", true},
    {0.62, "-3", true},
    {0.72, "-1", false},
    {0.80, "0", true},
    {0.90, "+1", false},
    {1.00, "+3", true},
}};

// The printed scale of a Brennhalt dial face, in its diameter x diameter
// square at (0, 0): an arc of radius 0.81 c about the centre (c, c) over
// the 175 degrees the needle sweeps, a dark working zone and a heavier red
// one meeting at boundary, marks hanging inwards from the arc and, from
// c = 24 up, bold serif numerals inside them. Angles run clockwise from
// 3 o'clock: value v lies at v x 175 - 177.5 degrees.
struct BrennhaltPrintedScale {
    double diameter = 0;
    std::span<const BrennhaltScaleTick> ticks;
    double boundary = 0.8;    // where the zones meet, a place on the scale
    bool redAtStart = false;  // the red zone runs from 0 to boundary, else from boundary to 1
    double numeralRatio = 0.105;
    double numeralFloor = 4.6;

    static QColor ink();  // sRGB (0.01, 0.14, 0.12)
    static QColor red();  // sRGB (0.88, 0.18, 0.08)
    static double angleOf(double val) { return val * 175 - 87.5 - 90; }

    double center() const { return diameter / 2; }
    double arcRadius() const { return 0.81 * center(); }
    // Boundary marks belong to the red zone.
    bool isRed(double val) const { return redAtStart ? val <= boundary : val >= boundary; }
    double depth(bool isMajor) const { return (isMajor ? 0.088 : 0.046) * center(); }
    static double lineWidth(bool isMajor) { return isMajor ? 1.2 : 0.7; }
    // From the mark's inner end out to the arc.
    QLineF markLine(const BrennhaltScaleTick& tick) const;
    bool showsNumerals() const { return center() >= 24; }
    double numeralSize() const;
    QPointF numeralCenter(const BrennhaltScaleTick& tick) const;

    void paint(QPainter& p) const;
    // The same through the layer cache, drawn once per diameter and print.
    void paintCached(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;
    paint::LayerKey layerKey() const;
};

} // namespace kestrune
