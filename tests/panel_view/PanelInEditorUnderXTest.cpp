// The panel in the editor's column, in a window on a private X server: the
// editor shows it for the selected PAD, and Escape closes an open picker
// before the editor's own Escape (throw the draft away, end the selection)
// gets a turn.
#include "panel/PanelTestSupport.h"

#include "editor/ButtonAssignEditorView.h"
#include "panel/ButtonAssignPanel.h"
#include "support/UnderXFixture.h"
#include "support/ViewProbe.h"
#include "widgets/controls/FlatButton.h"

namespace kestrune::test {
namespace {

constexpr uint16_t keyEscape = 53;

class PanelInEditorUnderX : public UnderXTest {
protected:
    void SetUp() override
    {
        UnderXTest::SetUp();
        if (IsSkipped())
            return;
        ButtonAssignEditorView::setPanelFactory(makeButtonAssignPanel);
        EditorModelOptions o;
        o.undoStack = [this] { return &undo; };
        view = std::make_unique<ButtonAssignEditorView>(store, nullptr, o);
        view->resize(1300, 800);
        ASSERT_TRUE(showAt(*view, {20, 20}));
    }
    void TearDown() override
    {
        view.reset();
        ButtonAssignEditorView::setPanelFactory({});
        UnderXTest::TearDown();
    }
    ButtonAssignPanel* panel() const { return qobject_cast<ButtonAssignPanel*>(view->panel()); }

    TempHome home;
    FakeCatalogInstalled apps;
    ConfigManager store;
    QUndoStack undo;
    std::unique_ptr<ButtonAssignEditorView> view;
};

TEST_F(PanelInEditorUnderX, EscapeClosesThePickerFirstAndThenTheSelection)
{
    view->model().selectPad(store.buttons()[3]);
    ASSERT_TRUE(waitFor([&] { return panel() && panel()->isVisible(); }, 3000));
    EXPECT_EQ(panel()->padButton()->text(), "PAD 4");
    saveScreenshot(view->grab().toImage(), "editor_with_panel.png");
    // The FUNCTION slot is as tall as what it shows, not as what the other modes would.
    QWidget* trigger = panel()->slotWidget(PanelSlot::TriggerBlock);
    EXPECT_EQ(trigger->parentWidget()->height(), trigger->height());
    ButtonConfig edited = *view->model().draftConfig();
    edited.label = "Unsaved";
    view->model().setDraftConfig(edited);

    clickAt(global(*panel(), QRectF(panel()->padButton()->geometry()).center()));
    ButtonAssignPanelModel& model = panel()->model();
    ASSERT_TRUE(waitFor([&] { return model.isDrawerOpen(PanelDrawer::Pad); }, 3000));
    ASSERT_TRUE(waitFor([&] { return view->isActiveWindow(); }, 3000));

    key(keyEscape);
    ASSERT_TRUE(waitFor([&] { return !model.isDrawerOpen(PanelDrawer::Pad); }, 3000));
    spin(100);
    EXPECT_EQ(view->model().selectedButtonId(), "btn_3") << "the editor's Escape waited";
    EXPECT_EQ(view->model().draftConfig(), edited);

    key(keyEscape);
    ASSERT_TRUE(waitFor([&] { return !view->model().selectedButtonId(); }, 3000));
    EXPECT_NE(store.buttons()[3].label, "Unsaved") << "the edit was thrown away";
}

} // namespace
} // namespace kestrune::test
