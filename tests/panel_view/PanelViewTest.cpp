// The panel drawn offscreen: its bands, the colours its geometry fixes, the
// slots each mode shows, the anchors and the overlay's views and stacking.
#include "PanelViewSupport.h"

#include "paint/Palette.h"
#include "panel/PanelSectionWidgets.h"
#include "widgets/controls/HitRegion.h"
#include "widgets/controls/ScrollArea.h"

#include <QShortcut>

namespace kestrune::test {
namespace {

using PanelDrawn = PanelViewTest;

// Tests the panel's frame rather than its real sections: first the band arithmetic in plain
// numbers, then drawn pixels, the visible slots, the stored anchors and the overlay's children.
// Where a test needs a slot or drawer filled, it registers a plain widget before makePanel, which
// passes the parts to the constructor. Later changes go in through the model, the editor or a
// click, and the panel's widgets are read to see that they followed.
TEST(PanelBands, HeaderFooterAndScrollByHeight)
{
    // The rows fit a header of 7 %, a footer of 12 % but at least 80, and the rest for scrolling
    // but at least 50. At 500 the footer would be 60 and becomes 80, leaving 385; at 100 only 13
    // would be left to scroll, so 50 is used.
    const struct {
        double h, header, footer, scroll;
    } rows[] = {{1000, 70, 120, 810}, {500, 35, 80, 385}, {100, 7, 80, 50}};
    for (const auto& r : rows) {
        const PanelBands b = PanelBands::forHeight(r.h);
        EXPECT_DOUBLE_EQ(b.header, r.header) << r.h;
        EXPECT_DOUBLE_EQ(b.footer, r.footer) << r.h;
        EXPECT_DOUBLE_EQ(b.scroll, r.scroll) << r.h;
    }
    // 7 + 80 + 50: the minimums win over the panel's height.
    EXPECT_DOUBLE_EQ(PanelBands::forHeight(100).total(), 137) << "taller than the panel";

    const PanelLayout l = PanelLayout::compute({400, 1000});
    EXPECT_EQ(l.scrollBand, QRectF(0, 70, 400, 810));
    EXPECT_EQ(l.footerBand, QRectF(0, 880, 400, 120));
    // 400 less a margin of 16 on each side.
    EXPECT_EQ(l.padButton.width(), 368);
    EXPECT_DOUBLE_EQ(l.padButton.height(), 50.4);
    // Buttons 0 and 1 stand side by side, 12 apart; button 2 starts the second row, 8 below.
    EXPECT_DOUBLE_EQ(l.footerButtons[1].left() - l.footerButtons[0].right(), 12);
    EXPECT_DOUBLE_EQ(l.footerButtons[2].top() - l.footerButtons[0].bottom(), 8);
    // The grid sits centred in the band below its divider.
    EXPECT_NEAR(l.footerButtons[0].top() - 881, 1000 - l.footerButtons[3].bottom(), 0.01);
}

TEST_F(PanelDrawn, TheSelectedTabApplyAndTestFireInTheirColours)
{
    select(store.buttons()[67]);
    makePanel();
    panel->show();
    const QImage img = draw();
    saveScreenshot(img, "panel_400x1000.png");

    const QColor accent = PanelStyle::accentRed();
    const QRectF trig = tab(0);
    EXPECT_TRUE(near(pixel(img, {trig.left() + 4, trig.center().y()}), accent));
    const QRectF ctrl = tab(1);
    // Two layers: the row's white at 10 % over the column, then the tab's own 6 % over that
    // result.
    EXPECT_TRUE(near(pixel(img, {ctrl.left() + 4, ctrl.center().y()}),
                     blend(blend(columnColor(), Qt::white, 0.1), Qt::white, 0.06)))
        << "an idle tab on white at 6 % over the row's 10 %";

    // Reads a point 5 pixels inside the left edge, where the fill shows and the centred caption
    // does not reach.
    auto probe = [&](ButtonAssignPanel::FooterButton which) {
        const QRectF r = panel->footerButton(which)->geometry();
        return pixel(img, {r.left() + 5, r.center().y()});
    };
    EXPECT_TRUE(near(probe(ButtonAssignPanel::FooterButton::Apply), accent));
    EXPECT_TRUE(near(probe(ButtonAssignPanel::FooterButton::TestFire), paint::palette::yellow()));
    EXPECT_TRUE(near(probe(ButtonAssignPanel::FooterButton::Cancel), blend(columnColor(), Qt::white, 0.15)));
    // Button 67 reads PAD 8, so the number shown is not simply the index plus one.
    EXPECT_EQ(panel->padButton()->text(), "PAD 8");

    // Each section title: a divider on the accent, then the title.
    PanelSectionHeader* mode = panel->sectionHeaders().first();
    const QPointF line = at(mode, {mode->width() / 2.0, mode->dividerRect().top()});
    // The divider is white at 10 % over the accent at 80 %; the wide tolerance allows for a line
    // this thin.
    EXPECT_TRUE(near(pixel(img, line), blend(blend(columnColor(), accent, 0.8), Qt::white, 0.1), 12));
}

TEST_F(PanelDrawn, EachModeShowsItsSlots)
{
    QList<QPushButton*> made;
    for (int i = 0; i < panelSlotCount; ++i)
        parts.addSection(PanelSlot(i), buttonSection(panelSlotName(PanelSlot(i)), 30, &made));
    select(store.buttons()[0]);
    makePanel();
    panel->show();
    // Each slot's factory has run exactly once, also for the slots the current mode hides.
    ASSERT_EQ(made.size(), panelSlotCount);

    // TRIGGER comes last, so its click has to bring back a block that the rows before it have
    // hidden.
    const struct {
        int tab;
        const char* mode;
        PanelSlot function;
        bool debounce;
    } rows[] = {
        {1, "CONTROL", PanelSlot::ControlContent, true}, {2, "MONITOR", PanelSlot::MonitorContent, false},
        {3, "WORKSPACE", PanelSlot::WorkspaceContent, false}, {4, "TRACKPAD", PanelSlot::TrackpadContent, false},
        {0, "TRIGGER", PanelSlot::TriggerBlock, true},
    };
    const PanelSlot functions[] = {PanelSlot::TriggerBlock, PanelSlot::ControlContent, PanelSlot::MonitorContent,
                                   PanelSlot::WorkspaceContent, PanelSlot::TrackpadContent};
    for (const auto& r : rows) {
        click(*panel, tab(r.tab).center());
        EXPECT_EQ(model.selectedMode(), r.mode);
        // Every function slot is checked against the one expected, so a slot left over from the
        // previous mode fails too.
        for (PanelSlot f : functions)
            EXPECT_EQ(panel->slotWidget(f)->isVisibleTo(panel.get()), f == r.function) << r.mode;
        EXPECT_EQ(panel->slotWidget(PanelSlot::Debounce)->isVisibleTo(panel.get()), r.debounce) << r.mode;
        EXPECT_TRUE(panel->slotWidget(PanelSlot::IconDesign)->isVisibleTo(panel.get()));
        EXPECT_TRUE(panel->slotWidget(PanelSlot::ColorStyle)->isVisibleTo(panel.get()));
    }

    // Any other word shows no FUNCTION content and no DEBOUNCE.
    editor.setSelectedPanelMode("VIEW");
    // No tab stands for this word, so none is selected.
    EXPECT_EQ(panel->modeTabs()->currentIndex(), -1);
    for (PanelSlot f : functions)
        EXPECT_FALSE(panel->slotWidget(f)->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->slotWidget(PanelSlot::Debounce)->isVisibleTo(panel.get()));
}

TEST_F(PanelDrawn, ASlotNobodyFilledShowsItsName)
{
    select(store.buttons()[0]);
    makePanel();
    auto* placeholder = qobject_cast<PanelSlotPlaceholder*>(panel->slotWidget(PanelSlot::IconDesign));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->name(), panelSlotName(PanelSlot::IconDesign));
}

TEST_F(PanelDrawn, AnchorsAreStoredOnTheNextTurnAndFollowScrollAndResize)
{
    QList<QPushButton*> made;
    parts.addSection(PanelSlot::ColorStyle, buttonSection("Colours", 60, &made, PanelAnchor::ColorPicker));
    QList<std::function<void()>> posted;
    select(store.buttons()[0]);
    makePanel({400, 500});
    // Collects the steps the panel would post, so the test decides when they run. It is set before
    // show(), ahead of the first layout of the visible panel.
    panel->setAnchorPoster([&](std::function<void()> step) { posted << std::move(step); });
    panel->show();
    QApplication::processEvents();
    EXPECT_EQ(model.anchorRect(PanelAnchor::ColorPicker), QRectF()) << "nothing stored inside the layout pass";

    auto runPosted = [&] {
        // Takes the list out before running it: a step that posts another one adds to the new
        // list, which waits for the next call, and does not change the one being walked.
        const auto steps = std::exchange(posted, {});
        for (const auto& step : steps)
            step();
    };
    runPosted();
    QPushButton* row = made.first();
    EXPECT_EQ(model.anchorRect(PanelAnchor::ColorPicker), QRectF(at(row, {0, 0}), QSizeF(row->size())));
    EXPECT_EQ(model.anchorRect(PanelAnchor::PadDrawer), panel->padButton()->geometry());
    // An anchor nobody reported keeps its empty rectangle.
    EXPECT_EQ(model.anchorRect(PanelAnchor::MonitorDrawer), QRectF()) << "a control never shown";

    const QRectF before = model.anchorRect(PanelAnchor::ColorPicker);
    panel->scrollArea()->setScrollOffset(40);
    QApplication::processEvents();
    runPosted();
    // Scrolling by 40 moves the row up by 40 in the panel, and the stored rectangle with it.
    EXPECT_EQ(model.anchorRect(PanelAnchor::ColorPicker), before.translated(0, -40));

    panel->resize(300, 500);
    QApplication::processEvents();
    runPosted();
    EXPECT_EQ(model.anchorRect(PanelAnchor::ColorPicker).width(), row->width());
    // 300 less the same two margins of 16.
    EXPECT_EQ(model.anchorRect(PanelAnchor::PadDrawer).width(), 268);
}

TEST_F(PanelDrawn, TheOverlayStacksItsViewsAndTakesClicksOnlyOnThem)
{
    select(store.buttons()[0]);
    makePanel();
    panel->show();
    PanelOverlayLayer* overlay = panel->overlay();
    EXPECT_FALSE(overlay->isVisible()) << "nothing open: clicks reach the panel";
    EXPECT_FALSE(overlay->escapeEnabled());

    // Opened as Icon, ColorPicker, App, yet stacked below as App, ColorPicker, Icon: the stacking
    // does not follow the order of opening.
    model.setDrawerOpen(PanelDrawer::Icon, true);
    model.setDrawerOpen(PanelDrawer::ColorPicker, true);
    model.setDrawerOpen(PanelDrawer::App, true);
    model.setShowClearConfirm(true);
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->escapeEnabled());
    ASSERT_NE(overlay->dimmingMask(), nullptr);
    EXPECT_FALSE(overlay->dimmingMask()->hitArea().isEmpty());
    QList<QWidget*> order;
    // Qt keeps child widgets in stacking order, the lowest first, so this list reads from back to
    // front. Hidden children are left out.
    for (QObject* child : overlay->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden())
            order << w;
    // The mask, three drawers and the confirmation.
    ASSERT_EQ(order.size(), 5);
    EXPECT_EQ(order[0], overlay->dimmingMask());
    EXPECT_EQ(order[1], overlay->drawerView(PanelDrawer::App));
    EXPECT_EQ(order[2], overlay->drawerView(PanelDrawer::ColorPicker));
    EXPECT_EQ(order[3], overlay->drawerView(PanelDrawer::Icon));
    EXPECT_EQ(order[4], overlay->clearConfirm()) << "the confirmation above every drawer";
    EXPECT_EQ(overlay->clearConfirm()->geometry(), panel->rect()) << "it fills the panel";

    // Made anew at every opening.
    QPointer<QWidget> icon = overlay->drawerView(PanelDrawer::Icon);
    model.setDrawerOpen(PanelDrawer::Icon, false);
    EXPECT_EQ(overlay->drawerView(PanelDrawer::Icon), nullptr);
    model.setDrawerOpen(PanelDrawer::Icon, true);
    // Deferred deletions wait for the event loop to get back to its level, so they are sent by
    // hand here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(icon.isNull());
    EXPECT_NE(overlay->drawerView(PanelDrawer::Icon), nullptr);

    model.closeAllDrawers();
    model.setShowClearConfirm(false);
    QApplication::processEvents();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->dimmingMask(), nullptr);
}

TEST_F(PanelDrawn, APickerRegisteredForItsFlagIsMadeWithTheModelAndLayer)
{
    int made = 0;
    // The factory records that it ran and checks what it was given; its widget covers only the
    // part of the panel from y 300 to 500.
    parts.addDrawer(PanelDrawer::Monitor, [&](PanelPartContext& context, QWidget* layer) {
        ++made;
        EXPECT_EQ(&context.model, &model);
        EXPECT_EQ(layer, context.panel.overlay());
        auto* w = new QWidget(layer);
        w->setGeometry(0, 300, 400, 200);
        return w;
    });
    select(store.buttons()[0]);
    makePanel();
    panel->show();
    model.setDrawerOpen(PanelDrawer::Monitor, true);
    // Setting the flag makes the view at once, before any events are processed.
    EXPECT_EQ(made, 1);
    QApplication::processEvents();
    // The point lies inside the picker's rectangle, so the overlay takes the click there.
    EXPECT_TRUE(panel->overlay()->hitArea().contains(QPoint(200, 400)));
}

} // namespace
} // namespace kestrune::test
