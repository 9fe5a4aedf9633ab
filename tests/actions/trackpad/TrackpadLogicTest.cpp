/*
 * Tests the trackpad processor, first through its plain functions and then as a chain of calls on
 * one instance. A call that names a PAD loads that PAD's factor, scroll direction and ratio into
 * the processor, and later calls work with what is then in force, so the order of calls within a
 * test matters. Results are read as recorded input posts, swipe runs, log lines or a copy of the
 * state. Unless a test places it elsewhere, the pointer starts at 100,100.
 */
#include "TrackpadFixture.h"
#include "actions/control/ControlHost.h"
#include "actions/trackpad/PadModeViewProcessor.h"

#include <cmath>
#include <thread>

using namespace kestrune;
using namespace kestrune::test;

namespace {

const std::optional<QString> none = std::nullopt;

// Finite numbers are clamped to 0.1 to 10, so 1e308 gives 10 and -3 gives 0.1. NaN and infinity
// are refused, not clamped. The whole text must be the number, with no spaces around it; the
// hexadecimal form 0x1p1 is read as 1 * 2 = 2.
TEST(TrackpadAccel, TextBecomesAFiniteClampedFactor)
{
    struct Case {
        const char* text;
        std::optional<double> accel;
    } cases[] = {
        {"2", 2.0}, {"0.5", 0.5}, {"+1.5e0", 1.5}, {"0x1p1", 2.0}, {"1e308", 10.0}, {"-3", 0.1}, {"0", 0.1},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"-infinity", std::nullopt}, {"", std::nullopt},
        {" 2", std::nullopt}, {"2 ", std::nullopt}, {"2x", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadModeTrackpadProcessor::accelFromText(QString::fromLatin1(c.text)), c.accel) << c.text;
}

// A distance must be more than 0.5, and dy is looked at first: 5,-0.6 is a swipe up although dx is
// far larger. With -0.6,0.5 the vertical part is exactly at the limit, so the horizontal one
// decides.
TEST(TrackpadSwipe, VerticalWinsAndHalfIsNoSwipe)
{
    struct Case {
        double dx, dy;
        const char* item;
    } cases[] = {
        {5, -0.6, "g_3up"}, {-5, 0.6, "g_3down"}, {-0.6, 0.5, "g_3left"}, {0.6, -0.5, "g_3right"},
        {0.5, 0.5, ""}, {-0.5, -0.5, ""}, {0, 0, ""}, {0.2, -0.1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadModeTrackpadProcessor::swipeItemFor(c.dx, c.dy), QString::fromLatin1(c.item)) << c.dx << "," << c.dy;
}

TEST_F(TrackpadLogic, MoveScalesByAccelAndAPadWithoutAccelKeepsThePrevious)
{
    const QString fast = host->put(1, "sys://trackpad?accel=2&naturalScroll=true");
    const QString plain = host->put(2, "sys://trackpad?mode=pad");
    const QString broken = host->put(3, "sys://trackpad?accel=nan");
    const QString huge = host->put(4, "sys://trackpad?accel=1e308");

    processor->moveCursor(none, 10, 5, host); // nothing active yet: accel 1
    processor->moveCursor(fast, 10, 5, host);
    processor->moveCursor(plain, 10, 5, host);
    processor->moveCursor(broken, 1, 0, host);
    processor->moveCursor(none, -1, 0, host);
    // The factor is 1 for the first move, then 2 from the fast PAD. The plain PAD names none and
    // the broken one names nan, so both keep 2, as does the move without a PAD: 110, 130, 150,
    // 152, 150.
    EXPECT_EQ(posts(), (QStringList{"move 110,105", "move 130,115", "move 150,125", "move 152,125", "move 150,125"}));

    processor->moveCursor(huge, 1, 1, host);
    EXPECT_EQ(posts(), QStringList{"move 160,135"}) << "clamped to 10";
    EXPECT_EQ(processor->state().currentActiveButtonId, huge);

    // Unusable deltas never reach the pointer.
    processor->moveCursor(none, std::nan(""), 1, host);
    // The factor is still 10 here, so this finite delta becomes infinite only once it is scaled.
    // The check therefore has to look at the product too.
    processor->moveCursor(none, 1e308, 0, host);
    processor->moveCursor(none, INFINITY, 0, host);
    EXPECT_EQ(posts(), QStringList{});
}

// The rows build on each other. Only "true" and "1" switch natural scrolling on, and any other
// value switches it off. Without an item or a value the earlier setting stays. The ratio behaves
// differently: a PAD without a usable one goes back to 0.8 and does not inherit the 2.0 of the row
// before.
TEST_F(TrackpadLogic, NaturalScrollItemAndRatioFollowTheActivePad)
{
    struct Case {
        const char* url;
        std::optional<double> ratio;
        bool natural;
        double expectedRatio;
    } cases[] = {
        {"sys://trackpad?naturalScroll=false", 0.5, false, 0.5},
        {"sys://trackpad?naturalScroll=1", std::nullopt, true, 0.8},
        {"sys://trackpad?naturalScroll=yes", 2.0, false, 2.0},
        {"sys://trackpad?naturalScroll", std::nullopt, false, 0.8}, // no value: unchanged
        {"sys://trackpad?naturalScroll=true", NAN, true, 0.8},
        {"sys://trackpad?", 1.5, true, 1.5},       // no items: only the ratio
        {"sys://trackpad", 3.0, true, 1.5},         // no query: nothing changes
        {"sys://track pad?naturalScroll=false", 3.0, true, 1.5}, // does not parse
    };
    int n = 10;
    for (const auto& c : cases) {
        const QString id = host->put(n++, QString::fromLatin1(c.url), c.ratio);
        // A scroll of 0,0 loads the PAD's settings without leaving any movement behind.
        processor->scroll(id, host, 0, 0);
        const auto s = processor->state();
        EXPECT_EQ(s.currentNaturalScroll, c.natural) << c.url;
        EXPECT_DOUBLE_EQ(s.currentScrollAccelRatio, c.expectedRatio) << c.url;
    }
}

TEST_F(TrackpadLogic, ScrollPostsWholePixelsAndKeepsTheRemainder)
{
    for (int i = 0; i < 4; ++i)
        processor->scroll(none, host, 0, 1);
    // At ratio 0.8 the sum goes 0.8, 1.6, 1.4, 1.2 with the whole part posted each time. The first
    // call posts nothing, the next three post 1 each, and 0.2 is left. Dropping the remainder
    // would make slow scrolling stand still.
    EXPECT_EQ(posts(), (QStringList{"scroll 0,1", "scroll 0,1", "scroll 0,1"}));
    EXPECT_NEAR(processor->state().scrollAccumulatorY, 0.2, 1e-9);

    // Horizontal wheel: the input service counts right as positive.
    processor->scroll(none, host, 2.5, 0);
    // 2.5 * 0.8 is exactly 2, posted with its sign turned. The 0.2 left on the vertical axis is
    // kept apart and adds nothing.
    EXPECT_EQ(posts(), QStringList{"scroll -2,0"});

    const QString off = host->put(1, "sys://trackpad?naturalScroll=false");
    // A second processor starts with empty sums, so the 0.2 from above does not mix in: 2 * 0.8
    // turned round is -1.6, which posts -1 and leaves -0.6.
    PadModeTrackpadProcessor fresh([](const QString&, ControlHost*) { });
    fresh.scroll(off, host, 0, 2);
    // posts() would wait for the fixture's processor, not for this one, so the wait and the take
    // are done by hand.
    fresh.waitUntilIdle();
    EXPECT_EQ(input->take(), QStringList{"scroll 0,-1"});
    EXPECT_NEAR(fresh.state().scrollAccumulatorY, -0.6, 1e-9);
}

// A wheel post takes int32 values, and converting a double beyond that range is undefined, so the
// amount is limited first. Infinite and NaN deltas are dropped whole, which is why one post
// remains from three calls.
TEST_F(TrackpadLogic, HugeScrollIsLimitedToTheWheelRangeAndStaysFinite)
{
    processor->scroll(none, host, 0, 1e308);
    processor->scroll(none, host, 0, -INFINITY);
    processor->scroll(none, host, std::nan(""), 0);
    EXPECT_EQ(posts(), QStringList{"scroll 0,2147483647"});
    const auto s = processor->state();
    EXPECT_TRUE(std::isfinite(s.scrollAccumulatorX) && std::isfinite(s.scrollAccumulatorY));
    processor->scroll(none, host, -1e12, 0);
    // The vertical part is 0: what was cut off the first huge scroll is not paid out by later
    // ones.
    EXPECT_EQ(posts(), QStringList{"scroll 2147483647,0"});
}

TEST_F(TrackpadLogic, ClicksAtThePointer)
{
    input->place({40, 30});
    processor->click(none, "left");
    processor->click(none, "right");
    EXPECT_EQ(posts(), (QStringList{"left down 1 at 40,30", "left up 1 at 40,30", "right down 1 at 40,30",
                           "right up 1 at 40,30"}));
    // A double click is two full clicks at the same point, the second with click state 2. The PAD
    // becomes active although it is not in the cache.
    processor->click(QString("btn_7"), "double");
    EXPECT_EQ(posts(), (QStringList{"left down 1 at 40,30", "left up 1 at 40,30", "left down 2 at 40,30",
                           "left up 2 at 40,30"}));
    EXPECT_EQ(processor->state().currentActiveButtonId, QString("btn_7"));
    // Unknown button names post nothing, and the names are case-sensitive.
    processor->click(none, "middle");
    processor->click(none, "Left");
    EXPECT_EQ(posts(), QStringList{});
}

// The release comes at 105,100, where the drag ended, not where it began. After it, moves are
// plain again; a move posted as plain while the button is down would not be seen as a drag.
TEST_F(TrackpadLogic, DragHoldsTheButtonAndMovesAsDrags)
{
    processor->beginDrag();
    processor->moveCursor(none, 5, 0, host);
    processor->endDrag();
    processor->moveCursor(none, 5, 0, host);
    EXPECT_EQ(posts(), (QStringList{"left down 1 at 100,100", "drag 105,100", "left up 1 at 105,100", "move 110,100"}));
}

TEST_F(TrackpadLogic, DragLockTogglesAndDragEndAlsoReleasesIt)
{
    const QString lock = "sys://trackpad?action=drag_toggle";
    processor->execute(std::nullopt, lock, host);
    processor->moveCursor(none, 1, 1, host);
    processor->execute(std::nullopt, lock, host);
    EXPECT_EQ(posts(), (QStringList{"left down 1 at 100,100", "drag 101,101", "left up 1 at 101,101"}));
    EXPECT_TRUE(log.contains("🖱️ TRACKPAD Drag Lock: ON"));
    EXPECT_TRUE(log.contains("🖱️ TRACKPAD Drag Lock: OFF"));

    processor->execute(std::nullopt, lock, host);
    processor->endDrag();
    // Called for its wait, so that the state below is read after the release has run; the posts
    // themselves are not needed.
    posts();
    EXPECT_FALSE(processor->state().isDragging);
}

// Action URLs are decoded by the query and then once more: %253A becomes %3A and then a colon. One
// encoded only once, as in g_3down, is already plain after the first step and passes the second
// unchanged. g_3right turns into %zz, which is no valid escape, so it runs nothing.
TEST_F(TrackpadLogic, SwipeRunsThePadsActionForItsDirection)
{
    // The editor nests each action URL encoded once more than the query needs.
    const QString id = host->put(5,
        "sys://trackpad?accel=2&g_3up=sys%253A%252F%252Fsystem%253Faction%253Dmission_control"
        "&g_3down=sys%3A%2F%2Fsystem%3Faction%3Dapp_expose&g_3left=sys%3A%2F%2Fnone&g_3right=%25zz");
    // Only a recognisable address to compare with below; nothing here may follow it.
    ControlHost* controlHost = reinterpret_cast<ControlHost*>(0x1234);
    host->control = controlHost;

    processor->handleSwipe(id, host, 5, -0.6);
    processor->handleSwipe(id, host, 0, 3);
    EXPECT_EQ(swipes(), (QStringList{"sys://system?action=mission_control", "sys://system?action=app_expose"}));
    EXPECT_EQ(controlHosts.value(0), controlHost);

    processor->handleSwipe(id, host, -2, 0);      // "sys://none"
    processor->handleSwipe(id, host, 2, 0);       // an invalid escape
    processor->handleSwipe(id, host, 0.5, -0.5);  // too small
    processor->handleSwipe(none, host, 0, -3);    // no PAD
    processor->handleSwipe(QString("btn_99"), host, 0, -3); // not cached
    processor->handleSwipe(id, nullptr, 0, -3);
    EXPECT_EQ(swipes(), QStringList{});

    const QString bare = host->put(6, "sys://trackpad?g_3up");
    processor->handleSwipe(bare, host, 0, -3);
    EXPECT_EQ(swipes(), QStringList{});
    // A swipe leaves the processor as it was.
    EXPECT_EQ(processor->state().currentActiveButtonId, std::nullopt);
    // The PAD asks for accel=2, so a factor still at 1 shows that the swipe read its action
    // without loading its settings.
    EXPECT_EQ(processor->state().currentAccel, 1.0);
}

// Pressing a PAD whose URL has no action only loads its settings: the next move names no PAD and
// still goes 1 * 3 = 3 to the right. A press given no PAD clears the active id.
TEST_F(TrackpadLogic, PressWithoutActionMakesThePadActive)
{
    const QString id = host->put(31, "sys://trackpad?accel=3&naturalScroll=false");
    const ButtonConfig pad = host->pad(id);
    processor->execute(pad, pad.actionURL, host);
    processor->moveCursor(none, 1, 0, host);
    EXPECT_EQ(posts(), QStringList{"move 103,100"});
    EXPECT_EQ(processor->state().currentActiveButtonId, QString("btn_31"));
    EXPECT_TRUE(log.contains("🖱️ TRACKPAD Mode Triggered: sys://trackpad?accel=3&naturalScroll=false"));
    EXPECT_TRUE(log.contains(
        "🌀 TRACKPAD EXECUTE: parsed naturalScroll=false from URL: sys://trackpad?accel=3&naturalScroll=false"));

    processor->execute(std::nullopt, "sys://trackpad?x=1", host);
    EXPECT_EQ(processor->state().currentActiveButtonId, std::nullopt);
}

// The rows share one pointer. The first moves it by 3,-1 times 2 to 106,98, and the clicks further
// down expect it there, so a refused move must leave it alone. A button without a value counts as
// left. A null line means the row's log is not checked.
TEST_F(TrackpadLogic, EntryActionsAndTheirFailures)
{
    const QString id = host->put(2, "sys://trackpad?accel=2");
    const ButtonConfig pad = host->pad(id);
    struct Case {
        const char* url;
        QStringList posts;
        const char* line;
    } cases[] = {
        {"sys://trackpad?action=move&dx=3&dy=-1", {"move 106,98"}, nullptr},
        {"sys://trackpad?action=move&dx=3", {}, "❌ TRACKPAD: Invalid dx/dy in: sys://trackpad?action=move&dx=3"},
        {"sys://trackpad?action=move&dx=%205&dy=1", {}, "❌ TRACKPAD: Invalid dx/dy in: "},
        {"sys://trackpad?action=move&dx=inf&dy=1", {}, "❌ TRACKPAD: Invalid dx/dy in: "},
        {"sys://trackpad?action=click&button=right", {"right down 1 at 106,98", "right up 1 at 106,98"},
            "🖱️ TRACKPAD Click: right"},
        {"sys://trackpad?action=click&button", {"left down 1 at 106,98", "left up 1 at 106,98"},
            "🖱️ TRACKPAD Click: left"},
        {"sys://trackpad?action=click&button=nope", {}, "🖱️ TRACKPAD Click: nope"},
        {"sys://trackpad?action=spin", {}, "❌ TRACKPAD: Unknown action 'spin' in: sys://trackpad?action=spin"},
        {"sys://trackpad?action", {}, nullptr},
        {"sys://trackpad", {}, "❌ TRACKPAD: Invalid URL format: sys://trackpad"},
        {"sys://track pad?action=move&dx=1&dy=1", {}, "❌ TRACKPAD: Invalid URL format: sys://track pad"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, or a line logged by an earlier row could satisfy this one.
        log.clear();
        processor->execute(pad, QString::fromUtf8(c.url), host);
        EXPECT_EQ(posts(), c.posts) << c.url;
        if (c.line) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.line))) << c.url;
        }
    }
}

// Both PADs use accel 1, so the sums hold however the threads interleave: 2 * 200 moves of 1 take
// the pointer from 100 to 500. If two moves read the same position before writing, one would be
// lost and the end would fall short. Scroll posts are not counted, because the two PADs scroll in
// opposite directions and their remainders mix.
TEST_F(TrackpadLogic, CallsFromSeveralThreadsRunOneAtATime)
{
    const QString a = host->put(1, "sys://trackpad?accel=1");
    const QString b = host->put(2, "sys://trackpad?accel=1&naturalScroll=false");
    auto burst = [&](const QString& id) {
        for (int i = 0; i < 200; ++i) {
            processor->moveCursor(id, 1, 0, host);
            processor->scroll(id, host, 0, 0.5);
            // Clicks happen at i = 0, 50, 100 and 150, so four for each thread and eight in all;
            // "none" is no button and posts nothing.
            processor->click(id, i % 50 == 0 ? "left" : "none");
        }
    };
    std::thread t1(burst, a), t2(burst, b);
    for (int i = 0; i < 50; ++i)
        processor->execute(host->pad(a), "sys://trackpad?accel=1", host);
    t1.join();
    t2.join();
    const QStringList all = posts();
    EXPECT_EQ(all.filter("move ").size(), 400);
    EXPECT_EQ(all.filter("left down").size(), 8);
    EXPECT_EQ(input->pointerPosition(), QPointF(500, 100));
}

TEST(ViewProcessor, OnlyLogs)
{
    LogCapture log;
    PadModeViewProcessor::shared().execute(std::nullopt, "sys://monitor/cpu?style=ring");
    // Compares all captured lines, so one extra message would fail the test too.
    EXPECT_EQ(log.lines(), QStringList{"📊 VIEW Mode Triggered: sys://monitor/cpu?style=ring"});
}

} // namespace
