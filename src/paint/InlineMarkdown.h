#pragma once
#include "paint/Fonts.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class QTextLayout;

namespace kestrune::paint {

// One run of inline Markdown: **bold**, *italic*, `code` and
// [label](address) links; line breaks stay in the text as "\n".
struct MarkdownSpan {
    QString text;
    bool bold = false;
    bool italic = false;
    bool code = false;
    QString link;  // the address, empty outside links
    bool operator==(const MarkdownSpan&) const = default;
};

// Splits text into runs. Inline only: "- ", "• ", "* " and "#" at the
// start of a line are text, as in the settings and the manual; a marker
// without its closing partner, a backslash before punctuation and
// everything inside a code span show literally.
std::vector<MarkdownSpan> parseInlineMarkdown(const QString& text);

struct MarkdownStyle {
    QFont font;              // body text
    QFont codeFont;          // code spans
    QColor color = Qt::white;
    QColor linkColor = QColor(10, 132, 255);
    bool underlineLinks = false;
    double lineSpacing = 0;  // extra points between wrapped lines

    // The views' usual style: the default design at size and weight, code
    // spans in the monospaced design at the same size.
    static MarkdownStyle of(double size, FontWeight weight, const QColor& color, double lineSpacing = 0);
};

// A Markdown text laid out to a width: wrapped at word boundaries, drawn
// in its style, and asked which link lies under a point.
class MarkdownText {
public:
    MarkdownText(const QString& markdown, MarkdownStyle style);
    MarkdownText(MarkdownText&&) noexcept;
    MarkdownText& operator=(MarkdownText&&) noexcept;
    ~MarkdownText();

    // Wraps at width (points); the text keeps the last width given.
    void setWidth(double width);
    double width() const { return width_; }
    double height() const { return height_; }
    QSizeF size() const { return {width_, height_}; }
    int lineCount() const;

    // Draws with the text's top left at topLeft.
    void draw(QPainter& p, QPointF topLeft) const;
    // The address of the link under point (relative to the top left), or empty.
    QString linkAt(QPointF point) const;
    // Where a link's label lies (one rectangle per line it spans).
    std::vector<QRectF> linkRects(const QString& address) const;

    const std::vector<MarkdownSpan>& spans() const { return spans_; }
    const QString& plainText() const { return plain_; }

private:
    void layout();
    int spanAt(int position) const;

    std::vector<MarkdownSpan> spans_;
    std::vector<int> starts_;  // where each span begins in plain_
    QString plain_;
    MarkdownStyle style_;
    std::unique_ptr<QTextLayout> layout_;
    double width_ = 0;
    double height_ = 0;
};

} // namespace kestrune::paint
