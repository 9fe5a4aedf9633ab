/*
 * Checks that the text kit measures, fits and paints by the same rules. Sizes and widths are
 * compared as ratios or against the font's own measurements, and painted text is judged by its
 * ink: how many pixels are lit, where they lie and what colour they have. Fitting follows one
 * order throughout, shrinking down to a floor before cutting with an ellipsis, and labels may also
 * wrap. Widths and outlines are kept between calls, so some tests repeat a call to compare a kept
 * answer with a fresh one. Cuts made while drawing are reported to the newest living recorder.
 */
#include "Canvas.h"

#include "paint/Fonts.h"
#include "paint/TextLayout.h"

#include <QFile>
#include <cmath>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

using namespace kestrune::paint;
using namespace kestrune::paint::test;

// SetUp runs before each test of this fixture, and its failed ASSERT keeps the test body from
// running, so missing fonts show up as one clear message and not as a row of wrong widths.
class PaintTextLayout : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ensureFontsLoaded()) << "DejaVu fonts are missing: install fonts-dejavu-core"; }
};

TEST_F(PaintTextLayout, FractionalSizesAreKept)
{
    // QFont's pixel size is a whole number, which would turn 4.6 into 5 and make the first ratio
    // below 1 where 4.6 / 5 = 0.92 is expected.
    const QFont small = font(FontDesign::Default, 4.6), five = font(FontDesign::Default, 5),
                larger = font(FontDesign::Default, 5.25);
    EXPECT_DOUBLE_EQ(fontSize(small), 4.6);
    EXPECT_DOUBLE_EQ(fontSize(larger), 5.25);
    const QString text = "HELLO 0123";
    EXPECT_NEAR(textWidth(small, text) / textWidth(five, text), 4.6 / 5, 0.01);
    EXPECT_NEAR(textWidth(larger, text) / textWidth(five, text), 5.25 / 5, 0.01);
    EXPECT_NEAR(lineHeight(small) / lineHeight(five), 4.6 / 5, 0.01);

    // Drawn, not only measured: at 10x the ink of 4.6-point text is 0.92 of 5-point text's.
    auto inkWidth = [&](const QFont& f) {
        const QImage img = render(200, 40, [&](QPainter& p) {
            p.scale(4, 4);
            drawTextOnBaseline(p, text, f, {1, 6}, Qt::white);
        });
        return litBounds(img, 60).width();
    };
    // Ink is measured in whole pixels, so the tolerance is wider than for the computed widths
    // above.
    EXPECT_NEAR(double(inkWidth(small)) / inkWidth(five), 0.92, 0.03);
}

TEST_F(PaintTextLayout, WeightsComeFromDejaVusFaces)
{
    ASSERT_TRUE(QFile::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf"))
        << "DejaVu Sans ExtraLight is missing: install fonts-dejavu-extra";
    // The thin ones draw the ExtraLight face, heavier than semibold draws bold.
    auto ink = [&](FontWeight w) {
        // The same word at the same size, so the number of lit pixels depends only on how thick
        // the strokes are.
        return litPixels(render(160, 40, [&](QPainter& p) {
            drawTextOnBaseline(p, "Weight", font(FontDesign::Default, 28, w), {2, 30}, Qt::white);
        }), {}, 128);
    };
    EXPECT_LT(ink(FontWeight::Thin), ink(FontWeight::Regular) * 0.75);
    // Equal counts mean that both weights ended up on the same face; the same holds for Black and
    // Bold.
    EXPECT_EQ(ink(FontWeight::Light), ink(FontWeight::UltraLight));
    EXPECT_EQ(ink(FontWeight::Black), ink(FontWeight::Bold));
    EXPECT_GT(ink(FontWeight::Heavy), ink(FontWeight::Regular));
    // Clocks need digits of one width.
    const QFont clock = font(FontDesign::Default, 17.5);
    // The narrowest and the widest looking digits must measure alike, or a clock would shift as it
    // ticks.
    EXPECT_DOUBLE_EQ(textWidth(clock, "11:11"), textWidth(clock, "88:88"));
}

TEST_F(PaintTextLayout, KeptWidthsAreEachFontsAndTextsOwn)
{
    // Fonts that differ in one thing each, some only in what they leave to
    // the painter's font; a width kept for one must never answer another.
    const QFont base = font(FontDesign::Default, 13);
    std::vector<std::pair<QFont, QString>> cases;
    // The default text gives each setting something to act on: spaces for word spacing, "AVA" for
    // kerning, small letters for capitals.
    auto add = [&](QFont f, const QString& text = QStringLiteral("Width 0123 AVA")) { cases.emplace_back(f, text); };
    add(base);
    add(base, QStringLiteral("Width 0123 AVA "));
    add(base, QStringLiteral("width 0123 ava"));
    add(font(FontDesign::Default, 13.5));
    add(font(FontDesign::Default, 13, FontWeight::Bold));
    add(font(FontDesign::Monospaced, 13));
    QFont f = base;
    // Each variant starts again from base, so it differs from it in a single setting.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    add(f);
    f = base;
    f.setWordSpacing(4);
    add(f);
    f = base;
    f.setKerning(false);
    add(f);
    f = base;
    f.setCapitalization(QFont::AllUppercase);
    add(f);
    f = base;
    f.setStretch(QFont::Condensed);
    add(f);
    f = base;
    f.setItalic(true);
    add(f);
    // Only the size is set here; the family and the rest stay at Qt's defaults.
    QFont unresolved;
    unresolved.setPixelSize(13);
    add(unresolved);
    add(base, QStringLiteral("Clock 🕐"));

    // Each alone on a thread that has measured nothing else.
    std::vector<double> alone(cases.size());
    // Joining at once runs the threads one after another, and each writes to its own slot of a
    // vector sized beforehand. The widths are compared exactly later, so a kept width must equal a
    // fresh one to the last bit.
    for (size_t i = 0; i < cases.size(); ++i)
        std::thread([&, i] { alone[i] = textWidth(cases[i].first, cases[i].second); }).join();
    // All in turn on one thread, twice: the second round answers from what
    // the first kept.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(textWidth(cases[i].first, cases[i].second), alone[i]) << "case " << i << " round " << round;
    // The cases do measure apart, so a shared answer would show.
    EXPECT_NE(alone[1], alone[0]);
    // Case 6 has the letter spacing and case 10 the condensed stretch. The numbers follow the
    // order of the add() calls, so a case inserted earlier shifts them.
    EXPECT_NE(alone[6], alone[0]);
    EXPECT_NE(alone[10], alone[0]);
}

TEST_F(PaintTextLayout, AFittedLineShrinksSmoothlyWithItsTracking)
{
    QFont f = font(FontDesign::Default, 20, FontWeight::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    const QString text = "Monitor";
    const double natural = textWidth(f, text);
    // 0.9 of the width needs about size 18, well above the floor of 10, so the result is set by
    // the width alone.
    const QFont fitted = fittedFont(f, text, natural * 0.9, 0.5);
    EXPECT_LE(textWidth(fitted, text), natural * 0.9 + 0.01);
    EXPECT_GT(textWidth(fitted, text), natural * 0.85) << "no whole-point steps";
    // Tracking shrinks by the same factor as the size: at size 18 it would be 1.8. Left at 2, it
    // would take a growing share of the line.
    EXPECT_NEAR(fitted.letterSpacing() / 2, fontSize(fitted) / 20, 0.01);
    EXPECT_EQ(elided(f, text, natural + 1), text);
}

TEST_F(PaintTextLayout, ATextPathIsCentredOnItsPoint)
{
    const QFont f = font(FontDesign::Monospaced, 40, FontWeight::Bold);
    const QPointF c(100, 60);
    const QRectF box = textBox(f, "88", c);
    EXPECT_NEAR(box.center().x(), 100, 1e-9);
    EXPECT_NEAR(box.center().y(), 60, 1e-9);
    EXPECT_NEAR(box.height(), lineHeight(f), 1e-9);
    const QPainterPath path = textPath("88", f, c);
    const QRectF ink = path.boundingRect();
    EXPECT_NEAR(ink.center().x(), 100, 1.0) << "the digits sit in the middle of their box";
    EXPECT_TRUE(box.contains(ink));
    // Digits have no descenders, so their lowest ink marks the baseline, one ascent below the top
    // of the box.
    EXPECT_NEAR(ink.bottom(), box.top() + ascent(f), 1.0) << "on the baseline";

    // The path is what drawTextAt paints.
    const QImage drawn = render(200, 120, [&](QPainter& p) { drawTextAt(p, "88", f, c, Qt::white); });
    // Compares path and painting at every third pixel. Half-covered edge pixels are skipped, since
    // neither answer would be wrong there, and two disagreements are allowed.
    int agree = 0, probes = 0;
    for (int y = int(ink.top()); y < int(ink.bottom()); y += 3)
        for (int x = int(ink.left()); x < int(ink.right()); x += 3) {
            // A pixel is judged by its centre, hence the added 0.5.
            const bool inPath = path.contains(QPointF(x + 0.5, y + 0.5));
            const int a = alphaAt(drawn, x, y);
            if (a > 10 && a < 245)
                continue;  // an edge pixel
            ++probes;
            agree += inPath == (a >= 245);
        }
    EXPECT_GE(agree, probes - 2);
}

TEST_F(PaintTextLayout, LettersAlongTheBottomArcAreTurned)
{
    const QPointF c(100, 100);
    // Eleven letters at 10 degrees each put the sixth at the bottom and the first five steps to
    // its left. Its angle is 50 degrees, which places it at about (61.7, 132.1).
    const std::vector<ArcLetter> l = bottomArcLetters("VEXOR Timer", c, 50, 10);
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[5].letter, " ");
    EXPECT_NEAR(l[5].center.x(), 100, 1e-9) << "the middle letter sits at the bottom";
    EXPECT_NEAR(l[5].center.y(), 150, 1e-9);
    EXPECT_NEAR(l[0].center.x(), 100 - 50 * std::sin(50 * M_PI / 180), 1e-9);
    EXPECT_NEAR(l[0].center.y(), 100 + 50 * std::cos(50 * M_PI / 180), 1e-9);
    EXPECT_NEAR(l[0].rotation, 50, 1e-9) << "the first letter leans with the arc";
    EXPECT_NEAR(l[10].rotation, -50, 1e-9);
    // With an even count no letter sits at the bottom: two letters at a step of 10 stand at 5 and
    // -5 degrees.
    const std::vector<ArcLetter> even = bottomArcLetters("ab", c, 50, 10);
    EXPECT_NEAR(even[0].rotation, 5, 1e-9) << "half a step each side of the bottom";
    EXPECT_TRUE(bottomArcLetters("", c, 50, 10).empty());
    // Letters are what a reader sees, not code units: these six UTF-16 units are an accented e and
    // a thumb with a skin tone.
    EXPECT_EQ(bottomArcLetters(QString::fromUtf8("e\u0301👍🏽"), c, 50, 10).size(), 2u);

    // Two upright bars a half turn apart lie on their sides at 9 and 3 o'clock.
    const QFont f = font(FontDesign::Serif, 30, FontWeight::Bold);
    // A step of 180 puts the two letters at 90 and -90 degrees, centred on (40, 100) and (160,
    // 100).
    const QImage img = render(200, 200, [&](QPainter& p) {
        drawTextAlongBottomArc(p, "II", f, Qt::white, c, 60, 180);
    });
    for (int x : {40, 160}) {
        // A bar lying on its side is long in x, so 8 to either side is ink, while 12 above or
        // below its middle is blank.
        EXPECT_GT(alphaAt(img, x - 8, 100), 128) << x;
        EXPECT_GT(alphaAt(img, x + 8, 100), 128) << x;
        EXPECT_EQ(alphaAt(img, x, 88), 0) << "a turned bar is not tall at " << x;
        EXPECT_EQ(alphaAt(img, x, 112), 0);
    }
}

TEST_F(PaintTextLayout, GraphemesCountWhatAReaderSees)
{
    struct Case {
        const char* text;
        int count;
    };
    // Joined family members, the two halves of a flag, a variation selector and a keycap's marks
    // all belong to the character they form. The last case adds a plain digit after a keycap to
    // show that the join ends there.
    for (const Case c : {Case {"", 0}, Case {"abc", 3}, Case {"A|B", 3}, Case {"e\u0301", 1},
                         Case {"👍🏽", 1}, Case {"👨‍👩‍👧", 1}, Case {"🇯🇵", 1}, Case {"✂️", 1},
                         Case {"1️⃣2", 2}}) {
        EXPECT_EQ(graphemeCount(QString::fromUtf8(c.text)), c.count) << c.text;
    }
    EXPECT_EQ(graphemes(QString::fromUtf8("a👍🏽b")), QStringList({"a", QString::fromUtf8("👍🏽"), "b"}));
}

TEST_F(PaintTextLayout, LinesWrapShrinkThenElide)
{
    TextStyle style(font(FontDesign::Default, 20), Qt::white, Qt::AlignLeft | Qt::AlignTop);
    // The floor for the tests below is 20 * 0.8 = 16.
    style.minimumScale = 0.8;
    const double lh = lineHeight(style.font);
    // No painter, so this only measures. The spacing of -2 counts once between two lines, and not
    // at all for the single line after it.
    EXPECT_NEAR(drawLines(nullptr, QRectF(0, 0, 400, 100), "CPU\nAVR", style, 2, -2), 2 * lh - 2, 1e-9);
    EXPECT_NEAR(drawLines(nullptr, QRectF(0, 0, 400, 100), "MEMORY", style, 2, -2), lh, 1e-9);

    // Two words, each a little wider than the line: they shrink onto two lines.
    const double widest = std::max(textWidth(style.font, "Settings"), textWidth(style.font, "Monitor"));
    // At 0.9 of the wider word the size must drop to about 18. That is still above 16, so the
    // height lies between that of two full-size lines and that of two lines at the floor.
    const double shrunk = drawLines(nullptr, QRectF(0, 0, widest * 0.9, 100), "Settings Monitor", style, 2, -2);
    const double atFloor = 2 * lineHeight(withSize(style.font, 16)) - 2;
    EXPECT_LT(shrunk, 2 * lh - 2);
    EXPECT_GT(shrunk, atFloor);

    // Too much for two lines even at the floor: two lines at the floor, the last one elided.
    const QImage img = render(120, 80, [&](QPainter& p) {
        const double h = drawLines(&p, QRectF(0, 0, 120, 80), "one two three four five six seven", style, 2, 0);
        EXPECT_NEAR(h, 2 * lineHeight(withSize(style.font, 16)), 0.01);
    });
    // Looks at the strip just under the second line, starting one pixel lower to allow for
    // rounding.
    EXPECT_EQ(litPixels(img, QRect(0, int(2 * lineHeight(withSize(style.font, 16))) + 1, 120, 30)), 0)
        << "no third line";
}

TEST_F(PaintTextLayout, EmojiAskingForColourDrawInColour)
{
    ASSERT_FALSE(emojiFamily().isEmpty()) << "Noto Color Emoji is missing: install fonts-noto-color-emoji";
    // DejaVu has a plain scissors glyph; with U+FE0F the colour font must draw it.
    const QFont f = font(FontDesign::Default, 48, FontWeight::Bold);
    for (const char* emoji : {"✂️", "⚡", "🎯"}) {
        const QString text = QString::fromUtf8(emoji);
        const QImage img = render(120, 80, [&](QPainter& p) { drawTextAt(p, text, f, {60, 40}, Qt::white); });
        int coloured = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // A pixel is coloured when its strongest and weakest channels differ by more than
                // 80. White text gives 255 - 255 = 0, so a glyph drawn plainly with the pen is not
                // counted; the alpha limit leaves out soft edges.
                coloured += c.alpha() > 200 && std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80;
            }
        EXPECT_GT(coloured, 20) << emoji;
        EXPECT_GT(textWidth(f, text), 20) << emoji;
    }
    // Text around an emoji keeps the pen's colour.
    const QImage mixed = render(200, 80, [&](QPainter& p) {
        TextStyle s(f, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
        drawLine(p, QRectF(0, 0, 200, 80), QString::fromUtf8("I ✂️"), s);
    });
    // The leftmost solid pixel belongs to the "I"; two further in is inside its stem, where the
    // colour must be exactly the pen's.
    EXPECT_EQ(mixed.pixelColor(litBounds(mixed, 250).left() + 2, 40), QColor(Qt::white));
}

TEST_F(PaintTextLayout, StyleShadowsBlurAndChain)
{
    TextStyle style(font(FontDesign::Default, 30, FontWeight::Bold), Qt::white, Qt::AlignCenter);
    // The order matters: the red shadow falls first, 6 down, and the blue one then surrounds the
    // letter together with its red shadow.
    style.shadows = {{Qt::red, 2, {0, 6}}, {Qt::blue, 4, {0, 0}}};
    const QImage img = render(120, 80, [&](QPainter& p) { drawLine(p, QRectF(0, 0, 120, 80), "H", style); });
    // The same letter without shadows gives the bounds from which the probes are placed.
    const QRect ink = litBounds(render(120, 80, [&](QPainter& p) {
        TextStyle plain = style;
        plain.shadows.clear();
        drawLine(p, QRectF(0, 0, 120, 80), "H", plain);
    }), 128);
    // Moved down by 6, the leg of the H covers this row, 4 below the letter.
    const QColor below = img.pixelColor(ink.left() + 1, ink.bottom() + 4);
    EXPECT_GT(below.red(), below.green()) << "the red shadow falls below the letter";
    const QColor beside = img.pixelColor(ink.left() - 3, ink.center().y());
    EXPECT_GT(beside.blue(), beside.red()) << "the blue glow surrounds it";
    // Nine below is 3 past the end of the moved leg, so blue here shows that the second shadow was
    // also cast by the first.
    EXPECT_GT(img.pixelColor(ink.left() + 1, ink.bottom() + 9).blue(), 0) << "and glows around the red shadow too";
}

TEST(TextPath, KeptOutlinesAreTheFontsOwn)
{
    // Outlines are kept by font and text: each font still gets its own.
    const QFont regular = font(FontDesign::Monospaced, 25.83), bold = font(FontDesign::Monospaced, 25.83, FontWeight::Bold);
    const QPainterPath a = textPath("08:15", regular, {50, 50});
    // The second call with equal arguments must give the same outline as the first.
    EXPECT_EQ(textPath("08:15", regular, {50, 50}), a);
    EXPECT_NE(textPath("08:15", bold, {50, 50}), a);
    // 25.83 and 26 are the same in whole pixels, so outlines kept by a rounded size would be mixed
    // up here.
    EXPECT_NE(textPath("08:15", font(FontDesign::Monospaced, 26), {50, 50}), a);
    // Moving the centre by 10 moves the outline by exactly 10, so a kept outline must not be tied
    // to the place it was first asked for.
    EXPECT_EQ(textPath("08:15", regular, {60, 50}).boundingRect(), a.boundingRect().translated(10, 0));
}

// A control's label: whole on one line, then shrunk to the kit's floor, then
// wrapped where the room has the height, and only then cut, each cut heard
// by the recorder with the device it was drawn on.
TEST_F(PaintTextLayout, ALabelShrinksThenWrapsThenElides)
{
    const QFont f = font(FontDesign::Default, 10, FontWeight::Bold);
    const QString text = "Get Browser Tab";
    const double natural = textWidth(f, text), lh = lineHeight(f);
    const TextStyle style = TextStyle::label(f);
    // Widths are shares of the text's natural width, so the cases do not depend on what the face
    // measures. One line is tried down to the floor before wrapping: 0.85 still stands on one
    // line, while 0.78 does not and goes to two lines at the full size.
    struct Case {
        const char* what;
        double width, height;
        int lines;
        bool shrunk, cut;
    } cases[] = {
        {"fits", natural + 1, lh, 1, false, false},
        {"shrinks on one line", natural * 0.85, 2 * lh, 1, true, false},
        {"wraps where two lines stand", natural * 0.78, 2 * lh + 2, 2, false, false},
        {"shrinks to wrap", natural * 0.6, 2 * lh + 2, 2, true, false},
        {"one line's height: cut", natural * 0.6, lh, 1, true, true},
        {"too narrow for a word: cut", natural * 0.2, 2 * lh, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LabelFit fit = fitLabel(text, style, {c.width, c.height});
        EXPECT_EQ(fit.lines.size(), c.lines) << fit.lines.join('|').toStdString();
        EXPECT_EQ(fit.elided, c.cut);
        EXPECT_EQ(fontSize(fit.font) < 10, c.shrunk);
        EXPECT_GE(fontSize(fit.font), 10 * labelMinimumScale - 1e-6);
        EXPECT_LE(fit.width, c.width + 0.01);
        // Uncut lines joined by spaces must give back the whole text, so wrapping may drop only
        // the spaces at the breaks.
        if (!c.cut)
            EXPECT_EQ(fit.lines.join(' '), text);
        else
            EXPECT_TRUE(fit.lines.back().endsWith(QChar(0x2026)));

        // Made anew for each case and only after fitLabel, so what it holds comes from the drawing
        // below.
        ElisionRecorder heard;
        QImage img(int(c.width) + 2, int(c.height) + 2, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        drawLabel(p, QRectF(0, 0, c.width, c.height), text, style);
        p.end();
        ASSERT_EQ(heard.elisions().size(), c.cut ? 1u : 0u);
        if (c.cut) {
            // The recorder keeps the full text that was asked for, not the shortened one.
            EXPECT_EQ(heard.elisions()[0].text, text);
            EXPECT_EQ(heard.elisions()[0].device, &img);
        }
    }
    // labelHeight is given only a width, and answers with the height the label would take there:
    // two lines at 0.78, one at full width.
    EXPECT_DOUBLE_EQ(labelHeight(text, style, natural * 0.78), 2 * lh);
    EXPECT_DOUBLE_EQ(labelHeight(text, style, natural), lh);
}

TEST_F(PaintTextLayout, TheNewestElisionRecorderHearsACutLine)
{
    const QFont f = font(FontDesign::Default, 12);
    // No pixel is read in this test, so the image is left unfilled.
    QImage img(40, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    ElisionRecorder outer;
    {
        // While the inner recorder lives it alone hears the cut; the outer one takes over again
        // once the block ends.
        ElisionRecorder inner;
        drawLine(p, QRectF(0, 0, 30, 20), "A long caption", {f});
        EXPECT_EQ(inner.elisions().size(), 1u);
    }
    EXPECT_TRUE(outer.elisions().empty());
    drawLines(&p, QRectF(0, 0, 30, 20), "A long caption of words", {f}, 1, 0);
    // This text fits and must add nothing, so the count below stays at the one cut from drawLines.
    drawLine(p, QRectF(0, 0, 30, 20), "Ok", {f});
    ASSERT_EQ(outer.elisions().size(), 1u);
    EXPECT_EQ(outer.elisions()[0].text, "A long caption of words");
}
