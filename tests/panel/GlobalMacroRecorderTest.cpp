// The key recorder: its states against a capture the test drives, then the
// real keyboard grab on a private X server with a window manager, where
// another application's focused window shows what the grab keeps from it.
#include "actions/control/PadModeControlProcessor.h"
#include "panel/GlobalMacroRecorder.h"
#include "panel/KeyComboString.h"
#include "support/FakeKeyCapture.h"
#include "support/LogCapture.h"
#include "support/Wait.h"
#include "support/XKeyWindow.h"
#include "support/XInputFixture.h"

#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <memory>

using namespace kestrune;
using namespace kestrune::test;
using Reason = GlobalMacroRecorder::StopReason;
using Type = GlobalMacroRecorder::KeyEvent::Type;

namespace {

// ---- states, against a capture the test drives ----

// The reasons the recorder gave for going Idle, in order.
struct Disarms {
    // The signal writes here through a captured this and without a context object, so the struct
    // must stay in place, and the recorder must not disarm again once it is gone.
    QList<Reason> reasons;
    explicit Disarms(GlobalMacroRecorder& r)
    {
        QObject::connect(&r, &GlobalMacroRecorder::disarmed, [this](Reason why) { reasons << why; });
    }
};

// Collects the events of one start. The callback refers to this object, so it has to live as long
// as the recorder may call it. Two of them side by side show which callback was kept.
struct Seen {
    QList<GlobalMacroRecorder::KeyEvent> events;
    GlobalMacroRecorder::EventCallback callback()
    {
        return [this](const GlobalMacroRecorder::KeyEvent& e) {
            events << e;
            return true;
        };
    }
};

TEST(GlobalMacroRecorderStates, ArmsOnceAndStopsOnce)
{
    FakeKeyCapture capture;
    GlobalMacroRecorder recorder(&capture);
    Disarms disarmed(recorder);
    Seen first, second;

    ASSERT_TRUE(recorder.start(first.callback()));
    EXPECT_TRUE(recorder.isArmed());
    // A start while armed succeeds without grabbing again and drops the new callback, which is why
    // starts stays at 1 and second stays empty.
    EXPECT_TRUE(recorder.start(second.callback())); // keeps the first callback
    EXPECT_EQ(capture.starts, 1);

    capture.press(XK_Shift_L);
    capture.press(XK_a, ModShift);
    ASSERT_EQ(first.events.size(), 2);
    EXPECT_EQ(first.events[0].type, Type::FlagsChanged);
    EXPECT_EQ(first.events[1].type, Type::KeyDown);
    // The key is reported as the plain keysym with the modifier beside it: XK_a with ModShift, not
    // XK_A.
    EXPECT_EQ(first.events[1].key, (KeyStroke {XK_a, ModShift}));
    EXPECT_TRUE(second.events.isEmpty());

    recorder.stop();
    // The second stop finds the recorder Idle and does nothing: the capture is stopped once and
    // one reason is given.
    recorder.stop();
    EXPECT_EQ(recorder.state(), GlobalMacroRecorder::State::Idle);
    EXPECT_EQ(capture.stops, 1);
    ASSERT_EQ(disarmed.reasons.size(), 1);
    EXPECT_EQ(disarmed.reasons[0], Reason::Stopped);
}

TEST(GlobalMacroRecorderStates, ARefusedStartStaysIdleAndSaysWhy)
{
    FakeKeyCapture capture;
    capture.refuse = true;
    GlobalMacroRecorder recorder(&capture);
    // Counts every change, so a recorder that went to Armed and back within the refused start
    // would show up here, although its final state is Idle.
    int changes = 0;
    QObject::connect(&recorder, &GlobalMacroRecorder::stateChanged, [&] { ++changes; });
    LogCapture log;
    Seen seen;

    QString failure;
    EXPECT_FALSE(recorder.start(seen.callback(), nullptr, &failure));
    EXPECT_EQ(failure, "Failed to create event tap for macro recording");
    EXPECT_TRUE(log.lines().contains("Failed to create event tap for macro recording"));
    EXPECT_EQ(recorder.state(), GlobalMacroRecorder::State::Idle);
    EXPECT_EQ(changes, 0);

    // The next start tries again, with its own callback.
    capture.refuse = false;
    Seen next;
    ASSERT_TRUE(recorder.start(next.callback()));
    capture.press(XK_b);
    // The callback of the refused start must not linger; only the one given to the successful
    // start hears the key.
    EXPECT_TRUE(seen.events.isEmpty());
    EXPECT_EQ(next.events.size(), 1);
    recorder.stop();
}

// Every way the recorder lets go of the keyboard without being stopped.
TEST(GlobalMacroRecorderStates, LetsGoOfTheKeyboardByItself)
{
    struct Case {
        const char* name;
        // Takes the owning pointer to the editor by reference, so that a case can destroy the
        // widget as well as hide it.
        std::function<void(FakeKeyCapture&, std::unique_ptr<QWidget>&)> cause;
        Reason reason;
    };
    const Case cases[] = {
        {"server ended the grab", [](auto& c, auto&) { c.end(KeyCaptureEnd::ServerEnded); }, Reason::GrabEnded},
        {"window lost the focus", [](auto& c, auto&) { c.end(KeyCaptureEnd::WindowDeactivated); },
            Reason::WindowDeactivated},
        {"window unmapped", [](auto& c, auto&) { c.end(KeyCaptureEnd::WindowGone); }, Reason::WindowGone},
        {"editor hidden", [](auto&, auto& editor) { editor->hide(); }, Reason::EditorGone},
        {"editor destroyed", [](auto&, auto& editor) { editor.reset(); }, Reason::EditorGone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyCapture capture;
        GlobalMacroRecorder recorder(&capture);
        Disarms disarmed(recorder);
        auto editor = std::make_unique<QWidget>();
        // Hiding sends a hide event only to a widget that is shown, so the hidden case depends on
        // this.
        editor->show();
        Seen seen;
        ASSERT_TRUE(recorder.start(seen.callback(), editor.get()));
        // The recorder was given a bare pointer to the editor, so in the last case it has to
        // notice by itself that the widget is gone. In each case it must release the capture, give
        // one reason and pass on no later key.
        c.cause(capture, editor);
        EXPECT_EQ(recorder.state(), GlobalMacroRecorder::State::Idle);
        EXPECT_FALSE(capture.isCapturing());
        ASSERT_EQ(disarmed.reasons.size(), 1);
        EXPECT_EQ(disarmed.reasons[0], c.reason);
        capture.press(XK_a);
        EXPECT_TRUE(seen.events.isEmpty());
    }
}

TEST(GlobalMacroRecorderStates, TimesOutOnlyAfterAQuietSpell)
{
    FakeKeyCapture capture;
    GlobalMacroRecorder recorder(&capture);
    EXPECT_EQ(recorder.idleTimeout(), std::chrono::milliseconds(10000));
    recorder.setIdleTimeout(std::chrono::milliseconds(2000));
    Disarms disarmed(recorder);
    Seen seen;
    ASSERT_TRUE(recorder.start(seen.callback()));
    // The two spells add up to 2400 ms, over the limit of 2000, but the Shift between them leaves
    // only 1200 since the last key. The recorder is therefore still armed, and times out about 800
    // ms later.
    spin(1200);
    capture.press(XK_Shift_L); // a key, even a modifier, starts the spell anew
    spin(1200);
    EXPECT_TRUE(recorder.isArmed());
    ASSERT_TRUE(waitFor([&] { return !disarmed.reasons.isEmpty(); }, 5000));
    EXPECT_EQ(disarmed.reasons[0], Reason::TimedOut);
    EXPECT_FALSE(capture.isCapturing());
}

// ---- the real grab ----

class RecorderOnX : public XInputTestOn<true> {
protected:
    void SetUp() override
    {
        XInputTestOn::SetUp();
        // A skip or a fatal failure in the base class only returns from its own SetUp, so it has
        // to be asked for here before the server is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        capture = makeLinuxKeyCapture();
        recorder = std::make_unique<GlobalMacroRecorder>(capture.get());
        other = std::make_unique<XKeyWindow>(server_->display());
        ASSERT_TRUE(other->ok());
        ASSERT_TRUE(other->focus());
    }
    void TearDown() override
    {
        // The recorder holds a bare pointer to the capture and goes first. Macros are cancelled
        // before the keys are released, or a running one could press another key after the
        // release. Both are shared objects that outlive the test.
        recorder.reset();
        PadModeControlProcessor::shared().cancelAllTasks();
        InputSynth::shared().releaseEverything();
    }
    static void type(uint16_t macKeyCode, uint32_t modifiers = 0)
    {
        InputSynth::shared().postKey(macKeyCode, true, modifiers);
        InputSynth::shared().postKey(macKeyCode, false, modifiers);
    }
    // Arms the recorder the way the macro editor does: the first key with a
    // name ends the recording.
    void record(QStringList& combos)
    {
        // An ASSERT in a helper returns only from the helper. combos is held by reference and must
        // outlive the recording, and kinds keeps growing over several recordings in one test.
        ASSERT_TRUE(recorder->start([this, &combos](const GlobalMacroRecorder::KeyEvent& e) {
            kinds << e.type;
            const QString combo = keyComboString(e.key);
            if (e.type == Type::KeyDown && !combo.isEmpty()) {
                combos << combo;
                // Stops the recorder from inside its own callback, so the recorder must bear being
                // disarmed while it delivers an event.
                recorder->stop();
            }
            return true;
        }));
    }

    std::unique_ptr<KeyCapture> capture;
    std::unique_ptr<GlobalMacroRecorder> recorder;
    std::unique_ptr<XKeyWindow> other;
    QList<Type> kinds;
};

// Codes as postKey takes them, neither X keycodes nor keysyms. 0 is a real key here, the letter A,
// and cannot stand for no key.
constexpr uint16_t keyA = 0, keyB = 11, keyT = 17, key1 = 18, key5 = 23, keyShift = 56;

TEST_F(RecorderOnX, AnotherApplicationGetsNoKeyWhileArmedAndKeysAgainAtOnceAfter)
{
    // Shows first that the other window does receive keys; without this, a missing A would prove
    // nothing.
    type(keyB);
    ASSERT_TRUE(other->waitForPress(XK_b, 10000));

    QStringList combos;
    ASSERT_TRUE(recorder->start([&](const GlobalMacroRecorder::KeyEvent& e) {
        combos << keyComboString(e.key);
        return true;
    }));
    type(keyA);
    ASSERT_TRUE(waitFor([&] { return combos.contains("A"); }, 10000));
    recorder->stop();
    type(keyT);
    // Waits for the T before looking at the list: an A that had slipped through was typed earlier
    // and would be there by now.
    ASSERT_TRUE(other->waitForPress(XK_t, 10000));
    for (const auto& p : other->presses())
        EXPECT_NE(p.keysym, uint32_t(XK_a));
}

TEST_F(RecorderOnX, RecordsSuperShiftTAfterALoneModifier)
{
    QStringList combos;
    record(combos);
    type(keyShift);
    // The Shift must have arrived before the recorder is found still armed, or the check would
    // pass simply because nothing had happened yet.
    ASSERT_TRUE(waitFor([&] { return !kinds.isEmpty(); }, 10000));
    EXPECT_TRUE(recorder->isArmed());
    EXPECT_TRUE(combos.isEmpty());

    type(keyT, ModShift | ModCommand);
    ASSERT_TRUE(waitFor([&] { return !combos.isEmpty(); }, 10000));
    // The mask carries no order, so the order of the names comes from keyComboString.
    EXPECT_EQ(combos, QStringList {"Shift + Cmd + T"});
    // The first entry is the lone Shift. KeyDown is last because it ends the recording, and
    // nothing is delivered after that.
    EXPECT_EQ(kinds, (QList<Type> {Type::FlagsChanged, Type::FlagsChanged, Type::FlagsChanged, Type::KeyDown}));
    EXPECT_FALSE(recorder->isArmed());
    EXPECT_TRUE(other->presses().empty());
}

TEST_F(RecorderOnX, AKeyboardHeldByAnotherApplicationLeavesItIdle)
{
    XKeyWindow holder(server_->display(), "kt-holder");
    // X gives the keyboard grab to one client at a time, so the recorder's own request is turned
    // down while this window holds it. The caller gets the general text, and the log names the
    // cause.
    ASSERT_TRUE(holder.grabKeyboard());
    LogCapture log;
    QString failure;
    EXPECT_FALSE(recorder->start([](const auto&) { return true; }, nullptr, &failure));
    EXPECT_EQ(failure, "Failed to create event tap for macro recording");
    EXPECT_TRUE(log.contains("grabbed by another application"));
    EXPECT_FALSE(recorder->isArmed());

    holder.ungrabKeyboard();
    ASSERT_TRUE(recorder->start([](const auto&) { return true; }));
    recorder->stop();
}

TEST_F(RecorderOnX, TheTimeOutGivesTheKeyboardBack)
{
    recorder->setIdleTimeout(std::chrono::milliseconds(300));
    Disarms disarmed(*recorder);
    ASSERT_TRUE(recorder->start([](const auto&) { return true; }));
    ASSERT_TRUE(waitFor([&] { return !disarmed.reasons.isEmpty(); }, 5000));
    EXPECT_EQ(disarmed.reasons[0], Reason::TimedOut);
    // Typing into the other window shows that the grab itself has ended, and not just the
    // recorder's state.
    type(keyB);
    EXPECT_TRUE(other->waitForPress(XK_b, 10000));
}

// Recorded keys, written as the macro editor writes them, typed by the
// CONTROL processor into another application.
TEST_F(RecorderOnX, RecordedShiftOneAndADigitPlayBack)
{
    QStringList combos;
    record(combos);
    type(key1, ModShift);
    // The first recording must have ended before the next record(): a start while armed would keep
    // the old callback.
    ASSERT_TRUE(waitFor([&] { return combos.size() == 1; }, 10000));
    record(combos);
    type(key5);
    ASSERT_TRUE(waitFor([&] { return combos.size() == 2; }, 10000));
    ASSERT_EQ(combos, (QStringList {"Shift + 1", "5"}));

    const QString script = macroKeyLine(combos[0]) + "\n" + macroKeyLine(combos[1]);
    // A digit on its own gets " (0)" behind it, while a combination is written as it stands.
    EXPECT_EQ(script, "Shift + 1\n5 (0)");
    other->clear();
    // The script travels as one query value, so its spaces, plus signs and line break are
    // percent-encoded. The result is plain ASCII, which Latin-1 reads without loss.
    PadModeControlProcessor::shared().execute(
        std::nullopt, "sys://macro?custom=true&script=" + QString::fromLatin1(QUrl::toPercentEncoding(script)), nullptr);
    ASSERT_TRUE(other->waitForPress(XK_5, 5000));
    std::vector<XKeyWindow::Press> typed;
    // Shift is a key press of its own and may be listed too, so only the two digits are kept. The
    // 5 is typed last, and once it has arrived the 1 is there as well.
    for (const auto& p : other->presses())
        if (p.keysym == XK_1 || p.keysym == XK_5)
            typed.push_back(p);
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0].keysym, uint32_t(XK_1));
    EXPECT_TRUE(typed[0].state & 1u); // Shift
    EXPECT_EQ(typed[1].keysym, uint32_t(XK_5));
    // Shift has to be let go between the two lines, or the 5 would arrive shifted.
    EXPECT_FALSE(typed[1].state & 1u);
}

} // namespace
