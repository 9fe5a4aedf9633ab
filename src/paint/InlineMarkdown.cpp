/*
 * Parses inline Markdown into styled runs, then wraps, draws and hit-tests them. The parser walks
 * the string once from the left, looks ahead for each marker's partner and recurses into what lies
 * between. MarkdownText joins the runs into one plain string and keeps each run's start, so
 * character positions from QTextLayout lead back to a run and its link. setWidth must come before
 * drawing or hit-testing, which yield nothing until a layout exists.
 */
#include "paint/InlineMarkdown.h"

#include <QTextLayout>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace kestrune::paint {

namespace {

// The bound of 128 keeps the argument within the range std::ispunct accepts.
bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return u < 128 && std::ispunct(int(u));
}

// The formatting in force at a point; nested markers copy it and add their own.
struct Style {
    bool bold = false, italic = false, code = false;
    QString link;
};

class Parser {
public:
    explicit Parser(const QString& s)
        : s_(s)
    {
    }

    std::vector<MarkdownSpan> run()
    {
        parse(0, s_.size(), {});
        // Moves the result out, so a Parser serves for one run.
        return std::move(out_);
    }

private:
    // Joins neighbours of equal formatting and drops empty text, so run starts strictly increase.
    // "[x](u)[y](u)" becomes one run "xy".
    void push(const QString& text, const Style& st)
    {
        if (text.isEmpty())
            return;
        if (!out_.empty()) {
            MarkdownSpan& last = out_.back();
            if (last.bold == st.bold && last.italic == st.italic && last.code == st.code && last.link == st.link) {
                last.text += text;
                return;
            }
        }
        out_.push_back({text, st.bold, st.italic, st.code, st.link});
    }

    qsizetype runLength(qsizetype i, QChar c, qsizetype end) const
    {
        qsizetype j = i;
        while (j < end && s_[j] == c)
            ++j;
        return j - i;
    }

    // Where the code span opened by a run of n backticks at i closes, or -1.
    qsizetype codeClose(qsizetype i, qsizetype n, qsizetype end) const
    {
        // A run of another length is content and is skipped whole: in "`a``b`" the single backtick
        // at 0 closes at 5, not at 2.
        for (qsizetype j = i + n; j < end;) {
            if (s_[j] == u'`') {
                const qsizetype k = runLength(j, u'`', end);
                if (k == n)
                    return j;
                j += k;
            } else {
                ++j;
            }
        }
        return -1;
    }

    // The next position of delim (a run of n '*') that can close: not after
    // white space, not inside a code span or behind a backslash.
    qsizetype closing(qsizetype from, qsizetype end, qsizetype n) const
    {
        for (qsizetype j = from; j < end;) {
            const QChar c = s_[j];
            if (c == u'\\' && j + 1 < end) {
                j += 2;
            } else if (c == u'`') {
                const qsizetype k = runLength(j, u'`', end);
                const qsizetype close = codeClose(j, k, end);
                j = close < 0 ? j + k : close + k;
            } else if (c == u'*') {
                const qsizetype k = runLength(j, u'*', end);
                // Requiring the exact length lets "**a *b* c**" pass over the single stars. The
                // test j > from refuses empty emphasis.
                if (j > from && !s_[j - 1].isSpace() && k == n)
                    return j;
                j += k;
            } else {
                ++j;
            }
        }
        return -1;
    }

    // The link at i ("[label](address)"): label end and address, or -1.
    qsizetype linkEnd(qsizetype i, qsizetype end, qsizetype& labelEnd, QString& address) const
    {
        // Depth counts nested brackets, so "[a [b] c](u)" ends its label at the outer one.
        // Brackets in code spans or behind a backslash do not count.
        int depth = 0;
        for (qsizetype j = i; j < end; ++j) {
            const QChar c = s_[j];
            if (c == u'\\') {
                ++j;
            } else if (c == u'`') {
                const qsizetype k = runLength(j, u'`', end);
                const qsizetype close = codeClose(j, k, end);
                // One less, because the loop's own ++j follows.
                j = (close < 0 ? j + k : close + k) - 1;
            } else if (c == u'[') {
                ++depth;
            } else if (c == u']' && --depth == 0) {
                if (j + 1 >= end || s_[j + 1] != u'(')
                    return -1;
                // The address ends at the first closing parenthesis, which must lie within the
                // range being parsed.
                const qsizetype close = s_.indexOf(u')', j + 2);
                if (close < 0 || close >= end)
                    return -1;
                const QString target = s_.mid(j + 2, close - j - 2).trimmed();
                if (target.isEmpty() || target.contains(u' ') || target.contains(u'\n'))
                    return -1;
                labelEnd = j;
                address = target;
                return close + 1;
            }
        }
        return -1;
    }

    // Handles the range from i to end in one style. A nested call gets just the inside of its
    // marker pair, so it can't pair with anything beyond it.
    void parse(qsizetype i, qsizetype end, const Style& st)
    {
        QString text;
        // Pending text must go out before a nested run is pushed, or the runs would be out of
        // reading order.
        auto flush = [&] {
            push(text, st);
            text.clear();
        };
        while (i < end) {
            const QChar c = s_[i];
            if (c == u'\\' && i + 1 < end && isAsciiPunctuation(s_[i + 1])) {
                text += s_[i + 1];
                i += 2;
            } else if (c == u'`') {
                const qsizetype n = runLength(i, u'`', end);
                const qsizetype close = codeClose(i, n, end);
                // The whole run becomes text; taking one backtick at a time would let the second
                // one in "``a`" open a span.
                if (close < 0) {
                    text += s_.mid(i, n);
                    i += n;
                    continue;
                }
                QString code = s_.mid(i + n, close - i - n);
                // One space is dropped at each side so that code can begin or end with a backtick:
                // "`` `a` ``" shows `a` with its backticks. Code made of spaces alone keeps them.
                if (code.size() >= 2 && code.startsWith(u' ') && code.endsWith(u' ') && !code.trimmed().isEmpty())
                    code = code.mid(1, code.size() - 2);
                flush();
                Style inner = st;
                inner.code = true;
                // Code is pushed without parsing, but keeps the surrounding bold, italic and link.
                push(code, inner);
                i = close + n;
            } else if (c == u'*') {
                const qsizetype k = runLength(i, u'*', end);
                const qsizetype n = k >= 2 ? 2 : 1;
                // A star followed by white space can't open, which leaves "* item" as text.
                const bool canOpen = i + k < end && !s_[i + k].isSpace();
                const qsizetype close = canOpen ? closing(i + n, end, n) : -1;
                if (close < 0) {
                    text += s_.mid(i, k);
                    i += k;
                    continue;
                }
                flush();
                Style inner = st;
                (n == 2 ? inner.bold : inner.italic) = true;
                parse(i + n, close, inner);
                // Links don't nest: inside a label an opening bracket is plain text.
                i = close + n;
            } else if (c == u'[' && st.link.isEmpty()) {
                qsizetype labelEnd = -1;
                QString address;
                const qsizetype after = linkEnd(i, end, labelEnd, address);
                if (after < 0) {
                    text += c;
                    ++i;
                    continue;
                }
                flush();
                Style inner = st;
                inner.link = address;
                parse(i + 1, labelEnd, inner);
                i = after;
            } else {
                text += c;
                ++i;
            }
        }
        flush();
    }

    // Held by reference, so the string must outlive the parser.
    const QString& s_;
    std::vector<MarkdownSpan> out_;
};

} // namespace

std::vector<MarkdownSpan> parseInlineMarkdown(const QString& text) { return Parser(text).run(); }

// The link colour and underline keep their defaults.
MarkdownStyle MarkdownStyle::of(double size, FontWeight weight, const QColor& color, double lineSpacing)
{
    MarkdownStyle s;
    s.font = paint::font(FontDesign::Default, size, weight);
    s.codeFont = paint::font(FontDesign::Monospaced, size, weight);
    s.color = color;
    s.lineSpacing = lineSpacing;
    return s;
}

MarkdownText::MarkdownText(const QString& markdown, MarkdownStyle style)
    : spans_(parseInlineMarkdown(markdown))
    , style_(std::move(style))
{
    // "bold **x** y" gives the runs "bold ", "x" and " y", starting at 0, 5 and 6.
    for (const MarkdownSpan& span : spans_) {
        starts_.push_back(int(plain_.size()));
        plain_ += span.text;
    }
}

// Defaulted here, where QTextLayout is a complete type, as the unique_ptr needs to delete it.
MarkdownText::MarkdownText(MarkdownText&&) noexcept = default;
MarkdownText& MarkdownText::operator=(MarkdownText&&) noexcept = default;
MarkdownText::~MarkdownText() = default;

void MarkdownText::setWidth(double width)
{
    // Text and style are fixed at construction, so the same width would give the same lines.
    if (layout_ && width == width_)
        return;
    width_ = std::max(0.0, width);
    layout();
}

int MarkdownText::lineCount() const { return layout_ ? layout_->lineCount() : 0; }

void MarkdownText::layout()
{
    QString shown = plain_;
    // QTextLayout breaks at the line separator, not at "\n". Swapping one character for one keeps
    // starts_ valid.
    shown.replace(u'\n', QChar::LineSeparator);
    layout_ = std::make_unique<QTextLayout>(shown, style_.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (size_t k = 0; k < spans_.size(); ++k) {
        const MarkdownSpan& span = spans_[k];
        QTextCharFormat f;
        if (span.code)
            f.setFont(style_.codeFont, QTextCharFormat::FontPropertiesAll);
        else
            f.setFont(style_.font, QTextCharFormat::FontPropertiesAll);
        // Weight and slant come after setFont, which would overwrite them with the font's own.
        if (span.bold)
            f.setFontWeight(QFont::Bold);
        if (span.italic)
            f.setFontItalic(true);
        f.setForeground(span.link.isEmpty() ? style_.color : style_.linkColor);
        if (!span.link.isEmpty() && style_.underlineLinks)
            f.setFontUnderline(true);
        formats.append({starts_[k], int(span.text.size()), f});
    }
    layout_->setFormats(formats);
    layout_->setCacheEnabled(true);
    layout_->beginLayout();
    double y = 0;
    bool first = true;
    for (;;) {
        QTextLine line = layout_->createLine();
        if (!line.isValid())
            break;
        // Setting the width decides how much text the line takes; its height and the next line
        // depend on that.
        line.setLineWidth(width_);
        // Spacing goes between lines only: three lines of 20 with spacing 4 start at 0, 24 and 48,
        // for a height of 68.
        if (!first)
            y += style_.lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout_->endLayout();
    height_ = std::ceil(y);
}

void MarkdownText::draw(QPainter& p, QPointF topLeft) const
{
    if (!layout_)
        return;
    p.save();
    p.setPen(style_.color);
    layout_->draw(&p, topLeft);
    p.restore();
}

int MarkdownText::spanAt(int position) const
{
    // Finds the first start beyond position; the run before it is the candidate. With starts 0, 5
    // and 6, position 5 gives run 1.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), position);
    if (it == starts_.begin())
        return -1;
    const int k = int(it - starts_.begin()) - 1;
    // Positions past the last run give -1.
    return position < starts_[size_t(k)] + spans_[size_t(k)].text.size() ? k : -1;
}

QString MarkdownText::linkAt(QPointF point) const
{
    if (!layout_)
        return {};
    for (int i = 0; i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        // The natural rectangle covers just the text, so a point in the blank space after a short
        // line hits no link.
        const QRectF box = line.naturalTextRect();
        if (point.y() < box.top() || point.y() >= box.bottom() || point.x() < box.left() || point.x() >= box.right())
            continue;
        // Asks for the character under the point, not the nearest gap, so the right half of a
        // link's last letter still belongs to it.
        const int pos = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        const int k = spanAt(pos);
        return k < 0 ? QString() : spans_[size_t(k)].link;
    }
    return {};
}

std::vector<QRectF> MarkdownText::linkRects(const QString& address) const
{
    std::vector<QRectF> rects;
    if (!layout_)
        return rects;
    // Works per run, so a label with mixed formatting, such as "[a **b**](u)", gives two
    // rectangles on one line.
    for (size_t k = 0; k < spans_.size(); ++k) {
        if (spans_[k].link != address)
            continue;
        const int from = starts_[k], to = from + int(spans_[k].text.size());
        for (int i = 0; i < layout_->lineCount(); ++i) {
            const QTextLine line = layout_->lineAt(i);
            const int a = std::max(from, line.textStart()), b = std::min(to, line.textStart() + line.textLength());
            if (a >= b)
                continue;
            const double x1 = line.cursorToX(a), x2 = line.cursorToX(b);
            // In right-to-left text x falls as the position grows, so the two ends are put in
            // order.
            rects.emplace_back(QPointF(std::min(x1, x2), line.y()), QPointF(std::max(x1, x2), line.y() + line.height()));
        }
    }
    return rects;
}

} // namespace kestrune::paint
