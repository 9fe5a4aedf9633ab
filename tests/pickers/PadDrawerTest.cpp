// The PAD jump drawer: its grid, which PAD each cell stands for in the BANK
// being edited, a tap, and the blinking outline on a stepped clock.
#include "ListDrawerFixture.h"
#include "pickers/PadDrawerOverlay.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

TEST(PadJumpGrid, ThirtySquareCellsInSixColumnsAndFiveRows)
{
    for (double width : {361.0, 200.0, 60.0}) {
        const QRectF first = PadJumpGrid::cellRect(1, width);
        const QRectF last = PadJumpGrid::cellRect(30, width);
        EXPECT_EQ(first.width(), first.height());
        EXPECT_EQ(PadJumpGrid::cellRect(7, width).top(), first.bottom() + 4) << "7 opens the second row";
        EXPECT_EQ(PadJumpGrid::cellRect(2, width).left(), first.right() + 4);
        EXPECT_EQ(last.top(), PadJumpGrid::cellRect(25, width).top());
        EXPECT_NEAR(PadJumpGrid::contentHeight(width), last.bottom() + 8, 1e-9);
        EXPECT_EQ(PadJumpGrid::cellAt(last.center(), width), 30);
        EXPECT_EQ(PadJumpGrid::cellAt(QPointF(first.right() + 2, first.center().y()), width), 0) << "the gap";
    }
    // The panel's 365 points: cells of about 54, the grid about 300 high.
    EXPECT_NEAR(PadJumpGrid::cellRect(1, 361).width(), 54.17, 0.01);
    EXPECT_NEAR(PadJumpGrid::contentHeight(361), 302.8, 0.1);
    EXPECT_EQ(PadJumpGrid::cellRect(1, 361).topLeft(), QPointF(8, 8));
    // Columns never narrow below 10; the grid then runs past the trailing edge.
    EXPECT_EQ(PadJumpGrid::cellRect(1, 40).width(), 10);
    EXPECT_EQ(PadJumpGrid::cellRect(1, 40).left(), 8);
}

namespace {

class PadDrawer : public ::testing::Test, protected ListDrawerFixture {
protected:
    PadDrawerOverlay& open(paint::Ticker& ticker = paint::Ticker::shared())
    {
        model.setDrawerOpen(PanelDrawer::Pad, true);
        drawer = new PadDrawerOverlay(model, &layer, ticker);
        drawer->show();
        QApplication::processEvents();
        return *drawer;
    }
    // One outline pixel: left of the marked cell, where only the pink glow reaches.
    static QRgb outlinePixel(PadDrawerOverlay& d, int cell)
    {
        QImage img(d.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        d.paintContent(p);
        p.end();
        const QRectF r = PadJumpGrid::cellRect(cell, d.width());
        return img.pixel(QPoint(int(r.left() - 7), int(r.center().y())));
    }
    PadDrawerOverlay* drawer = nullptr;
};

} // namespace

TEST_F(PadDrawer, MarksThePadOfTheEditedBankAndATapSelectsInIt)
{
    edit(3, 6); // "btn_66", PAD 7 of BANK 3
    ASSERT_EQ(editor.selectedButtonId(), "btn_66");
    PadDrawerOverlay& d = open();
    EXPECT_EQ(d.geometry(), QRect(2, int(std::lround(0.07 * 800 + 4)), 361, int(std::lround(d.contentHeight()))));
    EXPECT_EQ(d.selectedCell(), 7);

    const QImage img = render(layer);
    saveScreenshot(img, "pad_drawer_bank3.png");
    const auto cellPoint = [&](int n, double dx, double dy) {
        const QRectF r = PadJumpGrid::cellRect(n, d.width()).translated(d.pos());
        return QPointF(r.left() + dx, r.top() + dy);
    };
    // The neon outline 3 outside the marked cell; none round the others.
    EXPECT_TRUE(anyPixelNear(img, QRectF(cellPoint(7, -5, 20), QSizeF(3, 10)), paint::neonPink(), 70));
    EXPECT_FALSE(anyPixelNear(img, QRectF(cellPoint(8, -5, 20), QSizeF(1, 10)), paint::neonPink(), 70));

    click(layer, cellPoint(12, 27, 27));
    EXPECT_EQ(editor.selectedButtonId(), "btn_71");
    EXPECT_EQ(editor.draftBinding().page, 3);
    EXPECT_EQ(editor.draftBinding().index, 11);
    EXPECT_FALSE(model.isDrawerOpen(PanelDrawer::Pad));
}

TEST_F(PadDrawer, NoSelectionMarksNothingAndTheSameCellAgainStillCloses)
{
    ASSERT_FALSE(editor.selectedButtonId());
    auto* none = new PadDrawerOverlay(model, &layer);
    none->show();
    EXPECT_EQ(none->selectedCell(), 0);
    for (int n : {1, 7, 25}) // the first column, with room left of it
        EXPECT_EQ(outlinePixel(*none, n), 0u);
    delete none;

    edit(1, 4);
    PadDrawerOverlay& d = open();
    EXPECT_EQ(d.selectedCell(), 5);
    d.tapCell(5);
    EXPECT_EQ(editor.selectedButtonId(), "btn_4");
    EXPECT_FALSE(model.isDrawerOpen(PanelDrawer::Pad));
    EXPECT_EQ(model.drawerAnimation(PanelDrawer::Pad), FlagAnimation::EaseOut);
}

TEST_F(PadDrawer, TheOutlineBlinksLitThenAt35PercentEvery0_7Seconds)
{
    edit(1, 6);
    paint::SteppedClock clock;
    paint::Ticker ticker(clock);
    PadDrawerOverlay& d = open(ticker);
    ASSERT_EQ(d.selectedCell(), 7);
    const QRgb lit = outlinePixel(d, 7);
    ASSERT_GT(qAlpha(lit), 10);
    clock.advance(0.7);
    ticker.fireDue();
    const QRgb dimmed = outlinePixel(d, 7);
    EXPECT_NEAR(double(qAlpha(dimmed)) / qAlpha(lit), 0.35, 0.03);
    clock.advance(0.7);
    ticker.fireDue();
    EXPECT_EQ(outlinePixel(d, 7), lit);
}
