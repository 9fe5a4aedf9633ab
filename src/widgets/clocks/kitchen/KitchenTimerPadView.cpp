/*
 * Draws the resting face of a kitchen timer: a dark display reading "00:00" above two buttons.
 * paint works out the layout once and hands its rectangles to the display and button methods,
 * which draw inside a mask of the face's rounded shape. A format name is turned into a look by
 * lookFor, and the readout style and both button colours are chosen from that look. No drawing
 * state outlives a call, so the same fields and rectangle give the same face again.
 */
#include "widgets/clocks/kitchen/KitchenTimerPadView.h"

#include "paint/Gradients.h"
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace kestrune {

using namespace paint;

// The match is exact and case-sensitive, so "Digital2" counts as unknown. An unknown or empty name
// ends as StandardLed rather than as an error.
KitchenTimerLook KitchenTimerPadView::lookFor(const QString& format)
{
    using L = KitchenTimerLook;
    // Built on the first call and only read afterwards. Four looks have a short and a long name,
    // and both must lead to the same value.
    static const QHash<QString, L> byName {
        {QStringLiteral("digital_vl_black"), L::VBlack},   {QStringLiteral("vl_black"), L::VBlack},
        {QStringLiteral("digital_vl_blue"), L::VBlue},     {QStringLiteral("vl_blue"), L::VBlue},
        {QStringLiteral("digital_bh_silver"), L::BSilver}, {QStringLiteral("bh_silver"), L::BSilver},
        {QStringLiteral("digital_bh_black"), L::BBlack},   {QStringLiteral("bh_black"), L::BBlack},
        {QStringLiteral("digital2"), L::Cyberpunk},        {QStringLiteral("digital4"), L::RetroLcd},
        {QStringLiteral("digital6"), L::Synthwave},        {QStringLiteral("digital7"), L::DotMatrix},
        {QStringLiteral("digital8"), L::GoldElegance},     {QStringLiteral("digital9"), L::HolographicBlue},
        {QStringLiteral("digital10"), L::CrtMonospace},
    };
    return byName.value(format, L::StandardLed);
}

// The braces fill KitchenReadoutStyle in field order: weight, design, fill, pinkToPurple, glow.
// Reordering the struct's fields would change what these lines mean.
KitchenReadoutStyle KitchenTimerPadView::readoutStyle(const QString& format)
{
    using W = FontWeight;
    using D = FontDesign;
    // The empty offset keeps the halo centred behind the digits; radius is in painter units and
    // does not grow with the face.
    auto glow = [](QColor c, double opacity, double radius) { return Shadow {withOpacity(c, opacity), radius, {}}; };
    switch (lookFor(format)) {
    case KitchenTimerLook::VBlack: {
        const QColor c = rgbF(0.20, 0.95, 0.45);
        return {W::Heavy, D::Monospaced, c, false, glow(c, 0.8, 4)};
    }
    case KitchenTimerLook::VBlue: {
        const QColor c = rgbF(0.15, 0.75, 1.0);
        return {W::Heavy, D::Monospaced, c, false, glow(c, 0.8, 4)};
    }
    // Here the glow is plain white rather than the fill colour, which the other glows except the
    // next look's reuse.
    case KitchenTimerLook::BSilver: return {W::Black, D::Serif, grey(0.92), false, glow(Qt::white, 0.6, 2)};
    case KitchenTimerLook::BBlack:
        return {W::Black, D::Serif, rgbF(0.95, 0.75, 0.50), false, glow(rgbF(0.88, 0.50, 0.30), 0.8, 3)};
    case KitchenTimerLook::Cyberpunk: return {W::Black, D::Monospaced, palette::cyan(), false, glow(palette::cyan(), 1, 4)};
    case KitchenTimerLook::RetroLcd: return {W::Bold, D::Monospaced, rgbF(0.52, 0.72, 0.38), false, std::nullopt};
    // The pink is a placeholder for fill: with pinkToPurple set, styledReadout builds a gradient
    // and does not read it.
    case KitchenTimerLook::Synthwave: return {W::Heavy, D::Monospaced, palette::pink(), true, std::nullopt};
    case KitchenTimerLook::DotMatrix: return {W::Bold, D::Monospaced, palette::red(), false, glow(palette::red(), 0.9, 3)};
    case KitchenTimerLook::GoldElegance: return {W::Medium, D::Serif, rgbF(0.95, 0.80, 0.40), false, std::nullopt};
    case KitchenTimerLook::HolographicBlue: return {W::Semibold, D::Rounded, rgbF(0.40, 0.80, 1.0), false, std::nullopt};
    case KitchenTimerLook::CrtMonospace: return {W::Bold, D::Monospaced, rgbF(0.20, 1.0, 0.40), false, std::nullopt};
    // Leaves the switch for the return below, which also covers a value outside the enum.
    case KitchenTimerLook::StandardLed: break;
    }
    return {W::Bold, D::Monospaced, palette::red(), false, glow(palette::red(), 0.8, 2)};
}

// With no default label, a look added to the enum later can be reported by a compiler that checks
// enum switches; the looks without a colour of their own are therefore listed and share the final
// return.
QColor KitchenTimerPadView::addMinuteButtonColor(const QString& format)
{
    switch (lookFor(format)) {
    case KitchenTimerLook::VBlack: return rgbF(0.45, 0.12, 0.12);
    case KitchenTimerLook::VBlue: return rgbF(0.45, 0.20, 0.10);
    case KitchenTimerLook::BSilver: return grey(0.30);
    case KitchenTimerLook::BBlack: return rgbF(0.42, 0.22, 0.12);
    case KitchenTimerLook::Cyberpunk: return rgbF(0.80, 0.10, 0.30);
    case KitchenTimerLook::RetroLcd: return rgbF(0.35, 0.35, 0.35);
    case KitchenTimerLook::Synthwave: return rgbF(0.70, 0.10, 0.50);
    case KitchenTimerLook::GoldElegance: return rgbF(0.60, 0.20, 0.10);
    case KitchenTimerLook::CrtMonospace: return rgbF(0.10, 0.40, 0.20);
    case KitchenTimerLook::DotMatrix:
    case KitchenTimerLook::HolographicBlue:
    case KitchenTimerLook::StandardLed: break;
    }
    return rgbF(0.75, 0.12, 0.12);
}

// Grouped like addMinuteButtonColor, with the same three looks falling through to the last return;
// a new look needs an entry in both.
QColor KitchenTimerPadView::playButtonColor(const QString& format)
{
    switch (lookFor(format)) {
    case KitchenTimerLook::VBlack: return rgbF(0.12, 0.55, 0.25);
    case KitchenTimerLook::VBlue: return rgbF(0.12, 0.45, 0.75);
    case KitchenTimerLook::BSilver: return rgbF(0.65, 0.40, 0.22);
    case KitchenTimerLook::BBlack: return rgbF(0.82, 0.48, 0.26);
    case KitchenTimerLook::Cyberpunk: return rgbF(0.00, 0.75, 0.85);
    case KitchenTimerLook::RetroLcd: return rgbF(0.25, 0.45, 0.30);
    case KitchenTimerLook::Synthwave: return rgbF(0.10, 0.70, 0.90);
    case KitchenTimerLook::GoldElegance: return rgbF(0.75, 0.60, 0.20);
    case KitchenTimerLook::CrtMonospace: return rgbF(0.15, 0.85, 0.30);
    case KitchenTimerLook::DotMatrix:
    case KitchenTimerLook::HolographicBlue:
    case KitchenTimerLook::StandardLed: break;
    }
    return rgbF(0.12, 0.65, 0.20);
}

// Worked example for 200 x 100 at the origin: s is 100, the column spans 6 to 194 across and 6 to
// 94 down, the display is 45 tall and ends at 51, and the row runs from 55 to 94. Each button is
// (188 - 4) / 2 = 92 wide, at 6 and at 102, which leaves the gap of 4 between them.
KitchenTimerLayout KitchenTimerLayout::of(const QRectF& rect)
{
    KitchenTimerLayout l;
    const double s = std::min(rect.width(), rect.height());
    l.size = s;
    // Insets come from the smaller side, so the margin is equal on all four edges even when the
    // face is not square.
    l.column = rect.adjusted(0.06 * s, 0.06 * s, -0.06 * s, -0.06 * s);
    l.display = QRectF(l.column.left(), l.column.top(), l.column.width(), 0.45 * rect.height());
    const double rowTop = l.display.bottom() + 0.04 * s;
    // In a rectangle with positive sides the row keeps at least 0.39 x the height; the floor
    // matters for a negative side, where the subtraction could go below zero.
    l.controlRow = QRectF(l.column.left(), rowTop, l.column.width(), std::max(0.0, l.column.bottom() - rowTop));
    const double buttonWidth = std::max(0.0, (l.controlRow.width() - 0.04 * s) / 2);
    l.addMinuteButton = QRectF(l.controlRow.left(), l.controlRow.top(), buttonWidth, l.controlRow.height());
    // Placed back from the right edge, so both buttons end flush with the column.
    l.playButton = QRectF(l.controlRow.right() - buttonWidth, l.controlRow.top(), buttonWidth, l.controlRow.height());
    l.cornerRadius = 0.12 * s;
    return l;
}

void KitchenTimerPadView::paint(QPainter& p, const QRectF& rect) const
{
    const KitchenTimerLayout l = KitchenTimerLayout::of(rect);
    // Written as a negated comparison so that a NaN size is turned away too, along with zero and
    // negative ones; an infinite size needs the second test.
    if (!(l.size > 0) || !std::isfinite(l.size))
        return;
    // The mask is the whole face's outline, so button shadows and panel corners cannot show beyond
    // it.
    withMask(p, continuousRoundedRect(rect, l.cornerRadius), [&](QPainter& q) {
        displayPanel(q, l.display, l.size);
        controlRow(q, l);
    }, rect);
}

void KitchenTimerPadView::displayPanel(QPainter& p, const QRectF& display, double size) const
{
    const QPainterPath shape = continuousRoundedRect(display, 0.06 * size);
    p.fillPath(shape, grey(0.08));
    strokePath(p, shape, makePen(withOpacity(themeColor, 0.2), 1));
    styledReadout(p, QStringLiteral("00:00"), display.center(), size);
}

// The text is turned into an outline first, which lets a flat colour and a gradient go through the
// same fill.
void KitchenTimerPadView::styledReadout(QPainter& p, const QString& text, QPointF center, double size) const
{
    const KitchenReadoutStyle style = readoutStyle(format);
    const QFont f = font(style.design, 0.26 * size, style.weight);
    const QPainterPath glyphs = textPath(text, f, center);
    const QRectF box = textBox(f, text, center);
    // The gradient runs down the middle of the text's own box, so the full pink to purple range
    // falls on the digits rather than on the display.
    const QBrush fill = style.pinkToPurple
        ? QBrush(linearGradient(box, {0.5, 0}, {0.5, 1}, evenStops({palette::pink(), palette::purple()})))
        : QBrush(style.fill);
    // Looks without a glow skip the shadow pass and are filled directly; box tells that pass how
    // large the content is.
    if (style.glow)
        withSoftShadows(p, {*style.glow}, [&](QPainter& q) { fillPath(q, glyphs, fill); }, box);
    else
        fillPath(p, glyphs, fill);
}

void KitchenTimerPadView::controlRow(QPainter& p, const KitchenTimerLayout& l) const
{
    controlButton(p, l.addMinuteButton, addMinuteButtonColor(format), QStringLiteral("+1m"), std::nullopt, l.size);
    controlButton(p, l.playButton, playButtonColor(format), std::nullopt, QStringLiteral("play.fill"), l.size);
}

// title wins if both are given, and with neither the button stays bare.
void KitchenTimerPadView::controlButton(QPainter& p, const QRectF& button, const QColor& color,
                                        const std::optional<QString>& title, const std::optional<QString>& symbol,
                                        double size)
{
    if (button.isEmpty())
        return;
    const QPainterPath body = continuousRoundedRect(button, 0.08 * size);
    // Body, gloss and rim are drawn as one content with one shadow, moved down by 1. The title or
    // symbol comes afterwards, so it casts none.
    withSoftShadows(p, {{withOpacity(color, 0.4), 2, {0, 1}}}, [&](QPainter& q) {
        q.fillPath(body, linearGradient(button, {0.5, 0}, {0.5, 1},
                                        evenStops({withOpacity(color, 0.9), withOpacity(color, 0.6)})));
        buttonGloss(q, button, size);
        strokePath(q, body, makePen(grey(1, 0.2), 1));
    }, button);
    if (title)
        drawTextAt(p, *title, font(FontDesign::Rounded, 0.14 * size, FontWeight::Heavy), button.center(), Qt::white);
    else if (symbol)
        drawSymbol(p, *symbol, button.center(), 0.16 * size, Qt::white, FontWeight::Heavy);
}

// For size 100 and a button 39 tall, the inset is 1.5 and the strip min(12, 36) = 12 high; a
// button 10 tall gives min(12, 7) = 7, so the strip stays inside the body.
void KitchenTimerPadView::buttonGloss(QPainter& p, const QRectF& button, double size)
{
    const double inset = 0.015 * size;
    const double height = std::min(0.12 * size, button.height() - 2 * inset);
    const QRectF strip(button.left() + inset, button.top() + inset, button.width() - 2 * inset, height);
    // A button thinner than its two insets leaves a negative side, which counts as empty.
    if (strip.isEmpty())
        return;
    p.fillPath(continuousRoundedRect(strip, 0.06 * size),
               linearGradient(strip, {0.5, 0}, {0.5, 1}, evenStops({grey(1, 0.35), grey(1, 0)})));
}

} // namespace kestrune
