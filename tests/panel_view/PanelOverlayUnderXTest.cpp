// The overlay under a real X server: what the mask dims and what its hole
// lets through, and what a click on the mask and the Escape key close and
// how fast.
#include "PanelViewSupport.h"

#include "support/UnderXFixture.h"

#include "paint/Ticker.h"

#include <QScreen>

namespace kestrune::test {
namespace {

// Checks the mask by grabbing the window from the screen and by sending it real clicks and keys.
// Colours are compared before and after a drawer opens: the anchored row keeps its colour and the
// rest is mixed with 70 % black. Clicks then tell who is on top, by way of a counter on the row's
// button, the drawer flags and the number of writes. Where a fade matters the test gives the
// overlay a ticker on a stepped clock, so the fade cannot end by itself while X events are under
// way.
constexpr uint16_t keyEscape = 53;

// UnderXTest is the first base, so it is constructed before the panel fixture and destroyed after
// it.
class PanelOverlayUnderX : public UnderXTest, protected PanelViewFixture {
protected:
    // The panel with a row of colour buttons that anchors the colour picker.
    void showPanel()
    {
        parts.addSection(PanelSlot::ColorStyle, buttonSection("Colours", 60, &rows, PanelAnchor::ColorPicker));
        select(store.buttons()[0]);
        makePanel({400, 800});
        ASSERT_TRUE(showAt(*panel, {100, 100}));
        ASSERT_TRUE(waitFor([&] { return !model.anchorRect(PanelAnchor::ColorPicker).isEmpty(); }, 3000));
        // The buttons are in the list only once the panel has been built, so the counter is
        // connected last.
        QObject::connect(rows.first(), &QPushButton::clicked, [this] { ++rowClicks; });
    }
    QImage screen() const
    {
        // Reads the displayed pixels, not a fresh rendering. The fixed format without alpha makes
        // colours from two grabs comparable.
        return QGuiApplication::primaryScreen()->grabWindow(panel->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QList<QPushButton*> rows;
    int rowClicks = 0;
};

TEST_F(PanelOverlayUnderX, TheHoleStaysAsItWasAndLetsClicksThrough)
{
    showPanel();
    const QPointF hole = centreOf(rows.first());
    const QPointF tabPoint(tab(1).left() + 4, tab(1).center().y());
    // A window can be on screen before it is painted; once the button's place differs from the
    // plain column colour the reference picture can be taken.
    ASSERT_TRUE(waitFor([&] { return screen().pixelColor(hole.toPoint()) != columnColor(); }, 3000));
    const QImage before = screen();

    model.setDrawerOpen(PanelDrawer::ColorPicker, true);
    const QColor tabBefore = before.pixelColor(tabPoint.toPoint());
    // At 0.7 black a channel of 200 becomes 60. Waiting for this colour also makes sure that the
    // mask is on screen before the second grab.
    const QColor dimmed = blend(tabBefore, Qt::black, 0.7);
    ASSERT_TRUE(waitFor([&] { return near(screen().pixelColor(tabPoint.toPoint()), dimmed, 4); }, 3000));
    const QImage after = screen();
    EXPECT_EQ(after.pixelColor(hole.toPoint()), before.pixelColor(hole.toPoint())) << "the colour row is not dimmed";
    const QRectF r = model.anchorRect(PanelAnchor::ColorPicker);
    // A second point, 3 px inside the anchor's corner, shows that the hole reaches to the edge of
    // the row and not just around the button.
    EXPECT_EQ(after.pixelColor(QPoint(int(r.left()) + 3, int(r.top()) + 3)),
              before.pixelColor(QPoint(int(r.left()) + 3, int(r.top()) + 3)));
    EXPECT_TRUE(near(after.pixelColor(QPoint(200, 20)), blend(before.pixelColor(QPoint(200, 20)), Qt::black, 0.7), 4))
        << "the header is";

    clickAt(global(*panel, hole));
    ASSERT_TRUE(waitFor([&] { return rowClicks == 1; }, 3000)) << "a click in the hole reaches the row";
    EXPECT_TRUE(model.isDrawerOpen(PanelDrawer::ColorPicker));

    // Anywhere else the mask takes the click and closes everything; the
    // Apply button under it never hears of it.
    model.setDrawerOpen(PanelDrawer::App, true);
    model.setDrawerOpen(PanelDrawer::Pad, true);
    clickAt(global(*panel, centreOf(panel->footerButton(ButtonAssignPanel::FooterButton::Apply))));
    ASSERT_TRUE(waitFor([&] { return !model.isAnyDrawerOpen(); }, 3000));
    EXPECT_FALSE(editor.showAppDrawer());
    // Apply would have written the buttons, so no write means that the click ended at the mask.
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(rowClicks, 1);
}

TEST_F(PanelOverlayUnderX, WhatTheMaskClosesFadesOutWithoutTakingClicks)
{
    showPanel();
    // With this clock standing still the mask and the drawer stay in mid-departure for as long as
    // the click takes to arrive.
    paint::SteppedClock clock;
    paint::Ticker ticker(clock);
    panel->overlay()->useTicker(ticker);
    model.setDrawerOpen(PanelDrawer::Monitor, true);
    // A point in the header, where the mask has no hole.
    clickAt(global(*panel, {200, 20}));
    ASSERT_TRUE(waitFor([&] { return !model.isAnyDrawerOpen(); }, 3000));
    ASSERT_EQ(panel->overlay()->leavingViews().size(), 2) << "the mask and the drawer on their way out";

    clickAt(global(*panel, centreOf(rows.first())));
    ASSERT_TRUE(waitFor([&] { return rowClicks == 1; }, 3000)) << "the click passes the leaving mask";
    // The length of the fade out, after which both views must be gone.
    clock.advance(0.15);
    ticker.fireDue();
    EXPECT_TRUE(panel->overlay()->leavingViews().isEmpty());
}

TEST_F(PanelOverlayUnderX, EscapeDropsADrawerAtOnceWhileItFadesIn)
{
    showPanel();
    paint::SteppedClock clock;
    paint::Ticker ticker(clock);
    panel->overlay()->useTicker(ticker);
    // The key goes to the active window, so Escape must not be sent earlier.
    ASSERT_TRUE(waitFor([&] { return panel->isActiveWindow(); }, 3000));
    model.setDrawerOpen(PanelDrawer::Monitor, true, FlagAnimation::EaseIn);
    // Half of the 0.1 s fade in, so Escape meets a view that is partly shown.
    clock.advance(0.05);
    ticker.fireDue();
    key(keyEscape);
    ASSERT_TRUE(waitFor([&] { return !model.isAnyDrawerOpen(); }, 3000));
    EXPECT_EQ(panel->overlay()->drawerView(PanelDrawer::Monitor), nullptr);
    EXPECT_EQ(panel->overlay()->dimmingMask(), nullptr);
    // Unlike a click on the mask, Escape leaves no view behind to fade out.
    EXPECT_TRUE(panel->overlay()->leavingViews().isEmpty()) << "nothing left fading";
}

TEST_F(PanelOverlayUnderX, EscapeClosesThePickersAndLeavesTheDraftAndTheConfirmation)
{
    showPanel();
    ButtonConfig edited = draft();
    edited.label = "Unsaved";
    editor.setDraftConfig(edited);
    // Seven flags are up together, and a single Escape has to lower them all.
    for (PanelDrawer d : {PanelDrawer::App, PanelDrawer::TabList, PanelDrawer::Monitor, PanelDrawer::Control,
                          PanelDrawer::Pad, PanelDrawer::Icon, PanelDrawer::ColorPicker})
        model.setDrawerOpen(d, true);
    model.setShowClearConfirm(true);
    ASSERT_TRUE(waitFor([&] { return panel->isActiveWindow(); }, 3000));

    key(keyEscape);
    ASSERT_TRUE(waitFor([&] { return !model.isAnyDrawerOpen(); }, 3000));
    // The confirmation is not a drawer: the key that closes the pickers leaves it standing.
    EXPECT_TRUE(model.showClearConfirm());
    EXPECT_EQ(draft(), edited);

    // With only the confirmation shown the panel does not take Escape.
    EXPECT_FALSE(panel->overlay()->escapeEnabled());
    key(keyEscape);
    // Nothing is expected to change, so there is no condition to wait for; the event loop runs 200
    // ms to let a wrong reaction show.
    spin(200);
    EXPECT_TRUE(model.showClearConfirm());
    EXPECT_EQ(draft(), edited);
}

} // namespace
} // namespace kestrune::test
