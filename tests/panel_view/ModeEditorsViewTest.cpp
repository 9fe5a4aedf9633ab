// The CONTROL, MONITOR and WORKSPACE mode contents in the panel, drawn
// offscreen: what their buttons say and open, and what the WORKSPACE card
// shows of the PAD's layout file.
#include "PanelViewSupport.h"

#include "panel/ColorStyleSection.h"
#include "panel/PickerButtonSection.h"
#include "panel/TrackpadEditor.h"
#include "panel/WorkspaceSection.h"
#include "platform/SystemSettingsPanes.h"
#include "widgets/ModalPopups.h"
#include "widgets/controls/MenuPicker.h"
#include "widgets/controls/TextLabel.h"

#include <QFile>
#include <QPlainTextEdit>

namespace kestrune::test {
namespace {

// Loads a PAD with a given action address, then checks what the mode sections make of it. The
// address decides which mode's content shows first and what its buttons, menus and readouts say.
// Later changes reach the sections through the panel model: a draft edit, a mode switch, another
// selection or a raised capture revision. The tests read the result back from the widgets and,
// where a section can write, from the draft or the disk.
class ModeEditorsView : public PanelViewTest {
protected:
    // The address is stored before select(), so the panel is built on a draft that already carries
    // it. The tests give no mode of their own at the start and rely on the panel deriving it from
    // the address.
    void showPad(const QString& url)
    {
        registerPanelParts(parts);
        ButtonConfig b = store.buttons()[6];
        b.actionURL = url;
        store.setButton(6, b);
        select(b);
        makePanel();
        panel->show();
        model.panelAppeared();
    }
    // Yields null when the slot holds another type, so callers assert the result before using it.
    template <typename T>
    T* section(PanelSlot slot) const
    {
        return qobject_cast<T*>(panel->slotWidget(slot));
    }
};

// Goes through the modes in turn and checks that the chosen slot is visible and the other three
// are hidden.
TEST_F(ModeEditorsView, EachModeTabShowsItsEditor)
{
    showPad("");
    const struct {
        const char* mode;
        PanelSlot slot;
        // Types are compared by meta-object name because the table mixes classes, and CONTROL and
        // MONITOR share one. The name includes the namespace, and a class without Q_OBJECT would
        // report its base's name instead.
        const char* type;
    } rows[] = {
        {"CONTROL", PanelSlot::ControlContent, "kestrune::PickerButtonSection"},
        {"MONITOR", PanelSlot::MonitorContent, "kestrune::PickerButtonSection"},
        {"WORKSPACE", PanelSlot::WorkspaceContent, "kestrune::WorkspaceSection"},
        {"TRACKPAD", PanelSlot::TrackpadContent, "kestrune::TrackpadEditor"},
    };
    // Checked before a mode is chosen, since this section does not belong to one of the four
    // contents.
    EXPECT_TRUE(qobject_cast<ColorStyleSection*>(panel->slotWidget(PanelSlot::ColorStyle))->isVisible());
    for (const auto& r : rows) {
        model.selectMode(r.mode);
        QWidget* shown = panel->slotWidget(r.slot);
        EXPECT_STREQ(shown->metaObject()->className(), r.type) << r.mode;
        EXPECT_TRUE(shown->isVisible()) << r.mode;
        for (const auto& other : rows) {
            if (other.slot != r.slot) {
                EXPECT_FALSE(panel->slotWidget(other.slot)->isVisible()) << r.mode << " hides " << other.mode;
            }
        }
    }
}

TEST_F(ModeEditorsView, TheControlAndMonitorButtonsNameTheItemAndToggleTheirDrawer)
{
    showPad("sys://volume?type=rotary_dj");
    auto* control = section<PickerButtonSection>(PanelSlot::ControlContent);
    ASSERT_TRUE(control);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->button()->text(), "🔊 System Volume (DJ Mixer)");
    ASSERT_TRUE(waitFor([&] { return !model.anchorRect(PanelAnchor::ControlDrawer).isEmpty(); }, 3000));
    // The anchor is the button's own rectangle in panel coordinates: its origin is mapped by at(),
    // its size taken over unchanged.
    EXPECT_EQ(model.anchorRect(PanelAnchor::ControlDrawer),
              QRectF(at(control->button(), {0, 0}), QSizeF(control->button()->size())));

    // The same button opens and closes: the first click raises the flag with an ease in, the
    // second lowers it.
    control->button()->click();
    EXPECT_TRUE(model.isDrawerOpen(PanelDrawer::Control));
    EXPECT_EQ(model.drawerAnimation(PanelDrawer::Control), FlagAnimation::EaseIn);
    control->button()->click();
    EXPECT_FALSE(model.isDrawerOpen(PanelDrawer::Control));

    // A pick in the drawer rewrites the address; the name follows.
    ButtonConfig d = draft();
    // No type is given here, and the title falls back to "Rotary Encoder"; target=3 becomes
    // "Display 3".
    d.actionURL = "sys://dimmer?target=3";
    model.editDraft(d);
    EXPECT_EQ(control->button()->text(), "🔆 Dimmer (Display 3 - Rotary Encoder)");

    model.selectMode("MONITOR");
    auto* monitor = section<PickerButtonSection>(PanelSlot::MonitorContent);
    ASSERT_TRUE(monitor);
    // The draft still holds the dimmer address, which is no monitor item, so this section has
    // nothing to name.
    EXPECT_EQ(monitor->button()->text(), "Unassigned");
    // Read again, so that the edit builds on the draft as the mode switch left it.
    d = draft();
    // The format shows up in the title as "Linear LED"; the interval does not.
    d.actionURL = "sys://monitor/mem?format=linear_led&interval=2";
    model.editDraft(d);
    EXPECT_EQ(monitor->button()->text(), "Memory (Linear LED)");
    saveScreenshot(draw(), "panel_monitor.png");
    monitor->button()->click();
    EXPECT_TRUE(model.isDrawerOpen(PanelDrawer::Monitor));
    EXPECT_EQ(model.drawerAnimation(PanelDrawer::Monitor), FlagAnimation::EaseIn);
    EXPECT_FALSE(model.isDrawerOpen(PanelDrawer::Control));
}

TEST_F(ModeEditorsView, ASwipeNoMenuOffersShowsAsItsOwnSelectedEntry)
{
    showPad("sys://trackpad?g_3up=sys://macro?custom=true%26script=Cmd%20%2B%20C&expand=7x7");
    auto* editor = section<TrackpadEditor>(PanelSlot::TrackpadContent);
    ASSERT_TRUE(editor);
    controls::MenuPicker* up = editor->swipePicker(TrackpadEditor::Up);
    // Seven offered actions plus one entry for the unknown value. The Down menu, whose swipe the
    // address does not set, keeps its seven.
    EXPECT_EQ(up->count(), 8);
    EXPECT_EQ(up->currentValue().toString(), "sys://macro?custom=true&script=Cmd + C");
    EXPECT_EQ(up->displayedTitle(), "sys://macro?custom=true&script=Cmd + C");
    EXPECT_EQ(editor->swipePicker(TrackpadEditor::Down)->count(), 7);
    EXPECT_EQ(editor->swipePicker(TrackpadEditor::Down)->displayedTitle(), "App Exposé (^↓)");
    EXPECT_EQ(editor->expandPicker()->currentIndex(), -1) << "7x7 is no option";
    EXPECT_EQ(editor->accelReadout()->text(), "x1.0");
    saveScreenshot(draw(), "panel_trackpad.png");

    // The keyboard settings link goes to the desktop's settings mapper; a
    // notice it answers with is shown over the window.
    struct Panes : SystemSettingsPanes {
        QStringList asked;
        // Records the address instead of starting a program, and reports failure with a title and
        // a message so that the notice path runs.
        PaneOpening open(const QString& address) override
        {
            asked << address;
            return {false, "Keyboard", "No keyboard settings program was found."};
        }
    };
    auto panes = std::make_unique<Panes>();
    // Taken before the move, because setShared() receives the unique_ptr; it is read only while
    // this object is still the shared one.
    Panes* recorded = panes.get();
    SystemSettingsPanes::setShared(std::move(panes));
    editor->settingsLink()->click();
    EXPECT_EQ(recorded->asked, QStringList {"x-apple.systempreferences:com.apple.preference.keyboard?Shortcuts"});
    EXPECT_TRUE(panel->findChild<NoticePopup*>());
    // Takes the test's local recorder out again, so later tests do not meet it.
    SystemSettingsPanes::setShared(nullptr);

    // Another PAD's load puts the menu back to the seven actions.
    ButtonConfig other = store.buttons()[7];
    other.actionURL = "sys://trackpad?accel=2.5&g_3up=sys://none";
    store.setButton(7, other);
    select(other);
    // The extra entry belonged to the earlier PAD's value, so it must go when a PAD without such a
    // value is loaded.
    EXPECT_EQ(up->count(), 7);
    EXPECT_EQ(up->displayedTitle(), "None");
    EXPECT_EQ(editor->accelReadout()->text(), "x2.5");
    // Filling the menus from the new PAD must not count as a user's choice and write back into the
    // draft.
    EXPECT_EQ(draft(), other);
}

// Covers the card before a capture, after a layout file appears and after Clear. The id in the
// address picks the file, so it has to match the path written below.
TEST_F(ModeEditorsView, TheWorkspaceCardShowsThePadsLayoutFile)
{
    showPad("sys://workspace/restore?id=btn_6");
    auto* card = section<WorkspaceSection>(PanelSlot::WorkspaceContent);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->statusLabel()->text(), "Not Captured");
    EXPECT_FALSE(card->clearButton()->isVisible());
    EXPECT_FALSE(card->timeLabel()->isVisible());
    EXPECT_EQ(card->windowList()->toPlainText(), "No windows captured yet.");

    QFile f(workspaceLayoutPath("btn_6"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"([{"ownerName":"Files","windowName":"Home","pid":1,"windowNumber":2,"x":0,"y":0,"width":9,"height":9,"zIndex":0}])");
    // Closing flushes the text to disk before the card is told to look.
    f.close();
    // The file was written behind the card's back; raising the revision is what makes it read the
    // layout again.
    model.bumpWorkspaceCaptureRevision();
    EXPECT_EQ(card->statusLabel()->text(), "Captured (1 windows)");
    EXPECT_TRUE(card->clearButton()->isVisible());
    EXPECT_TRUE(card->timeLabel()->text().startsWith("• Last: "));
    // Each line is the position counted from 1, the ownerName in brackets and the windowName.
    EXPECT_EQ(card->windowList()->toPlainText(), "1. [Files] Home");
    saveScreenshot(draw(), "panel_workspace.png");

    card->clearButton()->click();
    // QFile::exists() asks the disk, so this shows that Clear removed the file and did not just
    // empty the card.
    EXPECT_FALSE(f.exists());
    EXPECT_EQ(card->statusLabel()->text(), "Not Captured");
    EXPECT_FALSE(card->clearButton()->isVisible());

    const QImage img = draw();
    const QPointF capture = centreOf(card->captureButton());
    EXPECT_TRUE(anyPixelNear(img, QRectF(capture - QPointF(60, 6), QSizeF(12, 12)), PanelStyle::accentRed(), 20))
        << "the capture button is filled with the accent";
}

} // namespace
} // namespace kestrune::test
