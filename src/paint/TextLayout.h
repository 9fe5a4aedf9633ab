#pragma once
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

namespace kestrune::paint {

// One line of text: shrinks down to minimumScale of its size to fit the
// width, then elides at the end. Returns the font it settled on.
QFont fittedFont(const QFont& font, const QString& text, double width, double minimumScale);
QString elided(const QFont& font, const QString& text, double width);
double textWidth(const QFont& font, const QString& text);
double lineHeight(const QFont& font);

struct TextStyle {
    TextStyle(QFont f, QColor c = Qt::white, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter)
        : font(std::move(f))
        , color(c)
        , alignment(a)
    {
    }
    QFont font;
    QColor color = Qt::white;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    double minimumScale = 1.0;  // shrink-to-fit floor; 1 = never shrink
    double tracking = 0;        // extra space between letters, points
    std::optional<QColor> shadowColor;
    QPointF shadowOffset {0, 1};
};

// Draws one line inside rect: shrink-to-fit, then elide, then align.
void drawLine(QPainter& p, const QRectF& rect, const QString& text, const TextStyle& style);

// Wrapped text (word wrap) within width, lines centred or leading, with extra
// spacing between lines; returns the height used. Draws only when p is given.
double drawWrapped(QPainter* p, const QRectF& rect, const QString& text, const TextStyle& style, double lineSpacing);

} // namespace kestrune::paint
