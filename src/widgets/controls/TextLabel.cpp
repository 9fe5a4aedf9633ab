/*
 * Paints a text directly, either fitted into its rectangle by drawLabel() or wrapped by
 * drawWrapped(). The same wrapping routine serves measuring and painting, so the height given to a
 * layout follows the lines that are drawn. Text, font, wrapping and line spacing decide the size;
 * color and alignment changes just repaint.
 */
#include "widgets/controls/TextLabel.h"

#include "paint/TextLayout.h"

#include <QPainter>
#include <cmath>

namespace kestrune::controls {

using namespace paint;

TextLabel::TextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , font_(font)
    , color_(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void TextLabel::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void TextLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void TextLabel::setWrapped(bool wrapped, double lineSpacing)
{
    wrapped_ = wrapped;
    lineSpacing_ = lineSpacing;
    QSizePolicy policy = sizePolicy();
    // Kept in step with hasHeightForWidth(), so policy and widget tell a layout the same thing.
    policy.setHeightForWidth(wrapped);
    setSizePolicy(policy);
    updateGeometry();
}

int TextLabel::heightForWidth(int width) const
{
    if (!wrapped_)
        return sizeHint().height();
    TextStyle style(font_, color_, alignment_);
    // A null painter measures without drawing, and the height of 1e6 leaves room for all lines.
    // The result is rounded up so the last line is not cut.
    return int(std::ceil(drawWrapped(nullptr, QRectF(0, 0, width, 1e6), text_, style, lineSpacing_)));
}

QSize TextLabel::sizeHint() const
{
    const int h = int(std::ceil(lineHeight(font_)));
    if (wrapped_)
        return QSize(200, heightForWidth(200));
    // Rounded up with one point to spare: a text 40.2 wide asks for 42.
    return QSize(int(std::ceil(textWidth(font_, text_))) + 1, h);
}

QSize TextLabel::minimumSizeHint() const
{
    if (wrapped_)
        return QSize(20, int(std::ceil(lineHeight(font_))));
    // Width 0 lets a layout squeeze the label, and drawLabel() then fits the text.
    return QSize(0, sizeHint().height());
}

void TextLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const TextStyle style = TextStyle::label(font_, color_, alignment_);
    if (wrapped_)
        drawWrapped(&p, QRectF(rect()), text_, style, lineSpacing_);
    else
        drawLabel(p, QRectF(rect()), text_, style);
}

} // namespace kestrune::controls
