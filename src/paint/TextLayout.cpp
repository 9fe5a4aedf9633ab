#include "paint/TextLayout.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace kestrune::paint {

double textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

double lineHeight(const QFont& font)
{
    return QFontMetricsF(font).height();
}

QFont fittedFont(const QFont& font, const QString& text, double width, double minimumScale)
{
    QFont f = font;
    const int base = font.pixelSize() > 0 ? font.pixelSize() : 12;
    const int floor = std::max(1, int(std::ceil(base * std::clamp(minimumScale, 0.0, 1.0))));
    for (int size = base; size >= floor; --size) {
        f.setPixelSize(size);
        if (textWidth(f, text) <= width + 0.01)
            return f;
    }
    f.setPixelSize(floor);
    return f;
}

QString elided(const QFont& font, const QString& text, double width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

void drawLine(QPainter& p, const QRectF& rect, const QString& text, const TextStyle& style)
{
    QFont f = style.font;
    if (style.tracking != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking);
    f = fittedFont(f, text, rect.width(), style.minimumScale);
    const QString shown = elided(f, text, rect.width());
    p.save();
    p.setFont(f);
    if (style.shadowColor) {
        p.setPen(*style.shadowColor);
        p.drawText(rect.translated(style.shadowOffset), int(style.alignment | Qt::TextSingleLine), shown);
    }
    p.setPen(style.color);
    p.drawText(rect, int(style.alignment | Qt::TextSingleLine), shown);
    p.restore();
}

double drawWrapped(QPainter* p, const QRectF& rect, const QString& text, const TextStyle& style, double lineSpacing)
{
    const QFontMetricsF fm(style.font);
    double y = 0;
    bool first = true;
    for (const QString& paragraph : text.split('\n')) {
        QTextLayout layout(paragraph, style.font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        struct Line { QString text; double width; };
        QList<Line> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(rect.width());
            lines.append({paragraph.mid(line.textStart(), line.textLength()).trimmed(), line.naturalTextWidth()});
        }
        layout.endLayout();
        if (lines.isEmpty())
            lines.append({QString(), 0});
        for (const Line& line : lines) {
            if (!first)
                y += lineSpacing;
            first = false;
            if (p) {
                const QRectF lineRect(rect.left(), rect.top() + y, rect.width(), fm.height());
                p->save();
                p->setFont(style.font);
                p->setPen(style.color);
                const Qt::Alignment h = style.alignment & Qt::AlignHorizontal_Mask;
                p->drawText(lineRect, int(h | Qt::AlignVCenter | Qt::TextSingleLine), line.text);
                p->restore();
            }
            y += fm.height();
        }
    }
    return y;
}

} // namespace kestrune::paint
