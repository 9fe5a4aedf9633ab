// The TRACKPAD editor driven by real X input: each control writes the
// whole trackpad URL into the draft.
#include "PanelViewSupport.h"

#include "panel/TrackpadEditor.h"
#include "panel/TrackpadURL.h"
#include "model/NumberText.h"
#include "support/UnderXFixture.h"
#include "widgets/controls/BarSlider.h"
#include "widgets/controls/MenuPicker.h"
#include "widgets/controls/TextLabel.h"
#include "widgets/controls/ToggleSwitch.h"

namespace kestrune::test {
namespace {

// Real X clicks go to the picker, slider and switch of an editor shown in a panel, and the results
// are read back from the draft's URL and the model. X events arrive asynchronously, so each click
// is followed by a wait of up to three seconds before exact checks run. The steps share one draft
// and build on each other, so their order matters.
class TrackpadEditorUnderX : public UnderXTest, protected PanelViewFixture {
protected:
    // The ASSERTs need the void return type, and a failed one leaves only this helper while the
    // calling test goes on. The last wait lets the menu go away before the next click.
    void pick(controls::MenuPicker* picker, const QString& text)
    {
        clickAt(global(*picker, {20, picker->height() / 2.0}));
        ASSERT_TRUE(waitFor([&] { return picker->menu() && picker->menu()->isVisible(); }, 3000));
        QMenu* menu = picker->menu();
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == text)
                chosen = a;
        ASSERT_TRUE(chosen) << text.toStdString();
        clickAt(QPointF(menu->mapToGlobal(menu->actionGeometry(chosen).center())));
        ASSERT_TRUE(waitFor([&] { return !picker->menu(); }, 3000));
    }
};

TEST_F(TrackpadEditorUnderX, EachControlWritesTheWholeURL)
{
    registerPanelParts(parts);
    ButtonConfig b = store.buttons()[2];
    b.actionURL = "sys://trackpad?expand=3x3&accel=1.0&naturalScroll=true&gestures=false&drag=true";
    store.setButton(2, b);
    select(b);
    makePanel({400, 1000});
    ASSERT_TRUE(showAt(*panel, {50, 20}));
    auto* editor = qobject_cast<TrackpadEditor*>(panel->slotWidget(PanelSlot::TrackpadContent));
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(draft(), b) << "showing the PAD changes nothing";

    pick(editor->swipePicker(TrackpadEditor::Down), "None");
    ASSERT_TRUE(waitFor([&] { return draft().actionURL.contains("&g_3down=sys://none&"); }, 3000));
    // The first edit rewrites the URL: drag disappears and all four swipes are spelled out, though
    // the starting text had none. The inner "=" is written %3D, which keeps it apart from the
    // outer query's own separators.
    EXPECT_EQ(draft().actionURL,
              "sys://trackpad?expand=3x3&accel=1.0&naturalScroll=true&gestures=false"
              "&g_3up=sys://system?action%3Dmission_control&g_3down=sys://none"
              "&g_3left=sys://system?action%3Dspace_left&g_3right=sys://system?action%3Dspace_right");

    pick(editor->expandPicker(), "Full");
    ASSERT_TRUE(waitFor([&] { return draft().actionURL.startsWith("sys://trackpad?expand=full&"); }, 3000));

    // A press on the slider's track at three quarters of its travel.
    controls::BarSlider* slider = editor->accelSlider();
    const QRectF track = slider->trackRect();
    clickAt(global(*slider, {track.left() + track.width() * 0.75, track.center().y()}));
    ASSERT_TRUE(waitFor([&] { return model.trackpad().trackpadAccel > 4.0; }, 3000));
    const double accel = model.trackpad().trackpadAccel;
    EXPECT_LT(accel, 7.0);
    // A value already on a 0.1 step survives the rounding unchanged, as 5.3 gives 53 and then 5.3
    // again.
    EXPECT_EQ(std::round(accel * 10) / 10, accel) << "steps of 0.1";
    EXPECT_TRUE(draft().actionURL.contains("&accel=" + shortestDecimalText(accel) + "&"));
    EXPECT_EQ(editor->accelReadout()->text(), QString::asprintf("x%.1f", accel));

    controls::ToggleSwitch* natural = editor->naturalScrollSwitch();
    clickAt(global(*natural, natural->switchRect().center()));
    ASSERT_TRUE(waitFor([&] { return draft().actionURL.contains("&naturalScroll=false&"); }, 3000));
    EXPECT_FALSE(natural->isOn());
    EXPECT_EQ(draft().actionURL, trackpadURL(model.trackpad()));
    EXPECT_FALSE(draft().actionURL.contains("drag"));
    // Writing the switch's change must not move the slider.
    EXPECT_EQ(editor->accelSlider()->value(), accel);
}

} // namespace
} // namespace kestrune::test
