// The PAD editor in a real editor window on a private X server, driven by
// XTest as a user would: the editor's keys with and without a focused
// field, Ctrl+Z, the toast letting clicks through, the guard when the tab is
// left, a PAD dragged onto another and an application dropped from another
// program. Each test runs again in a child on its own Xvfb.
#include "EditorWindowFixture.h"
#include "GtkDragSource.h"

#include "core/SaveToastCenter.h"
#include "platform/InputSynth.h"
#include "support/XChild.h"
#include "support/PointerScript.h"
#include "support/Wait.h"
#include "widgets/SaveToastOverlay.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/TextField.h"

#include <QClipboard>
#include <QCursor>
#include <QLineEdit>
#include <QProcess>
#include <QWindow>
#include <xcb/xcb_icccm.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Mac virtual key codes, which is what postKey takes here, not X key codes.
constexpr uint16_t keyC = 8, keyV = 9, keyZ = 6, keyX = 7, keyEscape = 53;

// Returns once press and release are posted, before the editor has handled them, so callers must
// wait for a visible effect.
void type(uint16_t macKeyCode, uint32_t modifiers = 0)
{
    InputSynth::shared().postKey(macKeyCode, true, modifiers);
    InputSynth::shared().postKey(macKeyCode, false, modifiers);
}

// The motion reaches the application through the X server, so the press is held back until the
// cursor is within one pixel of the goal. If that takes longer than 2 seconds the click is sent
// anyway, and the caller's own wait reports the failure.
void clickAt(QPointF global)
{
    InputSynth::shared().movePointer(global, false);
    waitFor([&] { return (QCursor::pos() - global.toPoint()).manhattanLength() <= 1; }, 2000);
    InputSynth::shared().postButton(MouseButton::Left, true, global, 1);
    InputSynth::shared().postButton(MouseButton::Left, false, global, 1);
}

QPointF centreOf(QWidget& w) { return QPointF(w.mapToGlobal(w.rect().center())); }

// Records the presses a widget gets.
struct PressSpy : QObject {
    std::function<void()> onPress;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress && onPress)
            onPress();
        // Returning false lets the press go on to the widget; the spy watches and takes nothing
        // away.
        return false;
    }
};

// The window, the host and the store exist only in the child process. In the parent both SetUp and
// TearDown return at once, so the members stay null there and nothing may touch them before the
// KESTRUNE_IN_X_CHILD line of a test.
class EditorUnderX : public ::testing::Test, protected EditorWindowParts {
protected:
    void SetUp() override
    {
        if (!inXChild())
            return;
        // Installed before the window opens, since the tests' helpers post through the shared
        // object. closeActiveEditor releases what is still held and then clears it.
        InputSynth::setShared(makeLinuxInputSynth());
        ButtonConfig a = ConfigManager::freshButton(1, 0);
        a.label = "A";
        a.actionURL = "https://a.example";
        ButtonConfig b = ConfigManager::freshButton(1, 1);
        b.label = "B";
        // Must come before the editor is opened: the store reads the file when it is made, and
        // would otherwise start with its presets.
        writePads({a, b});
        // The editor's own keys beside a focused field: the stand-in's label field.
        ASSERT_TRUE(openActiveEditor());
    }
    void TearDown() override
    {
        if (!inXChild())
            return;
        closeActiveEditor();
    }

    // Needs a panel to be there, which select waits for. It is looked up at each call, so no test
    // keeps a reference to a panel that has been replaced.
    AssignPanelStandIn& panel() { return *qobject_cast<AssignPanelStandIn*>(editor().panel()); }
    bool select(int index)
    {
        clickAt(cell(index));
        // Waits for the id and for the panel, because the helpers that follow use the panel
        // straight away.
        return waitFor([&] { return model().selectedButtonId() == QString("btn_%1").arg(index) && editor().panel(); }, 5000);
    }
    bool focusLabel()
    {
        clickAt(centreOf(*panel().labelField()));
        return waitFor([&] { return model().isAnyFieldFocused(); }, 5000);
    }
    // Types x into the focused field and waits for it: the keys before it have been handled.
    bool flushKeys()
    {
        QLineEdit* edit = panel().labelField()->lineEdit();
        const QString before = edit->text();
        // Keys arrive in the order they were posted, so once this one shows, the earlier ones are
        // done. It also edits the draft: a label "A" becomes "Ax", and a second call makes it
        // "Axx", which the tests count on.
        type(keyX);
        return waitFor([&] { return edit->text() != before; }, 5000);
    }
};

} // namespace

TEST_F(EditorUnderX, CopyPasteAndEscapeLeaveAFocusedFieldItsKeys)
{
    KESTRUNE_IN_X_CHILD();
    ASSERT_TRUE(select(0));
    // No field has the focus after a click on the grid, so Ctrl+C is the editor's and copies the
    // whole PAD.
    type(keyC, ModControl);
    ASSERT_TRUE(waitFor([&] { return model().copiedButtonConfig().has_value(); }, 5000));
    EXPECT_EQ(config->statusMessage(), "📋 [A] - Copied to clipboard.");

    // In a field Ctrl+C and Ctrl+V are the field's.
    ASSERT_TRUE(focusLabel());
    panel().labelField()->lineEdit()->selectAll();
    // A PAD copy or paste would replace this text, so finding it unchanged later proves that the
    // editor left both keys to the field.
    config->setStatusMessage("marker");
    type(keyC, ModControl);
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() == "A"; }, 5000));
    // Drops the selection and puts the cursor at the end. With "A" still selected, the paste would
    // replace it by "A" and there would be no change to wait for.
    panel().labelField()->lineEdit()->end(false);
    type(keyV, ModControl);
    ASSERT_TRUE(waitFor([&] { return panel().labelField()->text() == "AA"; }, 5000));
    EXPECT_EQ(config->statusMessage(), "marker");
    // The store keeps "A" while the draft already reads "AA": typing changes the draft, and the
    // store changes on a save.
    EXPECT_EQ(config->buttons()[0].label, "A");
    EXPECT_EQ(model().draftConfig()->label, "AA");

    // Escape, even in a field, throws the draft away.
    type(keyEscape);
    ASSERT_TRUE(waitFor([&] { return !model().selectedButtonId(); }, 5000));
    EXPECT_EQ(config->buttons()[0].label, "A");

    // Ctrl+Shift+V pastes like Ctrl+V.
    ASSERT_TRUE(select(1));
    // What is pasted is the PAD copied at the start, which has outlived the field's own copy, the
    // Escape and the change of selection. The label "B" therefore becomes "A" and the URL comes
    // along.
    type(keyV, ModControl | ModShift);
    ASSERT_TRUE(waitFor([&] { return config->buttons()[1].label == "A"; }, 5000));
    EXPECT_EQ(config->buttons()[1].actionURL, "https://a.example");
    EXPECT_EQ(config->statusMessage(), "📋 [A] - Pasted. Click Sync to deploy.");
}

TEST_F(EditorUnderX, CtrlZUndoesTheSaveUnlessAFieldTakesIt)
{
    KESTRUNE_IN_X_CHILD();
    ASSERT_TRUE(select(0));
    ASSERT_TRUE(focusLabel());
    ASSERT_TRUE(flushKeys());
    // Saves the draft "Ax" to the store and puts one step on the window's undo list, the step the
    // last part of the test takes back.
    clickAt(centreOf(*panel().applyButton()));
    ASSERT_TRUE(waitFor([&] { return config->buttons()[0].label == "Ax"; }, 5000));
    ASSERT_EQ(window->undoStack().count(), 1);

    // The field takes its own Ctrl+Z.
    ASSERT_TRUE(flushKeys());
    type(keyZ, ModControl);
    // Accepts any text other than "Axx", so the test does not depend on how much the field takes
    // back in one step.
    ASSERT_TRUE(waitFor([&] { return panel().labelField()->text() != "Axx"; }, 5000));
    EXPECT_EQ(window->undoStack().count(), 1);
    EXPECT_EQ(config->buttons()[0].label, "Ax");

    // Without a focused field it undoes the save, and the draft follows.
    panel().labelField()->setFocused(false);
    ASSERT_TRUE(waitFor([&] { return !model().isAnyFieldFocused(); }, 5000));
    // The field's edits may have left a draft that differs from the store. Reverting it lets the
    // PAD be selected again from the saved "Ax" without unsaved changes in the way.
    model().revertPadDraft();
    ASSERT_TRUE(select(0));
    type(keyZ, ModControl);
    ASSERT_TRUE(waitFor([&] { return config->buttons()[0].label == "A"; }, 5000));
    // The PAD is still selected while its save is undone, so its draft has to return to "A"
    // together with the store.
    EXPECT_EQ(model().draftConfig()->label, "A");
    EXPECT_EQ(window->undoStack().count(), 0);
}

TEST_F(EditorUnderX, ClicksGoThroughTheToastToThePanel)
{
    KESTRUNE_IN_X_CHILD();
    ASSERT_TRUE(select(0));
    PressSpy spy;
    int pressed = 0, pressedWhileShown = 0;
    spy.onPress = [&] {
        ++pressed;
        // Looks at the toast at the moment of the press. A press that lands after the card has
        // gone is counted in pressed but says nothing about clicks passing through.
        pressedWhileShown += editor().toast()->isDrawn() ? 1 : 0;
    };
    panel().installEventFilter(&spy);
    // A slow machine may let the card go before the click lands: try again.
    for (int attempt = 0; attempt < 3 && pressedWhileShown == 0; ++attempt) {
        SaveToastCenter::shared().post();
        ASSERT_TRUE(editor().toast()->isDrawn());
        // Taken anew for each attempt, so that the wait below needs a new press and is not met by
        // one from an earlier round.
        const int before = pressed;
        clickAt(centreOf(*editor().toast()));
        ASSERT_TRUE(waitFor([&] { return pressed > before; }, 5000));
    }
    EXPECT_GE(pressedWhileShown, 1);
}

TEST_F(EditorUnderX, LeavingTheTabWithUnsavedEditsAsks)
{
    KESTRUNE_IN_X_CHILD();
    MainHostView& root = *window->rootView();
    ASSERT_TRUE(select(0));
    ASSERT_TRUE(focusLabel());
    ASSERT_TRUE(flushKeys());
    // Worked out once and used for both clicks, which holds because the window does not move in
    // between.
    const QPointF settings = QPointF(root.mapToGlobal(root.headerLayout().tabs[1].center().toPoint()));
    clickAt(settings);
    ASSERT_TRUE(waitFor([&] { return editor().popup() != nullptr; }, 5000));
    EXPECT_EQ(root.selectedTab(), HostTab::assign);
    // Finds the popup at each call, since the first one is gone after Cancel and the second click
    // on the tab brings up another. Callers wait until there is one, because the pointer is
    // followed unchecked.
    auto button = [&](int i) {
        UnsavedChangesPopup& popup = *editor().popup();
        return QPointF(popup.mapToGlobal(popup.cardLayout().buttons[i].center().toPoint()));
    };
    clickAt(button(0)); // Cancel
    ASSERT_TRUE(waitFor([&] { return editor().popup() == nullptr; }, 5000));
    EXPECT_EQ(root.selectedTab(), HostTab::assign);
    // Cancel keeps the draft as well as the tab, so the second click finds unsaved edits and asks
    // again.
    EXPECT_EQ(model().draftConfig()->label, "Ax");

    clickAt(settings);
    ASSERT_TRUE(waitFor([&] { return editor().popup() != nullptr; }, 5000));
    clickAt(button(2)); // Save
    // Saving also carries out the tab change that was held back, with no further click.
    ASSERT_TRUE(waitFor([&] { return root.selectedTab() == HostTab::settings; }, 5000));
    EXPECT_EQ(config->buttons()[0].label, "Ax");
}

TEST_F(EditorUnderX, DraggingAPadOntoAnotherSwapsThem)
{
    KESTRUNE_IN_X_CHILD();
    const QPoint a = cell(0).toPoint(), b = cell(1).toPoint();
    // Lies beyond the distance at which a press turns into a drag: with a distance of 10 pixels,
    // this point is 16 to the right of the start.
    const QPoint nudged = a + QPoint(QApplication::startDragDistance() + 6, 0);
    InputSynth& pointer = InputSynth::shared();
    auto at = [](QPoint p) { return (QCursor::pos() - p).manhattanLength() <= 1; };
    // Each step pairs a condition with the action that waits for it, so no move runs ahead of the
    // editor. The button is released only after btn_1 has become the drop target and the pointer
    // has made its last small move.
    PointerScript script({
        {nullptr, [&] { pointer.movePointer(a, false); }},
        {[&] { return at(a); }, [&] { pointer.postButton(MouseButton::Left, true, a, 1); }},
        {[&] { return QGuiApplication::mouseButtons() & Qt::LeftButton; }, [&] { pointer.movePointer(nudged, true); }},
        {[&] { return model().dragSourceId() == "btn_0"; }, [&] { pointer.movePointer((nudged + b) / 2, true); }},
        {[&] { return at((nudged + b) / 2); }, [&] { pointer.movePointer(b, true); }},
        {[&] { return model().dropTargetId() == "btn_1"; }, [&] { pointer.movePointer(b + QPoint(3, 3), true); }},
        {[&] { return at(b + QPoint(3, 3)); }, [&] { pointer.postButton(MouseButton::Left, false, b, 1); }},
    });
    // Covers the whole script, hence the long limit; on failure the message tells how far the
    // script got.
    ASSERT_TRUE(waitFor([&] { return config->buttons()[0].label == "B"; }, 20000)) << "step " << script.position();
    EXPECT_EQ(config->buttons()[1].label, "A");
    EXPECT_EQ(config->statusMessage(), "🔀 [btn_0] ⇄ [btn_1] - Swapped. Click Sync to deploy.");
    ASSERT_TRUE(waitFor([&] { return !model().dragSourceId() && !model().dropTargetId(); }, 5000));
    EXPECT_FALSE(model().selectedButtonId()) << "a drag is no tap";
}

TEST_F(EditorUnderX, AnApplicationDroppedFromAnotherProgramDraftsThePadWithItsIcon)
{
    KESTRUNE_IN_X_CHILD();
    const QString icon = home.root() + "/editor-icon.png";
    QImage picture(96, 96, QImage::Format_ARGB32);
    picture.fill(QColor(30, 144, 255));
    // Draws a white diagonal from the bottom left to the top right: i = 0 sets the pixel (0, 95)
    // and i = 95 sets (95, 0).
    for (int i = 0; i < 96; ++i)
        picture.setPixelColor(i, 95 - i, Qt::white);
    ASSERT_TRUE(picture.save(icon));
    // The draft takes its parts from different places: the label from the Name entry, the action
    // from the full path and the target application from the file name.
    const QString desktop = home.root() + "/org.example.Editor.desktop";
    ASSERT_TRUE(writeFile(desktop, "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=true\nIcon=" + icon.toUtf8()
                                       + "\n"));

    GtkDragSource gtk(QUrl::fromLocalFile(desktop).toString(QUrl::FullyEncoded));
    ASSERT_TRUE(gtk.dropAt(cell(1).toPoint(), [&] { return model().dropTargetId() == "btn_1"; }));

    ASSERT_TRUE(waitFor([&] { return model().selectedButtonId() == "btn_1"; }, 10000)) << gtk.said().constData();
    EXPECT_EQ(model().draftConfig()->label, "Text Editor");
    EXPECT_EQ(model().draftConfig()->actionURL, desktop);
    EXPECT_EQ(model().draftConfig()->targetApp, "org.example.Editor.desktop");
    // The icon comes in after the label and the action, so it has a wait of its own, and value_or
    // covers the time when the draft has none yet.
    ASSERT_TRUE(waitFor([&] { return model().draftConfig()->iconPath.value_or("").contains("btn_1_base_"); }, 10000));
    // The draft holds a path relative to the data folder, so the folder is put in front to find
    // the file.
    EXPECT_TRUE(QFile::exists(home.dataFolder() + "/" + *model().draftConfig()->iconPath));
    EXPECT_TRUE(config->statusMessage().startsWith("🎨 Icon extracted and applied (btn_1_base_"));
    EXPECT_FALSE(model().dropTargetId());
    // The source is a separate program, so its report that the drop ended as a copy can arrive
    // after the editor is done.
    ASSERT_TRUE(waitFor([&] { return gtk.heard("action"); }, 5000)) << gtk.said().constData();
    EXPECT_TRUE(gtk.said().contains("action COPY")) << gtk.said().constData();
}

// The window manager hears the floor, banner included, and the proportions
// with it, also after the floor moves when the banner goes.
TEST_F(EditorUnderX, TheWindowManagerHearsTheFloorAndTheProportions)
{
    KESTRUNE_IN_X_CHILD();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    // Asks the X server afresh at each call. The structure starts zeroed, so a failed request
    // leaves no flags set and told answers false.
    const auto hints = [&] {
        xcb_size_hints_t h {};
        xcb_icccm_get_wm_normal_hints_reply(
            x11->connection(), xcb_icccm_get_wm_normal_hints(x11->connection(), xcb_window_t(window->winId())), &h,
            nullptr);
        return h;
    };
    // The minimum size is in device pixels while Qt's floor is not: at a ratio of 2 a width of 988
    // must be announced as 1976. The aspect is a proportion and is not scaled; with its minimum
    // and maximum both 988 to 612, no other shape is allowed. The flags are tested because a field
    // counts only when its flag is set.
    const auto told = [&](QSize floor) {
        const xcb_size_hints_t h = hints();
        const qreal ratio = window->devicePixelRatioF();
        return (h.flags & XCB_ICCCM_SIZE_HINT_P_ASPECT) && h.min_aspect_num == 988 && h.min_aspect_den == 612
               && h.max_aspect_num == 988 && h.max_aspect_den == 612 && (h.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE)
               && h.min_width == int(floor.width() * ratio) && h.min_height == int(floor.height() * ratio);
    };
    ASSERT_TRUE(root().bannerVisible());
    // Kept before the banner is closed. It has to be higher than 612, or the later check could not
    // tell the new floor from the old one.
    const QSize withBanner = window->minimumSize();
    EXPECT_GT(withBanner.height(), 612);
    EXPECT_TRUE(waitFor([&] { return told(withBanner); }, 5000));

    clickAt(QPointF(root().mapToGlobal(root().bannerLayout().closeButton.center().toPoint())));
    ASSERT_TRUE(waitFor([&] { return !root().bannerVisible(); }, 5000));
    EXPECT_TRUE(waitFor([&] { return told({988, 612}); }, 5000))
        << "min " << hints().min_width << " x " << hints().min_height;
}
