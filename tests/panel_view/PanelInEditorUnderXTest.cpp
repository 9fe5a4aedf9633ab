// The panel in the editor's column, in a window on a private X server: the
// editor shows it for the selected PAD, and Escape closes an open picker
// before the editor's own Escape (throw the draft away, end the selection)
// gets a turn.
#include "panel/PanelTestSupport.h"

#include "editor/ButtonAssignEditorView.h"
#include "panel/ButtonAssignPanel.h"
#include "panel/IconDesignSection.h"
#include "platform/InputSynth.h"
#include "support/UnderXFixture.h"
#include "support/ViewProbe.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/TextField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

namespace kestrune::test {
namespace {

// Runs the whole editor with the panel as its side column and types real keys at it, to see which
// of the two answers. The fixture installs the panel factory, shows the editor on the X server and
// reaches the panel through it once a PAD is selected. Each test compares three places: the
// panel's flags or fields, the editor's draft and selection, and the stored buttons. Keys go to
// the window that holds the keyboard, so a test waits for the editor to be active before typing.
constexpr uint16_t keyEscape = 53, keyC = 8, keyV = 9;

// Both the press and the release carry the Control modifier; Control itself is not posted as a
// key.
void typeWithControl(uint16_t key)
{
    InputSynth::shared().postKey(key, true, ModControl);
    InputSynth::shared().postKey(key, false, ModControl);
}

class PanelInEditorUnderX : public UnderXTest {
protected:
    void SetUp() override
    {
        UnderXTest::SetUp();
        // A skip in the base SetUp() only returns from that function, so it has to be checked here
        // before windows are made.
        if (IsSkipped())
            return;
        // Installed before the view is constructed, so the editor has it when it needs a panel.
        ButtonAssignEditorView::setPanelFactory(makeButtonAssignPanel);
        EditorModelOptions o;
        // Hands out the fixture's own stack by pointer; the stack outlives the view because
        // TearDown() destroys the view first.
        o.undoStack = [this] { return &undo; };
        view = std::make_unique<ButtonAssignEditorView>(store, nullptr, o);
        view->resize(1300, 800);
        ASSERT_TRUE(showAt(*view, {20, 20}));
    }
    void TearDown() override
    {
        // The view goes first, while the factory and the X fixture are still in place. This also
        // runs after a skipped SetUp(), where the view is null and reset() does nothing.
        view.reset();
        ButtonAssignEditorView::setPanelFactory({});
        UnderXTest::TearDown();
    }
    // Null until the editor has made its panel, hence the null check in the waits.
    ButtonAssignPanel* panel() const { return qobject_cast<ButtonAssignPanel*>(view->panel()); }

    // The temporary home is declared ahead of the ConfigManager, so it is set up before the store
    // is constructed and removed after it.
    TempHome home;
    FakeCatalogInstalled apps;
    ConfigManager store;
    QUndoStack undo;
    std::unique_ptr<ButtonAssignEditorView> view;
};

TEST_F(PanelInEditorUnderX, EscapeClosesThePickerFirstAndThenTheSelection)
{
    view->model().selectPad(store.buttons()[3]);
    ASSERT_TRUE(waitFor([&] { return panel() && panel()->isVisible(); }, 10000));
    // Index 3 is "PAD 4" on the button, which counts from 1, but "btn_3" as an id, which counts
    // from 0.
    EXPECT_EQ(panel()->padButton()->text(), "PAD 4");
    saveScreenshot(view->grab().toImage(), "editor_with_panel.png");
    // The FUNCTION slot is as tall as what it shows, not as what the other modes would.
    QWidget* trigger = panel()->slotWidget(PanelSlot::TriggerBlock);
    EXPECT_EQ(trigger->parentWidget()->height(), trigger->height());
    // Dereferencing is fine here because a PAD is selected and so a draft exists.
    ButtonConfig edited = *view->model().draftConfig();
    edited.label = "Unsaved";
    view->model().setDraftConfig(edited);

    clickAt(global(*panel(), QRectF(panel()->padButton()->geometry()).center()));
    ButtonAssignPanelModel& model = panel()->model();
    ASSERT_TRUE(waitFor([&] { return model.isDrawerOpen(PanelDrawer::Pad); }, 10000));
    ASSERT_TRUE(waitFor([&] { return view->isActiveWindow(); }, 10000));

    key(keyEscape);
    ASSERT_TRUE(waitFor([&] { return !model.isDrawerOpen(PanelDrawer::Pad); }, 10000));
    // A second reaction to the same key press would come late, so the event loop gets 100 ms
    // before the test checks that nothing else happened.
    spin(100);
    EXPECT_EQ(view->model().selectedButtonId(), "btn_3") << "the editor's Escape waited";
    EXPECT_EQ(view->model().draftConfig(), edited);

    key(keyEscape);
    ASSERT_TRUE(waitFor([&] { return !view->model().selectedButtonId(); }, 10000));
    // The stored label shows that ending the selection did not save the draft on its way out.
    EXPECT_NE(store.buttons()[3].label, "Unsaved") << "the edit was thrown away";
}

// Control+C and Control+V could also mean the whole PAD in the editor; with the icon text focused
// they must stay with the field.
TEST_F(PanelInEditorUnderX, CopyAndPasteInTheIconTextOfAControlPadAreTheFields)
{
    QList<ButtonConfig> pads = store.buttons();
    pads[4].actionURL = "sys://volume?type=dj";
    pads[4].emoji = "AB";
    store.setButtons(pads);
    view->model().selectPad(store.buttons()[4]);
    ASSERT_TRUE(waitFor([&] { return panel() && panel()->isVisible(); }, 10000));
    ASSERT_EQ(panel()->model().selectedMode(), "CONTROL");
    auto* icons = qobject_cast<IconDesignSection*>(panel()->slotWidget(PanelSlot::IconDesign));
    ASSERT_TRUE(icons);
    controls::TextField* field = icons->iconTextField();
    clickAt(global(*field, QRectF(field->rect()).center()));
    ASSERT_TRUE(waitFor([&] { return field->isFocused(); }, 5000));
    ASSERT_TRUE(waitFor([&] { return view->isActiveWindow(); }, 10000));
    field->lineEdit()->selectAll();
    // A known text that differs from the field's, so that "AB" on the clipboard can only come from
    // the copy.
    QGuiApplication::clipboard()->setText("before");

    typeWithControl(keyC);
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() == "AB"; }, 5000))
        << QGuiApplication::clipboard()->text().toStdString();
    // Drops the selection and puts the caret at the end. With "AB" still selected the paste would
    // replace it and leave "AB", which looks the same as no paste; appended it gives "ABAB".
    field->lineEdit()->end(false);
    typeWithControl(keyV);
    ASSERT_TRUE(waitFor([&] { return field->text() == "ABAB"; }, 5000)) << field->text().toStdString();
    EXPECT_FALSE(view->model().copiedButtonConfig()) << "the PAD was not copied";
    EXPECT_TRUE(view->model().isAnyFieldFocused());
    EXPECT_TRUE(panel()->model().isTextInputFocused()) << "the panel sees which input holds the keyboard";
    field->setFocused(false);
    ASSERT_TRUE(waitFor([&] { return !view->model().isAnyFieldFocused(); }, 5000));
    EXPECT_FALSE(panel()->model().isTextInputFocused());
    // The paste reaches the draft as an ordinary text edit, while the stored PAD keeps "AB".
    EXPECT_EQ(view->model().draftConfig()->emoji, "ABAB");
    EXPECT_EQ(store.buttons()[4].emoji, "AB") << "nor pasted over";
}

} // namespace
} // namespace kestrune::test
