#include "DrawerViewFixture.h"
#include "pickers/ControlDrawerOverlay.h"
#include "support/Wait.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/MenuPicker.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/SegmentedControl.h"
#include "paint/Pens.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// A view that asks for the height it is told to.
struct TallView : QWidget {
    using QWidget::QWidget;
    // In Qt, -1 means no height preference. A test that changes the value has to call
    // updateGeometry() afterwards, because the layout is not told of the change otherwise.
    int wanted = -1;
    int heightForWidth(int) const override { return wanted; }
};

// An editor in the CUSTOM column: a script the test sets, saved as the
// panel's macro editor saves it.
struct ScriptEditor {
    // Read when the editor saves, not when it is made, so a test can set it after the drawer has
    // opened.
    QString script;
    int made = 0;
    // Becomes null when the view is deleted, instead of dangling.
    QPointer<TallView> view;

    // The factory and its save callback hold this, so the editor object must outlive their use.
    // The draft is copied into the callback, which runs long after the factory call has returned.
    ControlCustomEditorFactory factory()
    {
        return [this](const DrawerDraft& draft, QWidget* parent) {
            ++made;
            view = new TallView(parent);
            return ControlCustomEditor {view, [this, draft] {
                                            ButtonConfig d = draft.read();
                                            // Starting from the current draft keeps the fields
                                            // that are not set here. That is why an empty script
                                            // changes the URL but leaves the label as it was.
                                            if (script.isEmpty()) {
                                                d.actionURL = QStringLiteral("sys://control");
                                            } else {
                                                d.actionURL = "sys://macro?custom=true&script=" + script;
                                                d.label = QStringLiteral("CUSTOM\nMACRO");
                                            }
                                            // Write first, then apply: the tests compare the two
                                            // events in this order.
                                            draft.write(d);
                                            draft.applyDraft();
                                        }};
        };
    }
};

struct ControlOnLayer {
    LayerStandIn layer;
    PanelDraft panel;
    QRectF trigger;
    bool closed = false;
    ScriptEditor editor;
    // A child of the layer, so Qt deletes it along with the layer and nothing here does.
    ControlDrawerOverlay* drawer = nullptr;

    explicit ControlOnLayer(const QString& url, QSize layerSize = {365, 700}, QRectF anchor = {})
        : layer(layerSize)
        , trigger(anchor)
    {
        // The draft is filled before the overlay is built on it. announce is set only after
        // construction, because it calls the overlay.
        panel.record = PanelDraft::pad(url);
        // The trigger is read through a hook, and the default empty rectangle stands for no
        // trigger. Closing only sets the flag, so a test can go on using the overlay afterwards.
        CatalogueDrawerView::Frame frame {[this] { return trigger; }, [this] { closed = true; }, accentRed()};
        drawer = new ControlDrawerOverlay(panel.hooks(), frame, &layer, editor.factory(), [] { return 2; });
        panel.announce = [this] { drawer->draftChanged(); };
        drawer->show();
        layer.show();
    }
    QImage image() { return render(layer); }
};

} // namespace

TEST(ControlDrawerView, FrameBarAndMarkingWithNoTrigger)
{
    ControlOnLayer m("sys://dimmer?target=2&type=rotary_dj", {365, 600});
    // 0.28 x 600 = 168; 0.98 x 600 - 168 = 420 caps the dimmer's 450.
    EXPECT_EQ(m.drawer->geometry(), QRect(0, 168, 365, 420));
    const QImage img = m.image();
    saveScreenshot(img, "control_drawer_dimmer.png");
    // Samples two pixels either side of the top edge at 168: white layer above, drawer fill below.
    // The left edge, at x 0, carries the accent at half strength.
    EXPECT_TRUE(near(pixel(img, {180, 166}), Qt::white));
    EXPECT_TRUE(near(pixel(img, {180, 170}), drawerFill(), 6));
    EXPECT_TRUE(near(pixel(img, {0, 400}), blend(drawerFill(), accentRed(), 0.5), 12));

    DrawerRowList& categories = *m.drawer->categoryList();
    DrawerRowList& options = *m.drawer->optionList();
    ASSERT_EQ(categories.rows().size(), 9);
    // Row 0, the selected category, is tinted at 0.8 and an unselected one at 0.2, both over the
    // category column's own fill.
    EXPECT_TRUE(near(pixel(img, rowPoint(categories, m.layer, 0)), blend(categoryColumnFill(), accentRed(), 0.8), 8));
    EXPECT_TRUE(near(pixel(img, rowPoint(categories, m.layer, 1)), blend(categoryColumnFill(), accentRed(), 0.2), 8));
    // The marked option is recognised by its fill opacity of 0.9. Starting from -1 lets the
    // assertion below stop the test before a missing mark is used as an index.
    int marked = -1;
    for (int i = 0; i < options.rows().size(); ++i)
        if (options.rows()[i].fillOpacity == 0.9)
            marked = i;
    ASSERT_GE(marked, 0);
    EXPECT_EQ(options.rows()[marked].text, "DJ Mixer");
    EXPECT_TRUE(near(pixel(img, rowPoint(options, m.layer, marked)), blend(drawerFill(), accentRed(), 0.9), 8));
    // An unmarked row is needed for comparison, so row 1 is taken only when row 0 is the marked
    // one.
    EXPECT_TRUE(near(pixel(img, rowPoint(options, m.layer, marked == 0 ? 1 : 0)), blend(drawerFill(), accentRed(), 0.2), 8));

    EXPECT_TRUE(m.drawer->displayMenu()->isVisible());
    EXPECT_EQ(m.drawer->displayMenu()->displayedTitle(), "Display 2");
    EXPECT_EQ(m.drawer->displayMenu()->count(), 3); // ALL and the two screens
    EXPECT_FALSE(m.drawer->axisSegments()->isVisible());
    EXPECT_FALSE(m.drawer->applyButton()->isVisible());
    EXPECT_EQ(m.panel.events, QStringList());
}

TEST(ControlDrawerView, TheScrollBarShowsTheDraftAndKeepsEveryControlInside)
{
    ControlOnLayer m("sys://scroll?axis=y&direction=ccw_plus&dpi=2.0", {365, 700}, {16, 60, 200, 40});
    // The trigger ends at 60 + 40 = 100 and the drawer starts 5 below it. In a layer 700 high the
    // scroll category's full 450 fits.
    EXPECT_EQ(m.drawer->geometry(), QRect(0, 105, 365, 450));
    // Index 1 is y on the axis control and ccw_plus on the direction control, both read from the
    // draft's URL.
    EXPECT_EQ(m.drawer->axisSegments()->currentIndex(), 1);
    EXPECT_EQ(m.drawer->directionSegments()->currentIndex(), 1);
    EXPECT_EQ(m.drawer->dpiMenu()->displayedTitle(), "2.0x");
    EXPECT_FALSE(m.drawer->displayMenu()->isVisible());
    saveScreenshot(m.image(), "control_drawer_scroll.png");

    // The bar needs more than the panel's width: it flows onto a second row,
    // no caption dropped and no control cut.
    const QRect content = m.drawer->rect().adjusted(8, 8, -8, -8);
    expectBarWhole(*m.drawer->settingsBar(), content, paint::font(paint::FontDesign::Default, 13, paint::FontWeight::Bold));
    for (QWidget* w : {static_cast<QWidget*>(m.drawer->axisSegments()),
                       static_cast<QWidget*>(m.drawer->directionSegments()), static_cast<QWidget*>(m.drawer->dpiMenu())}) {
        // geometry() is relative to the bar, so the bar's position is added before comparing with
        // the overlay's content rectangle.
        const QRect r = w->geometry().translated(m.drawer->settingsBar()->pos());
        EXPECT_TRUE(content.contains(r)) << r.x() << "+" << r.width();
        // A control squeezed to almost nothing would still lie inside, hence the minimum width.
        EXPECT_GT(r.width(), 40);
    }
}

TEST(ControlDrawerView, CustomEditorAppliesBeforeClosingAndCloseSavesNothing)
{
    struct Case {
        QString script;
        QString url;
        QString label;
    };
    for (const Case& c : {Case {"a", "sys://macro?custom=true&script=a", "CUSTOM\nMACRO"},
                          Case {"", "sys://control", "Old"}}) {
        SCOPED_TRACE(c.script.toStdString());
        ControlOnLayer m("sys://macro?custom=true&script=old", {365, 600});
        EXPECT_EQ(m.drawer->height(), 380);
        ASSERT_NE(m.drawer->customEditor(), nullptr);
        // The editor's scroll area fills the option column less 6 on each side, and the option
        // list is hidden in its favour.
        EXPECT_EQ(m.drawer->contentArea()->geometry(), m.drawer->optionColumn().adjusted(6, 6, -6, -6).toRect());
        EXPECT_EQ(m.drawer->contentArea()->widget(), m.drawer->customEditor());
        EXPECT_EQ(m.drawer->customEditor()->width(), m.drawer->contentArea()->width());
        EXPECT_FALSE(m.drawer->optionArea()->isVisible());
        EXPECT_TRUE(m.drawer->applyButton()->isVisible());
        // Close is the quiet button beside Apply.
        EXPECT_EQ(m.drawer->closeButton()->buttonStyle().fill, paint::withOpacity(Qt::white, 0.15));
        EXPECT_LT(m.drawer->closeButton()->x(), m.drawer->applyButton()->x());

        // Set only now, with the drawer already open, so the click has to fetch it through the
        // save callback. Exactly one write and one apply are allowed, and the drawer has to close
        // as well.
        m.editor.script = c.script;
        m.drawer->applyButton()->click();
        EXPECT_TRUE(m.closed);
        EXPECT_EQ(m.panel.events, QStringList({"write " + c.url, "apply"}));
        EXPECT_EQ(m.panel.record.label, c.label);
    }

    ControlOnLayer m("sys://shortcut?custom=true&key=a");
    // A script that Apply would have saved, so the empty event list shows that Close skips the
    // save callback.
    m.editor.script = "x";
    m.drawer->closeButton()->click();
    EXPECT_TRUE(m.closed);
    EXPECT_EQ(m.panel.events, QStringList());

    // Leaving the category drops the editor; coming back makes a new one.
    const QPointer<QWidget> first = m.drawer->customEditor();
    m.drawer->model().setSelectedCategoryName("SYSTEM\nVOL");
    EXPECT_EQ(m.drawer->customEditor(), nullptr);
    EXPECT_TRUE(m.drawer->optionArea()->isVisible());
    // Outside the custom category Close takes the accent fill again.
    EXPECT_EQ(m.drawer->closeButton()->buttonStyle().fill, paint::withOpacity(accentRed(), 0.8));
    m.drawer->model().setSelectedCategoryName("CUSTOM\nSHORTCUT");
    // One editor was made at opening and one on return. first is a QPointer, so the comparison
    // holds whether or not the old view has been deleted yet.
    EXPECT_EQ(m.editor.made, 2);
    EXPECT_NE(m.drawer->customEditor(), first.data());
}

TEST(ControlDrawerView, AnEditorTallerThanItsColumnScrollsThere)
{
    ControlOnLayer m("sys://macro?custom=true&script=old", {365, 600});
    controls::ScrollArea* area = m.drawer->contentArea();
    ASSERT_NE(m.editor.view, nullptr);
    ASSERT_EQ(area->widget(), m.editor.view.data());
    // Taken before the view grows, as the later heights and the scroll range are measured against
    // it.
    const QSize box = area->size();
    EXPECT_EQ(m.editor.view->size(), box) << "a view that asks for nothing fills the column";

    // Asking for more (the macro prompt coming up) makes the column scroll
    // rather than lose the view's bottom under the footer.
    m.editor.view->wanted = box.height() + 200;
    m.editor.view->updateGeometry();
    // updateGeometry() only posts a layout request, which is handled later by the event loop, so
    // the new height has to be waited for.
    ASSERT_TRUE(waitFor([&] { return m.editor.view->height() == box.height() + 200; }, 5000));
    EXPECT_EQ(m.editor.view->width(), box.width());
    // Content height less visible height: (box + 200) - box = 200. At that offset the view's lower
    // edge lies exactly on the area's.
    EXPECT_EQ(area->maximumScrollOffset(), 200);
    area->setScrollOffset(200);
    EXPECT_EQ(m.editor.view->mapTo(area, QPoint(0, m.editor.view->height())).y(), box.height());

    // A wish below the column's height does not shrink the view: it goes back to filling the
    // column, and nothing is left to scroll.
    m.editor.view->wanted = 10;
    m.editor.view->updateGeometry();
    ASSERT_TRUE(waitFor([&] { return m.editor.view->height() == box.height(); }, 5000));
    EXPECT_EQ(area->maximumScrollOffset(), 0);
}

TEST(ControlDrawerView, ClicksPickCategoriesOptionsAndSettings)
{
    ControlOnLayer m("https://example.org");
    EXPECT_EQ(m.drawer->model().selectedCategoryName(), "DISPLAY\nDIMMER");
    click(m.layer, rowPoint(*m.drawer->categoryList(), m.layer, 2)); // "SYSTEM\nVOL"
    EXPECT_EQ(m.drawer->model().selectedCategoryName(), "SYSTEM\nVOL");
    EXPECT_EQ(m.drawer->height(), 406);
    // Browsing categories is not an edit: the selection and the height change, but the draft sees
    // neither a write nor an apply.
    EXPECT_EQ(m.panel.events, QStringList());

    click(m.layer, rowPoint(*m.drawer->categoryList(), m.layer, 1)); // "SCROLL\n(X / Y)"
    click(m.layer, rowPoint(*m.drawer->optionList(), m.layer, 0));
    // One write and one apply. The URL carries the default axis, direction and dpi, since no
    // scroll draft has been read, and the drawer stays open after the choice.
    ASSERT_EQ(m.panel.events.size(), 2);
    EXPECT_TRUE(m.panel.record.actionURL.startsWith("sys://scroll?axis=x&dir=cw_plus&dpi=1.0&type="));
    EXPECT_EQ(m.panel.record.emoji, "");
    EXPECT_FALSE(m.closed);

    // A segment rewrites the scroll URL in the draft.
    const QRectF y = m.drawer->axisSegments()->segmentRect(1);
    // segmentRect() is in the control's own coordinates while the click goes to the layer, so the
    // point is mapped across.
    click(m.layer, QPointF(m.drawer->axisSegments()->mapTo(&m.layer, y.center().toPoint())));
    EXPECT_EQ(m.drawer->axisSegments()->currentIndex(), 1);
    EXPECT_TRUE(m.panel.record.actionURL.startsWith("sys://scroll?axis=y&"));
    EXPECT_EQ(m.panel.record.label, "Y Scroll");
    // One apply came from the row and one from the segment.
    EXPECT_EQ(m.panel.applies(), 2);
}

TEST(ControlDrawerView, WithoutAnEditorTheCustomColumnSaysSo)
{
    LayerStandIn layer;
    PanelDraft panel;
    panel.record = PanelDraft::pad("sys://macro?custom=true&script=a");
    bool closed = false;
    // The editor factory and the screen count are left out, so the overlay runs on its defaults
    // for both.
    auto* drawer = new ControlDrawerOverlay(panel.hooks(), {[] { return QRectF(); }, [&] { closed = true; }, accentRed()},
                                            &layer);
    drawer->show();
    layer.show();
    const QImage img = render(layer);
    saveScreenshot(img, "control_drawer_custom.png");
    // Searches the whole option column for the message's grey instead of testing one pixel, so the
    // check does not depend on where the glyphs fall. The wide tolerance allows for their smoothed
    // edges.
    EXPECT_TRUE(anyPixelNear(img, drawer->optionColumn().translated(drawer->pos()), QColor(142, 142, 147), 60));
    EXPECT_FALSE(drawer->applyButton()->isVisible());
    // Close has to work here too, and without an editor it still leaves the draft untouched.
    drawer->closeButton()->click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(panel.events, QStringList());
}
