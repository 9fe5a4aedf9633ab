#include "DrawerViewFixture.h"
#include "pickers/MonitorDrawerOverlay.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/MenuPicker.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kestrune;
using namespace kestrune::test;

namespace {

struct MonitorOnLayer {
    LayerStandIn layer;
    PanelDraft panel;
    // The drawer starts 5 below this rectangle: 60 + 40 + 5 gives the top of 105. Its left edge
    // stays at 0, not at the trigger's 16.
    QRectF trigger {16, 60, 200, 40};
    bool closed = false;
    QStringList volumes;
    MonitorDrawerOverlay* drawer = nullptr;

    explicit MonitorOnLayer(const QString& url, QStringList mounted = {})
        : volumes(std::move(mounted))
    {
        panel.record = PanelDraft::pad(url);
        // The trigger is read through a callback, so a later change to the field is seen at the
        // next layout. Closing only sets the flag; the drawer itself stays.
        CatalogueDrawerView::Frame frame {[this] { return trigger; }, [this] { closed = true; }, accentRed()};
        drawer = new MonitorDrawerOverlay(panel.hooks(), frame, &layer, [this] { return volumes; });
        // Set after the drawer is made, since the lambda uses the pointer.
        panel.announce = [this] { drawer->draftChanged(); };
        drawer->show();
        // Qt reports a widget as visible only when its ancestors are shown too, so the isVisible()
        // checks depend on this.
        layer.show();
    }
    QImage image() { return render(layer); }
};

} // namespace

TEST(MonitorDrawerView, FrameAndMarkingOnThePanelsLayer)
{
    MonitorOnLayer m("sys://monitor/cpu?format=bar&interval=10");
    EXPECT_EQ(m.drawer->geometry(), QRect(0, 105, 365, 540));
    const QImage img = m.image();
    saveScreenshot(img, "monitor_drawer_cpu.png");

    // The drawer covers rows 105 to 644. The samples at 103 and 647 lie outside and stay white,
    // while 106 and 643 lie just inside the border.
    EXPECT_TRUE(near(pixel(img, {180, 103}), Qt::white));
    EXPECT_TRUE(near(pixel(img, {180, 106}), drawerFill(), 6));
    EXPECT_TRUE(near(pixel(img, {180, 643}), drawerFill(), 6));
    EXPECT_TRUE(near(pixel(img, {180, 647}), Qt::white));
    // The border over the fill, on the straight edges.
    EXPECT_TRUE(near(pixel(img, {0, 400}), blend(drawerFill(), accentRed(), 0.5), 12));
    EXPECT_TRUE(near(pixel(img, {364, 400}), blend(drawerFill(), accentRed(), 0.5), 12));
    EXPECT_TRUE(near(pixel(img, {180, 644}), blend(drawerFill(), accentRed(), 0.5), 12));

    DrawerRowList& categories = *m.drawer->categoryList();
    DrawerRowList& options = *m.drawer->optionList();
    // Asserted, not expected, because the samples below index into these rows.
    ASSERT_EQ(categories.rows().size(), 12);
    ASSERT_EQ(options.rows().size(), 10);
    // "CPU\nAVR" is the third category, "1: Bar" the first option.
    EXPECT_TRUE(near(pixel(img, rowPoint(categories, m.layer, 2)), blend(categoryColumnFill(), accentRed(), 0.8), 8));
    // An unmarked row still carries a 20 % tint, so a mark shows as a stronger tint, 80 % for
    // categories and 90 % for options.
    EXPECT_TRUE(near(pixel(img, rowPoint(categories, m.layer, 3)), blend(categoryColumnFill(), accentRed(), 0.2), 8));
    EXPECT_TRUE(near(pixel(img, rowPoint(options, m.layer, 0)), blend(drawerFill(), accentRed(), 0.9), 8));
    EXPECT_TRUE(near(pixel(img, rowPoint(options, m.layer, 1)), blend(drawerFill(), accentRed(), 0.2), 8));
    // The category column is 40 % of the width inside the padding.
    EXPECT_NEAR(m.drawer->categoryColumn().width(), 0.4 * 349, 1);

    // No time zone or volume for a gauge; the interval is open.
    EXPECT_TRUE(m.drawer->intervalMenu()->isEnabled());
    EXPECT_EQ(m.drawer->intervalMenu()->displayedTitle(), "10s");
    EXPECT_FALSE(m.drawer->timezoneMenu()->isVisible());
    EXPECT_FALSE(m.drawer->volumeMenu()->isVisible());
}

TEST(MonitorDrawerView, FollowsTheCategoryAndTheLayer)
{
    MonitorOnLayer m("", {"Data", "Backup"});
    // An empty URL opens on the digital clock.
    EXPECT_EQ(m.drawer->geometry(), QRect(0, 105, 365, 581)); // a clock's 612 capped
    EXPECT_FALSE(m.drawer->intervalMenu()->isEnabled());
    EXPECT_EQ(m.drawer->intervalMenu()->displayedTitle(), "2s");
    EXPECT_TRUE(m.drawer->timezoneMenu()->isVisible());
    EXPECT_EQ(m.drawer->timezoneMenu()->displayedTitle(), "Local Time");

    // The bar is wider than the panel: the time zone goes onto a second row,
    // every caption whole and every control inside the drawer.
    const QRect content = m.drawer->rect().adjusted(8, 8, -8, -8);
    const QFont caption = paint::font(paint::FontDesign::Default, 15, paint::FontWeight::Bold);
    expectBarWhole(*m.drawer->settingsBar(), content, caption);
    // Starting below the interval menu's bottom edge is what proves the second row.
    EXPECT_GT(m.drawer->timezoneMenu()->y(), m.drawer->intervalMenu()->geometry().bottom());

    m.drawer->model().setSelectedCategoryName("DISK");
    EXPECT_TRUE(m.drawer->volumeMenu()->isVisible());
    EXPECT_FALSE(m.drawer->timezoneMenu()->isVisible());
    EXPECT_EQ(m.drawer->volumeMenu()->displayedTitle(), "Data");
    // Measured again because the volume menu has taken the time zone's place in the bar.
    expectBarWhole(*m.drawer->settingsBar(), content, caption);
    EXPECT_EQ(m.drawer->height(), 540);
    m.drawer->model().setSelectedCategoryName("VU\nMETER");
    // 756 is capped to the same 581 as the clock, while DISK's 540 fits below the cap.
    EXPECT_EQ(m.drawer->height(), 581);

    // The panel shrinks and the anchor moves: the drawer follows.
    m.trigger = {16, 400, 200, 40};
    // The trigger is moved first, so the layout caused by the resize reads the new one.
    m.layer.resize(365, 500);
    // The top is 400 + 40 + 5. Only 55 of the layer's 500 remain below it, yet the drawer keeps a
    // height of 120 and runs past the bottom edge.
    EXPECT_EQ(m.drawer->geometry(), QRect(0, 445, 365, 120));
    EXPECT_EQ(m.panel.events, QStringList());

    m.drawer->closeButton()->click();
    EXPECT_TRUE(m.closed);
    EXPECT_EQ(m.panel.events, QStringList());
}

TEST(MonitorDrawerView, ClicksPickCategoriesAndOptions)
{
    MonitorOnLayer m("");
    click(m.layer, rowPoint(*m.drawer->categoryList(), m.layer, 4)); // "GPU"
    EXPECT_EQ(m.drawer->model().selectedCategoryName(), "GPU");
    // Choosing a category is browsing only; the draft changes with an option.
    EXPECT_EQ(m.panel.events, QStringList());
    click(m.layer, rowPoint(*m.drawer->optionList(), m.layer, 2)); // "3: Dots"
    EXPECT_EQ(m.panel.events, QStringList({"write sys://monitor/gpu?format=dots&interval=2", "apply"}));
    EXPECT_FALSE(m.closed);
    // 0.9 is the marked fill, so the row shows the pick while the drawer is still open.
    EXPECT_EQ(m.drawer->optionList()->rows()[2].fillOpacity, 0.9);
}
