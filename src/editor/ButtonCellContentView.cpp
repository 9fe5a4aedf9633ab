/*
 * Turns a PAD's stored face text, colours and picture into pixels, on a live painter, as an image
 * or as PNG bytes. The text goes through faceTextMetrics, which takes off the spacing tag, splits
 * the lines and picks one font size for all of them. drawFaceText then lays out every row before
 * it draws the first, because the block is centred by its total height. render wraps paint, and
 * renderPNG wraps render at scale 1; no state is kept from one call to the next.
 */
#include "editor/ButtonCellContentView.h"

#include "model/NumberText.h"
#include "paint/Fonts.h"
#include "paint/Images.h"
#include "paint/TextLayout.h"

#include <QBuffer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kestrune {

using namespace paint;

namespace {

constexpr double kSideRatio = 0.78125;
constexpr double kRowInset = 0.03;      // of the width, either side of a "left|right" row
constexpr double kCaptionRatio = 0.08;  // of the height
constexpr double kCaptionGap = 4;
// Rows this far apart are off every face; it keeps a huge tag's arithmetic finite.
constexpr double kMaxLineSpacing = 1e5;

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// One piece of a row: its text in a box of its width, on one line when it fits.
struct Piece {
    QString text;
    double width = 0;
    bool wraps = false;
    double height = 0;
};

// Text that fits its width is one line, laid out once when drawn.
Piece layoutPiece(const QString& text, const TextStyle& style, double natural, double width)
{
    // The 1e-6 of slack keeps a box exactly as wide as its text from counting as too narrow
    // through rounding.
    Piece piece {text, std::max(0.0, width), natural > width + 1e-6, 0};
    if (text.isEmpty())
        return piece;
    // Given no painter, drawWrapped only measures, here in a box 1e9 high so that the height sets
    // no limit. The least width of 1 is the one drawPiece uses too, so the text breaks alike in
    // both.
    piece.height = piece.wraps ? drawWrapped(nullptr, QRectF(0, 0, std::max(1.0, piece.width), 1e9), text, style, 0)
                               : lineHeight(style.font);
    return piece;
}

void drawPiece(QPainter& p, const Piece& piece, double left, double top, const TextStyle& style)
{
    if (piece.text.isEmpty())
        return;
    if (piece.wraps)
        drawWrapped(&p, QRectF(left, top, std::max(1.0, piece.width), piece.height), piece.text, style, 0);
    else
        drawTextAt(p, piece.text, style.font, QPointF(left + piece.width / 2, top + piece.height / 2), style.color);
}

struct Row {
    bool split = false;
    Piece left, right;  // a centred row has only left
    double height = 0;
};

// Only the first "|" splits a row: "a|b|c" becomes "a" and "b|c", with the second bar drawn as
// text.
Row layoutRow(const QString& line, const TextStyle& style, double width)
{
    Row row;
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0) {
        // An empty line becomes a space so that it keeps the height of a row; layoutPiece gives
        // empty text a height of 0.
        const QString text = line.isEmpty() ? QStringLiteral(" ") : line;
        const double natural = textWidth(style.font, text);
        row.left = layoutPiece(text, style, natural, std::min(natural, width));
        if (row.left.wraps)
            row.left.width = width;
        row.height = row.left.height;
        return row;
    }
    row.split = true;
    QString left = line.left(bar);
    if (left.isEmpty())
        left = QStringLiteral(" ");
    const QString right = line.mid(bar + 1);
    const double inner = std::max(0.0, width * (1 - 2 * kRowInset));
    const double lw = textWidth(style.font, left), rw = right.isEmpty() ? 0 : textWidth(style.font, right);
    double lBox = lw, rBox = rw;
    // For a width of 100, inner is 94; sides of 120 and 68 add up to 188, so they get boxes of 60
    // and 34, each half its natural width.
    if (lw + rw > inner && lw + rw > 0) {
        // Too wide for one line: both sides share the row and wrap.
        lBox = inner * lw / (lw + rw);
        rBox = inner - lBox;
    }
    row.left = layoutPiece(left, style, lw, lBox);
    row.right = layoutPiece(right, style, rw, rBox);
    row.height = std::max(row.left.height, row.right.height);
    return row;
}

void drawFaceText(QPainter& p, const QRectF& frame, const QString& emoji, const QColor& color)
{
    const FaceTextMetrics m = faceTextMetrics(emoji, frame.width(), frame.height());
    if (!(m.fontSize > 0))
        return;
    const TextStyle style(font(FontDesign::Default, m.fontSize, FontWeight::Bold), color,
                          Qt::AlignHCenter | Qt::AlignTop);
    const double spacing = std::clamp(m.lineSpacing, -kMaxLineSpacing, kMaxLineSpacing);
    std::vector<Row> rows;
    rows.reserve(size_t(m.lines.size()));
    double total = 0;
    for (const QString& line : m.lines) {
        rows.push_back(layoutRow(line, style, frame.width()));
        total += rows.back().height;
    }
    total += spacing * double(rows.size() - 1);
    // A block taller than the frame starts above it and overflows both ends alike, where the clip
    // set in paint cuts it.
    double y = frame.top() + (frame.height() - total) / 2;
    const double inset = frame.width() * kRowInset;
    for (const Row& row : rows) {
        if (!row.split) {
            drawPiece(p, row.left, frame.center().x() - row.left.width / 2, y, style);
        } else {
            drawPiece(p, row.left, frame.left() + inset, y, style);
            drawPiece(p, row.right, frame.right() - inset - row.right.width, y, style);
        }
        y += row.height + spacing;
    }
}

void drawTrackpadCaption(QPainter& p, const QRectF& frame, const QColor& color)
{
    const double size = frame.height() * kCaptionRatio;
    if (!(size > 0))
        return;
    // At a frame height of 256 the size is 20.48 and the text may shrink to about 0.49 of it; at
    // 100 the size is 8, and 10 / 8 is capped at 1.
    TextStyle style(font(FontDesign::Default, size, FontWeight::Bold), color, Qt::AlignHCenter | Qt::AlignBottom);
    // Never below 10 points nor a tenth of its size; under 10 points it keeps its size.
    style.minimumScale = std::min(1.0, std::max(0.1, 10.0 / size));
    const double maxWidth = std::max(10.0, frame.width() - 40);
    const double h = lineHeight(style.font);
    drawLine(p, QRectF(frame.center().x() - maxWidth / 2, frame.bottom() - kCaptionGap - h, maxWidth, h),
             QStringLiteral("TRACK PAD"), style);
}

} // namespace

SpacingTag parseSpacingTag(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    static const QRegularExpression tag(QStringLiteral("^<[sS]:([0-9]+)>"));
    const QRegularExpressionMatch m = tag.match(s);
    if (!m.hasMatch())
        return {0.1, s};
    // The pattern lets only digits through, and as a double a very long run grows huge or infinite
    // instead of wrapping round; drawFaceText clamps the spacing that results.
    const double digits = std::strtod(m.captured(1).toLatin1().constData(), nullptr);
    return {digits / 100.0, s.mid(m.capturedLength(0))};
}

QStringList faceLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            lines << text.mid(start, i - start);
            start = i + 1;
        }
    }
    // What follows the last break is added even when empty, so an empty text still gives one empty
    // line.
    lines << text.mid(start);
    return lines;
}

int faceLineLength(const QString& line)
{
    return graphemeCount(QString(line).remove(u'|'));
}

double faceSizeFactor(int n)
{
    switch (n) {
    case 0:
    case 1: return 0.65;
    case 2: return 0.44;
    case 3: return 0.32;
    case 4: return 0.25;
    case 5: return 0.20;
    default: return 0.15;
    }
}

// For the two lines "AB" and "CDE" on a 100 x 80 face, n is 3 and the factor 0.32: the font size
// is 80 x 0.78125 x 0.32 = 20, and the default spacing 2.
FaceTextMetrics faceTextMetrics(const QString& emoji, double width, double height)
{
    FaceTextMetrics m;
    const SpacingTag tag = parseSpacingTag(trimmedWhitespaceAndNewlines(emoji));
    m.lines = faceLines(tag.text);
    m.spacingRatio = tag.ratio;
    m.n = int(m.lines.size());
    // Many short lines shrink the font as well: four lines of one letter give n = 4 and a factor
    // of 0.25.
    for (const QString& line : m.lines)
        m.n = std::max(m.n, faceLineLength(line));
    m.factor = faceSizeFactor(m.n);
    const double side = std::min(width, height);
    m.fontSize = side * kSideRatio * m.factor;
    m.lineSpacing = m.spacingRatio * m.fontSize;
    return m;
}

void ButtonCellContentView::paint(QPainter& p, QPointF topLeft) const
{
    const QRectF frame(topLeft, QSizeF(width, height));
    if (!(width > 0) || !(height > 0))
        return;
    p.save();
    // Intersecting keeps a clip the caller has set, such as the grid cell's rounded shape, which a
    // replacing clip would lose.
    p.setClipRect(frame, Qt::IntersectClip);
    p.fillRect(frame, bgColor);
    if (!customImage.isNull())
        drawAspectFill(p, customImage, frame);
    if (!trimmedWhitespaceAndNewlines(emoji).isEmpty())
        drawFaceText(p, frame, emoji, textColor);
    if (isTrackpad)
        drawTrackpadCaption(p, frame, textColor);
    p.restore();
}

QImage ButtonCellContentView::render(double scale) const
{
    if (!(width > 0) || !(height > 0) || !(scale > 0))
        return {};
    QImage image(QSize(int(std::ceil(width * scale - 1e-9)), int(std::ceil(height * scale - 1e-9))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // With the ratio set, paint goes on working in points: a 256 point face at scale 2 fills 512
    // pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    paint(p);
    return image;
}

std::optional<QByteArray> ButtonCellContentView::renderPNG() const
{
    const QImage image = render(1.0);
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace kestrune
