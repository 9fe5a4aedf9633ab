/*
 * Draws a timer's elapsed time in ten looks. Nine of them lay the time out as a TimeStack and
 * colour it with halos, panels, masks or blur; the dot matrix one sets it in seven-bar digits
 * instead. The frame passed along decides the route: with a cache and no animation, halos and
 * panels come from stored pictures, otherwise they are drawn afresh. Halos and panels go down
 * before the digits they belong to, and both routes keep that order.
 */
#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/clocks/segments/SevenSegmentDigitView.h"
#include "widgets/clocks/timer/VexorTimerView.h"

#include <cmath>

namespace kestrune {

using namespace paint;

namespace {

// A running timer's frames come from the cache piece by piece: from one
// frame to the next only the hundredths change.
bool fromPieces(const TimerFrame& frame) { return frame.cache && !frame.animate; }

// Adds up all the shadows instead of taking the largest, so the margin is enough even if one halo
// spreads another. Cyberpunk's radii 4 and 8 give 2 + 6 + 12 = 20; goldElegance's radius 1 moved
// by (1, 1) gives 2 + 1.5 + 1 = 4.5.
double haloReach(const std::vector<Shadow>& shadows)
{
    double reach = 2;
    for (const Shadow& s : shadows)
        reach += 1.5 * s.radius + std::max(std::abs(s.offset.x()), std::abs(s.offset.y()));
    return reach;
}

// The halos the stack in color casts, each piece's from the cache. The
// pieces' halos of one kind add up in one group, as the halo of the whole
// stack would (their glyphs never overlap); a wider halo lies under the
// tighter ones as a whole.
void cachedHalos(QPainter& p, const TimeStack& stack, QPointF c, const QColor& color,
                 const std::vector<Shadow>& shadows, LayerCache& cache)
{
    const double reach = haloReach(shadows);
    // Holds whatever changes a halo's picture apart from text, font and level: the colour and each
    // shadow's colour, radius and offset. Leaving one out would let two looks share a wrong
    // picture.
    LayerKey look = LayerKey::of(QStringLiteral("clocks.timer.halo"), color);
    for (const Shadow& s : shadows)
        look << s.color << s.radius << s.offset;
    // Runs from the last shadow to the first, so the later, wider ones end up underneath. The
    // comparison happens before the decrement: two shadows give levels 1 and 0, and an empty list
    // gives none, without size_t wrapping inside the body.
    for (size_t level = shadows.size(); level-- > 0;) {
        withGroup(p, [&](QPainter& g) {
            // Plus sums overlapping halos within the group; the finished group is then laid over
            // the canvas normally, so the sum does not brighten what is already there.
            g.setCompositionMode(QPainter::CompositionMode_Plus);
            // Works on a copy, so look stays the common start of the key for the next level.
            const LayerKey key = LayerKey(look).add(level);
            stack.forEachPiece(c, [&](const QString& text, const QFont& font, QPointF at) {
                drawCachedPiece(g, cache, key, text, font, at, reach,
                                [&](QPainter& lp, const QString& t, const QFont& f, QPointF local) {
                                    drawSoftShadowsOf(lp, shadows,
                                                      [&](QPainter& q) { fillPath(q, textPath(t, f, local), color); },
                                                      textBox(f, t, local), level);
                                });
            });
        }, 1, QPainter::CompositionMode_SourceOver, stack.rect(c).adjusted(-reach, -reach, reach, reach));
    }
}

// The stack in one colour under one shadow or glow.
void glowingStack(QPainter& p, const TimeStack& stack, QPointF c, const QColor& color,
                  const std::vector<Shadow>& shadows, const TimerFrame& frame)
{
    // The halos must be painted first, or they would tint the digits. The other route leaves that
    // order to withSoftShadows, which gets the whole stack as its content.
    if (fromPieces(frame)) {
        cachedHalos(p, stack, c, color, shadows, *frame.cache);
        stack.draw(p, c, color, frame);
        return;
    }
    withSoftShadows(p, shadows, [&](QPainter& q) { stack.draw(q, c, color, frame); }, stack.rect(c));
}

// The panel that hugs a stack: its box and a 4-point margin.
QRectF huggingPanel(const TimeStack& stack, QPointF c) { return stack.rect(c).adjusted(-4, -4, 4, 4); }

// A panel under a running timer's digits is kept by its size, with room
// for a shadow of up to 5 points; otherwise drawn.
void panelLayer(QPainter& p, const QRectF& panel, double size, const QString& name, const TimerFrame& frame,
                const std::function<void(QPainter&, const QRectF&)>& draw)
{
    if (!fromPieces(frame)) {
        draw(p, panel);
        return;
    }
    // Radius 5 needs 1.5 x 5 + 2 = 9.5 on each side. A panel with a larger shadow would be cut off
    // at the layer's edge, so this number has to grow with it.
    const double reach = 1.5 * 5 + 2;
    const QRectF area = panel.adjusted(-reach, -reach, reach, reach);
    // Colours are not part of the key: name must stand for one fixed appearance. size is there
    // because the corner radius depends on it, not on the panel's own measures alone.
    drawAlignedCachedLayer(p, LayerKey::of(name, panel.size(), size), area,
                           [&](QPainter& lp) { draw(lp, panel.translated(-area.topLeft())); }, *frame.cache);
}

} // namespace

void VexorTimerView::standardLedLook(QPainter& p, QPointF c, double elapsed, double size,
                                     const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Bold);
    glowingStack(p, stack, c, palette::red(), {{withOpacity(palette::red(), 0.8), 2, {}}}, frame);
}

// A dark shadow moved right and down by 1 makes the digits look raised, where the other
// single-shadow looks with no offset glow evenly.
void VexorTimerView::goldEleganceLook(QPainter& p, QPointF c, double elapsed, double size,
                                      const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Medium);
    glowingStack(p, stack, c, rgbF(0.85, 0.75, 0.30), {{rgbF(0.5, 0.4, 0.1), 1, {1, 1}}}, frame);
}

void VexorTimerView::crtMonospaceLook(QPainter& p, QPointF c, double elapsed, double size,
                                      const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Bold);
    glowingStack(p, stack, c, palette::green(), {{palette::green(), 3, {}}}, frame);
}

void VexorTimerView::cyberpunkLook(QPainter& p, QPointF c, double elapsed, double size,
                                   const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Black);
    glowingStack(p, stack, c, palette::cyan(), {{palette::cyan(), 4, {}}, {palette::blue(), 8, {}}}, frame);
    // A half-opaque white copy, shifted by 1 both ways, lies over the finished digits. Drawn after
    // glowingStack, it adds nothing to their halos.
    stack.draw(p, c + QPointF(1, 1), grey(1, 0.5), frame);
}

// Has no halo or panel, so there is nothing to split into pieces here, and the stack gets the
// frame directly. This is the look in these methods that takes the user's themeColor.
void VexorTimerView::minimalistLook(QPainter& p, QPointF c, double elapsed, double size,
                                    const TimerFrame& frame) const
{
    timeStack(elapsed, size, FontWeight::Light).draw(p, c, themeColor, frame);
}

void VexorTimerView::retroLcdLook(QPainter& p, QPointF c, double elapsed, double size,
                                  const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Bold);
    // The digits' pale edge spreads less than the 4-point margin: no digit
    // reaches the panel's rim, so nothing needs clipping to it.
    panelLayer(p, huggingPanel(stack, c), size, QStringLiteral("clocks.timer.retroLcd.panel"), frame,
               [&](QPainter& q, const QRectF& r) { q.fillPath(continuousRoundedRect(r, 0.1 * size), rgbF(0.6, 0.7, 0.6)); });
    // The faint dark copy goes between panel and digits, at the same centre, so the pale edge and
    // the digits proper cover it.
    stack.draw(p, c, rgbF(0.1, 0.1, 0.1, 0.1), frame);
    glowingStack(p, stack, c, grey(0.2), {{grey(1, 0.2), 1, {1, 1}}}, frame);
}

void VexorTimerView::flipClockLook(QPainter& p, QPointF c, double elapsed, double size,
                                   const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Heavy);
    // The opaque panel covers its digits: its shadow is the shape's.
    panelLayer(p, huggingPanel(stack, c), size, QStringLiteral("clocks.timer.flipClock.panel"), frame,
               [&](QPainter& q, const QRectF& r) {
                   const QPainterPath shape = continuousRoundedRect(r, 0.1 * size);
                   // The shadow comes before the fill, which hides the part of it under the panel.
                   // Its radius of 5 is the most panelLayer leaves room for.
                   drawDropShadow(q, shape, grey(0, 0.33), 5, {});
                   q.fillPath(shape, Qt::black);
               });
    stack.draw(p, c, Qt::white, frame);
}

// The gradient spans the whole stack: pink at its top, purple halfway, orange at the bottom.
// Colouring pieces one by one would restart it in each, so this look has no branch for cached
// pieces and masks one gradient with all the digits.
void VexorTimerView::synthwaveLook(QPainter& p, QPointF c, double elapsed, double size,
                                   const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Black);
    const QRectF box = stack.rect(c);
    const QLinearGradient fill =
        linearGradient(box, {0.5, 0}, {0.5, 1}, evenStops({palette::pink(), palette::purple(), palette::orange()}));
    // The shadow wraps the mask, so the halo follows the digit shapes and not the gradient's
    // rectangle.
    withSoftShadows(p, {{withOpacity(palette::pink(), 0.8), 5, {}}}, [&](QPainter& q) {
        // The digits are drawn in opaque white to serve as the mask; the colour that shows comes
        // from the rectangle filled behind it.
        withMask(q, [&](QPainter& m) { stack.draw(m, c, Qt::white, frame); },
                 [&](QPainter& g) { g.fillRect(box, fill); }, box);
    }, box);
}

void VexorTimerView::holographicBlueLook(QPainter& p, QPointF c, double elapsed, double size,
                                         const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Light);
    const QColor blue = withOpacity(palette::blue(), 0.8);
    if (fromPieces(frame)) {
        // The slight blur spreads no piece into the next: each is kept blurred.
        cachedHalos(p, stack, c, blue, {{palette::blue(), 5, {}}}, *frame.cache);
        // This branch does not call stack.draw, which the others hand the frame to, so the rolls
        // are brought up to the present time here. Without it a later animated frame could start
        // from an old text.
        TimeStack::followRolls(TimerComponents::of(elapsed), frame);
        stack.forEachPiece(c, [&](const QString& text, const QFont& font, QPointF at) {
            // The key needs no colours because both fills are fixed. The margin grows with the
            // type: a font size of 40 gets 0.2 x 40 + 2 = 10.
            drawCachedPiece(p, *frame.cache, LayerKey(QStringLiteral("clocks.timer.holographic")), text, font, at,
                            0.2 * fontSize(font) + 2, [&](QPainter& lp, const QString& t, const QFont& f, QPointF local) {
                                const QPainterPath glyphs = textPath(t, f, local);
                                // Both fills sit inside one blur, so the white veil and the blue
                                // beneath it soften together and are stored as one picture.
                                withBlur(lp, 0.5, [&](QPainter& q) {
                                    fillPath(q, glyphs, blue);
                                    fillPath(q, glyphs, grey(1, 0.5));
                                }, glyphs.boundingRect());
                            });
        });
        return;
    }
    // Drawn whole, the blur also takes in the halo, while the cached route blurs just the glyphs
    // and leaves the stored halos as they are.
    withBlur(p, 0.5, [&](QPainter& q) {
        glowingStack(q, stack, c, blue, {{palette::blue(), 5, {}}}, frame);
        stack.draw(q, c, grey(1, 0.5), frame);
    }, stack.rect(c));
}

// The unlit red below has an opacity of 0.08, so resting bars stay faintly visible on the dark
// panel.
QColor VexorTimerView::dotMatrixLit() { return rgbF(1.0, 0.15, 0.15); }
QColor VexorTimerView::dotMatrixUnlit() { return rgbF(1.0, 0.05, 0.05, 0.08); }

void VexorTimerView::dotMatrixLook(QPainter& p, QPointF c, double elapsed, double size, const TimerFrame& frame) const
{
    const TimerComponents t = TimerComponents::of(elapsed);
    const DotMatrixLayout layout(size);
    const QRectF panel = layout.panel(c);
    const QColor lit = dotMatrixLit(), unlit = dotMatrixUnlit();

    // The panel's margins are wider than any glow spreads, so clipping
    // the digits to it would change nothing.
    auto drawPanel = [&](QPainter& q, const QRectF& r) {
        const QPainterPath shape = continuousRoundedRect(r, 0.1 * size);
        drawDropShadow(q, shape, grey(0, 0.33), 4, {});
        q.fillPath(shape, rgbF(0.08, 0.02, 0.02));
        strokePath(q, shape, makePen(withOpacity(palette::red(), 0.2), 1));
    };
    // Asks for a cache alone, unlike fromPieces: these digits do not roll, so an animated frame
    // can use stored pictures as well.
    if (frame.cache) {
        // Radius 4 needs 1.5 x 4 + 2 = 8 on each side. The key can be size alone because the
        // panel's measures are derived from it.
        const double reach = 1.5 * 4 + 2;
        const QRectF area = panel.adjusted(-reach, -reach, reach, reach);
        drawAlignedCachedLayer(p, LayerKey::of(QStringLiteral("clocks.timer.dotMatrix.panel"), size), area,
                               [&](QPainter& lp) { drawPanel(lp, panel.translated(-area.topLeft())); }, *frame.cache);
    } else {
        drawPanel(p, panel);
    }

    // A row of pair, colon, pair, vertically centred on y.
    auto row = [&](double y, int64_t left, int64_t right, double digitW, double digitH, double pairGap, double rowGap) {
        const SevenSegmentPairView a {left, digitW, digitH, pairGap, lit, unlit};
        const SevenSegmentColonView colon {0.25 * digitW, digitH, lit};
        const SevenSegmentPairView b {right, digitW, digitH, pairGap, lit, unlit};
        // The full width is needed before anything is placed, so that the row can be centred on c.
        // For size 100 the upper row is 20 + 3 + 3.375 + 3 + 20 = 49.375 wide, the lower 33 + 4 +
        // 5.625 + 4 + 33 = 79.625.
        const double width = a.size().width() + rowGap + colon.boxSize().width() + rowGap + b.size().width();
        const double top = y - digitH / 2;
        const QPointF atA(c.x() - width / 2, top);
        const QPointF atColon = atA + QPointF(a.size().width() + rowGap, 0);
        const QPointF atB = atColon + QPointF(colon.boxSize().width() + rowGap, 0);
        // Both routes use the same three positions, so switching the cache on or off does not move
        // the digits.
        if (frame.cache) {
            a.paintCached(p, atA, *frame.cache);
            colon.paintCached(p, atColon, *frame.cache);
            b.paintCached(p, atB, *frame.cache);
        } else {
            a.paint(p, atA);
            colon.paint(p, atColon);
            b.paint(p, atB);
        }
    };
    const double top = c.y() - layout.column.height() / 2;
    // row takes a centre line, hence half the digit height of 0.18 x size. Hours show their last
    // two digits: 123 reads 23.
    row(top + 0.09 * size, t.hours % 100, t.minutes, 0.09 * size, 0.18 * size, 0.02 * size, 0.03 * size);
    // The offset is the upper row's 0.18 and a gap of 0.04, then half this row's own height of
    // 0.30. For size 100 the rows cover 0 to 18 and 22 to 52 below top.
    row(top + 0.22 * size + 0.15 * size, t.seconds, t.centiseconds, 0.15 * size, 0.30 * size, 0.03 * size, 0.04 * size);
}

} // namespace kestrune
