// The keyboard grab of the global key capture on private X servers: what
// ends it without stop(), and where it refuses to start.
#include "platform/KeyCapture.h"
#include "support/Wait.h"
#include "support/XKeyWindow.h"
#include "support/XInputFixture.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <memory>
#include <optional>

using namespace kestrune;
using namespace kestrune::test;

namespace {

class KeyCaptureOnX : public XInputTestOn<true> {
protected:
    void SetUp() override
    {
        XInputTestOn::SetUp();
        capture = makeLinuxKeyCapture();
    }
    KeyCapture::Handlers handlers()
    {
        return {{}, [this](KeyCaptureEnd e) { ended = e; }};
    }

    std::unique_ptr<KeyCapture> capture;
    std::optional<KeyCaptureEnd> ended;
};

TEST_F(KeyCaptureOnX, EndsWhenTheOwnerWindowLosesTheFocus)
{
    XKeyWindow owner(server_->display(), "kt-owner"), elsewhere(server_->display(), "kt-elsewhere");
    ASSERT_TRUE(owner.focus());
    ASSERT_TRUE(capture->start(owner.window(), handlers()));
    ASSERT_TRUE(elsewhere.focus());
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }, 3000));
    EXPECT_EQ(*ended, KeyCaptureEnd::WindowDeactivated);
    EXPECT_FALSE(capture->isCapturing());
}

TEST_F(KeyCaptureOnX, EndsWhenTheOwnerWindowIsUnmapped)
{
    XKeyWindow owner(server_->display(), "kt-owner");
    ASSERT_TRUE(owner.focus());
    ASSERT_TRUE(capture->start(owner.window(), handlers()));
    owner.unmap();
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }, 3000));
    // The manager may move the focus away before the window is unmapped.
    EXPECT_TRUE(*ended == KeyCaptureEnd::WindowGone || *ended == KeyCaptureEnd::WindowDeactivated);
    EXPECT_FALSE(capture->isCapturing());
}

// The server's own way out of a grab (the XKB "Ungrab" action, bound here
// to Ctrl+Alt+KP_Divide) ends the capture too.
TEST_F(KeyCaptureOnX, EndsWhenTheServerBreaksTheGrab)
{
    QProcess xkb;
    xkb.start("setxkbmap", {"-display", server_->display(), "-option", "grab:break_actions"});
    if (!xkb.waitForFinished(10000) || xkb.exitCode() != 0)
        GTEST_SKIP() << "setxkbmap could not set grab:break_actions";
    ASSERT_TRUE(capture->start(0, handlers()));
    // Ctrl and Alt held, then the keypad's divide key (macOS code 75).
    InputSynth::shared().postKey(75, true, ModControl | ModOption);
    InputSynth::shared().postKey(75, false, ModControl | ModOption);
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }, 3000));
    EXPECT_EQ(*ended, KeyCaptureEnd::ServerEnded);
}

TEST_F(KeyCaptureOnX, EndsWhenTheDisplayGoesAway)
{
    auto own = std::make_unique<XServer>();
    ASSERT_TRUE(own->ok());
    own->exportDisplay();
    ASSERT_TRUE(capture->start(0, handlers()));
    own.reset(); // also gives DISPLAY back
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }, 10000));
    EXPECT_EQ(*ended, KeyCaptureEnd::ServerEnded);
    EXPECT_FALSE(capture->isCapturing());
}

TEST_F(KeyCaptureOnX, RefusesUnderWayland)
{
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    QString error;
    EXPECT_FALSE(capture->available());
    EXPECT_FALSE(capture->start(0, handlers(), &error));
    EXPECT_TRUE(error.contains("Wayland"));
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(capture->available());
}

} // namespace
