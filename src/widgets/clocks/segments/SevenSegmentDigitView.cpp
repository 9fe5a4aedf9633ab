#include "widgets/clocks/segments/SevenSegmentDigitView.h"

#include "paint/Effects.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"

#include <QPainterPath>
#include <algorithm>

namespace kestrune {

using namespace paint;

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
    if (digit < 0 || digit > 9)
        return {};
    return sevenSegmentTable()[size_t(digit)];
}

double SevenSegmentDigitView::thickness() const { return std::max(0.18 * width, 1.5); }
double SevenSegmentDigitView::gap() const { return std::max(0.04 * width, 0.8); }
double SevenSegmentDigitView::horizontalLength() const { return std::max(width - 2 * (thickness() + gap()), 1.0); }
double SevenSegmentDigitView::verticalLength() const
{
    return std::max((height - 3 * thickness() - 4 * gap()) / 2, 1.0);
}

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

void SevenSegmentDigitView::paint(QPainter& p, QPointF topLeft) const
{
    const SegmentFlags lit = litSegments(digit);
    const double t = thickness();
    QPainterPath on, off;
    for (int i = 0; i < kSegmentCount; ++i) {
        const QPainterPath bar = continuousRoundedRect(barRect(Segment(i)).translated(topLeft), 0.25 * t);
        (lit[size_t(i)] ? on : off).addPath(bar);
    }
    if (!off.isEmpty())
        p.fillPath(off, inactiveColor);
    if (on.isEmpty())
        return;
    // One glow under all lit bars: their halos merge as stacked ones do, at
    // a seventh of the cost.
    withShadow(p, {withOpacity(activeColor, 0.8), t, {}}, [&](QPainter& q) { q.fillPath(on, activeColor); },
               on.boundingRect());
}

SevenSegmentDigitView SevenSegmentPairView::tensDigit() const
{
    return {tens(), digitWidth, digitHeight, activeColor, inactiveColor};
}

SevenSegmentDigitView SevenSegmentPairView::onesDigit() const
{
    return {ones(), digitWidth, digitHeight, activeColor, inactiveColor};
}

void SevenSegmentPairView::paint(QPainter& p, QPointF topLeft) const
{
    tensDigit().paint(p, topLeft);
    onesDigit().paint(p, topLeft + QPointF(digitWidth + spacing, 0));
}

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
    withShadow(p, {withOpacity(activeColor, 0.8), size, {}}, [&](QPainter& q) { q.fillPath(dots, activeColor); },
               dots.boundingRect());
}

void NumericTransitionModifier::draw(QPainter& p, FaceState* state, const QString& element, const QString& text,
                                     const QFont& font, QPointF center, const QColor& color, bool animate) const
{
    if (!state) {
        drawTextAt(p, text, font, center, color);
        return;
    }
    NumericRoll& roll = state->roll(element);
    if (animate)
        roll.follow(value, text);
    else
        roll.jumpTo(value, text);
    const double h = lineHeight(font);
    const double w = textWidth(font, text);
    roll.draw(p, QRectF(center.x() - w / 2, center.y() - h / 2, w, h), font, color, Qt::AlignCenter);
}

} // namespace kestrune
