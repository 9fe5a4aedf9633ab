// The desktop portal backend against the real desktop portal with its GNOME
// backend on headless Mutter: the user's consent is given with keys on the
// desktop's own keyboard, as a user would give it, and what the host sends
// then reaches a native Wayland window.
#include "actions/control/PadModeControlProcessor.h"
#include "actions/trackpad/PadModeTrackpadProcessor.h"
#include "platform/InputSynth.h"
#include "platform/linux/RemoteDesktopInputSynth.h"
#include "support/DesktopPortal.h"
#include "support/HeadlessMutter.h"
#include "support/StringListPrinter.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

constexpr uint keyTab = 0xff09;
constexpr uint keySpace = 0x0020;

// From the first event of the host's shortcut on: the desktop's own keys
// that gave the dialog the focus come before it.
QStringList fromShortcut(const QStringList& events)
{
    const qsizetype first = events.indexOf("down Control_L -");
    return first < 0 ? QStringList() : events.mid(first);
}

} // namespace

TEST(DesktopPortalInput, ConsentGivenAtTheDialogLetsAShortcutAndAPointerMoveReachTheWaylandWindow)
{
    HeadlessMutter desktop;
    KESTRUNE_REQUIRE_MUTTER(desktop);
    DesktopPortal portal(desktop);
    KESTRUNE_REQUIRE_PORTAL(portal);
    WaylandEventRecorder recorder(desktop);
    ASSERT_TRUE(recorder.ready()) << "the Wayland window got no keyboard focus";

    auto synth = makePortalInputSynth(desktop.busAddress());
    ASSERT_TRUE(synth) << "the host did not take the portal's remote desktop interface";
    auto& rd = dynamic_cast<RemoteDesktopInputSynth&>(*synth);
    InputSynth::setShared(std::move(synth));

    // The first press asks for the session; the portal's dialog takes the
    // keyboard at the desktop's next key.
    PadModeControlProcessor::shared().execute(std::nullopt, "sys://shortcut?key=k&mods=ctrl,shift", nullptr);
    bool asked = false;
    for (int i = 0; i < 50 && !asked; ++i) {
        desktop.tapSeatKey();
        asked = recorder.waitForFocus(false, 200);
    }
    ASSERT_TRUE(asked) << "no consent dialog took the keyboard";
    // The dialog's allow button takes no focus until its first choice is
    // ticked: tick it, then Tab past Cancel to the allow button.
    // A user's pace: the dialog handles each key before the next.
    for (uint key : {keyTab, keySpace, keyTab, keyTab, keySpace}) {
        spin(300);
        desktop.tapSeatKey(key);
    }

    ASSERT_TRUE(recorder.waitForText("up Control_L ctrl", 10000)) << recorder.texts().join(" | ").toStdString();
    EXPECT_EQ(fromShortcut(recorder.texts()),
        QStringList({"down Control_L -", "down Shift_L ctrl", "down K ctrl+shift", "up K ctrl+shift",
            "up Shift_L ctrl+shift", "up Control_L ctrl"}));

    // The portal moves by steps: from where the desktop's own mouse left the
    // pointer, which a there-and-back nudge of it shows.
    recorder.clear();
    desktop.nudgeSeatPointer();
    // The window may see the two steps as one motion.
    ASSERT_TRUE(recorder.waitForCount(1, 10000));
    spin(300);
    const QStringList rest = recorder.texts().last().split(' ');
    ASSERT_EQ(rest.size(), 3);
    ASSERT_EQ(rest[0], "motion");
    recorder.clear();
    PadModeTrackpadProcessor trackpad;
    trackpad.moveCursor(std::nullopt, 40, 30, nullptr);
    trackpad.waitUntilIdle();
    rd.waitUntilSent();
    const QString moved = QString("motion %1 %2").arg(rest[1].toInt() + 40).arg(rest[2].toInt() + 30);
    EXPECT_TRUE(recorder.waitForText(moved, 10000)) << recorder.texts().join(" | ").toStdString();

    InputSynth::setShared(nullptr);
}
