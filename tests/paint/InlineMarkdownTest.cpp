/*
 * Exercises the inline Markdown parser and the text layout built on it. Parser output is compared
 * with hand-built span vectors, so the number, order and attributes of the spans all count. The
 * layout tests build a MarkdownText, give it a width, and then ask for lines, link rectangles,
 * hits or a drawing, so setWidth comes before each measurement. Link rectangles double as a ruler
 * for text widths in the last test.
 */
#include "paint/InlineMarkdown.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrune::paint;

namespace {
// Takes every attribute explicitly so that a case can combine them, such as bold text inside a
// link. The strings are taken by value and moved into the span.
MarkdownSpan span(QString t, bool b, bool i, bool c, QString url)
{
    MarkdownSpan s;
    s.text = std::move(t);
    s.bold = b;
    s.italic = i;
    s.code = c;
    s.link = std::move(url);
    return s;
}
MarkdownSpan plain(QString t) { return span(std::move(t), false, false, false, {}); }
MarkdownSpan bold(QString t) { return span(std::move(t), true, false, false, {}); }
MarkdownSpan code(QString t) { return span(std::move(t), false, false, true, {}); }
MarkdownSpan linked(QString t, QString url) { return span(std::move(t), false, false, false, std::move(url)); }
} // namespace

TEST(InlineMarkdown, ParsesBoldCodeAndLinks)
{
    struct Case {
        QString in;
        std::vector<MarkdownSpan> out;
    };
    const QString pane = "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    // Spaces beside a marker stay in the plain spans: "a **bold** move" gives "a ", "bold" and "
    // move". Markers inside backticks are literal text, and a link with a bold part splits into
    // two spans that share one URL.
    const Case cases[] = {
        {"plain text", {plain("plain text")}},
        {"a **bold** move", {plain("a "), bold("bold"), plain(" move")}},
        {"start `KestruneMac` on the Mac", {plain("start "), code("KestruneMac"), plain(" on the Mac")}},
        {"example `REC|ON`", {plain("example "), code("REC|ON")}},
        {"`**not bold**`", {code("**not bold**")}},
        {"granting [Accessibility permission](" + pane + ") in macOS.",
         {plain("granting "), linked("Accessibility permission", pane), plain(" in macOS.")}},
        {"[**Bold** link](https://a.b)", {span("Bold", true, false, false, "https://a.b"), linked(" link", "https://a.b")}},
        {"*it*", {span("it", false, true, false, {})}},
        // What is not Markdown stays as it is.
        {"    * deeper item", {plain("    * deeper item")}},
        {"• Item:\n  - sub", {plain("• Item:\n  - sub")}},
        {"2 * 3 * 4", {plain("2 * 3 * 4")}},
        {"**open", {plain("**open")}},
        {"[label] (x)", {plain("[label] (x)")}},
        {"[label](has space)", {plain("[label](has space)")}},
        {"a `tick", {plain("a `tick")}},
        {"\\*literal\\*", {plain("*literal*")}},
        {"a backslash\\n stays", {plain("a backslash\\n stays")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseInlineMarkdown(c.in), c.out) << c.in.toStdString();
}

TEST(InlineMarkdown, FindsTheLinkUnderAPoint)
{
    MarkdownText text("Open [Login Items settings](x-apple.systempreferences:com.apple.LoginItems-Settings.extension) "
                      "to register, or read the `manual` first.",
                      MarkdownStyle::of(13, FontWeight::Regular, Qt::white, 5.5));
    text.setWidth(160);
    ASSERT_GT(text.lineCount(), 1) << "wraps at the width";
    EXPECT_EQ(text.plainText(), "Open Login Items settings to register, or read the manual first.");
    // A wrapped link can cover several rectangles, so each centre is tested. The emptiness check
    // must come first, since the loop would pass on an empty list and front() needs an element.
    const auto rects = text.linkRects("x-apple.systempreferences:com.apple.LoginItems-Settings.extension");
    ASSERT_FALSE(rects.empty());
    for (const QRectF& r : rects)
        EXPECT_EQ(text.linkAt(r.center()), "x-apple.systempreferences:com.apple.LoginItems-Settings.extension");
    EXPECT_EQ(text.linkAt(QPointF(2, rects.front().center().y())), "") << "\"Open\" is no link";
    EXPECT_EQ(text.linkAt(QPointF(159, text.height() - 2)), "") << "past the end of the last line";
    EXPECT_EQ(text.linkAt(QPointF(10, text.height() + 10)), "") << "below the text";

    // Wrapped lines sit line height plus the extra spacing apart.
    MarkdownText one("x", MarkdownStyle::of(13, FontWeight::Regular, Qt::white, 5.5));
    one.setWidth(160);
    // For three lines this is three single heights plus two gaps, 2 * 5.5 = 11 points. No gap
    // follows the last line.
    EXPECT_NEAR(text.height(), text.lineCount() * one.height() + (text.lineCount() - 1) * 5.5, 2.0);
}

TEST(InlineMarkdown, DrawsInItsColoursAndCodeMonospaced)
{
    const QColor heading(255, 149, 0);
    MarkdownText text("\u25A0 Getting Started", MarkdownStyle::of(15, FontWeight::Bold, heading));
    text.setWidth(300);
    QImage img(300, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        text.draw(p, {0, 0});
    }
    // The square glyph is solid in the heading colour.
    bool found = false;
    // Edge pixels blend with the black background, so only a fully covered pixel can equal the
    // heading colour exactly.
    for (int y = 0; y < 40 && !found; ++y)
        for (int x = 0; x < 20 && !found; ++x)
            found = img.pixelColor(x, y) == heading;
    EXPECT_TRUE(found);

    // A code span is set in the monospaced face: "iiii" as wide as "MMMM".
    auto widthOf = [](const QString& md) {
        // Making the sample a link lets linkRects report its width. At 1000 wide it stays on one
        // line, so the first rectangle spans all of it.
        MarkdownText t(md, MarkdownStyle::of(13, FontWeight::Regular, Qt::white));
        t.setWidth(1000);
        const auto r = t.linkRects("u");
        return r.empty() ? 0.0 : r.front().width();
    };
    EXPECT_NEAR(widthOf("[`iiii`](u)"), widthOf("[`MMMM`](u)"), 0.5);
    // The control case: without backticks the i's must be clearly narrower, which shows that the
    // equality above comes from the code face.
    EXPECT_LT(widthOf("[iiii](u)"), widthOf("[MMMM](u)") - 5);
}
