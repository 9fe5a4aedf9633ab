/*
 * Drives a Ticker by hand on a SteppedClock: a test asks for a frame time through a subscription,
 * moves the clock, calls fireDue, then checks which callbacks ran and what is still scheduled.
 * Because that clock moves only when told to, scheduled times can be compared with exact values.
 * One test leaves the clock out and waits for a real timer instead. TickTimer is tested on the
 * same Ticker, where its ticks must stay on multiples of its interval and stopping or destroying
 * it must empty the schedule.
 */
#include "paint/Ticker.h"

#include "paint/Animation.h"
#include "support/Wait.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace kestrune::paint;

TEST(Ticker, IdleUntilAskedAndIdleAgainAfter)
{
    SteppedClock clock;
    Ticker ticker(clock);
    int frames = 0;
    Ticker::Subscription sub = ticker.subscribe([&](double) { ++frames; });
    EXPECT_FALSE(ticker.isScheduled()) << "subscribing alone starts no timer";
    sub.requestFrame(kNoFrame);
    EXPECT_FALSE(ticker.isScheduled()) << "a still face asks for nothing";

    sub.requestFrame(clock.now() + 0.5);
    EXPECT_TRUE(ticker.isScheduled());
    EXPECT_DOUBLE_EQ(ticker.scheduledTime(), clock.now() + 0.5);
    // The clock still stands half a second before the requested time, so this call must serve
    // nothing and keep the request for the call after the advance.
    ticker.fireDue();
    EXPECT_EQ(frames, 0) << "not due yet";
    clock.advance(0.5);
    ticker.fireDue();
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(ticker.isScheduled()) << "served requests are gone: nothing runs";
    ticker.fireDue();
    EXPECT_EQ(frames, 1);

    sub.requestFrame(clock.now() + 1);
    sub.cancel();
    EXPECT_FALSE(ticker.isScheduled()) << "a cancelled request stops the timer";
    sub.requestFrame(clock.now() + 1);
    sub.reset();
    EXPECT_FALSE(ticker.isScheduled()) << "and so does leaving";
    EXPECT_EQ(ticker.subscriberCount(), 0);
}

TEST(Ticker, OneFrameServesEveryClientThatIsDue)
{
    SteppedClock clock;
    Ticker ticker(clock);
    std::vector<int> served(30, 0);
    std::vector<Ticker::Subscription> subs;
    // The index is captured by value because the callbacks run after the loop variable is gone;
    // the vector is captured by reference and sized beforehand.
    for (int i = 0; i < 30; ++i)
        subs.push_back(ticker.subscribe([&, i](double) { ++served[size_t(i)]; }));
    int passes = 0;
    QObject::connect(&ticker, &Ticker::frameFired, [&] { ++passes; });
    for (int i = 0; i < 30; ++i)
        subs[size_t(i)].requestFrame(clock.now() + (i < 20 ? 0.0 : 1.0));  // 20 animating, 10 on a 1 Hz tick
    EXPECT_DOUBLE_EQ(ticker.scheduledTime(), clock.now()) << "the earliest request sets the timer";
    ticker.fireDue();
    EXPECT_EQ(passes, 1);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(served[size_t(i)], i < 20 ? 1 : 0) << i;
    EXPECT_DOUBLE_EQ(ticker.scheduledTime(), clock.now() + 1.0);
    clock.advance(1.0);
    ticker.fireDue();
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(ticker.framesFired(), 2);
    EXPECT_FALSE(ticker.isScheduled());
}

TEST(Ticker, FramesComeNoFasterThanSixtyASecond)
{
    SteppedClock clock;
    Ticker ticker(clock);
    // Declared before it is assigned because the callback asks for its next frame through this
    // same variable.
    Ticker::Subscription sub;
    int frames = 0;
    // An animating client asks for the next frame "now" from every frame.
    sub = ticker.subscribe([&](double now) {
        ++frames;
        sub.requestFrame(now);
    });
    sub.requestFrame(clock.now());
    ticker.fireDue();
    EXPECT_EQ(frames, 1);
    EXPECT_NEAR(ticker.scheduledTime() - clock.now(), Ticker::kFrameInterval, 1e-9);
    // Time has not moved since the first frame, so the request made for "now" inside the callback
    // was put off by one kFrameInterval and is not due here.
    ticker.fireDue();
    EXPECT_EQ(frames, 1) << "the request waits for the next frame slot";
    clock.advance(Ticker::kFrameInterval);
    ticker.fireDue();
    EXPECT_EQ(frames, 2);
}

TEST(Ticker, AClientMayLeaveOrAskAgainFromItsFrame)
{
    SteppedClock clock;
    Ticker ticker(clock);
    // Both handles exist before the callbacks are made, since a's callback resets b in the middle
    // of the pass that would have served b.
    Ticker::Subscription a, b;
    int bFrames = 0;
    a = ticker.subscribe([&](double) { b.reset(); });
    b = ticker.subscribe([&](double) { ++bFrames; });
    a.requestFrame(clock.now());
    b.requestFrame(clock.now());
    ticker.fireDue();
    EXPECT_EQ(bFrames, 0) << "b left before its turn";
    EXPECT_FALSE(ticker.isScheduled());
    {
        // Declared outside the inner block so that the handle outlasts its ticker.
        Ticker::Subscription outlived;
        {
            Ticker shortLived(clock);
            outlived = shortLived.subscribe([](double) {});
        }
        outlived.requestFrame(0);  // its ticker is gone: nothing happens
        EXPECT_FALSE(outlived.isSubscribed());
    }
}

TEST(Ticker, TheRealTimerDeliversAndThenStops)
{
    Ticker ticker;
    int frames = 0;
    Ticker::Subscription sub = ticker.subscribe([&](double) { ++frames; });
    sub.requestFrame(ticker.now() + 0.01);
    ASSERT_TRUE(kestrune::test::waitFor([&] { return frames == 1; }, 5000));
    EXPECT_FALSE(ticker.isScheduled());
}

TEST(TickTimer, TicksOnItsGridWhileRunningAndAsksNoFrame)
{
    // Starts off the grid on purpose: from 100.03 the next multiple of 0.1 is 100.1, whereas
    // counting from the start would give 100.13.
    SteppedClock clock(100.03);
    Ticker ticker(clock);
    TickTimer timer(0.1);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_TRUE(std::isnan(timer.lastTick()));
    timer.start(ticker);
    EXPECT_TRUE(timer.isRunning());
    EXPECT_NEAR(ticker.scheduledTime(), 100.1, 1e-9) << "on the 0.1 s grid";
    EXPECT_EQ(timer.nextFrameTime(), kNoFrame);

    // A frame served a hair early (the ticker's tolerance) is one tick, not two.
    clock.set(100.099);
    // At 100.099 the next multiple is still 100.1, the tick just served, so the timer has to move
    // on to 100.2 or it would tick twice.
    ticker.fireDue();
    EXPECT_EQ(timer.tickCount(), 1);
    EXPECT_DOUBLE_EQ(timer.lastTick(), 100.099);
    EXPECT_NEAR(ticker.scheduledTime(), 100.2, 1e-9);
    // Nine more ticks at 100.2, 100.3 and so on up to 101.0, which with the first one make ten.
    for (int i = 0; i < 9; ++i) {
        clock.set(ticker.scheduledTime());
        ticker.fireDue();
    }
    EXPECT_EQ(timer.tickCount(), 10) << "ten a second";
    EXPECT_NEAR(timer.lastTick(), 101.0, 1e-9);

    timer.start(ticker);
    EXPECT_NEAR(ticker.scheduledTime(), 101.1, 1e-9) << "starting again changes nothing";
    timer.stop();
    EXPECT_FALSE(ticker.isScheduled()) << "stopped, nothing runs";
    {
        TickTimer gone(0.1);
        gone.start(ticker);
        EXPECT_TRUE(ticker.isScheduled());
    }
    EXPECT_FALSE(ticker.isScheduled()) << "a timer that is gone stops";
    // Zero, negative, NaN and infinite intervals give no grid to tick on, so start must leave the
    // timer idle.
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        TickTimer never(bad);
        never.start(ticker);
        EXPECT_FALSE(never.isRunning()) << bad;
    }
}
