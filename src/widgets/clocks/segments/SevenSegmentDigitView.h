#pragma once
#include "paint/LayerCache.h"
#include "widgets/FaceState.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <cstdint>

namespace kestrune {

// The seven bars of an LED digit, in the usual order: a top, b upper right,
// c lower right, d bottom, e lower left, f upper left, g middle.
enum class Segment { A, B, C, D, E, F, G };
inline constexpr int kSegmentCount = 7;
using SegmentFlags = std::array<bool, kSegmentCount>;

// The lit bars of each decimal digit, indexed by Segment; built once.
const std::array<SegmentFlags, 10>& sevenSegmentTable();
// A digit's lit bars; anything outside 0 to 9 lights none.
SegmentFlags litSegments(int64_t digit);

// One LED digit of seven rounded bars in a width x height box. Lit bars
// take activeColor and glow in it; unlit ones take inactiveColor (a faint
// colour, so they stay visible) and no glow. Nothing is clipped: the glow
// spills past the box.
struct SevenSegmentDigitView {
    int64_t digit = 0;
    double width = 0;
    double height = 0;
    QColor activeColor;
    QColor inactiveColor;

    // Bar thickness t, the gap between bars, and the lengths of the
    // horizontal and vertical bars, each with its floor.
    double thickness() const;
    double gap() const;
    double horizontalLength() const;
    double verticalLength() const;
    // The bar within the box, its top left at the origin.
    QRectF barRect(Segment segment) const;
    QSizeF size() const { return {width, height}; }
    // Adds the bars, placed at topLeft, to the lit and the unlit outlines.
    void addBars(QPainterPath& lit, QPainterPath& unlit, QPointF topLeft) const;

    void paint(QPainter& p, QPointF topLeft) const;
    // The same through cache, kept by every field and the painter's scale:
    // a running display shows the same few digits again and again.
    void paintCached(QPainter& p, QPointF topLeft, paint::LayerCache& cache) const;
    // How far the glow reaches past the box.
    double glowReach() const { return 1.5 * thickness() + 1; }
    bool operator==(const SevenSegmentDigitView&) const = default;
};

// Two digits of value's last two decimal places, tens first, spacing
// apart. Division truncates and the remainder takes value's sign, so a
// negative value shows unlit digits (-5: 0 and an unlit digit).
struct SevenSegmentPairView {
    int64_t value = 0;
    double digitWidth = 0;
    double digitHeight = 0;
    double spacing = 0;
    QColor activeColor;
    QColor inactiveColor;

    int64_t tens() const { return (value / 10) % 10; }
    int64_t ones() const { return value % 10; }
    SevenSegmentDigitView tensDigit() const;
    SevenSegmentDigitView onesDigit() const;
    QSizeF size() const { return {2 * digitWidth + spacing, digitHeight}; }

    void paint(QPainter& p, QPointF topLeft) const;
    void paintCached(QPainter& p, QPointF topLeft, paint::LayerCache& cache) const;
    bool operator==(const SevenSegmentPairView&) const = default;
};

// The colon between two pairs: two always-lit glowing square dots of side
// size, 0.25 x height apart, centred in a 1.5 size x height box.
struct SevenSegmentColonView {
    double size = 0;
    double height = 0;
    QColor activeColor;

    // Dot 0 (upper) or 1 within the box, its top left at the origin.
    QRectF dotRect(int dot) const;
    QSizeF boxSize() const { return {1.5 * size, height}; }

    void paint(QPainter& p, QPointF topLeft) const;
    void paintCached(QPainter& p, QPointF topLeft, paint::LayerCache& cache) const;
    double glowReach() const { return 1.5 * size + 1; }
    bool operator==(const SevenSegmentColonView&) const = default;
};

// The rolling number of the timers' texts: text drawn through the roll
// that element names in the cell's state, so a change of value rolls the
// characters that differ over 0.05 s, counting up. Without a state the
// text is drawn as it is.
struct NumericTransitionModifier {
    int64_t value = 0;

    // Draws text with its line box centred on center. animate false shows
    // the new text at once (a running timer's frames are too far apart for
    // a roll to be seen) and keeps the roll's text current.
    void draw(QPainter& p, FaceState* state, const QString& element, const QString& text, const QFont& font,
              QPointF center, const QColor& color, bool animate = true) const;
};

} // namespace kestrune
