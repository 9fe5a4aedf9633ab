#pragma once
#include "paint/Effects.h"
#include "paint/Gradients.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <optional>
#include <vector>

namespace kestrune {

// The metal wave over the lower part of a Brennhalt dial face, in its
// diameter x diameter square at (0, 0), as both wave masks draw it: in the
// silver look the skeleton gear showing above the hump; the plate (copper,
// or silver with a plus-lighter sheen) casting its shadows up onto the
// face; the collar ring round the hump; the bright lip along the edge. It
// does not move with the level and does no clipping of its own.
struct BrennhaltWavePlate {
    double diameter = 0;
    bool isSilver = false;

    double radius() const { return diameter / 2; }
    // The hump's radius, which the collar outlines.
    double collarRadius() const { return 0.22 * radius(); }
    QPointF gearCenter() const { return {radius(), radius() - 0.25 * collarRadius()}; }
    paint::GradientStops plateStops() const;
    // Chained, near first; negative offsets cast them upwards.
    std::vector<paint::Shadow> plateShadows() const;

    void paint(QPainter& p) const;
    // The row (in the plate's square) below which p need not cast the
    // shadows; none under a clip or a turn, or when it lies past the square.
    std::optional<double> shadowCut(const QPainter& p) const;

    bool operator==(const BrennhaltWavePlate&) const = default;

private:
    void castShadows(QPainter& p, const QPainterPath& wave, const QRectF& bounds) const;
};

// The two shadows under the letters engraved in a wave plate, in order: a
// dark one, and in copper a warm one below it (clear in silver).
std::vector<paint::Shadow> brennhaltEngravingShadows(bool isSilver);

} // namespace kestrune
