// The kitchen timer's resting face: its layout in wide and tall cells, the
// pixels of display and buttons, the looks' readouts and button colours.
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/TextLayout.h"
#include "widgets/clocks/kitchen/KitchenTimerPadView.h"

#include "paint/Canvas.h"

#include <gtest/gtest.h>

using namespace kestrune;
using paint::rgbF;
using paint::test::render;

namespace {

// Draws the face over the whole cell at one pixel to a point, so the tests can use layout
// coordinates as pixel positions.
QImage draw(const KitchenTimerPadView& k, int w, int h)
{
    return render(w, h, [&](QPainter& p) { k.paint(p, QRectF(0, 0, w, h)); });
}

} // namespace

TEST(KitchenTimerLayout, WideAndTallCells)
{
    // The size is the shorter side, 100. The margin of 6 leaves a column of 188 x 88, the display
    // takes 45 of its height, and after a gap of 4 the buttons get the remaining 39. Across, they
    // share 188 less a gap of 4, so 92 each.
    const KitchenTimerLayout wide = KitchenTimerLayout::of(QRectF(0, 0, 200, 100));
    EXPECT_EQ(wide.size, 100);
    EXPECT_EQ(wide.column, QRectF(6, 6, 188, 88));
    EXPECT_EQ(wide.display, QRectF(6, 6, 188, 45));
    EXPECT_EQ(wide.addMinuteButton, QRectF(6, 55, 92, 39));
    EXPECT_EQ(wide.playButton, QRectF(102, 55, 92, 39));
    EXPECT_EQ(wide.cornerRadius, 12);

    // The size is still 100, so margin and gap stay at 6 and 4, but the display takes 0.45 of 200.
    // The buttons get 188 - 90 - 4 = 94 in height and (88 - 4) / 2 = 42 in width.
    const KitchenTimerLayout tall = KitchenTimerLayout::of(QRectF(0, 0, 100, 200));
    EXPECT_EQ(tall.display.size(), QSizeF(88, 90)) << "0.45 of the height, not of the size";
    EXPECT_EQ(tall.addMinuteButton.size(), QSizeF(42, 94));
    EXPECT_EQ(tall.playButton.size(), QSizeF(42, 94));
}

TEST(KitchenTimerPadView, PixelsOfDisplayAndButtons)
{
    const KitchenTimerPadView k {QStringLiteral("text"), QStringLiteral("TEA"), Qt::white};
    const QImage img = draw(k, 200, 100);
    // The dark panel, away from the readout and its glow.
    EXPECT_EQ(img.pixel(20, 20), qRgb(20, 20, 20)) << "grey 0.08";
    // Between display and buttons, and between the buttons: nothing.
    EXPECT_LT(qAlpha(img.pixel(100, 53)), 16);
    // x = 100 is the middle of the 4-point gap between the buttons, which runs from 98 to 102. The
    // limit of 16 leaves room for a trace of soft edge from either side.
    EXPECT_LT(qAlpha(img.pixel(100, 75)), 16);
    // The buttons' bodies, below their gloss and away from their labels.
    for (QPoint inButton : {QPoint(15, 85), QPoint(185, 85)})
        EXPECT_GT(qAlpha(img.pixel(inButton)), 140) << inButton.x();
    // Ratios are compared, not exact colours, so shading on the buttons does not matter. The
    // default red has 0.75 against 0.12 of green, about six times as much, well clear of the
    // factor of 3.
    const QColor add = img.pixelColor(15, 85), play = img.pixelColor(185, 85);
    EXPECT_GT(add.red(), 3 * add.green()) << "the red +1m button";
    EXPECT_GT(play.green(), 3 * play.red()) << "the green play button";
    // The face's own rounded corner: the cell shows through.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    // The readout: red digits in the middle of the display.
    int red = 0;
    // Row 28 runs through the middle of the display, which spans 6 to 51. The panel's grey of 20
    // is far below the limit of 200, so only the readout can be counted.
    for (int x = 60; x < 140; ++x) {
        const QColor c = img.pixelColor(x, 28);
        red += c.red() > 200 && c.green() < 120;
    }
    EXPECT_GT(red, 10);
}

TEST(KitchenTimerPadView, ThemeColourTintsOnlyTheBorder)
{
    const KitchenTimerPadView white {QStringLiteral("digital2"), QString(), Qt::white};
    const KitchenTimerPadView red {QStringLiteral("digital2"), QString(), Qt::red};
    const QImage a = draw(white, 200, 100), b = draw(red, 200, 100);
    // The display's outline (corner radius 6), a pixel and a half either side.
    const QRectF border(6, 6, 188, 45);
    // The inner edge moves in by 1.5, so its corner radius shrinks from 6 to 4.5 and stays
    // parallel to the outline.
    const QPainterPath inside = paint::continuousRoundedRect(border.adjusted(1.5, 1.5, -1.5, -1.5), 4.5);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            // Pixels are judged by their centres. The outer limit is a plain rectangle, so the
            // small areas outside the rounded corners count as border too and are not compared.
            const bool onBorder = border.adjusted(-1.5, -1.5, 1.5, 1.5).contains(centre) && !inside.contains(centre);
            if (!onBorder) {
                ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
            }
        }
    // Without this the comparison above would also pass if the theme colour were ignored
    // altogether. The point lies on the top edge, halfway along.
    EXPECT_NE(a.pixel(100, 6), b.pixel(100, 6));
    EXPECT_EQ(white, KitchenTimerPadView(white));
    EXPECT_NE(white, (KitchenTimerPadView {QStringLiteral("digital2"), QStringLiteral("TEA"), Qt::white}))
        << "the label counts, though it is not drawn";
}

TEST(KitchenTimerPadView, LooksSetReadoutAndButtons)
{
    const QColor defaultAdd = rgbF(0.75, 0.12, 0.12), defaultPlay = rgbF(0.12, 0.65, 0.20);
    // Names match whole and in their exact case: "VL_BLACK" falls back to the default look, while
    // "vl_black" works with or without its "digital_" prefix. Some looks change only the readout
    // and keep the default button colours.
    const struct {
        const char* format;
        KitchenTimerLook look;
        QColor add, play;
    } cases[] = {
        {"vl_black", KitchenTimerLook::VBlack, rgbF(0.45, 0.12, 0.12), rgbF(0.12, 0.55, 0.25)},
        {"digital_vl_black", KitchenTimerLook::VBlack, rgbF(0.45, 0.12, 0.12), rgbF(0.12, 0.55, 0.25)},
        {"VL_BLACK", KitchenTimerLook::StandardLed, defaultAdd, defaultPlay},
        {"bh_silver", KitchenTimerLook::BSilver, paint::grey(0.30), rgbF(0.65, 0.40, 0.22)},
        {"digital2", KitchenTimerLook::Cyberpunk, rgbF(0.80, 0.10, 0.30), rgbF(0.00, 0.75, 0.85)},
        {"digital7", KitchenTimerLook::DotMatrix, defaultAdd, defaultPlay},
        {"digital9", KitchenTimerLook::HolographicBlue, defaultAdd, defaultPlay},
        {"digital10", KitchenTimerLook::CrtMonospace, rgbF(0.10, 0.40, 0.20), rgbF(0.15, 0.85, 0.30)},
        {"digital1", KitchenTimerLook::StandardLed, defaultAdd, defaultPlay},
        {"text", KitchenTimerLook::StandardLed, defaultAdd, defaultPlay},
        {"", KitchenTimerLook::StandardLed, defaultAdd, defaultPlay},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KitchenTimerPadView::lookFor(c.format), c.look) << c.format;
        EXPECT_EQ(KitchenTimerPadView::addMinuteButtonColor(c.format), c.add) << c.format;
        EXPECT_EQ(KitchenTimerPadView::playButtonColor(c.format), c.play) << c.format;
    }
    const KitchenReadoutStyle dot = KitchenTimerPadView::readoutStyle("digital7");
    EXPECT_EQ(dot.fill, paint::palette::red());
    // The glow is optional and is dereferenced on the next lines, so the test must stop here if
    // there is none.
    ASSERT_TRUE(dot.glow);
    EXPECT_EQ(dot.glow->radius, 3);
    // QColor keeps its channels as 16-bit integers, so 0.9 does not come back exactly.
    EXPECT_NEAR(dot.glow->color.alphaF(), 0.9, 1e-4);
    const KitchenReadoutStyle holo = KitchenTimerPadView::readoutStyle("digital9");
    EXPECT_EQ(holo.design, paint::FontDesign::Rounded);
    EXPECT_FALSE(holo.glow);
    EXPECT_EQ(KitchenTimerPadView::readoutStyle("digital_bh_silver").design, paint::FontDesign::Serif);

    // Synthwave: pink along the digits' top, purple along their bottom.
    const KitchenTimerPadView synth {QStringLiteral("digital6"), QString(), Qt::white};
    // The readout is drawn alone and large, so that the top and bottom of its gradient lie many
    // rows apart.
    const QImage img = render(300, 300, [&](QPainter& p) { synth.styledReadout(p, "00:00", {150, 150}, 300); });
    const QRect ink = paint::test::litBounds(img, 128);
    // Takes the first fully opaque pixel in a row, since a half-covered edge would not show the
    // pure colour. If there is none it returns an invalid colour whose channels are all 0, and
    // both comparisons below then fail.
    auto hue = [&](int y) {
        for (int x = ink.left(); x <= ink.right(); ++x)
            if (qAlpha(img.pixel(x, y)) == 255)
                return img.pixelColor(x, y);
        return QColor();
    };
    // Two rows in from the edges of the ink, to get past the softened outline.
    const QColor top = hue(ink.top() + 2), bottom = hue(ink.bottom() - 2);
    EXPECT_GT(top.red(), top.blue()) << "pink at the top";
    EXPECT_GT(bottom.blue(), bottom.green() + 60) << "purple at the bottom";
}

TEST(KitchenTimerPadView, ReadoutsKeepTheirWidthWhateverTheDigits)
{
    for (paint::FontDesign d :
         {paint::FontDesign::Default, paint::FontDesign::Monospaced, paint::FontDesign::Rounded, paint::FontDesign::Serif})
        for (paint::FontWeight w : {paint::FontWeight::Medium, paint::FontWeight::Bold, paint::FontWeight::Black}) {
            // In many fonts a "1" is narrower than a "0". The readout would then shift as its
            // digits change, so each design and weight used here must give digits of equal width.
            const QFont f = paint::font(d, 26, w);
            EXPECT_DOUBLE_EQ(paint::textWidth(f, "00:00"), paint::textWidth(f, "11:11")) << int(d) << int(w);
        }
}
