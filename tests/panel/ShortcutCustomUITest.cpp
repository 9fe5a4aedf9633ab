// The shortcut and macro editor's view: its looks in each state, probed in
// a rendered image, and the whole editor on a private X server with a window
// manager, clicked and typed at through XTest, its keys kept from other
// applications, its saved script typed back by the CONTROL processor.
#include "actions/control/PadModeControlProcessor.h"
#include "paint/Fonts.h"
#include "paint/Palette.h"
#include "paint/TextLayout.h"
#include "panel/MacroScriptText.h"
#include "panel/ShortcutCustomUI.h"
#include "platform/InputSynth.h"
#include "support/FakeKeyCapture.h"
#include "support/ViewProbe.h"
#include "support/Wait.h"
#include "support/XChild.h"
#include "support/XKeyWindow.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/TextArea.h"
#include "widgets/controls/TextField.h"

#include <QCursor>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/keysym.h>

using namespace kestrune;
using namespace kestrune::test;
using State = MacroEditorModel::State;
namespace palette = kestrune::paint::palette;

namespace {

// Exercises the macro editor at two levels. The view tests feed keys through a fake capture and
// compare pixels and geometry with the layout the view reports. The X tests use the real grab and
// synthesized input, with a second X window to tell whether keys leak out or come back. In both, a
// recorded key takes the model from Recording to Choosing, and the prompt's answer leads on to the
// next key or to Idle. This colour is the base from which the expected blended pixels are
// computed.
const QColor background(20, 20, 20);

// The editor on a dark backdrop, as the CONTROL drawer shows it.
struct Host {
    // Stands in for the drawer: the callbacks hand out and replace the draft, count applies and
    // collect status texts. The recorder is only referenced, so it has to outlive the Host.
    explicit Host(GlobalMacroRecorder& recorder)
    {
        draft.page = 1;
        draft.index = 0;
        draft.actionURL = "sys://shortcut?custom=true&script=Tab";
        frame.setAutoFillBackground(true);
        QPalette pal = frame.palette();
        pal.setColor(QPalette::Window, background);
        frame.setPalette(pal);
        auto* column = new QVBoxLayout(&frame);
        // Without margins the editor is exactly as wide as the frame, which the width test relies
        // on.
        column->setContentsMargins(0, 0, 0, 0);
        ui = new ShortcutCustomUI({[this] { return draft; }, [this](const ButtonConfig& p) { draft = p; },
                                   [this] { ++applies; }, QColor(255, 45, 85),
                                   [this](const QString& s) { statuses << s; }},
                                  &frame, recorder);
        column->addWidget(ui);
        frame.resize(340, 560);
    }
    ButtonConfig draft;
    int applies = 0;
    QStringList statuses;
    // Declared after the members the callbacks use, so it is destroyed before them. The editor is
    // its child and goes with it, while draft, applies and statuses still exist.
    QWidget frame;
    ShortcutCustomUI* ui;
};

// A point at mid-height, close to the left edge: far enough in to miss the outline and clear of
// the centred text. A tiny dx such as 0.2 hits the outline instead.
QPointF inside(const QRectF& r, double dx = 3) { return {r.left() + dx, r.center().y()}; }

TEST(ShortcutCustomUIView, DrawsEachStateWhereItsLayoutSays)
{
    FakeKeyCapture capture;
    GlobalMacroRecorder recorder(&capture);
    Host host(recorder);
    host.frame.move(400, 300); // away from the pointer, so nothing is hovered
    host.frame.show();
    EXPECT_EQ(host.ui->scriptArea()->text(), "Tab") << "the draft's script is read on showing";

    QImage img = render(host.frame);
    saveScreenshot(img, "shortcut-custom-ui-idle.png");
    ShortcutCustomUILayout l = host.ui->currentLayout();
    EXPECT_TRUE(l.promptCard.isEmpty());
    // Ordinary mixing of 80 % of this pink over 20, 20, 20 gives about 208, 40, 72.
    EXPECT_TRUE(near(pixel(img, inside(l.recordButton)), blend(background, QColor(255, 45, 85), 0.8)));
    EXPECT_FALSE(host.ui->waitField()->isVisible());
    // The script area: black at 40 % and a red outline at 50 %.
    EXPECT_TRUE(near(pixel(img, l.scriptArea.bottomRight() - QPointF(6, 6)), blend(background, Qt::black, 0.4)));
    // The outline lies over the area's own darkening, hence the nested blend: 20 at 40 % black is
    // 12, and half red goes on top of that.
    EXPECT_TRUE(near(pixel(img, QPointF(l.scriptArea.center().x(), l.scriptArea.top() + 0.2)),
                     blend(blend(background, Qt::black, 0.4), palette::red(), 0.5), 30));
    EXPECT_GE(l.scriptArea.height(), 120);

    host.ui->model().toggleRecording();
    img = render(host.frame);
    EXPECT_EQ(host.ui->recordButton()->text(), "Waiting for key input... (Click again to cancel)");
    EXPECT_TRUE(near(pixel(img, inside(host.ui->currentLayout().recordButton)), blend(background, palette::red(), 0.3)));
    // Only 0.2 in from the edge, this samples the outline and not the fill, with a wider tolerance
    // for a thin line.
    EXPECT_TRUE(near(pixel(img, inside(host.ui->currentLayout().recordButton, 0.2)), palette::red(), 60));

    capture.press(XK_t, ModShift | ModCommand);
    // The key's effect is awaited with the event loop running, not expected at once.
    ASSERT_TRUE(waitFor([&] { return host.ui->model().state() == State::Choosing; }, 2000));
    img = render(host.frame);
    saveScreenshot(img, "shortcut-custom-ui-prompt.png");
    // The prompt moves what lies below it, so the rectangles taken earlier no longer apply.
    l = host.ui->currentLayout();
    ASSERT_FALSE(l.promptCard.isEmpty());
    EXPECT_EQ(host.ui->recordButton()->text(), "Record Key Input");
    EXPECT_TRUE(near(pixel(img, QPointF(l.promptCard.left() + 1, l.promptCard.center().y())), palette::yellow(), 40));
    // Eight pixels in is past the yellow outline, on the card's black fill.
    EXPECT_TRUE(near(pixel(img, QPointF(l.promptCard.left() + 8, l.promptCard.center().y())), Qt::black));
    EXPECT_TRUE(near(pixel(img, inside(l.noButton, 4)), palette::gray()));
    EXPECT_TRUE(near(pixel(img, inside(l.yesButton, 4)), palette::red()));
    EXPECT_TRUE(l.scriptArea.top() > l.promptCard.bottom());
    EXPECT_TRUE(host.ui->waitField()->isVisible());
    // The recorded key goes on a new line after the script the draft already had.
    EXPECT_EQ(host.ui->scriptArea()->text(), "Tab\nShift + Cmd + T");

    // A wait that is no whole number dims "Yes".
    host.ui->waitField()->setText("soon");
    img = render(host.frame);
    EXPECT_FALSE(host.ui->yesButton()->isEnabled());
    // "Yes" lies on the card, so its dimmed red is mixed with black here and not with the
    // backdrop.
    EXPECT_TRUE(near(pixel(img, inside(l.yesButton, 4)), blend(Qt::black, palette::red(), 0.3)));
    host.ui->waitField()->setText("250");
    EXPECT_TRUE(host.ui->yesButton()->isEnabled());

    // Edits of the script area are the script; the drawer's Apply saves it.
    host.ui->scriptArea()->setText("Cmd + C\n250\nCmd + V");
    // The flag acts as a trigger: setting it writes the script to the draft and applies once, and
    // it reads false again straight after.
    host.ui->setTriggerSaveMacro(true);
    EXPECT_FALSE(host.ui->triggerSaveMacro());
    EXPECT_EQ(host.draft.actionURL, customMacroActionURL("Cmd + C\n250\nCmd + V"));
    EXPECT_EQ(host.applies, 1);
    EXPECT_EQ(host.ui->model().state(), State::Choosing) << "a save changes no state";
}

TEST(ShortcutCustomUIView, HidingOrDestroyingItLetsGoOfTheKeyboard)
{
    // Both live outside the block below, so they can still be asked once the Host is gone.
    FakeKeyCapture capture;
    GlobalMacroRecorder recorder(&capture);
    {
        Host host(recorder);
        host.frame.show();
        host.ui->model().toggleRecording();
        ASSERT_TRUE(capture.isCapturing());
        host.ui->hide();
        EXPECT_FALSE(capture.isCapturing());
        EXPECT_EQ(host.ui->model().state(), State::Idle);
        // Shown and armed a second time, so that the end of the block destroys the editor in the
        // middle of a recording.
        host.ui->show();
        host.ui->model().toggleRecording();
        ASSERT_TRUE(capture.isCapturing());
    }
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_FALSE(recorder.isArmed());
}

// In the CONTROL drawer's column (about 188 wide) and wider: the prompt's
// answers stand inside its card, side by side where they fit and one above
// the other where they do not, and no text of the editor is cut; the help
// lines and the waiting text wrap instead.
TEST(ShortcutCustomUIView, FitsWholeInTheDrawersColumn)
{
    // The narrow pair must stack the answers and the wide pair must not, so the switch lies
    // somewhere between 188 and 240.
    const struct {
        int width;
        bool stacked;
    } widths[] = {{176, true}, {188, true}, {240, false}, {340, false}};
    for (const auto& c : widths) {
        SCOPED_TRACE(c.width);
        FakeKeyCapture capture;
        GlobalMacroRecorder recorder(&capture);
        Host host(recorder);
        host.frame.resize(c.width, 700);
        host.frame.move(400, 300);
        host.frame.show();
        const double line = paint::lineHeight(paint::font(paint::FontDesign::Default, 10, paint::FontWeight::Bold));
        ASSERT_EQ(host.ui->width(), c.width);

        // Has to exist before the first render and last through the third, so that texts cut while
        // idle, waiting or choosing are all in the report at the end of the loop.
        paint::ElisionRecorder heard;
        render(host.frame);
        ShortcutCustomUILayout l = host.ui->currentLayout();
        const QFont help = paint::font(paint::FontDesign::Default, 10, paint::FontWeight::Bold);
        const double turboWidth = paint::textWidth(help, "Turbo: (Strokes/sec / Duration) e.g., Space (d16/3000)");
        // An equality, so it fails both when a long line is not wrapped and when a short one wraps
        // needlessly. Above 1.5 line heights means at least two lines.
        EXPECT_EQ(l.turboHelp.height() > 1.5 * line, turboWidth > l.turboHelp.width()) << "wrapped where it must";
        EXPECT_GE(l.turboHelp.top(), l.holdHelp.bottom());

        host.ui->model().toggleRecording();
        QImage img = render(host.frame);
        l = host.ui->currentLayout();
        // The layout works in fractions and widgets sit on whole pixels, so the rectangle is
        // rounded before comparing.
        EXPECT_EQ(host.ui->recordButton()->geometry(), l.recordButton.toRect());
        EXPECT_GT(l.recordButton.height(), 2 * line) << "the waiting text takes two lines";
        if (c.width == 188)
            saveScreenshot(img, "shortcut-custom-ui-recording-188.png");

        capture.press(XK_t, ModCommand);
        ASSERT_TRUE(waitFor([&] { return host.ui->model().state() == State::Choosing; }, 2000));
        img = render(host.frame);
        if (c.width == 188)
            saveScreenshot(img, "shortcut-custom-ui-prompt-188.png");
        l = host.ui->currentLayout();
        // Shrunk by 2 on each side, so that nothing may touch the card's outline either.
        const QRectF card = l.promptCard.adjusted(2, 2, -2, -2);
        for (const QRectF& r : {l.noButton, l.yesButton, l.waitField, l.waitLabel, l.msecLabel, l.promptTitle})
            EXPECT_TRUE(card.contains(r)) << r.left() << ".." << r.right() << " outside " << card.left() << ".."
                                          << card.right();
        EXPECT_FALSE(l.noButton.intersects(l.yesButton));
        // Compared with the expected flag, so side by side is checked as strictly as stacked.
        EXPECT_EQ(l.yesButton.top() >= l.noButton.bottom(), c.stacked);
        EXPECT_EQ(host.ui->noButton()->geometry(), l.noButton.toRect());
        EXPECT_EQ(host.ui->yesButton()->geometry(), l.yesButton.toRect());
        EXPECT_TRUE(near(pixel(img, inside(l.yesButton, 4)), palette::red()));
        EXPECT_TRUE(near(pixel(img, inside(l.noButton, 4)), palette::gray()));
        EXPECT_GE(l.scriptArea.top(), l.promptCard.bottom());

        for (const auto& e : heard.elisions())
            ADD_FAILURE() << '"' << e.text.toStdString() << "\" reads \"" << e.shown.toStdString() << '"';
    }
}

// ---- under X ----

constexpr uint16_t keyT = 17, key1 = 18, key5 = 23, keyShift = 56, keyReturn = 36, keySpace = 49, keyB = 11;

// Sends the press and the release with the same modifiers. These travel as flags of the key event,
// so no separate Shift or Cmd call is needed.
void type(uint16_t macKeyCode, uint32_t modifiers = 0)
{
    InputSynth::shared().postKey(macKeyCode, true, modifiers);
    InputSynth::shared().postKey(macKeyCode, false, modifiers);
}

void clickAt(QWidget& w, QPointF local)
{
    const QPointF global = w.mapToGlobal(local);
    InputSynth::shared().movePointer(global, false);
    // The X server moves the pointer in its own time. The button waits until Qt sees the pointer
    // within a pixel of the target, or the click could land where the pointer was before.
    waitFor([&] { return (QCursor::pos() - global.toPoint()).manhattanLength() <= 1; }, 3000);
    InputSynth::shared().postButton(MouseButton::Left, true, global, 1);
    InputSynth::shared().postButton(MouseButton::Left, false, global, 1);
}

void clickOn(QWidget* w) { clickAt(*w, QRectF(w->rect()).center()); }

// The editor in an active window, on the real keyboard grab.
struct OnTheKeyboard {
    // Runs after the members below are built, and swaps in the real synthesizer before a test
    // types or clicks.
    OnTheKeyboard() { InputSynth::setShared(makeLinuxInputSynth()); }
    bool shown()
    {
        host.frame.move(100, 100);
        host.frame.show();
        host.frame.activateWindow();
        return waitFor([&] { return host.frame.isActiveWindow(); }, 10000);
    }
    // The order of these three matters: the recorder is given the capture and the host the
    // recorder. Destruction runs backwards, so the editor lets go before what it uses disappears.
    std::unique_ptr<KeyCapture> capture = makeLinuxKeyCapture();
    GlobalMacroRecorder recorder {capture.get()};
    Host host {recorder};
};

TEST(ShortcutCustomUIUnderX, RecordsKeysFromTheKeyboardAndItsScriptPlaysBack)
{
    KESTRUNE_IN_X_CHILD(XServer::Options {{"1280x800x24"}, true});
    OnTheKeyboard x;
    ASSERT_TRUE(x.shown());
    // The names bind by position, so they must follow the order of the members in OnTheKeyboard.
    auto& [capture, recorder, host] = x;
    XKeyWindow other(qEnvironmentVariable("DISPLAY"), "kt-other");
    ASSERT_TRUE(other.ok());
    MacroEditorModel& editor = host.ui->model();

    // Clears the "Tab" that came with the draft, so the script holds only what is recorded here.
    clickOn(host.ui->trashButton());
    ASSERT_TRUE(waitFor([&] { return editor.macroScript().isEmpty(); }, 5000));
    clickOn(host.ui->recordButton());
    // Waits for the grab as well as the state, since a key typed before the grab holds would go to
    // the focused window.
    ASSERT_TRUE(waitFor([&] { return editor.state() == State::Recording && capture->isCapturing(); }, 5000));
    type(keyShift);
    type(keyT, ModShift | ModCommand);
    ASSERT_TRUE(waitFor([&] { return editor.state() == State::Choosing; }, 5000)) << editor.macroScript().toStdString();
    EXPECT_EQ(editor.macroScript(), "Shift + Cmd + T") << "a lone Shift records nothing";
    // The second window saw none of the keys, so the grab kept them from other clients.
    EXPECT_TRUE(other.presses().empty());

    // Return answers the prompt: the wait, then the next key.
    type(keyReturn);
    ASSERT_TRUE(waitFor([&] { return editor.state() == State::Recording; }, 5000));
    type(keySpace);
    ASSERT_TRUE(waitFor([&] { return editor.state() == State::Choosing; }, 5000));
    EXPECT_EQ(host.ui->scriptArea()->text(), "Shift + Cmd + T\n500\nSpace");

    // Shift + 1 and a digit, as they will be played.
    clickOn(host.ui->trashButton());
    ASSERT_TRUE(waitFor([&] { return editor.macroScript().isEmpty(); }, 5000));
    clickOn(host.ui->recordButton());
    ASSERT_TRUE(waitFor([&] { return capture->isCapturing(); }, 5000));
    type(key1, ModShift);
    ASSERT_TRUE(waitFor([&] { return editor.state() == State::Choosing; }, 5000));
    // "No" ends the recording without adding a wait, so the next key follows directly on its own
    // line.
    clickOn(host.ui->noButton());
    ASSERT_TRUE(waitFor([&] { return editor.state() == State::Idle; }, 5000));
    clickOn(host.ui->recordButton());
    ASSERT_TRUE(waitFor([&] { return capture->isCapturing(); }, 5000));
    type(key5);
    ASSERT_TRUE(waitFor([&] { return editor.state() == State::Choosing; }, 5000));
    // A line of digits alone is a wait, like the 500 above. The key 5 is therefore written "5
    // (0)", while "Shift + 1" cannot be mistaken for one.
    EXPECT_EQ(editor.macroScript(), "Shift + 1\n5 (0)");
    host.ui->setTriggerSaveMacro(true);
    // Spaces become %20 and the line break %0A, while "+" and the parentheses stay as they are.
    EXPECT_EQ(host.draft.actionURL, "sys://macro?custom=true&script=Shift%20+%201%0A5%20(0)");

    // Played keys go to the window with the focus, so it moves to the second window, whose earlier
    // presses are then forgotten.
    ASSERT_TRUE(other.focus());
    other.clear();
    PadModeControlProcessor::shared().execute(std::nullopt, host.draft.actionURL, nullptr);
    // The 5 is the last key of the script, so once it arrives the 1 has been played too.
    ASSERT_TRUE(other.waitForPress(XK_5, 5000));
    std::vector<XKeyWindow::Press> typed;
    // Leaves out the presses of modifier keys, which playback may send as keys of their own.
    for (const auto& p : other.presses())
        if (p.keysym == XK_1 || p.keysym == XK_5)
            typed.push_back(p);
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0].keysym, uint32_t(XK_1));
    // Bit 0 of an X event's state is the Shift mask.
    EXPECT_TRUE(typed[0].state & 1u) << "Shift held";
    EXPECT_FALSE(typed[1].state & 1u);
    // Tasks are stopped first, so that none can press a key again after all have been released.
    PadModeControlProcessor::shared().cancelAllTasks();
    InputSynth::shared().releaseEverything();
}

TEST(ShortcutCustomUIUnderX, EndsIdleWhenTheKeyboardIsRefusedTimesOutOrTheWindowGoes)
{
    KESTRUNE_IN_X_CHILD(XServer::Options {{"1280x800x24"}, true});
    OnTheKeyboard x;
    ASSERT_TRUE(x.shown());
    auto& [capture, recorder, host] = x;
    MacroEditorModel& editor = host.ui->model();

    {
        XKeyWindow holder(qEnvironmentVariable("DISPLAY"), "kt-holder");
        // X grants the keyboard to one client at a time, so this grab makes the editor's own
        // attempt fail.
        ASSERT_TRUE(holder.grabKeyboard());
        clickOn(host.ui->recordButton());
        ASSERT_TRUE(waitFor([&] { return !host.statuses.isEmpty(); }, 5000));
        EXPECT_EQ(host.statuses.last(), "Failed to create event tap for macro recording");
        EXPECT_EQ(editor.state(), State::Idle);
        EXPECT_EQ(host.ui->recordButton()->text(), "Record Key Input");
        holder.ungrabKeyboard();
    }

    recorder.setIdleTimeout(std::chrono::milliseconds(300));
    // The holder's window may have taken the activation, and the next recording should start from
    // an active editor.
    host.frame.activateWindow();
    ASSERT_TRUE(waitFor([&] { return host.frame.isActiveWindow(); }, 10000));
    clickOn(host.ui->recordButton());
    ASSERT_TRUE(waitFor([&] { return editor.state() == State::Recording; }, 5000));
    // No key is typed, so only the 300 ms limit can end this recording.
    ASSERT_TRUE(waitFor([&] { return editor.state() == State::Idle; }, 5000));
    EXPECT_FALSE(capture->isCapturing());

    // Far longer than the 5 s waits below, so the return to Idle must come from the window going
    // and not from the timeout.
    recorder.setIdleTimeout(std::chrono::milliseconds(20000));
    clickOn(host.ui->recordButton());
    ASSERT_TRUE(waitFor([&] { return capture->isCapturing(); }, 5000));
    // Hides the native window and not the widget, a different path from the hide() in the view
    // test.
    host.frame.windowHandle()->hide();
    ASSERT_TRUE(waitFor([&] { return editor.state() == State::Idle; }, 5000));
    EXPECT_FALSE(capture->isCapturing());
    XKeyWindow other(qEnvironmentVariable("DISPLAY"), "kt-other");
    ASSERT_TRUE(other.focus());
    type(keyB);
    // A key typed now reaches another client only if the grab was really given up on the server,
    // which the capture's own flag could not prove.
    EXPECT_TRUE(other.waitForPress(XK_b, 5000)) << "the keyboard is back at once";
}

} // namespace
