/*
 * Builds and paints seven-bar LED digits, pairs of them and the colon between pairs, and draws
 * timer text that can roll from one value to the next. A digit becomes a set of lit flags, its
 * bars are sorted into a lit and an unlit outline, and those are filled in one go with a glow
 * under the lit part. The cached variants run the same painting into a picture widened by the
 * glow's reach. The rolling text keeps its progress in the caller's FaceState, while the LED parts
 * are plain values without memory.
 */
#include "widgets/clocks/segments/SevenSegmentDigitView.h"

#include "paint/Effects.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"

#include <QPainterPath>
#include <algorithm>

namespace kestrune {

using namespace paint;

// Row n belongs to digit n and the columns follow the Segment enum, so neither order can change
// alone. Row 2, for example, lights a, b, d, e and g.
const std::array<SegmentFlags, 10>& sevenSegmentTable()
{
    //                                              a  b  c  d  e  f  g
    static const std::array<SegmentFlags, 10> table {{{1, 1, 1, 1, 1, 1, 0},
                                                      {0, 1, 1, 0, 0, 0, 0},
                                                      {1, 1, 0, 1, 1, 0, 1},
                                                      {1, 1, 1, 1, 0, 0, 1},
                                                      {0, 1, 1, 0, 0, 1, 1},
                                                      {1, 0, 1, 1, 0, 1, 1},
                                                      {1, 0, 1, 1, 1, 1, 1},
                                                      {1, 1, 1, 0, 0, 0, 0},
                                                      {1, 1, 1, 1, 1, 1, 1},
                                                      {1, 1, 1, 1, 0, 1, 1}}};
    return table;
}

SegmentFlags litSegments(int64_t digit)
{
    // The test must come before the cast: a negative digit turned into size_t would be a huge
    // index.
    if (digit < 0 || digit > 9)
        return {};
    return sevenSegmentTable()[size_t(digit)];
}

// The floor of 1.5 takes over below a width of about 8.3, and the gap's floor of 0.8 below a width
// of 20.
double SevenSegmentDigitView::thickness() const { return std::max(0.18 * width, 1.5); }
double SevenSegmentDigitView::gap() const { return std::max(0.04 * width, 0.8); }
double SevenSegmentDigitView::horizontalLength() const { return std::max(width - 2 * (thickness() + gap()), 1.0); }
// Top to bottom a digit stacks three horizontal bars, two vertical ones and four gaps. A 50 x 100
// box has t = 9 and gap 2, so V = (100 - 27 - 8) / 2 = 32.5. In a box too small for its floors the
// bars crowd each other instead of vanishing.
double SevenSegmentDigitView::verticalLength() const
{
    return std::max((height - 3 * thickness() - 4 * gap()) / 2, 1.0);
}

// Upper bars are measured from the top edge and lower ones from the bottom. In the 50 x 100 box B
// covers 11 to 43.5, G 45.5 to 54.5 and C 56.5 to 89.
QRectF SevenSegmentDigitView::barRect(Segment segment) const
{
    const double t = thickness(), g = gap(), L = horizontalLength(), V = verticalLength();
    const double w = width, h = height;
    auto centred = [](double cx, double cy, double bw, double bh) {
        return QRectF(cx - bw / 2, cy - bh / 2, bw, bh);
    };
    switch (segment) {
    case Segment::A: return centred(w / 2, t / 2, L, t);
    case Segment::B: return centred(w - t / 2, t + g + V / 2, t, V);
    case Segment::C: return centred(w - t / 2, h - t - g - V / 2, t, V);
    case Segment::D: return centred(w / 2, h - t / 2, L, t);
    case Segment::E: return centred(t / 2, h - t - g - V / 2, t, V);
    case Segment::F: return centred(t / 2, t + g + V / 2, t, V);
    case Segment::G: return centred(w / 2, h / 2, L, t);
    }
    return {};
}

// Appends without clearing, so several digits can gather in the same two outlines, as a pair's do.
void SevenSegmentDigitView::addBars(QPainterPath& lit, QPainterPath& unlit, QPointF topLeft) const
{
    const SegmentFlags on = litSegments(digit);
    for (int i = 0; i < kSegmentCount; ++i)
        (on[size_t(i)] ? lit : unlit)
            .addPath(continuousRoundedRect(barRect(Segment(i)).translated(topLeft), 0.25 * thickness()));
}

namespace {

// Unlit bars, then one glow under all lit ones: their halos merge as
// stacked ones do, at a fraction of the cost.
void paintBars(QPainter& p, const QPainterPath& lit, const QPainterPath& unlit, const QColor& active,
               const QColor& inactive, double glowRadius)
{
    // An 8 has no unlit bars.
    if (!unlit.isEmpty())
        p.fillPath(unlit, inactive);
    // A digit outside 0 to 9 has no lit bars and stops here, with neither fill nor glow.
    if (lit.isEmpty())
        return;
    withSoftShadows(p, {{withOpacity(active, 0.8), glowRadius, {}}}, [&](QPainter& q) { q.fillPath(lit, active); },
                    lit.boundingRect());
}

} // namespace

// The glow radius is the bar thickness, the same value glowReach is built on; change one and the
// cached picture's margin must follow.
void SevenSegmentDigitView::paint(QPainter& p, QPointF topLeft) const
{
    QPainterPath lit, unlit;
    addBars(lit, unlit, topLeft);
    paintBars(p, lit, unlit, activeColor, inactiveColor, thickness());
}

void SevenSegmentDigitView::paintCached(QPainter& p, QPointF topLeft, LayerCache& cache) const
{
    const double reach = glowReach();
    // Room for the glow on all sides: a 50 x 100 digit reaches 1.5 x 9 + 1 = 14.5, giving a 79 x
    // 129 layer.
    const QRectF area(topLeft - QPointF(reach, reach), QSizeF(width + 2 * reach, height + 2 * reach));
    // Digits outside 0 to 9 look alike, so they share the key -1. The position is left out, which
    // lets one picture serve wherever that digit stands.
    const LayerKey key = LayerKey::of(QStringLiteral("clocks.segment.digit"), digit < 0 || digit > 9 ? int64_t(-1) : digit,
                                      width, height, activeColor, inactiveColor);
    drawAlignedCachedLayer(p, key, area, [&](QPainter& lp) { paint(lp, {reach, reach}); }, cache);
}

// For value 123 this is a 2 and onesDigit a 3; hundreds are dropped.
SevenSegmentDigitView SevenSegmentPairView::tensDigit() const
{
    return {tens(), digitWidth, digitHeight, activeColor, inactiveColor};
}

SevenSegmentDigitView SevenSegmentPairView::onesDigit() const
{
    return {ones(), digitWidth, digitHeight, activeColor, inactiveColor};
}

// Both digits go into one pair of outlines, so a single glow surrounds them. They share a width,
// hence either one's thickness will do.
void SevenSegmentPairView::paint(QPainter& p, QPointF topLeft) const
{
    QPainterPath lit, unlit;
    tensDigit().addBars(lit, unlit, topLeft);
    onesDigit().addBars(lit, unlit, topLeft + QPointF(digitWidth + spacing, 0));
    paintBars(p, lit, unlit, activeColor, inactiveColor, tensDigit().thickness());
}

// Caching single digits takes ten pictures where whole pairs would take a hundred. Where the halos
// meet, the ones digit's layer lies over the tens digit's.
void SevenSegmentPairView::paintCached(QPainter& p, QPointF topLeft, LayerCache& cache) const
{
    tensDigit().paintCached(p, topLeft, cache);
    onesDigit().paintCached(p, topLeft + QPointF(digitWidth + spacing, 0), cache);
}

// For size 10 and height 40 the gap is 10 and the first dot starts at (40 - 20 - 10) / 2 = 5, the
// second at 25. The left offset of 0.25 x size centres a dot in the box's 1.5 x size.
QRectF SevenSegmentColonView::dotRect(int dot) const
{
    const double gapBetween = 0.25 * height;
    const double top = (height - 2 * size - gapBetween) / 2 + (dot == 0 ? 0 : size + gapBetween);
    return {0.25 * size, top, size, size};
}

void SevenSegmentColonView::paint(QPainter& p, QPointF topLeft) const
{
    QPainterPath dots;
    for (int i = 0; i < 2; ++i)
        dots.addPath(continuousRoundedRect(dotRect(i).translated(topLeft), 0.2 * size));
    withSoftShadows(p, {{withOpacity(activeColor, 0.8), size, {}}}, [&](QPainter& q) { q.fillPath(dots, activeColor); },
               dots.boundingRect());
}

// Works like the digit's cached painting, with the margin taken from the dot size, which is also
// the glow radius.
void SevenSegmentColonView::paintCached(QPainter& p, QPointF topLeft, LayerCache& cache) const
{
    const double reach = glowReach();
    const QRectF area(topLeft - QPointF(reach, reach), boxSize() + QSizeF(2 * reach, 2 * reach));
    const LayerKey key = LayerKey::of(QStringLiteral("clocks.segment.colon"), size, height, activeColor);
    drawAlignedCachedLayer(p, key, area, [&](QPainter& lp) { paint(lp, {reach, reach}); }, cache);
}

void NumericTransitionModifier::draw(QPainter& p, FaceState* state, const QString& element, const QString& text,
                                     const QFont& font, QPointF center, const QColor& color, bool animate) const
{
    // Without a state there is no roll to ask, and the text is drawn at rest.
    NumericRoll* roll = state ? &state->roll(element) : nullptr;
    // The roll is updated before isAnimating is asked, since following a new value is what can
    // start a movement.
    if (roll && animate)
        roll->follow(value, text);
    else if (roll)
        roll->jumpTo(value, text);
    if (!roll || !roll->isAnimating()) {
        // At rest the outlines, which the kit keeps: a running timer's frame
        // draws the same few digits again and again.
        fillPath(p, textPath(text, font, center), color);
        return;
    }
    // The roll gets a box of the new text's width and line height around the same centre as the
    // resting text.
    const double h = lineHeight(font);
    const double w = textWidth(font, text);
    roll->draw(p, QRectF(center.x() - w / 2, center.y() - h / 2, w, h), font, color, Qt::AlignCenter);
}

} // namespace kestrune
