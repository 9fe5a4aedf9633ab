#include "paint/Effects.h"
#include "paint/Gradients.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "widgets/clocks/segments/SevenSegmentDigitView.h"
#include "widgets/clocks/timer/VexorTimerView.h"

namespace kestrune {

using namespace paint;

namespace {

// The stack in one colour under one shadow or glow.
void glowingStack(QPainter& p, const TimeStack& stack, QPointF c, const QColor& color,
                  const std::vector<Shadow>& shadows, const TimerFrame& frame)
{
    withSoftShadows(p, shadows, [&](QPainter& q) { stack.draw(q, c, color, frame); }, stack.rect(c));
}

// The panel that hugs a stack: its box and a 4-point margin.
QRectF huggingPanel(const TimeStack& stack, QPointF c) { return stack.rect(c).adjusted(-4, -4, 4, 4); }

} // namespace

void VexorTimerView::standardLedLook(QPainter& p, QPointF c, double elapsed, double size,
                                     const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Bold);
    glowingStack(p, stack, c, palette::red(), {{withOpacity(palette::red(), 0.8), 2, {}}}, frame);
}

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
    stack.draw(p, c + QPointF(1, 1), grey(1, 0.5), frame);
}

void VexorTimerView::minimalistLook(QPainter& p, QPointF c, double elapsed, double size,
                                    const TimerFrame& frame) const
{
    timeStack(elapsed, size, FontWeight::Light).draw(p, c, themeColor, frame);
}

void VexorTimerView::retroLcdLook(QPainter& p, QPointF c, double elapsed, double size,
                                  const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Bold);
    const QRectF panel = huggingPanel(stack, c);
    // The digits' pale edge is cut off at the panel's rim like the rest.
    withMask(p, continuousRoundedRect(panel, 0.1 * size), [&](QPainter& q) {
        q.fillRect(panel, rgbF(0.6, 0.7, 0.6));
        stack.draw(q, c, rgbF(0.1, 0.1, 0.1, 0.1), frame);
        glowingStack(q, stack, c, grey(0.2), {{grey(1, 0.2), 1, {1, 1}}}, frame);
    }, panel);
}

void VexorTimerView::flipClockLook(QPainter& p, QPointF c, double elapsed, double size,
                                   const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Heavy);
    const QRectF panel = huggingPanel(stack, c);
    const QPainterPath shape = continuousRoundedRect(panel, 0.1 * size);
    // The opaque panel covers its digits: its shadow is the shape's.
    drawDropShadow(p, shape, grey(0, 0.33), 5, {});
    withMask(p, shape, [&](QPainter& q) {
        q.fillRect(panel, Qt::black);
        stack.draw(q, c, Qt::white, frame);
    }, panel);
}

void VexorTimerView::synthwaveLook(QPainter& p, QPointF c, double elapsed, double size,
                                   const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Black);
    const QRectF box = stack.rect(c);
    const QLinearGradient fill =
        linearGradient(box, {0.5, 0}, {0.5, 1}, evenStops({palette::pink(), palette::purple(), palette::orange()}));
    withSoftShadows(p, {{withOpacity(palette::pink(), 0.8), 5, {}}}, [&](QPainter& q) {
        withMask(q, [&](QPainter& m) { stack.draw(m, c, Qt::white, frame); },
                 [&](QPainter& g) { g.fillRect(box, fill); }, box);
    }, box);
}

void VexorTimerView::holographicBlueLook(QPainter& p, QPointF c, double elapsed, double size,
                                         const TimerFrame& frame) const
{
    const TimeStack stack = timeStack(elapsed, size, FontWeight::Light);
    withBlur(p, 0.5, [&](QPainter& q) {
        glowingStack(q, stack, c, withOpacity(palette::blue(), 0.8), {{palette::blue(), 5, {}}}, frame);
        stack.draw(q, c, grey(1, 0.5), frame);
    }, stack.rect(c));
}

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
    if (frame.cache) {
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
        const double width = a.size().width() + rowGap + colon.boxSize().width() + rowGap + b.size().width();
        const double top = y - digitH / 2;
        const QPointF atA(c.x() - width / 2, top);
        const QPointF atColon = atA + QPointF(a.size().width() + rowGap, 0);
        const QPointF atB = atColon + QPointF(colon.boxSize().width() + rowGap, 0);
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
    row(top + 0.09 * size, t.hours % 100, t.minutes, 0.09 * size, 0.18 * size, 0.02 * size, 0.03 * size);
    row(top + 0.22 * size + 0.15 * size, t.seconds, t.centiseconds, 0.15 * size, 0.30 * size, 0.03 * size, 0.04 * size);
}

} // namespace kestrune
