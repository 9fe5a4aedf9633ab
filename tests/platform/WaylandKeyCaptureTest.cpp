// The key capture of a Wayland session: the keys typed into the host's own
// windows, taken before any window sees them, and what ends it.
#include "platform/InputSynth.h"
#include "platform/KeyCapture.h"
#include "support/Wait.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <optional>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// A window that counts the keys that reach it.
class KeyWindow final : public QWindow {
public:
    // Goes up on presses only. It stays at zero as long as the capture takes the keys before the
    // window does.
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// Each test gets a shown and focused owner window, a fresh capture and handlers that note strokes
// and the reason for an end. Keys are sent straight to a window inside the process, so no real
// keyboard or compositor input is needed for them.
class WaylandKeyCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.resize(200, 100);
        owner.show();
        owner.requestActivate();
        // Focus arrives asynchronously from the platform. A capture started with this owner before
        // it has the focus could not be told from one whose owner has just lost it.
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == &owner; }, 10000));
        capture = makeWaylandKeyCapture();
    }
    KeyCapture::Handlers handlers()
    {
        return {[this](const KeyStroke& k) { strokes.push_back(k); }, [this](KeyCaptureEnd e) { ended = e; }};
    }
    // A key as the Wayland platform delivers it: Qt's key, the modifiers and
    // the keysym of the level in use.
    void type(int qtKey, Qt::KeyboardModifiers mods, uint32_t keysym, QWindow* to = nullptr)
    {
        QWindow* target = to ? to : &owner;
        // The keysym travels as the event's native virtual key; the scan code and native modifiers
        // are zero. sendEvent delivers at once, so the results can be checked right after the call
        // without waiting.
        QKeyEvent down(QEvent::KeyPress, qtKey, mods, 0, keysym, 0);
        QCoreApplication::sendEvent(target, &down);
        // The release is sent as well, to show that it adds no stroke: the tests expect one per
        // call of this method.
        QKeyEvent up(QEvent::KeyRelease, qtKey, mods, 0, keysym, 0);
        QCoreApplication::sendEvent(target, &up);
    }
    uint64_t ownerId() { return uint64_t(owner.winId()); }

    KeyWindow owner;
    std::unique_ptr<KeyCapture> capture;
    std::vector<KeyStroke> strokes;
    // Empty until the end handler runs. A test that captures more than once has to reset it, or
    // the next wait would succeed on the old value.
    std::optional<KeyCaptureEnd> ended;
};

TEST_F(WaylandKeyCaptureTest, TakesTheKeysAtTheirBaseLevelWithTheModifiersHeldBefore)
{
    ASSERT_TRUE(capture->available());
    ASSERT_TRUE(capture->start(ownerId(), handlers()));
    // Each row gives what Qt delivers and the stroke expected from it. Ctrl+Shift+K arrives as
    // 0x4b, a capital K, and has to come out as 0x6b, the small one, with both modifiers kept. For
    // Ctrl pressed alone Qt already reports Control as held, but the stroke must have 0. Where the
    // keysym is 0, it is worked out from Qt's key, so Key_B gives 0x62.
    struct {
        int key;
        Qt::KeyboardModifiers mods;
        uint32_t keysym;
        KeyStroke expected;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0x61, {0x61, 0}},
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, 0x4b, {0x6b, ModControl | ModShift}},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0x21, {0x31, ModShift}}, // Shift+1
        {Qt::Key_Question, Qt::ShiftModifier | Qt::MetaModifier, 0x3f, {0x2f, ModShift | ModCommand}},
        {Qt::Key_F5, Qt::AltModifier, 0xffc2, {0xffc2, ModOption}},
        // A modifier key itself: the modifiers held before it.
        {Qt::Key_Control, Qt::ControlModifier, 0xffe3, {0xffe3, 0}},
        {Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, 0xffe1, {0xffe1, ModControl}},
        // An event with no keysym of the platform's.
        {Qt::Key_Return, Qt::NoModifier, 0, {0xff0d, 0}},
        {Qt::Key_B, Qt::ShiftModifier, 0, {0x62, ModShift}},
    };
    for (const auto& c : cases)
        type(c.key, c.mods, c.keysym);
    // Has to hold before the loop, which uses the stroke index to read the table.
    ASSERT_EQ(strokes.size(), std::size(cases));
    for (size_t i = 0; i < strokes.size(); ++i) {
        EXPECT_EQ(strokes[i].keysym, cases[i].expected.keysym) << i;
        EXPECT_EQ(strokes[i].modifiers, cases[i].expected.modifiers) << i;
    }
    EXPECT_EQ(owner.keys, 0);

    // After stop() the next press reaches the window and adds no stroke. The end handler stays
    // silent, as it reports only ends that the caller did not ask for.
    capture->stop();
    type(Qt::Key_A, Qt::NoModifier, 0x61);
    EXPECT_EQ(strokes.size(), std::size(cases));
    EXPECT_EQ(owner.keys, 1);
    EXPECT_FALSE(ended.has_value());
}

TEST_F(WaylandKeyCaptureTest, AShortcutOfTheHostDoesNotFireWhileItCaptures)
{
    QWidget window;
    int fired = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &window);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++fired; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }, 10000));
    // An owner of 0 ties the capture to no particular window, so it also takes keys sent to this
    // widget's window.
    ASSERT_TRUE(capture->start(0, handlers()));
    // Qt fires a shortcut only when no one takes the key's ShortcutOverride.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier, 0, 0x73, 0);
    // A new key event starts out accepted. Without this call the check below would pass even if
    // the capture never touched the event.
    override.ignore();
    QCoreApplication::sendEvent(window.windowHandle(), &override);
    EXPECT_TRUE(override.isAccepted());
    type(Qt::Key_S, Qt::ControlModifier, 0x73, window.windowHandle());
    // Gives the event loop a moment, so an activation that is still queued would be counted before
    // the check.
    spin(20);
    EXPECT_EQ(fired, 0);
    // Exactly one stroke: the ShortcutOverride is taken but not reported, and the press that
    // follows is.
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0], (KeyStroke {0x73, ModControl}));
}

TEST_F(WaylandKeyCaptureTest, EndsWhenTheOwnerWindowLosesTheFocusIsHiddenOrGoesAway)
{
    KeyWindow other;
    other.resize(100, 100);
    other.show();
    // Showing the second window may have moved the focus to it, so the owner asks for it back
    // before the capture starts.
    owner.requestActivate();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == &owner; }, 10000));

    ASSERT_TRUE(capture->start(ownerId(), handlers()));
    other.requestActivate();
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }, 10000));
    EXPECT_EQ(*ended, KeyCaptureEnd::WindowDeactivated);
    EXPECT_FALSE(capture->isCapturing());

    ended.reset();
    owner.requestActivate();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == &owner; }, 10000));
    // The same capture object is started again after it ended by itself, so an end has to leave it
    // ready for reuse.
    ASSERT_TRUE(capture->start(ownerId(), handlers()));
    owner.hide();
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }, 10000));
    // Hiding may move the focus before the window is gone.
    EXPECT_TRUE(*ended == KeyCaptureEnd::WindowGone || *ended == KeyCaptureEnd::WindowDeactivated);

    ended.reset();
    // A window of the test's own, because the fixture's owner is a member and cannot be destroyed
    // in the middle of a test. Its id is read while it is alive, and destroying it has to end the
    // capture; the reason is left open.
    auto doomed = std::make_unique<KeyWindow>();
    doomed->show();
    doomed->requestActivate();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == doomed.get(); }, 10000));
    ASSERT_TRUE(capture->start(uint64_t(doomed->winId()), handlers()));
    doomed.reset();
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }, 10000));
    EXPECT_FALSE(capture->isCapturing());
}

TEST_F(WaylandKeyCaptureTest, RefusesAnOwnerWindowThatIsNotThere)
{
    QString error;
    EXPECT_FALSE(capture->start(0xdeadbeef, handlers(), &error));
    EXPECT_EQ(error, "the editor window is gone");
    EXPECT_FALSE(capture->isCapturing());
    // A refused start must leave nothing behind: the key goes to the window as usual.
    type(Qt::Key_A, Qt::NoModifier, 0x61);
    EXPECT_EQ(owner.keys, 1);
}

TEST(LinuxKeyCapture, AWaylandSessionTakesTheHostsOwnKeys)
{
    qputenv("WAYLAND_DISPLAY", "wayland-test");
    auto capture = makeLinuxKeyCapture();
    qunsetenv("WAYLAND_DISPLAY");
    // The X grab refuses in a Wayland session; this one is there.
    qputenv("WAYLAND_DISPLAY", "wayland-test");
    // An EXPECT, not an ASSERT, so that a failure still reaches the line that clears the variable
    // for the tests that follow.
    EXPECT_TRUE(capture->available());
    EXPECT_FALSE(makeX11KeyCapture()->available());
    qunsetenv("WAYLAND_DISPLAY");
}

} // namespace
