// The trackpad against a real X server: what another X client of the test
// sees of the pointer, its buttons and the wheel.
#include "TrackpadFixture.h"
#include "actions/control/PadModeControlProcessor.h"
#include "support/XInputFixture.h"

#include <xcb/xcb.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

const std::optional<QString> none = std::nullopt;

// Each test starts with the pointer at (400, 300) and an empty record, so the positions and button
// lists it expects can be worked out from there.
class TrackpadOnX : public XInputTest {
protected:
    void SetUp() override
    {
        XInputTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InputSynth::shared().movePointer({400, 300}, false);
        ASSERT_TRUE(pointerAt({400, 300}));
        recorder->clear();
    }
    void TearDown() override
    {
        // Waiting first matters: an action still running could press a button after the release
        // and leave it down.
        processor.waitUntilIdle();
        InputSynth::shared().releaseEverything();
    }
    bool pointerAt(QPointF p)
    {
        return waitFor([&] { return recorder->pointer().position == p; }, 3000);
    }
    bool eventsAre(const QStringList& expected)
    {
        // A surplus also ends the wait; the short spin then lets late events in, so the exact
        // comparison catches extra presses as well as missing ones. The EXPECT reports the
        // difference even for callers that ignore the result.
        const bool ok = waitFor([&] { return recorder->texts().size() >= expected.size(); }, 3000);
        spin(30);
        EXPECT_EQ(recorder->texts(), expected);
        return ok && recorder->texts() == expected;
    }

    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    PadModeTrackpadProcessor processor;
};

TEST_F(TrackpadOnX, MovesThePointerByTheActivePadsAccel)
{
    const QString id = host->put(3, "sys://trackpad?accel=2.5");
    processor.moveCursor(id, 10, -4, host);
    EXPECT_TRUE(pointerAt({425, 290})) << recorder->pointer().position.x() << "," << recorder->pointer().position.y();
    // No pad is named here, yet the factor 2.5 of the pad used just before still applies: 425 - 20
    // x 2.5 = 375.
    processor.moveCursor(none, -20, 0, host);
    EXPECT_TRUE(pointerAt({375, 290}));
}

TEST_F(TrackpadOnX, ClicksReachTheServerAsButtonPresses)
{
    processor.click(none, "left");
    processor.click(none, "right");
    eventsAre({"down button 1", "up button 1", "down button 3", "up button 3"});
    recorder->clear();

    processor.click(none, "double");
    // Must stop on failure, since e[2] below, the second press, exists only when the events have
    // all arrived.
    ASSERT_TRUE(eventsAre({"down button 1", "up button 1", "down button 1", "up button 1"}));
    // Within any double-click time a desktop uses.
    const auto e = recorder->events();
    EXPECT_LT(e[2].serverTime - e[0].serverTime, 200u);
    EXPECT_EQ(recorder->pointer().position, QPointF(400, 300)) << "clicks do not move the pointer";
}

TEST_F(TrackpadOnX, DragHoldsTheLeftButtonWhileThePointerMoves)
{
    processor.beginDrag();
    processor.moveCursor(none, 30, 20, host);
    ASSERT_TRUE(pointerAt({430, 320}));
    EXPECT_TRUE(recorder->pointer().mask & XCB_BUTTON_MASK_1);
    processor.endDrag();
    EXPECT_TRUE(waitFor([&] { return !(recorder->pointer().mask & XCB_BUTTON_MASK_1); }, 3000));
    eventsAre({"down button 1", "up button 1"});
}

TEST_F(TrackpadOnX, AccumulatedScrollPixelsBecomeWheelNotches)
{
    // accel 1 x ratio 0.8: each message of 5 is 4 pixels; 12 pixels are one notch.
    for (int i = 0; i < 3; ++i)
        processor.scroll(none, host, 0, 5);
    eventsAre({"down button 4", "up button 4"});
    recorder->clear();
    // The first three messages came to exactly 12 pixels, so no remainder is left to delay this
    // notch the other way.
    for (int i = 0; i < 3; ++i)
        processor.scroll(none, host, 0, -5);
    eventsAre({"down button 5", "up button 5"});
    recorder->clear();
    // A finger moving right scrolls the view left, as on the design's platform.
    for (int i = 0; i < 3; ++i)
        processor.scroll(none, host, 5, 0);
    eventsAre({"down button 6", "up button 6"});
}

TEST_F(TrackpadOnX, SwipeRunsItsShortcutThroughTheControlProcessor)
{
    PadModeTrackpadProcessor real; // the CONTROL processor carries the action out
    const QString id = host->put(4, "sys://trackpad?g_3left=sys%3A%2F%2Fshortcut%3Fkey%3Dk");
    real.handleSwipe(id, host, -3, 0.2);
    eventsAre({"down k", "up k"});
    // TearDown waits only for the fixture's processor, so this one is waited for here.
    real.waitUntilIdle();
}

} // namespace
