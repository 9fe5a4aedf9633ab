/*
 * Measures, fits, wraps, outlines and paints text whose font size may be fractional. Callers work
 * in their own units: renderFont turns a font into a whole-pixel one and a scale, lengths are
 * divided by that scale on the way into Qt, and results are multiplied by it on the way out. Where
 * a line holds emoji, a QTextLayout with the colour font set on their ranges takes over from plain
 * painting and metrics. Labels are first settled as lines with widths, then painted by drawBlock.
 * Fonts, widths and outlines are cached, since views redraw the same texts again and again.
 */
#include "paint/TextLayout.h"
#include "paint/Shapes.h"

#include "paint/Fonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrune::paint {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Qt renders whole pixel sizes only: a fractional size draws a font of the
// next whole size, scaled down.
struct RenderFont {
    // Lengths measured with this font are in render units; multiplied by scale they are the
    // caller's.
    QFont font;
    double scale = 1;
};

// A font already set in pixels is used as it is. Otherwise the size is rounded up and the scale
// makes up the difference: 13.5 becomes 14 pixels at 13.5 / 14, about 0.964.
RenderFont makeRenderFont(const QFont& f)
{
    if (f.pixelSize() > 0)
        return {f, 1};
    const double size = fontSize(f);
    // At least one pixel, so the font's size stays valid and the division below has a divisor: a
    // size of 0.4 becomes 1 pixel at scale 0.4.
    const int whole = std::max(1, int(std::ceil(size)));
    RenderFont r {f, size / whole};
    r.font.setPixelSize(whole);
    // Absolute spacing is in pixels and will be shrunk with the glyphs, so it is enlarged first: 1
    // at scale 0.964 is stored as about 1.037 and comes out as 1 again. Percentage spacing follows
    // the glyphs by itself.
    if (f.letterSpacingType() == QFont::AbsoluteSpacing && f.letterSpacing() != 0)
        r.font.setLetterSpacing(QFont::AbsoluteSpacing, f.letterSpacing() / r.scale);
    if (f.wordSpacing() != 0)
        r.font.setWordSpacing(f.wordSpacing() / r.scale);
    return r;
}

// A font made anew loads its engine again on every measure, hundreds of
// thousands of instructions each time: each thread keeps the fonts it has
// measured with, so an equal font finds its engine loaded.
RenderFont renderFont(const QFont& f)
{
    // Equal fonts that leave other fields to the painter's font still differ.
    thread_local QHash<std::pair<QFont, uint>, RenderFont> known;
    const std::pair<QFont, uint> key {f, f.resolveMask()};
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    // A full table is emptied whole; fonts still in use come back on their next call. Results are
    // returned by value, so a caller's copy outlives the clearing.
    if (known.size() >= 512)
        known.clear();
    return *known.insert(key, makeRenderFont(f));
}

// Code points below U+1F000 that default to emoji presentation.
bool isEmojiPresentation(char32_t u)
{
    // Both ends of a range belong to it, so a single code point is written twice.
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
        {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
        {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
        {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
        {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
        {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    };
    for (const auto& [lo, hi] : ranges)
        if (u >= lo && u <= hi)
            return true;
    return false;
}

// A cluster the colour font should draw: DejaVu has plain glyphs for many
// emoji (scissors, lightning), and Qt 6.4 picks them even before U+FE0F.
bool wantsColour(QStringView cluster)
{
    // toUcs4 joins surrogate pairs, so an emoji above U+FFFF is tested as one code point. The
    // variation selector U+FE0F, the keycap mark U+20E3 or the joiner U+200D anywhere in a cluster
    // claims the whole of it: a digit followed by U+FE0F and U+20E3 goes to the colour font.
    for (char32_t u : cluster.toUcs4()) {
        if (u == 0xFE0F || u == 0x20E3 || u == 0x200D || isEmojiPresentation(u))
            return true;
        // The enclosed letters and digits from U+1F100 to U+1F16F stay with the text font; U+1F170
        // is the first above them to be drawn in colour.
        if (u >= 0x1F000 && !(u >= 0x1F100 && u < 0x1F170))
            return true;
    }
    return false;
}

// Positions and lengths count UTF-16 units, as QTextLayout expects. The font passed in must be the
// render font, because the emoji take their size from it. An empty list means the text can be
// drawn and measured the plain way.
QList<QTextLayout::FormatRange> emojiRanges(const QString& text, const QFont& font)
{
    QList<QTextLayout::FormatRange> ranges;
    const QString family = emojiFamily();
    if (family.isEmpty())
        return ranges;
    bool candidate = false;
    // Spares ordinary Latin text the search for grapheme boundaries. Both surrogates and U+FE0F
    // lie above 0x2300, so emoji from the higher planes pass this test by their first unit.
    for (QChar c : text)
        if (c.unicode() >= 0x2300) {
            candidate = true;
            break;
        }
    if (!candidate)
        return ranges;
    QFont emoji = font;
    emoji.setFamilies({family});
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (wantsColour(QStringView(text).mid(start, end - start))) {
            // Neighbouring clusters share one range: two emoji of two units each, starting at 3,
            // give a range at 3 of length 2, which then grows to 4 because the second starts at 3
            // + 2.
            if (!ranges.isEmpty() && ranges.back().start + ranges.back().length == start) {
                ranges.back().length += int(end - start);
            } else {
                QTextLayout::FormatRange r;
                r.start = int(start);
                r.length = int(end - start);
                r.format.setFont(emoji);
                ranges.append(r);
            }
        }
        start = end;
    }
    return ranges;
}

// One line laid out in the render font's units, emoji in the colour font.
struct LineLayout {
    // The line is only a handle into the layout, so both live in one object and the line must not
    // be used after it is gone.
    QTextLayout layout;
    QTextLine line;
    LineLayout(const QString& text, const RenderFont& r, const QList<QTextLayout::FormatRange>& ranges)
        : layout(text, r.font)
    {
        layout.setFormats(ranges);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        // Setting the width is what fills the line; a million units with wrapping off keeps the
        // whole text on it. Users of this struct check that the line is valid before they read it.
        if (line.isValid())
            line.setLineWidth(1e6);
        layout.endLayout();
    }
};

// Paints in the painter's current pen, with origin at the left end of the baseline. The painter's
// state is put back at the end.
void drawRun(QPainter& p, const QString& text, const QFont& font, QPointF origin)
{
    if (text.isEmpty())
        return;
    const RenderFont r = renderFont(font);
    p.save();
    // Moved before it is scaled, so that origin counts in the caller's units; the other way round
    // it would be scaled too.
    p.translate(origin);
    if (r.scale != 1)
        p.scale(r.scale, r.scale);
    const auto ranges = emojiRanges(text, r.font);
    if (ranges.isEmpty()) {
        p.setFont(r.font);
        p.drawText(QPointF(0, 0), text);
    } else {
        LineLayout l(text, r, ranges);
        // A text line is drawn from its top left corner, but drawText from the baseline: lifting
        // it by its ascent puts both branches on the same baseline.
        if (l.line.isValid())
            l.line.draw(&p, QPointF(0, -l.line.ascent()));
    }
    p.restore();
}

// The outline starts at the left end of its baseline, at (0, 0), in the caller's units. Colour
// emoji leave a gap of their width, and a text of nothing else gives an empty path.
QPainterPath outlineOf(const QString& text, const QFont& font)
{
    QPainterPath path;
    if (text.isEmpty())
        return path;
    const RenderFont r = renderFont(font);
    LineLayout l(text, r, emojiRanges(text, r.font));
    if (!l.line.isValid())
        return path;
    // Glyph positions count from the top of the layout; taking the ascent off makes the baseline y
    // = 0.
    const double baseline = l.line.ascent();
    const QString colourFamily = emojiFamily();
    for (const QGlyphRun& run : l.layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        // Colour glyphs have no outline, and asking for one spoils Qt's cache of their bitmaps.
        if (!colourFamily.isEmpty() && raw.familyName() == colourFamily)
            continue;
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QPainterPath g = raw.pathForGlyph(glyphs[i]);
            if (!g.isEmpty())
                path.addPath(g.translated(positions[i].x(), positions[i].y() - baseline));
        }
    }
    // With the default odd-even rule, places where neighbouring glyphs overlap would turn into
    // holes.
    path.setFillRule(Qt::WindingFill);
    return r.scale == 1 ? path : QTransform::fromScale(r.scale, r.scale).map(path);
}

// Views outline the same texts on every redraw (a clock's digits, a
// gauge's figures), and loading a glyph's outline runs the font's hinting
// program: the outlines made last are kept, by the font and the text.
struct Outlines {
    // Guards byKey, which all threads share, unlike the thread-local tables of fonts and widths.
    QMutex mutex;
    QHash<QString, QPainterPath> byKey;
};

QPainterPath runPath(const QString& text, const QFont& font)
{
    static Outlines outlines;
    constexpr qsizetype kKept = 1024;
    // The control character between them keeps the end of the font's key from running into the
    // start of the text.
    const QString key = font.key() + QChar(0x1f) + text;
    {
        QMutexLocker lock(&outlines.mutex);
        const auto it = outlines.byKey.constFind(key);
        if (it != outlines.byKey.constEnd())
            return it.value();
    }
    // Made without the lock, so a slow outline holds up no other thread. Two threads may then
    // outline the same text at once; the later insert replaces an equal path.
    QPainterPath path = outlineOf(text, font);
    QMutexLocker lock(&outlines.mutex);
    if (outlines.byKey.size() >= kKept)
        outlines.byKey.clear();
    outlines.byKey.insert(key, path);
    return path;
}

// The lines a paragraph breaks into at width (render units are the caller's).
struct WrappedLine {
    QString text;
    double width = 0;
    bool overflows = false;  // a word wider than the line
};

// Breaks the text at newlines, then each paragraph at width, and returns widths in the caller's
// units. Each paragraph gives at least one line, so the result is never empty, and callers count
// on that when they subtract one from its size. Without breakWords a word too long for the line
// stays whole and is flagged as overflowing.
std::vector<WrappedLine> wrapLines(const QString& text, const QFont& font, double width, bool breakWords)
{
    const RenderFont r = renderFont(font);
    std::vector<WrappedLine> lines;
    for (const QString& paragraph : text.split('\n')) {
        QTextLayout layout(paragraph, r.font);
        layout.setFormats(emojiRanges(paragraph, r.font));
        QTextOption option;
        option.setWrapMode(breakWords ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        const size_t first = lines.size();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The room in render units: a width of 135 for a 13.5 point font becomes 135 / (13.5 /
            // 14) = 140 for the 14 pixel font.
            line.setLineWidth(std::max(0.0, width / r.scale));
            const double natural = line.naturalTextWidth() * r.scale;
            // The hundredth of slack absorbs rounding from the scaling, so a line that just fills
            // the width does not count as overflowing.
            lines.push_back({paragraph.mid(line.textStart(), line.textLength()).trimmed(), natural, natural > width + 0.01});
        }
        layout.endLayout();
        // A paragraph that yielded no line still takes up one, so blank lines keep their height.
        if (lines.size() == first)
            lines.push_back({});
    }
    return lines;
}

// Left is the fallback when neither centre nor right is asked for.
double alignedX(Qt::Alignment a, const QRectF& rect, double width)
{
    if (a & Qt::AlignHCenter)
        return rect.center().x() - width / 2;
    if (a & Qt::AlignRight)
        return rect.right() - width;
    return rect.left();
}

// Centre is the fallback here, so a style that names only a horizontal alignment is centred
// vertically.
double alignedY(Qt::Alignment a, const QRectF& rect, double height)
{
    if (a & Qt::AlignTop)
        return rect.top();
    if (a & Qt::AlignBottom)
        return rect.bottom() - height;
    return rect.center().y() - height / 2;
}

// Tracking replaces the font's own letter spacing; a tracking of zero leaves that spacing as it
// was.
QFont tracked(const TextStyle& style)
{
    QFont f = style.font;
    if (style.tracking != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking);
    return f;
}

// Draws lines top to bottom from top with the style's colour, crisp shadow and shadows.
void drawBlock(QPainter& p, const QRectF& rect, const std::vector<WrappedLine>& lines, const QFont& font,
               const TextStyle& style, double top, double lineSpacing)
{
    const double lh = lineHeight(font), asc = ascent(font);
    // Lines have one gap fewer than their number: three lines of 20 with spacing 4 take 60 + 8 =
    // 68. The max keeps the unsigned count from wrapping round when there are no lines.
    const double height = double(lines.size()) * lh + double(std::max<size_t>(lines.size(), 1) - 1) * lineSpacing;
    // The painter is a parameter so that the same code can paint directly or be handed to
    // withShadows.
    auto draw = [&](QPainter& q) {
        double y = top;
        for (const WrappedLine& line : lines) {
            // y is the top of the line and the baseline lies one ascent below it. Each line is
            // aligned by its own width.
            const QPointF origin(alignedX(style.alignment, rect, line.width), y + asc);
            // Painted before the text, so the letters lie on top of their shadow.
            if (style.shadowColor) {
                q.setPen(*style.shadowColor);
                drawRun(q, line.text, font, origin + style.shadowOffset);
            }
            q.setPen(style.color);
            drawRun(q, line.text, font, origin);
            y += lh + lineSpacing;
        }
    };
    if (style.shadows.empty()) {
        p.save();
        draw(p);
        p.restore();
    } else {
        withShadows(p, style.shadows, draw, QRectF(rect.left(), top, rect.width(), height));
    }
}

} // namespace

namespace {

// Colour emoji are bitmaps that Qt decodes again for every layout just to
// learn their advances; a line's width never changes, so it is kept.
class EmojiWidths {
public:
    // Returns a copy made under the lock, so a clearing by another thread cannot pull it away.
    std::optional<double> find(const QString& key)
    {
        QMutexLocker lock(&mutex_);
        const auto it = widths_.constFind(key);
        return it == widths_.constEnd() ? std::nullopt : std::optional<double>(*it);
    }
    void insert(const QString& key, double width)
    {
        QMutexLocker lock(&mutex_);
        if (widths_.size() >= 1024)
            widths_.clear();
        widths_.insert(key, width);
    }

private:
    QMutex mutex_;
    QHash<QString, double> widths_;
};

// One table for all threads, made on first use.
EmojiWidths& emojiWidths()
{
    static EmojiWidths widths;
    return widths;
}

} // namespace

namespace {

// Emoji widths are kept in render units, before scaling. Fonts of 13.2 and 13.5 without letter
// spacing both render at 14 pixels, so they can share an entry and each applies its own scale to
// it.
double measuredWidth(const QFont& font, const QString& text)
{
    const RenderFont r = renderFont(font);
    const auto ranges = emojiRanges(text, r.font);
    if (ranges.isEmpty())
        return QFontMetricsF(r.font).horizontalAdvance(text) * r.scale;
    const QString key = r.font.key() + QChar(0x1F) + text;
    if (const std::optional<double> known = emojiWidths().find(key))
        return *known * r.scale;
    LineLayout l(text, r, ranges);
    const double width = l.line.isValid() ? l.line.horizontalAdvance() : 0.0;
    emojiWidths().insert(key, width);
    return width * r.scale;
}

} // namespace

// Faces measure the same labels on every redraw, and shaping a text costs
// thousands of instructions: each thread keeps the widths it measured, by
// everything the width comes from (the font as renderFont keys it, and the
// text).
double textWidth(const QFont& font, const QString& text)
{
    using Key = std::pair<std::pair<QFont, uint>, QString>;
    thread_local QHash<Key, double> known;
    Key key {{font, font.resolveMask()}, text};
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    if (known.size() >= 1024)
        known.clear();
    const double width = measuredWidth(font, text);
    known.insert(std::move(key), width);
    return width;
}

// Taken from the text font alone, so an emoji in a line does not change its height.
double lineHeight(const QFont& font)
{
    const RenderFont r = renderFont(font);
    return QFontMetricsF(r.font).height() * r.scale;
}

// The distance from the top of a line to its baseline, in the caller's units.
double ascent(const QFont& font)
{
    const RenderFont r = renderFont(font);
    return QFontMetricsF(r.font).ascent() * r.scale;
}

// Centres the line's full height, not the ink of its letters, so texts of one font with the same
// centre share a baseline whatever letters they hold.
QRectF textBox(const QFont& font, const QString& text, QPointF center)
{
    const double w = textWidth(font, text), h = lineHeight(font);
    return QRectF(center.x() - w / 2, center.y() - h / 2, w, h);
}

// Shrinks the font until the text fits on one line, but not below minimumScale, so the result can
// still be too wide and callers must measure it again. A text 120 wide in a room of 100 starts at
// scale 0.833; with a minimum of 0.9 it stays at 0.9, about 108 wide.
QFont fittedFont(const QFont& font, const QString& text, double width, double minimumScale)
{
    const double natural = textWidth(font, text);
    // The second test also keeps an empty text, with no width, from becoming the divisor below.
    if (natural <= width + 0.01 || !(natural > 0))
        return font;
    const double floor = std::clamp(minimumScale, 0.0, 1.0);
    const double size = fontSize(font);
    // Absolute spacing does not follow the font size, so it is scaled along with it; otherwise
    // tracked text would shrink too little.
    const bool trackedAbs = font.letterSpacingType() == QFont::AbsoluteSpacing && font.letterSpacing() != 0;
    auto at = [&](double scale) {
        // Keeps the size above zero when both the minimum scale and the width are zero.
        QFont f = withSize(font, std::max(size * scale, 0.01));
        if (trackedAbs)
            f.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() * scale);
        return f;
    };
    double scale = std::max(floor, width / natural);
    QFont f = at(scale);
    // Advances do not shrink quite in proportion; step down until it fits.
    for (int i = 0; i < 20 && scale > floor && textWidth(f, text) > width + 0.01; ++i) {
        // Each step takes off one percent, so twenty of them reach about 0.82 of the first guess
        // at most.
        scale = std::max(floor, scale * 0.99);
        f = at(scale);
    }
    return f;
}

// Returns the text itself when it fits, so callers can tell a cut by comparing. The metrics work
// in render units, hence the division of the width.
QString elided(const QFont& font, const QString& text, double width)
{
    const RenderFont r = renderFont(font);
    if (textWidth(font, text) <= width + 0.01)
        return text;
    return QFontMetricsF(r.font).elidedText(text, Qt::ElideRight, std::max(0.0, width / r.scale));
}

// Uses the same box and baseline as drawTextAt, so an outline lies where the painted text would.
QPainterPath textPath(const QString& text, const QFont& font, QPointF center)
{
    const QRectF box = textBox(font, text, center);
    // Moving it makes the kept outline a copy of the caller's own, but a
    // move by nothing would not.
    const QPointF at(box.left(), box.top() + ascent(font));
    if (at.isNull())
        return unshared(runPath(text, font));
    return runPath(text, font).translated(at.x(), at.y());
}

void drawTextAt(QPainter& p, const QString& text, const QFont& font, QPointF center, const QColor& color)
{
    const QRectF box = textBox(font, text, center);
    drawTextOnBaseline(p, text, font, QPointF(box.left(), box.top() + ascent(font)), color);
}

void drawTextOnBaseline(QPainter& p, const QString& text, const QFont& font, QPointF origin, const QColor& color)
{
    // drawRun saves the painter only after the pen is set, so the pen needs a save of its own.
    p.save();
    p.setPen(color);
    drawRun(p, text, font, origin);
    p.restore();
}

// Splits at what a reader sees as one character: a letter with its combining marks, or emoji
// joined by U+200D, stay together.
QStringList graphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

int graphemeCount(const QString& text) { return int(graphemes(text).size()); }

// Shrinks first and elides only what is still too wide at the minimum scale. The shown text is
// measured again, since alignment needs the width of what is painted.
void drawLine(QPainter& p, const QRectF& rect, const QString& text, const TextStyle& style)
{
    const QFont f = fittedFont(tracked(style), text, rect.width(), style.minimumScale);
    const QString shown = elided(f, text, rect.width());
    if (shown != text)
        ElisionRecorder::note(&p, text, shown, rect);
    const std::vector<WrappedLine> line {{shown, textWidth(f, shown), false}};
    drawBlock(p, rect, line, f, style, alignedY(style.alignment, rect, lineHeight(f)), 0);
}

// With a null painter it only measures. Lines start at the top of rect whatever the vertical
// alignment, keep their full size and may run past its bottom; the returned height tells the
// caller how much they need.
double drawWrapped(QPainter* p, const QRectF& rect, const QString& text, const TextStyle& style, double lineSpacing)
{
    const QFont f = tracked(style);
    const std::vector<WrappedLine> lines = wrapLines(text, f, rect.width(), false);
    const double height = double(lines.size()) * lineHeight(f) + double(lines.size() - 1) * lineSpacing;
    if (p) {
        TextStyle leading = style;
        leading.alignment = (style.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        drawBlock(*p, rect, lines, f, leading, rect.top(), lineSpacing);
    }
    return height;
}

// Wraps into at most maxLines, shrinking as far as the style's minimum scale before cutting. A
// null painter only measures. The height of rect decides where the block stands, not how many
// lines it gets.
double drawLines(QPainter* p, const QRectF& rect, const QString& text, const TextStyle& style, int maxLines,
                 double lineSpacing)
{
    maxLines = std::max(1, maxLines);
    const QFont base = tracked(style);
    const double floor = std::clamp(style.minimumScale, 0.0, 1.0);
    const double size = fontSize(base);
    auto at = [&](double scale) {
        QFont f = withSize(base, size * scale);
        if (style.tracking != 0)
            f.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking * scale);
        return f;
    };
    auto fits = [&](const QFont& f) {
        const auto lines = wrapLines(text, f, rect.width(), false);
        return int(lines.size()) <= maxLines
               && std::none_of(lines.begin(), lines.end(), [](const WrappedLine& l) { return l.overflows; });
    };
    QFont f = base;
    if (!fits(f)) {
        // The largest scale that fits, by halving the interval.
        double lo = floor, hi = 1.0;
        bool found = fits(at(lo));
        if (found) {
            for (int i = 0; i < 10; ++i) {
                // lo holds a scale that fits and hi one that does not, so ending on lo is sound.
                // Ten halvings narrow the interval to a 1024th: from a floor of 0.5, to within
                // about 0.0005.
                const double mid = (lo + hi) / 2;
                (fits(at(mid)) ? lo : hi) = mid;
            }
        }
        f = at(lo);
    }
    // Words may now be broken, so one too long for the line even at the chosen scale is carried on
    // to the next.
    std::vector<WrappedLine> lines = wrapLines(text, f, rect.width(), true);
    if (int(lines.size()) > maxLines) {
        // The rest of the text runs on in the last line and is elided there.
        QStringList rest;
        for (size_t i = size_t(maxLines) - 1; i < lines.size(); ++i)
            rest.append(lines[i].text);
        lines.resize(size_t(maxLines));
        const QString last = elided(f, rest.join(' '), rect.width());
        lines.back() = {last, textWidth(f, last), false};
        if (p)
            ElisionRecorder::note(p, text, last, rect);
    }
    const double lh = lineHeight(f);
    const double height = double(lines.size()) * lh + double(lines.size() - 1) * lineSpacing;
    if (p)
        drawBlock(*p, rect, lines, f, style, alignedY(style.alignment, rect, height), lineSpacing);
    return height;
}

TextStyle TextStyle::label(QFont f, QColor c, Qt::Alignment a)
{
    TextStyle s(std::move(f), c, a);
    s.minimumScale = labelMinimumScale;
    return s;
}

namespace {

// The innermost recorder alive on this thread; while it is null, cuts go unrecorded.
thread_local ElisionRecorder* currentRecorder = nullptr;

// Lines of height lh spaced by lineSpacing that stand in height (a pixel's
// slack for whole-pixel widget heights); always at least one.
int linesThatFit(double height, double lh, double lineSpacing, int maxLines)
{
    int n = 1;
    // In a height of 44 with lines of 20 and spacing 4, two lines need 44 and fit, while three
    // need 68 and do not, so n ends at 2.
    while (n < maxLines && double(n + 1) * lh + double(n) * lineSpacing <= height + 0.5)
        ++n;
    return n;
}

// Texts and widths are added in step, so one index serves both lists; drawFittedLabel relies on
// it. The label's width is that of its widest line.
LabelFit labelFrom(const std::vector<WrappedLine>& lines, const QFont& f, double lineSpacing, bool cut)
{
    LabelFit fit;
    fit.font = f;
    fit.elided = cut;
    for (const WrappedLine& l : lines) {
        fit.lines.append(l.text);
        fit.lineWidths.push_back(l.width);
        fit.width = std::max(fit.width, l.width);
    }
    fit.height = double(lines.size()) * lineHeight(f) + double(std::max<size_t>(lines.size(), 1) - 1) * lineSpacing;
    return fit;
}

} // namespace

// Tries three ways in turn: one line, shrunk if need be; whole lines wrapped at the largest scale
// that fits the room; and last, text cut at the minimum scale. A text that fits on one line at the
// minimum scale is therefore shrunk rather than wrapped at full size.
LabelFit fitLabel(const QString& text, const TextStyle& style, QSizeF room, int maxLines, double lineSpacing)
{
    maxLines = std::max(1, maxLines);
    const double width = std::max(0.0, room.width());
    const QFont base = tracked(style);
    const double floor = std::clamp(style.minimumScale, 0.0, 1.0);
    const double size = fontSize(base);
    auto at = [&](double scale) {
        if (scale >= 1)
            return base;
        QFont f = withSize(base, size * scale);
        if (style.tracking != 0)
            f.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking * scale);
        return f;
    };
    // One line cannot hold a newline, so such a text goes straight to wrapping, even where the
    // room allows a single line.
    const bool breaks = text.contains(u'\n');
    if (!breaks) {
        const QFont one = fittedFont(base, text, width, floor);
        const double w = textWidth(one, text);
        if (w <= width + 0.01)
            return labelFrom({{text, w, false}}, one, lineSpacing, false);
    }
    // Wrapped at the largest scale whose lines stand whole in the room.
    const int allowed = linesThatFit(room.height(), lineHeight(at(floor)), lineSpacing, maxLines);
    // The number of lines allowed is counted anew for each font, since smaller lines leave room
    // for more: a height of 60 without spacing holds three lines of 20 but four of 15, if maxLines
    // permits. The lines are left in out even when they do not fit.
    auto wrapsWhole = [&](const QFont& f, std::vector<WrappedLine>& out) {
        out = wrapLines(text, f, width, false);
        const int k = linesThatFit(room.height(), lineHeight(f), lineSpacing, maxLines);
        return int(out.size()) <= k
               && std::none_of(out.begin(), out.end(), [](const WrappedLine& l) { return l.overflows; });
    };
    std::vector<WrappedLine> lines;
    // allowed was counted at the smallest scale, the most lines the room can hold; if that is one,
    // wrapping has nothing to gain.
    if (allowed > 1 || breaks) {
        if (wrapsWhole(base, lines))
            return labelFrom(lines, base, lineSpacing, false);
        if (wrapsWhole(at(floor), lines)) {
            double lo = floor, hi = 1.0;
            for (int i = 0; i < 10; ++i) {
                const double mid = (lo + hi) / 2;
                std::vector<WrappedLine> probe;
                (wrapsWhole(at(mid), probe) ? lo : hi) = mid;
            }
            const QFont f = at(lo);
            // The last probe may have been a scale that failed, so the lines are made again at lo,
            // which passed.
            wrapsWhole(f, lines);
            return labelFrom(lines, f, lineSpacing, false);
        }
    }
    // Cut: the rest of the text runs on in the last line and is elided there.
    const QFont f = at(floor);
    // With a single line allowed, words stay whole here and the eliding below does the cutting.
    lines = wrapLines(text, f, width, allowed > 1);
    if (int(lines.size()) > allowed) {
        QStringList rest;
        for (size_t i = size_t(allowed) - 1; i < lines.size(); ++i)
            rest.append(lines[i].text);
        lines.resize(size_t(allowed));
        lines.back().text = rest.join(u' ');
    }
    // Each line is elided, not just the last, as one with a word too long can also exceed the
    // width. Capping the width keeps the label from reporting more than its room.
    for (WrappedLine& l : lines) {
        l.text = elided(f, l.text, width);
        l.width = std::min(width, textWidth(f, l.text));
    }
    return labelFrom(lines, f, lineSpacing, true);
}

void drawLabel(QPainter& p, const QRectF& rect, const QString& text, const TextStyle& style, int maxLines,
               double lineSpacing)
{
    drawFittedLabel(p, rect, text, fitLabel(text, style, rect.size(), maxLines, lineSpacing), style, lineSpacing);
}

// Paints a fit made earlier, so a caller can measure once and draw later. The style and line
// spacing should be those the fit was made with, because its height and widths came from them.
void drawFittedLabel(QPainter& p, const QRectF& rect, const QString& text, const LabelFit& fit, const TextStyle& style,
                     double lineSpacing)
{
    if (fit.elided)
        ElisionRecorder::note(&p, text, fit.lines.join(u'\n'), rect);
    std::vector<WrappedLine> lines;
    for (qsizetype i = 0; i < fit.lines.size(); ++i)
        lines.push_back({fit.lines[i], fit.lineWidths[size_t(i)], false});
    drawBlock(p, rect, lines, fit.font, style, alignedY(style.alignment, rect, fit.height), lineSpacing);
}

// Offers the room that n lines need at full size, so n is the limit and not the height: three
// lines of 20 with spacing 2 get 64. The result is smaller when the text needs fewer lines or is
// shrunk.
double labelHeight(const QString& text, const TextStyle& style, double width, int maxLines, double lineSpacing)
{
    const int n = std::max(1, maxLines);
    const double lh = lineHeight(tracked(style));
    return fitLabel(text, style, QSizeF(width, double(n) * lh + double(n - 1) * lineSpacing), n, lineSpacing).height;
}

// Recorders nest: each remembers the one before it and the destructor puts that back. They must
// end in reverse order and on the thread that made them, as local variables do.
ElisionRecorder::ElisionRecorder()
    : outer_(currentRecorder)
{
    currentRecorder = this;
}

ElisionRecorder::~ElisionRecorder() { currentRecorder = outer_; }

// Only the innermost recorder is told. With a painter, the rectangle is mapped through its
// transform, so cuts noted under different transforms share the device's coordinates.
void ElisionRecorder::note(const QPainter* p, const QString& text, const QString& shown, const QRectF& rect)
{
    if (!currentRecorder)
        return;
    const QPaintDevice* device = p ? p->device() : nullptr;
    currentRecorder->elisions_.push_back({text, shown, device, p ? p->transform().mapRect(rect) : rect});
}

// Places letters at equal angles about the lowest point of the circle, reading left to right.
// Three letters with a step of 10 get angles -10, 0 and 10; y grows downwards, so the cosine puts
// them below the centre. Turning each by the opposite angle points its foot away from the centre.
std::vector<ArcLetter> bottomArcLetters(const QString& text, QPointF center, double radius, double stepDegrees)
{
    const QStringList letters = graphemes(text);
    // For an even count the middle falls between two letters: four give 1.5 and, with a step of
    // 10, the angles -15, -5, 5 and 15.
    const double mid = (double(letters.size()) - 1.0) / 2.0;
    std::vector<ArcLetter> out;
    for (qsizetype i = 0; i < letters.size(); ++i) {
        const double a = stepDegrees * (double(i) - mid);
        const double t = a * kPi / 180.0;
        out.push_back({letters[i], {center.x() + radius * std::sin(t), center.y() + radius * std::cos(t)}, -a});
    }
    return out;
}

void drawTextAlongBottomArc(QPainter& p, const QString& text, const QFont& font, const QColor& color, QPointF center,
                            double radius, double stepDegrees)
{
    for (const ArcLetter& l : bottomArcLetters(text, center, radius, stepDegrees)) {
        p.save();
        // Moved first and then turned, so each letter turns about its own centre. The save and
        // restore around it keep one letter's transform from adding to the next.
        p.translate(l.center);
        p.rotate(l.rotation);
        drawTextAt(p, l.letter, font, QPointF(0, 0), color);
        p.restore();
    }
}

} // namespace kestrune::paint
