#pragma once
#include "paint/Effects.h"
#include "paint/LayerCache.h"

#include <QBrush>
#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QString>

namespace kestrune {

// The round face of the Brennhalt clock, in the square of side F (the
// face's diameter) at (0, 0) that the clock clips to its circle. Hands
// stand up from pivot and turn clockwise by angle (radians) about it; their
// shadows fall to the lower right whatever the angle. A hand with a length,
// width or pivot that is not finite, or not positive, draws nothing.

// The tapered hour and minute hands: width w at the pivot narrowing to
// max(w / 4, 0.8) at 88 % of the length, then to a point.
struct BrennhaltClockHand {
    QPointF pivot;
    double length = 0;
    double width = 0;
    QColor color;
    double angle = 0;

    double tipWidth() const;
    QPainterPath path() const;  // upright
    // color to color at 0.8, left to right across the 2 px x 2 py square.
    QBrush fill() const;
    static paint::Shadow shadow() { return {QColor::fromRgbF(0, 0, 0, 0.55f), 1.5, {0.8, 1.2}}; }
    void paint(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltClockHand&) const = default;
};

// The thin second hand, cut square at its tip, with a counterweight tail
// counterLength below the pivot that widens to 2 shaftWidth.
struct BrennhaltSecondHand {
    QPointF pivot;
    double length = 0;
    double counterLength = 0;
    QColor color;
    double angle = 0;

    double shaftWidth() const;   // w = max(0.016 length, 0.9)
    double halfWidth() const { return shaftWidth() / 2; }
    double tipHalfWidth() const; // max(0.6 h, 0.5)
    QPainterPath path() const;   // upright
    QBrush fill() const;
    static paint::Shadow shadow() { return {QColor::fromRgbF(0, 0, 0, 0.45f), 1.0, {0.5, 0.8}}; }
    void paint(QPainter& p, paint::LayerCache& cache = paint::LayerCache::shared()) const;

    bool operator==(const BrennhaltSecondHand&) const = default;
};

// The printed face: 60 minute marks hanging in from 0.81 r, twelve serif
// numerals at 0.6 r (3, 6, 9 and 12 heavier) and, from r = 28 up, the
// label upper-cased below the centre; the same in both looks.
struct BrennhaltFullClockScaleCanvas {
    double diameter = 0;
    bool isSilver = false;
    QString label;

    static QColor ink();  // sRGB (0.05, 0.16, 0.13)
    double radius() const { return diameter / 2; }
    static bool isMajor(int mark) { return mark % 5 == 0; }
    double markLength(int mark) const;    // 0.095 r major, 0.045 r minor
    static double markWidth(int mark);    // 1.5 at the quarters, 1.1 major, 0.6 minor
    QLineF markLine(int mark) const;      // inner end to 0.81 r
    static bool isHeavyNumeral(int number) { return number % 3 == 0; }
    double numeralSize(int number) const; // max(0.12 r, 5) heavy, max(0.098 r, 4.2) bold
    QPointF numeralCenter(int number) const;
    bool showsLabel() const { return !label.isEmpty() && radius() >= 28; }
    double labelSize() const;             // max(0.18 r, 8)
    QPointF labelCenter() const { return {radius(), 1.38 * radius()}; }

    void paint(QPainter& p) const;

    bool operator==(const BrennhaltFullClockScaleCanvas&) const = default;
};

// The backlit clock face filling its diameter x diameter square: lime
// green with a highlight above the centre when silver, an emerald glow
// darkening to black at the rim otherwise; two printed rings, the rim's
// vignette and a diagonal shade.
struct BrennhaltClockBackPanelView {
    double diameter = 0;
    bool isSilver = false;

    void paint(QPainter& p) const;

    bool operator==(const BrennhaltClockBackPanelView&) const = default;
};

} // namespace kestrune
