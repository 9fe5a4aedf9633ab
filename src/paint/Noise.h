#pragma once
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <functional>
#include <optional>

namespace kestrune::paint {

// The hash the brushed plates place their hairlines and grain by:
// fract(sin(seed + k * i) * 43758.5453) in double precision, in [0, 1).
// It depends on its inputs alone, so a plate looks the same on every repaint.
double hashNoise(int i, double seed, double k);

// floor(density * extent) lines; 0 when that is not a positive number.
int lineCount(double density, double extent);
// Where line i of n lies across extent: i * extent / n, from i, never summed.
double linePosition(int i, int n, double extent);

// Straight hairlines across a rectangle, each coloured by its hash value.
struct Hairlines {
    // Vertical lines run top to bottom and spread across the width;
    // horizontal ones run left to right and spread down the height.
    Qt::Orientation orientation = Qt::Horizontal;
    // floor(density * extent) lines at i * extent / n ...
    double density = 0;
    // ... or, when step is above 0, lines at i * step while below the extent.
    double step = 0;
    double width = 0.35;  // points; each line is centred on its position
    double seed = 0;
    double k = 1;
    // The colour of a line from its hash value; no value draws no line.
    std::function<std::optional<QColor>(double hash)> color;
};
// Draws the hairlines inside rect, clipped to it. Returns how many were drawn.
int drawHairlines(QPainter& p, const QRectF& rect, const Hairlines& lines);

} // namespace kestrune::paint
