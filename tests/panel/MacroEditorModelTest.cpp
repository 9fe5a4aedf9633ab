// The shortcut and macro editor's states and script against a key capture
// the test drives: recording, the wait prompt, the script area, loading the
// draft's script and saving it back.
#include "panel/MacroEditorModel.h"
#include "panel/MacroScriptText.h"
#include "platform/InputSynth.h"
#include "support/FakeKeyCapture.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <X11/keysym.h>

using namespace kestrune;
using namespace kestrune::test;
using State = MacroEditorModel::State;

namespace {

// Member order matters here. The recorder takes the address of the capture, and the editor takes
// the recorder and callbacks that reach the draft, so the editor is built last and destroyed
// first, while all it refers to still exists.
struct MacroEditorTest : ::testing::Test {
    MacroEditorTest()
    {
        draft.page = 1;
        draft.index = 2;
        draft.label = "Old";
        draft.actionURL = "sys://control";
    }
    MacroEditorModel::Inputs inputs()
    {
        // The callbacks work on the fixture's own members at the time they are called, so a test
        // can change the draft after the editor is built. Two editors made from inputs() share one
        // draft and one set of counters.
        return {[this] { return draft; }, [this](const ButtonConfig& p) { draft = p; ++writes; },
                [this] { ++applies; }, [this](const QString& s) { statuses << s; }};
    }
    // Delivers a press and lets the editor's queued handling run.
    void press(uint32_t keysym, uint32_t modifiers = 0)
    {
        capture.press(keysym, modifiers);
        QCoreApplication::processEvents();
    }

    FakeKeyCapture capture;
    GlobalMacroRecorder recorder {&capture};
    ButtonConfig draft;
    int writes = 0;
    int applies = 0;
    QStringList statuses;
    MacroEditorModel editor {inputs(), recorder};
};

TEST_F(MacroEditorTest, RecordsAKeyAsksForAWaitAndRecordsTheNext)
{
    EXPECT_EQ(editor.state(), State::Idle);
    editor.toggleRecording();
    EXPECT_EQ(editor.state(), State::Recording);
    EXPECT_TRUE(capture.isCapturing());

    press(XK_Shift_L, 0);
    press(XK_Super_L, ModShift);
    EXPECT_EQ(editor.state(), State::Recording) << "a modifier alone is no key";
    // A key that has no name adds nothing and does not end the recording, so the user can simply
    // press another one.
    press(XK_F5);
    EXPECT_EQ(editor.state(), State::Recording) << "a key without a name the runner knows";
    EXPECT_EQ(editor.macroScript(), "");

    press(XK_t, ModShift | ModCommand);
    EXPECT_EQ(editor.macroScript(), "Shift + Cmd + T");
    EXPECT_EQ(editor.state(), State::Choosing);
    EXPECT_FALSE(capture.isCapturing()) << "the keyboard goes back once a key is recorded";

    EXPECT_EQ(editor.waitTimeStr(), "500");
    // An accepted wait goes on a line of its own, closed by a line feed: "Shift + Cmd + T" becomes
    // "Shift + Cmd + T\n500\n". The next key can then be appended directly, without an empty line
    // in between.
    ASSERT_TRUE(editor.addWaitAndContinue());
    EXPECT_EQ(editor.macroScript(), "Shift + Cmd + T\n500\n");
    EXPECT_EQ(editor.state(), State::Recording);
    press(XK_space);
    EXPECT_EQ(editor.macroScript(), "Shift + Cmd + T\n500\nSpace");
    EXPECT_EQ(writes, 0) << "recording never writes the draft";
}

TEST_F(MacroEditorTest, ThePromptsAnswersAndTheRecordButtonLeadWhereTheyShould)
{
    // Return is recorded, not taken by the prompt, which is not shown yet.
    editor.toggleRecording();
    press(XK_Return);
    EXPECT_EQ(editor.macroScript(), "Enter");
    ASSERT_EQ(editor.state(), State::Choosing);

    // The record button at the prompt records again without a wait line.
    editor.toggleRecording();
    EXPECT_EQ(editor.state(), State::Recording);
    // The script is "Enter" with no line feed at its end, so recording the key has to supply the
    // separator itself.
    press(XK_5);
    EXPECT_EQ(editor.macroScript(), "Enter\n5 (0)") << "a bare digit is one stroke, not a wait";

    editor.dismissMacroChoice();
    EXPECT_EQ(editor.state(), State::Idle);
    EXPECT_EQ(editor.macroScript(), "Enter\n5 (0)");

    // The record button while recording cancels.
    editor.toggleRecording();
    editor.toggleRecording();
    EXPECT_EQ(editor.state(), State::Idle);
    EXPECT_FALSE(capture.isCapturing());

    // This script already ends in a line feed. No second one may be added, or the result would be
    // "A\n\nShift + 1" with an empty line.
    editor.setMacroScript("A\n");
    editor.toggleRecording();
    press(XK_1, ModShift);
    EXPECT_EQ(editor.macroScript(), "A\nShift + 1");
    editor.clearScript();
    EXPECT_EQ(editor.macroScript(), "");
    EXPECT_EQ(editor.state(), State::Choosing) << "the trash leaves the prompt";
}

TEST_F(MacroEditorTest, YesTakesOnlyAWholeNumberFromZero)
{
    struct Case {
        const char* typed;
        const char* line; // null: refused
    };
    // Blank input falls back to 500, and blanks around a number are dropped, while its digits are
    // kept as typed, so "007" is not rewritten to "7". Signs, fractions, units and numbers too
    // large to hold are refused.
    const Case cases[] = {
        {"", "500"}, {" \t", "500"}, {"  250 ", "250"}, {"0", "0"}, {"007", "007"},
        {"abc", nullptr}, {"-5", nullptr}, {"+5", nullptr}, {"1.5", nullptr}, {"5 ms", nullptr},
        {"99999999999999999999", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Dismissing the prompt at the end of a round leaves the script in place, so it is emptied
        // here; otherwise the key of this round would be added to the lines of the last.
        editor.clearScript();
        editor.toggleRecording();
        press(XK_a);
        ASSERT_EQ(editor.state(), State::Choosing);
        editor.setWaitTimeStr(c.typed);
        EXPECT_EQ(editor.isWaitAccepted(), c.line != nullptr);
        EXPECT_EQ(editor.addWaitAndContinue(), c.line != nullptr);
        if (c.line) {
            EXPECT_EQ(editor.macroScript(), QString("A\n%1\n").arg(c.line));
            EXPECT_EQ(editor.state(), State::Recording);
            // An accepted wait starts the recorder again. It is stopped here because
            // toggleRecording() in the next round would cancel a running recording instead of
            // starting one.
            editor.stopRecording();
        } else {
            EXPECT_EQ(editor.macroScript(), "A");
            EXPECT_EQ(editor.state(), State::Choosing);
        }
        EXPECT_EQ(editor.waitTimeStr(), c.typed) << "the typed wait stays for the next prompt";
        editor.dismissMacroChoice();
    }
}

TEST_F(MacroEditorTest, KeysTypedQuicklyEachLandBeforeTheirHandlingRuns)
{
    editor.toggleRecording();
    // The capture is driven directly, since the fixture's press() runs the queued handling after
    // each key. Here the second key arrives before the first has moved the editor to the prompt,
    // and it must still be recorded.
    capture.press(XK_a);
    capture.press(XK_b);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.macroScript(), "A\nB");
    EXPECT_EQ(editor.state(), State::Choosing);
}

TEST_F(MacroEditorTest, SavesTheTrimmedScriptAndReadsItBack)
{
    // The script contains "=", "&", "+" and "/", which have a meaning of their own in an address,
    // and a line with blanks at its start. Only the outer blanks and line feeds may be lost on the
    // way to the draft and back.
    const QString script = "Cmd + C\n500\nCtrl + = (200)\nShift + 1 & Opt + /\n a b ";
    editor.setMacroScript("\n  " + script + " \n\n");
    int resets = 0;
    // Adds one for each signal that carries false, so a request which was raised and never lowered
    // would leave the count at 0.
    QObject::connect(&editor, &MacroEditorModel::triggerSaveMacroChanged, [&](bool raised) { resets += !raised; });
    // Raising the request does the whole save inside this call: the draft is written, the changes
    // are applied and the flag is lowered. No event loop runs before the checks below.
    editor.setTriggerSaveMacro(true);
    EXPECT_FALSE(editor.triggerSaveMacro()) << "the request is lowered before the call returns";
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(draft.actionURL, customMacroActionURL(script.trimmed()));
    EXPECT_EQ(draft.label, "CUSTOM\nMACRO");

    // A second editor on the same draft starts without the first one's text, so what it shows can
    // only have come from the saved address.
    MacroEditorModel again(inputs(), recorder);
    again.loadScriptFromURL();
    EXPECT_EQ(again.macroScript(), script.trimmed());

    // Blanks and line feeds only: the bare control item; the label stays.
    draft.label = "Mine";
    editor.setMacroScript(" \n\t\n ");
    editor.saveMacro();
    EXPECT_EQ(draft.actionURL, "sys://control");
    EXPECT_EQ(draft.label, "Mine");
    // Saving an empty script still writes and applies the draft; it differs from a normal save in
    // the address it writes and in leaving the label alone.
    EXPECT_EQ(applies, 2);
    editor.setTriggerSaveMacro(false);
    EXPECT_EQ(writes, 2) << "a lowered request saves nothing";
}

TEST_F(MacroEditorTest, ASaveWhileRecordingLeavesItRecording)
{
    editor.toggleRecording();
    editor.setMacroScript("Tab");
    editor.setTriggerSaveMacro(true);
    EXPECT_EQ(draft.actionURL, "sys://macro?custom=true&script=Tab");
    EXPECT_EQ(editor.state(), State::Recording);
    EXPECT_TRUE(capture.isCapturing());
}

TEST_F(MacroEditorTest, LoadsTheScriptOfCustomAddressesOnly)
{
    struct Case {
        const char* url;
        const char* script;
    };
    // There are three outcomes. A custom address with a readable script replaces the text, an
    // address that is not custom empties it, and a custom address whose script is missing or does
    // not decode leaves the text as it was.
    const Case cases[] = {
        {"sys://shortcut?custom=true&script=Tab", "Tab"},
        {"sys://macro?custom=true&script=A%0A100%0AB", "A\n100\nB"},
        {"sys://shortcut?key=c&mods=cmd", ""},
        {"/Applications/Safari.app", ""},
        {"sys://macro?custom=true&script=%zz", "kept"},
        {"sys://macro?custom=true", "kept"},
    };
    for (const Case& c : cases) {
        editor.setMacroScript("kept");
        draft.actionURL = c.url;
        editor.loadScriptFromURL();
        EXPECT_EQ(editor.macroScript(), c.script) << c.url;
    }
}

TEST_F(MacroEditorTest, ARefusedKeyboardLeavesItIdleAndSaysSo)
{
    capture.refuse = true;
    editor.toggleRecording();
    EXPECT_EQ(editor.state(), State::Idle);
    EXPECT_EQ(statuses, QStringList {"Failed to create event tap for macro recording"});

    capture.refuse = false;
    editor.toggleRecording();
    press(XK_a);
    // The keyboard is refused only at the restart. addWaitAndContinue() tells whether the wait was
    // accepted, not whether recording resumed, so it returns true although the editor ends up idle
    // and reports a second failure.
    capture.refuse = true;
    ASSERT_TRUE(editor.addWaitAndContinue());
    EXPECT_EQ(editor.state(), State::Idle);
    EXPECT_EQ(statuses.size(), 2);
}

TEST_F(MacroEditorTest, GoesIdleWhenTheRecorderLetsGoAndReleasesItWhenDestroyed)
{
    // The capture can end without the editor asking for it. Each of these reasons has to bring the
    // editor back to idle, otherwise the next toggleRecording() would cancel instead of record.
    for (KeyCaptureEnd end : {KeyCaptureEnd::ServerEnded, KeyCaptureEnd::WindowDeactivated, KeyCaptureEnd::WindowGone}) {
        editor.toggleRecording();
        ASSERT_EQ(editor.state(), State::Recording);
        capture.end(end);
        EXPECT_EQ(editor.state(), State::Idle) << int(end);
    }
    // The short timeout lets the recorder give up by itself when no key arrives; the 5000 is just
    // the limit on how long the test waits for that.
    recorder.setIdleTimeout(std::chrono::milliseconds(50));
    editor.toggleRecording();
    ASSERT_TRUE(waitFor([&] { return editor.state() == State::Idle; }, 5000));
    EXPECT_FALSE(capture.isCapturing());

    // Both editors use the same recorder, which serves one of them at a time. Starting the second
    // recording therefore has to send the first editor to idle.
    auto other = std::make_unique<MacroEditorModel>(inputs(), recorder);
    other->toggleRecording();
    ASSERT_TRUE(capture.isCapturing());
    // Another editor's record button takes the recorder over.
    editor.toggleRecording();
    EXPECT_EQ(other->state(), State::Idle);
    EXPECT_EQ(editor.state(), State::Recording);
    other.reset();
    EXPECT_TRUE(capture.isCapturing()) << "a stopped editor leaves another's recording alone";
    editor.toggleRecording();

    // This time the editor is destroyed while it is the one recording, so its destructor has to
    // let go of the recorder; nothing else would release the keyboard.
    other = std::make_unique<MacroEditorModel>(inputs(), recorder);
    other->toggleRecording();
    other.reset();
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_FALSE(recorder.isArmed());
}

} // namespace
