/*
 * Measures and paints a flat button from its style, text and two optional symbols. The size hints
 * give the room for a label on one line, while heightForWidth and paintEvent both take the text's
 * room from labelGeometry, so the height asked for and the label painted agree. Enter and leave
 * events keep the hover flag, which visualState combines with the enabled and down states of the
 * base class to choose the shading. Setters that change the measurements must both update the
 * geometry and repaint.
 */
#include "widgets/controls/FlatButton.h"

#include "paint/Fonts.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/controls/ControlPalette.h"
#include "widgets/controls/ControlDrawing.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace kestrune::controls {

using namespace paint;

namespace {
QFont buttonFont() { return paint::font(FontDesign::Default, 12, FontWeight::Bold); }
} // namespace

FlatButton::Style FlatButton::Style::filled(const QColor& fill, const QColor& foreground)
{
    ensureFontsLoaded();
    Style s;
    s.kind = Kind::Filled;
    s.fill = fill;
    s.foreground = foreground;
    s.border = ControlPalette::defaultBorderColor();
    s.font = buttonFont();
    return s;
}

FlatButton::Style FlatButton::Style::outlined(const QColor& color)
{
    ensureFontsLoaded();
    Style s;
    s.kind = Kind::Outlined;
    s.fill = Qt::transparent;
    s.foreground = color;
    s.border = color;
    s.font = buttonFont();
    return s;
}

// With no border width paintEvent insets nothing, so the hover and press shading covers the whole
// widget.
FlatButton::Style FlatButton::Style::text(const QColor& color)
{
    ensureFontsLoaded();
    Style s;
    s.kind = Kind::Text;
    s.fill = Qt::transparent;
    s.foreground = color;
    s.border = Qt::transparent;
    s.borderWidth = 0;
    s.font = paint::font(FontDesign::Default, 10);
    s.padding = {2, 2, 2, 2};
    return s;
}

FlatButton::FlatButton(const QString& text, QWidget* parent)
    : FlatButton(text, Style::filled(withOpacity(Qt::white, 0.15)), parent)
{
}

FlatButton::FlatButton(const QString& text, const Style& style, QWidget* parent)
    : QAbstractButton(parent)
    , style_(style)
{
    setText(text);
    // Narrower than its label the button stays in its row: the label
    // shrinks, wraps or, last, is cut.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Neither a click nor Tab moves the focus here, so a field being edited keeps it. The focus
    // ring shows only if the owner changes this policy or sets the focus itself.
    setFocusPolicy(Qt::NoFocus);
}

void FlatButton::setButtonStyle(const Style& style)
{
    style_ = style;
    // Font, padding and spacing all feed the size hint, so the layout has to ask again; a repaint
    // alone would leave the old size.
    updateGeometry();
    update();
}

void FlatButton::setSymbol(const QString& name)
{
    symbol_ = name;
    updateGeometry();
    update();
}

void FlatButton::setTrailingSymbol(const QString& name)
{
    trailingSymbol_ = name;
    updateGeometry();
    update();
}

// The order matters: disabling does not clear hovered_, and a pressed button is usually hovered as
// well, so the stronger state is tested first.
FlatButton::State FlatButton::visualState() const
{
    if (!isEnabled())
        return State::Disabled;
    if (isDown())
        return State::Pressed;
    if (hovered_)
        return State::Hovered;
    return State::Normal;
}

QSize FlatButton::sizeHint() const
{
    const double lh = std::ceil(lineHeight(style_.font));
    // Each symbol takes a square as wide as the line is high. With padding 8 + 8, text 40, line
    // height 15 and spacing 4, a leading symbol makes the width 16 + 40 + 15 + 4 = 75. Without
    // text the leading symbol needs no gap, but a trailing one still adds its spacing.
    double w = style_.padding.left() + style_.padding.right() + std::ceil(textWidth(style_.font, text()));
    if (!symbol_.isEmpty())
        w += lh + (text().isEmpty() ? 0 : style_.spacing);
    if (!trailingSymbol_.isEmpty())
        w += lh + style_.spacing;
    return QSize(int(std::ceil(w)), int(std::ceil(lh + style_.padding.top() + style_.padding.bottom())));
}

QSize FlatButton::minimumSizeHint() const
{
    // Only the padding is a hard minimum in width, which lets a layout squeeze the label; the
    // height stays that of one line.
    return QSize(int(std::ceil(style_.padding.left() + style_.padding.right())), sizeHint().height());
}

paint::TextStyle FlatButton::textStyle(const QColor& color) const
{
    TextStyle t(style_.font, color, (style_.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    t.minimumScale = style_.minimumScale;
    return t;
}

// A trailing symbol at the far end narrows the area the label is aligned in; one that follows the
// text stays in that area and only takes room from the text. For an inner width of 100, line
// height 15 and spacing 4, the area is 81 in the first case and 100 in the second, and the text
// room is 81 in both. The room stops at 0 when the button is too narrow.
FlatButton::LabelGeometry FlatButton::labelGeometry(const QRectF& inner) const
{
    const Style& s = style_;
    const double lh = std::ceil(lineHeight(s.font));
    LabelGeometry g {inner, 0};
    const bool trailing = !trailingSymbol_.isEmpty();
    if (trailing && !s.trailingFollowsText)
        g.labelArea.setRight(inner.right() - lh - s.spacing);
    const bool withSymbol = !symbol_.isEmpty();
    const double gap = withSymbol && !text().isEmpty() ? s.spacing : 0;
    const double tail = trailing && s.trailingFollowsText ? s.spacing + lh : 0;
    g.textRoom = std::max(0.0, g.labelArea.width() - (withSymbol ? lh + gap : 0) - tail);
    return g;
}

int FlatButton::heightForWidth(int width) const
{
    const QMarginsF& pad = style_.padding;
    // Only widths matter here, so the rectangle has no height and the vertical padding is added at
    // the end. The colour passed below does not affect the measurement.
    const LabelGeometry g = labelGeometry(QRectF(0, 0, width, 0).marginsRemoved(QMarginsF(pad.left(), 0, pad.right(), 0)));
    const double h = text().isEmpty() ? 0 : labelHeight(text(), textStyle(Qt::white), g.textRoom, style_.maxLines);
    return std::max(sizeHint().height(), int(std::ceil(h + pad.top() + pad.bottom())));
}

void FlatButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const State state = visualState();
    if (state == State::Disabled)
        p.setOpacity(ControlPalette::disabledOpacity);

    const Style& s = style_;
    const double inset = s.borderWidth > 0 && s.border.alpha() > 0 ? s.borderWidth / 2 : 0;
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                                     s.cornerRadius);
    if (s.kind == Kind::Filled)
        p.fillPath(shape, s.fill);
    // Hover lightens and a press darkens whatever lies under the label, so
    // translucent and opaque fills both answer.
    if (state == State::Hovered)
        p.fillPath(shape, withOpacity(Qt::white, s.kind == Kind::Text ? 0.06 : 0.08));
    else if (state == State::Pressed)
        p.fillPath(shape, rgb(0, 0, 0, s.kind == Kind::Text ? 0.12 : 0.2));
    // Stroked after the hover and press shading, so the outline keeps its own colour in those
    // states.
    if (s.kind != Kind::Text && s.borderWidth > 0 && s.border.alpha() > 0)
        p.strokePath(shape, makePen(s.border, s.borderWidth));
    if (showsKeyboardFocus(this))
        drawFocusRing(p, continuousRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), s.cornerRadius));

    const QColor fg = state == State::Pressed && s.kind == Kind::Text ? withOpacity(s.foreground, 0.6) : s.foreground;
    const QRectF inner = QRectF(rect()).marginsRemoved(s.padding);
    const double lh = std::ceil(lineHeight(s.font));
    const auto symbolBox = [&](double x) { return QRectF(x, inner.center().y() - lh / 2, lh, lh); };
    const LabelGeometry g = labelGeometry(inner);
    const bool trailing = !trailingSymbol_.isEmpty();
    const bool trailingAtEnd = trailing && !s.trailingFollowsText;
    // Placed on its own at the inner right edge, outside the group that is aligned below.
    if (trailingAtEnd)
        drawControlSymbol(p, trailingSymbol_, symbolBox(inner.right() - lh), fg, s.symbolWeight);
    const bool withSymbol = !symbol_.isEmpty();
    const bool following = trailing && !trailingAtEnd;
    const double gap = withSymbol && !text().isEmpty() ? s.spacing : 0;
    const double tail = following ? s.spacing + lh : 0;
    const TextStyle style = textStyle(fg);
    const LabelFit fit = text().isEmpty() ? LabelFit {}
                                          : fitLabel(text(), style, QSizeF(g.textRoom, inner.height()), s.maxLines);
    // Rounding up may pass the room: a fit of 61.2 in a room of 61.5 would become 62, so the width
    // is capped at 61.5.
    const double tw = std::min(g.textRoom, std::ceil(fit.width));
    const double total = (withSymbol ? lh + gap : 0) + tw + tail;
    double x = g.labelArea.left();
    // Symbol, gap, text and following symbol are aligned as one group. For an area from 8 to 89
    // and a total of 15 + 4 + 40 = 59, x is 48.5 - 29.5 = 19 and the text starts at 38. With
    // neither flag set the group stays at the left.
    if (s.alignment & Qt::AlignHCenter)
        x = g.labelArea.center().x() - total / 2;
    else if (s.alignment & Qt::AlignRight)
        x = g.labelArea.right() - total;
    if (withSymbol) {
        drawControlSymbol(p, symbol_, symbolBox(x), s.symbolColor.isValid() ? s.symbolColor : fg, s.symbolWeight);
        x += lh + gap;
    }
    if (!text().isEmpty())
        drawFittedLabel(p, QRectF(x, inner.top(), tw, inner.height()), text(), fit, style);
    // By now x is the text's left edge, past any leading symbol, so the spacing is counted from
    // the end of the text.
    if (following)
        drawControlSymbol(p, trailingSymbol_, symbolBox(x + tw + s.spacing), fg, s.symbolWeight);
}

bool FlatButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        hovered_ = true;
        update();
        break;
    case QEvent::Leave:
        hovered_ = false;
        update();
        break;
    case QEvent::EnabledChange:
        update();
        break;
    default:
        break;
    }
    // The base class gets every event, including those handled above; its own press, click and
    // paint handling depends on that.
    return QAbstractButton::event(event);
}

} // namespace kestrune::controls
