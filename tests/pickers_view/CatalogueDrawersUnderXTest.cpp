// The MONITOR and CONTROL drawers as the host registers them, in the
// assign panel on a private X server: its picker buttons open them, real
// clicks on their rows, menus and segments write the editor's draft, and
// their own buttons close them.
#include "panel_view/PanelViewSupport.h"

#include "pickers/ControlDrawerOverlay.h"
#include "pickers/MonitorDrawerOverlay.h"
#include "pickers/PanelDrawers.h"
#include "support/UnderXFixture.h"
#include "widgets/controls/MenuPicker.h"
#include "panel/PickerButtonSection.h"
#include "panel/ShortcutCustomUI.h"
#include "widgets/controls/TextArea.h"

#include <QMenu>

namespace kestrune::test {
namespace {

// Opens a picker drawer in a shown panel with real clicks and follows each choice into the draft's
// action URL and label. A test fills parts, has showPanel build the panel around one pad with a
// given URL, gets the drawer from open(), and then acts through rowAt, pickFromMenu and type.
// Input travels through the X server and comes back as events, so a step's effect is awaited with
// waitFor before the next step relies on it. The results are read from draft(), the model and the
// writes counter, which has to stay at 0 throughout.
class CatalogueDrawersUnderX : public UnderXTest, protected PanelViewFixture {
protected:
    // Call this after registerPickerDrawers, because the panel is built here from whatever parts
    // holds by then. The ASSERT at the end leaves just this helper, so a test goes on after a
    // failure here and stops at its own check of the drawer.
    void showPanel(const QString& url)
    {
        ButtonConfig pad = store.buttons()[4];
        // The URL is set on a copy of the pad before it is selected, so the stored button keeps
        // its own.
        pad.actionURL = url;
        select(pad);
        parts.addSection(PanelSlot::ControlContent, makeControlSection);
        parts.addSection(PanelSlot::MonitorContent, makeMonitorSection);
        makePanel({380, 800});
        ASSERT_TRUE(showAt(*panel, {100, 50}));
    }
    // Opens the drawer as the user does, with a click on the mode's picker
    // button; the drawer opens 5 under it.
    template <typename Drawer>
    Drawer* open(PanelDrawer which)
    {
        // Any value other than Monitor falls to the Control slot. A further drawer kind needs its
        // own case here, or open() clicks the Control button and then waits for a view that click
        // does not bring.
        const PanelSlot slot = which == PanelDrawer::Monitor ? PanelSlot::MonitorContent : PanelSlot::ControlContent;
        auto* section = qobject_cast<PickerButtonSection*>(panel->slotWidget(slot));
        // EXPECT with an early return stands in for ASSERT, which cannot be used in a function
        // that returns a value. Callers check the returned pointer themselves.
        EXPECT_NE(section, nullptr);
        if (!section)
            return nullptr;
        EXPECT_TRUE(waitFor([&] { return section->button()->isVisible(); }, 3000));
        clickAt(global(*section->button(), QRectF(section->button()->rect()).center()));
        EXPECT_TRUE(waitFor([&] { return panel->overlay()->drawerView(which) != nullptr; }, 3000));
        // The cast gives null when the view is of another class than Drawer, so a wrong pairing of
        // template argument and enum value is reported here.
        auto* d = qobject_cast<Drawer*>(panel->overlay()->drawerView(which));
        EXPECT_NE(d, nullptr);
        if (d) {
            EXPECT_TRUE(waitFor([&] { return d->isVisible(); }, 3000));
            QWidget* button = section->button();
            // The y of QPoint(0, height) is the first line below the button. A button at global y
            // 300 that is 24 high expects the drawer at 329, and 328 to 330 pass.
            EXPECT_NEAR(d->mapToGlobal(QPoint(0, 0)).y(), button->mapToGlobal(QPoint(0, button->height())).y() + 5, 1);
        }
        return d;
    }
    // A row of a drawer's list, in global coordinates.
    QPointF rowAt(DrawerRowList& list, int row)
    {
        // The rects are worked out for the list's present width. The row is not range-checked, so
        // it must be below the number of rows.
        const QRectF r = list.rowRects(list.width())[size_t(row)];
        return global(list, QPointF(r.left() + 20, r.center().y()));
    }
    // The item is an index into the menu's actions, counted from 0, and a separator would count as
    // one too.
    void pickFromMenu(controls::MenuPicker& menu, int item)
    {
        clickAt(global(menu, QRectF(menu.rect()).center()));
        // menu() is null while no menu is open, so the pointer is tested before its visibility.
        ASSERT_TRUE(waitFor([&] { return menu.menu() && menu.menu()->isVisible(); }, 3000));
        QMenu* m = menu.menu();
        const QRect r = m->actionGeometry(m->actions()[item]);
        // The popup is a window of its own, so the point is mapped through the menu and not
        // through the picker.
        clickAt(QPointF(m->mapToGlobal(r.center())));
        // An open popup takes the mouse, so the next click has to wait until this one is gone.
        ASSERT_TRUE(waitFor([&] { return !menu.menu(); }, 3000));
    }
    // Posts a press with its release, as a key left down would repeat. Nothing is awaited here:
    // the caller waits for the text to change.
    static void type(uint16_t macKeyCode)
    {
        InputSynth::shared().postKey(macKeyCode, true, 0);
        InputSynth::shared().postKey(macKeyCode, false, 0);
    }
};

TEST_F(CatalogueDrawersUnderX, MonitorPicksAnOptionIntoTheDraftAndCloses)
{
    registerPickerDrawers(parts);
    // The format and interval differ from the values picked later, so each change shows up in the
    // URL by itself.
    showPanel("sys://monitor/cpu?format=bar&interval=10");
    auto* drawer = open<MonitorDrawerOverlay>(PanelDrawer::Monitor);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->model().selectedCategoryName(), "CPU\nAVR");

    clickAt(rowAt(*drawer->categoryList(), 4)); // "GPU"
    // Waits for the category to switch, so that row 2 below is GPU's third option and not one of
    // CPU's.
    ASSERT_TRUE(waitFor([&] { return drawer->model().selectedCategoryName() == "GPU"; }, 3000));
    clickAt(rowAt(*drawer->optionList(), 2)); // "3: Dots"
    // The pick replaces the category and the format, while interval=10 is carried over from the
    // old URL.
    ASSERT_TRUE(waitFor([&] { return draft().actionURL == "sys://monitor/gpu?format=dots&interval=10"; }, 3000))
        << draft().actionURL.toStdString();
    EXPECT_TRUE(model.isDrawerOpen(PanelDrawer::Monitor));

    pickFromMenu(*drawer->intervalMenu(), 0); // "2s"
    // Now the interval alone changes, from 10 to 2.
    ASSERT_TRUE(waitFor([&] { return draft().actionURL == "sys://monitor/gpu?format=dots&interval=2"; }, 3000))
        << draft().actionURL.toStdString();

    clickAt(global(*drawer->closeButton(), QRectF(drawer->closeButton()->rect()).center()));
    ASSERT_TRUE(waitFor([&] { return !model.isDrawerOpen(PanelDrawer::Monitor); }, 3000));
    EXPECT_EQ(model.drawerAnimation(PanelDrawer::Monitor), FlagAnimation::EaseOut);
    EXPECT_EQ(writes, 0) << "a drawer never saves";
}

TEST_F(CatalogueDrawersUnderX, ControlMenusSegmentsAndOptionsRewriteTheDraft)
{
    registerPickerDrawers(parts);
    // Target 0 is the value the display menu shows as "ALL".
    showPanel("sys://dimmer?target=0&type=rotary");
    auto* drawer = open<ControlDrawerOverlay>(PanelDrawer::Control);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->displayMenu()->displayedTitle(), "ALL");

    pickFromMenu(*drawer->displayMenu(), 1); // "Display 1 (Main)"
    // The whole string is compared, so the order of the parameters counts: target stood before
    // type and comes after it once it has been rewritten.
    ASSERT_TRUE(waitFor([&] { return draft().actionURL == "sys://dimmer?type=rotary&target=1"; }, 3000))
        << draft().actionURL.toStdString();
    // The label is rewritten together with the URL, with no step of its own.
    EXPECT_EQ(draft().label, "D01dim");
    // The closed picker shows a shorter title than the menu item, without "(Main)".
    EXPECT_EQ(drawer->displayMenu()->displayedTitle(), "Display 1");

    clickAt(rowAt(*drawer->categoryList(), 1)); // "SCROLL\n(X / Y)"
    // The axis segments belong to the scroll category, so their visibility tells that the switch
    // has happened.
    ASSERT_TRUE(waitFor([&] { return drawer->axisSegments()->isVisible(); }, 3000));
    clickAt(rowAt(*drawer->optionList(), 0));
    // A fresh scroll option starts on the x axis, which leaves the y segment below something to
    // change.
    ASSERT_TRUE(waitFor([&] { return draft().actionURL.startsWith("sys://scroll?axis=x&"); }, 3000));
    controls::SegmentedControl& axis = *drawer->axisSegments();
    clickAt(global(axis, axis.segmentRect(1).center()));
    // The check ends at "type=", so the value after it is left open.
    ASSERT_TRUE(waitFor([&] { return draft().actionURL.startsWith("sys://scroll?axis=y&dir=cw_plus&dpi=1.0&type="); },
                        3000))
        << draft().actionURL.toStdString();
    EXPECT_EQ(draft().label, "Y Scroll");
    EXPECT_EQ(axis.currentIndex(), 1);
    EXPECT_EQ(writes, 0);
}

TEST_F(CatalogueDrawersUnderX, ApplySavesTheTypedScriptAndCloses)
{
    registerPickerDrawers(parts);
    // The URL already names a custom macro with an empty script, so the editor and the Apply
    // button are expected at once, before any option is picked.
    showPanel("sys://macro?custom=true&script=");
    auto* drawer = open<ControlDrawerOverlay>(PanelDrawer::Control);
    ASSERT_NE(drawer, nullptr);
    auto* editor = qobject_cast<ShortcutCustomUI*>(drawer->customEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(drawer->applyButton()->isVisible());
    saveScreenshot(panel->grab().toImage(), "control_drawer_custom_editor.png");
    // The editor fits the column: its script area is not squeezed away.
    EXPECT_TRUE(drawer->optionColumn().contains(QRectF(QRect(editor->mapTo(drawer, QPoint()), editor->size()))));
    controls::TextArea& script = *editor->scriptArea();
    EXPECT_GE(script.height(), 60);

    clickAt(global(script, QRectF(script.rect()).center()));
    // The focus may be on the text area or on a widget inside it. Keys posted before that would go
    // elsewhere.
    ASSERT_TRUE(waitFor([&] { return script.hasFocus() || script.isAncestorOf(QApplication::focusWidget()); }, 3000));
    type(0);  // a
    type(11); // b
    // Both letters must have arrived before Apply is clicked, or a shorter script could be taken.
    ASSERT_TRUE(waitFor([&] { return script.text() == "ab"; }, 3000)) << script.text().toStdString();

    clickAt(global(*drawer->applyButton(), QRectF(drawer->applyButton()->rect()).center()));
    ASSERT_TRUE(waitFor([&] { return !model.isDrawerOpen(PanelDrawer::Control); }, 3000));
    // Apply puts the script and a label into the draft and closes the drawer. Nothing is written
    // to the store, as the count below shows.
    EXPECT_EQ(draft().actionURL, "sys://macro?custom=true&script=ab");
    EXPECT_EQ(draft().label, "CUSTOM\nMACRO");
    EXPECT_EQ(writes, 0);
}

} // namespace
} // namespace kestrune::test
