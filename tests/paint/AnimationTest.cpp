/*
 * Checks the timing behind moving parts: easing curves, single animated values, springs, needles,
 * fades, scrolling, rolling digits and a frame timeline. Nearly all of it runs on a SteppedClock
 * that moves when a test advances it, so positions can be compared with exact formulas and no test
 * sleeps. A common pattern is that the first value is shown in place, a later one starts a motion,
 * and nextFrameTime tells whether another frame is needed. A few tests paint into an image and
 * measure the ink instead.
 */
#include "paint/Animation.h"
#include "paint/Fonts.h"
#include "paint/TextLayout.h"

#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrune::paint;

TEST(AnimationCurves, MatchTheStandardBeziers)
{
    // What the curves share is that they start at 0, end at 1, hold at 1 for input beyond the end
    // and do not fall in between.
    for (Curve c : {Curve::Linear, Curve::EaseIn, Curve::EaseOut, Curve::EaseInOut}) {
        EXPECT_DOUBLE_EQ(curveProgress(c, 0), 0);
        EXPECT_NEAR(curveProgress(c, 1), 1, 1e-6);
        EXPECT_NEAR(curveProgress(c, 2), 1, 1e-6) << "clamped past the end";
        double last = 0;
        for (int i = 1; i <= 20; ++i) {
            const double v = curveProgress(c, i / 20.0);
            EXPECT_GE(v, last - 1e-9) << "never runs backwards";
            last = v;
        }
    }
    EXPECT_NEAR(curveProgress(Curve::EaseInOut, 0.5), 0.5, 1e-6) << "symmetric";
    // Known points of cubic-bezier(0.42, 0, 1, 1) and (0, 0, 0.58, 1) at x = 0.5.
    EXPECT_NEAR(curveProgress(Curve::EaseIn, 0.5), 0.3153, 2e-3);
    // Ease-out is ease-in turned half round, so the two midpoints add up to 1: 0.3153 + 0.6847.
    EXPECT_NEAR(curveProgress(Curve::EaseOut, 0.5), 0.6847, 2e-3);
}

TEST(AnimatedValue, FirstShowIsInPlaceAndTheSameTargetStartsNothing)
{
    SteppedClock clock;
    AnimatedValue v(clock);
    EXPECT_FALSE(v.hasValue());
    // follow returns the value to draw now. The first call has nothing to start from, so it takes
    // the target at once and ignores the animation.
    EXPECT_EQ(v.follow(0.4, Animation::easeOut(0.15)), 0.4);
    EXPECT_FALSE(v.isAnimating());
    EXPECT_EQ(v.nextFrameTime(), kNoFrame);
    EXPECT_EQ(v.follow(0.4, Animation::easeOut(0.15)), 0.4);
    EXPECT_FALSE(v.isAnimating());
    v.follow(0.8, Animation::easeOut(0.15));
    EXPECT_TRUE(v.isAnimating());
    // While a motion runs the next frame is due immediately. At rest the answer is kNoFrame, which
    // lets the caller stop repainting.
    EXPECT_EQ(v.nextFrameTime(), clock.now());
    clock.advance(0.075);
    EXPECT_GT(v.value(), 0.6) << "ease-out is past halfway at half time";
    EXPECT_LT(v.value(), 0.8);
    // Together with the 0.075 s before, this is 0.155 s and just past the 0.15 s duration, so the
    // value must equal the target exactly and not merely come close.
    clock.advance(0.08);
    EXPECT_EQ(v.value(), 0.8);
    EXPECT_FALSE(v.isAnimating());
}

TEST(AnimatedValue, TimedRetargetStartsFromWhatIsShown)
{
    SteppedClock clock;
    AnimatedValue v(clock);
    v.jumpTo(0);
    v.animateTo(10, Animation::linear(1.0));
    clock.advance(0.5);
    // The new motion gets its full duration from the value on screen. It starts at 5 and runs to 0
    // in 1 s, so another half second gives 2.5.
    v.animateTo(0, Animation::linear(1.0));
    EXPECT_NEAR(v.value(), 5, 1e-9) << "no jump at the retarget";
    clock.advance(0.5);
    EXPECT_NEAR(v.value(), 2.5, 1e-9);
}

TEST(AnimatedValue, InstantCases)
{
    SteppedClock clock;
    AnimatedValue v(clock);
    v.jumpTo(1);
    // No animation, a zero duration and a negative one all mean a jump. Dividing the elapsed time
    // by such a duration would not give a usable progress.
    for (const Animation& a : {Animation::none(), Animation::linear(0), Animation::easeIn(-1)}) {
        // Adding 1 makes the target a new one in every round, since an unchanged target would
        // start nothing anyway.
        v.animateTo(v.target() + 1, a);
        EXPECT_FALSE(v.isAnimating());
        EXPECT_EQ(v.value(), v.target());
    }
    v.animateTo(std::nan(""), Animation::linear(1));
    EXPECT_TRUE(std::isnan(v.value())) << "a NaN target is shown, not swept towards";
    EXPECT_FALSE(v.isAnimating());
    // NaN never compares equal to itself, so a plain test for a changed target would start a new
    // motion on every frame.
    v.follow(std::nan(""), Animation::linear(1));
    EXPECT_FALSE(v.isAnimating()) << "NaN follows NaN without a new motion";
    v.follow(3, Animation::linear(1));
    EXPECT_EQ(v.value(), 3) << "from NaN there is nothing to sweep from";
}

// A damping fraction below 1 overshoots, while 1 and above creeps up to the target. The case of
// 0.825 is the subtle one: its first peak is only about 1 % beyond the target, still well above
// the 1.0005 used as the threshold.
TEST(Spring, SettlesOnTargetWithOrWithoutOvershoot)
{
    struct Case {
        SpringSpec spec;
        bool overshoots;
    };
    for (const Case& c : {Case {{0.5, 1.0}, false}, Case {{0.3, 0.6}, true}, Case {{0.4, 0.7}, true},
                          Case {{0.3, 0.825}, true}, Case {{0.5, 1.5}, false}}) {
        SteppedClock clock;
        Spring s(c.spec, clock);
        // The first follow places the spring and the second sets it moving.
        s.follow(0);
        s.follow(1);
        double peak = 0;
        while (s.isAnimating()) {
            clock.advance(1.0 / 240);
            peak = std::max(peak, s.value());
            // The clock starts at 100, so this gives a spring 20 simulated seconds and ends the
            // loop if it never comes to rest.
            ASSERT_LT(clock.now(), 120.0) << "settles";
        }
        // At rest the spring sits exactly on its target with no speed left, not within some
        // tolerance of it.
        EXPECT_EQ(s.value(), 1.0);
        EXPECT_EQ(s.velocity(), 0.0);
        EXPECT_EQ(peak > 1.0005, c.overshoots) << c.spec.response << "/" << c.spec.dampingFraction;
        // The time allowed grows with the damping, since heavily damped springs are slow. For a
        // response of 0.5 it is 6 s at damping 1 and 9 s at 1.5.
        EXPECT_LT(clock.now() - 100.0, 6 * c.spec.response * std::max(1.0, c.spec.dampingFraction * 2));
    }
}

TEST(Spring, CriticalSpringReachesMostOfTheWayWithinItsResponse)
{
    SteppedClock clock;
    Spring s({0.5, 1.0}, clock);
    s.follow(0);
    s.follow(100);
    // The half second is taken in one step, so the position has to follow from the elapsed time
    // and not depend on how many frames were drawn.
    clock.advance(0.5);
    // x = 1 - (1 + wt) e^-wt with w t = 2 pi: 98.7 % after one response.
    EXPECT_NEAR(s.value(), 100 * (1 - (1 + 2 * M_PI) * std::exp(-2 * M_PI)), 1e-6);
}

TEST(Spring, RetargetKeepsPositionAndVelocity)
{
    SteppedClock clock;
    Spring s({0.5, 1.0}, clock);
    s.follow(0);
    s.follow(1);
    clock.advance(0.1);
    const double x = s.value(), v = s.velocity();
    // The checks that follow mean something only if the spring is really moving, hence the hard
    // stop here.
    ASSERT_GT(v, 0.5) << "under way upwards";
    s.follow(-1);
    EXPECT_DOUBLE_EQ(s.value(), x) << "starts where it was";
    EXPECT_NEAR(s.velocity(), v, 1e-9) << "and as fast";
    // The step is short on purpose. The pull towards -1 soon reverses the motion, and a longer
    // step would already show it on the way back.
    clock.advance(0.01);
    EXPECT_GT(s.value(), x) << "momentum carries it on before it turns";
    while (s.isAnimating())
        clock.advance(0.01);
    EXPECT_EQ(s.value(), -1);
}

TEST(NeedleAnimator, LinearMovesRetargetedFromTheShownAngle)
{
    SteppedClock clock;
    NeedleAnimator n(clock);
    EXPECT_EQ(n.follow(-45, 0.03), -45) << "first show draws in place";
    EXPECT_FALSE(n.isAnimating());
    EXPECT_EQ(n.follow(45, 0.03), -45);
    clock.advance(0.015);
    EXPECT_NEAR(n.value(), 0, 1e-9) << "halfway after half the duration";
    // If the repeated target had restarted the move, the needle would not arrive after the
    // remaining 0.015 s.
    EXPECT_NEAR(n.follow(45, 0.03), 0, 1e-9) << "the same target restarts nothing";
    clock.advance(0.015);
    EXPECT_NEAR(n.value(), 45, 1e-9);
    EXPECT_FALSE(n.isAnimating());

    n.follow(-45, 2.0);  // a monitor meter's interval
    clock.advance(1.0);
    EXPECT_NEAR(n.value(), 0, 1e-9);
    // The needle is at 0 on its way from 45 to -45. Sent to 90 with a fresh 2 s, it covers half of
    // that way in 1 s and stands at 45.
    n.follow(90, 2.0);
    EXPECT_NEAR(n.value(), 0, 1e-9) << "a new target starts from the shown angle";
    clock.advance(1.0);
    EXPECT_NEAR(n.value(), 45, 1e-9);
    n.follow(10, 0);
    EXPECT_EQ(n.value(), 10) << "duration 0 jumps";
    EXPECT_FALSE(n.isAnimating());
}

TEST(Presence, FadesAndScalesInAndOut)
{
    SteppedClock clock;
    // The 0.8 is the scale while hidden. Opacity runs from 0 to 1 as the scale runs from 0.8 to 1.
    Presence toast(0.8, clock);
    // The first state is taken without motion even though a spring is passed, so something hidden
    // from the start does not fade out first.
    toast.setVisible(false, Animation::spring(0.3, 0.6));
    EXPECT_FALSE(toast.isDrawn()) << "first state in place";
    toast.setVisible(true, Animation::easeOut(0.3));
    EXPECT_TRUE(toast.isDrawn());
    EXPECT_EQ(toast.opacity(), 0);
    EXPECT_DOUBLE_EQ(toast.scale(), 0.8);
    clock.advance(0.3);
    EXPECT_EQ(toast.opacity(), 1);
    EXPECT_DOUBLE_EQ(toast.scale(), 1.0);
    toast.setVisible(false, Animation::easeOut(0.3));
    clock.advance(0.15);
    EXPECT_TRUE(toast.isDrawn()) << "still leaving";
    EXPECT_GT(toast.opacity(), 0);
    EXPECT_LT(toast.opacity(), 1);
    // This makes 0.35 s since hiding began, beyond the 0.3 s fade. The item has to be drawn up to
    // the end of the fade and not just until setVisible is called.
    clock.advance(0.2);
    EXPECT_FALSE(toast.isDrawn());

    // A bouncy entrance carries the scale past 1 but never the opacity.
    toast.setVisible(true, Animation::spring(0.3, 0.6));
    // The largest scale is collected over the whole entrance, because the overshoot lasts just a
    // few frames.
    double maxScale = 0;
    while (toast.isAnimating()) {
        clock.advance(0.005);
        maxScale = std::max(maxScale, toast.scale());
        EXPECT_LE(toast.opacity(), 1.0);
    }
    EXPECT_GT(maxScale, 1.0);
}

TEST(Presence, DrawsOneLayerFadedAboutTheCentre)
{
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The painter's scope ends before the pixels are read, so that painting is finished by
        // then.
        QPainter p(&img);
        drawFadedAndScaled(p, QRectF(0, 0, 40, 40), 0.5, 0.5, [](QPainter& lp) {
            lp.fillRect(QRectF(0, 0, 40, 40), Qt::red);
            lp.fillRect(QRectF(0, 0, 40, 40), Qt::red);  // overlaps must not add up
        });
    }
    EXPECT_EQ(qAlpha(img.pixel(2, 2)), 0) << "scaled to the middle half";
    // Half opacity gives an alpha of about 128. If the two fills were faded one by one, the second
    // would add to the first and give about 191.
    EXPECT_NEAR(qAlpha(img.pixel(20, 20)), 128, 2);
    // Scaled by half about the centre, the 40 point square covers 10 to 30. This pixel lies just
    // inside that edge, and the one at 2 lies well outside.
    EXPECT_NEAR(qAlpha(img.pixel(11, 11)), 128, 2);
}

TEST(RowScroller, PutsARowAtTheTopAsFarAsTheContentAllows)
{
    const RowMetrics m {20, 30, 2, 8, 8, 100};  // 20 rows, 30 high, 2 apart, 8 padding
    // The content is 654 high and the view 100, so the furthest offset is 554.
    EXPECT_DOUBLE_EQ(RowScroller::maxOffset(m), 8 + 20 * 30 + 19 * 2 + 8 - 100);
    EXPECT_DOUBLE_EQ(RowScroller::offsetForRow(0, m), 8);
    // Rows are 32 apart, 30 for the row and 2 for the gap. Row 3 therefore starts at 104, counting
    // the 8 of padding above the first row.
    EXPECT_DOUBLE_EQ(RowScroller::offsetForRow(3, m), 8 + 3 * 32);
    // Row 19 starts at 616, which is more than 554, so the offset stops there. A row number past
    // the end is held to the same limit.
    EXPECT_DOUBLE_EQ(RowScroller::offsetForRow(19, m), RowScroller::maxOffset(m)) << "the last row cannot reach the top";
    EXPECT_DOUBLE_EQ(RowScroller::offsetForRow(99, m), RowScroller::maxOffset(m));
    // Three rows make 90 of content in a view of 200. The offset must not go negative to fill the
    // gap.
    EXPECT_DOUBLE_EQ(RowScroller::offsetForRow(2, RowMetrics {3, 30, 0, 0, 0, 200}), 0) << "content shorter than the view";

    SteppedClock clock;
    RowScroller s(clock);
    EXPECT_EQ(s.offset(), 0);
    s.scrollToRow(3, m);
    EXPECT_TRUE(s.isAnimating());
    clock.advance(0.175);
    EXPECT_NEAR(s.offset(), (8 + 3 * 32) / 2.0, 1e-3) << "ease-in-out is halfway at half time";
    // Now 0.375 s have passed, and the scroll has ended exactly on the row.
    clock.advance(0.2);
    EXPECT_DOUBLE_EQ(s.offset(), 8 + 3 * 32);
}

namespace {

// A roll from one text to another, drawn at a fraction of its course.
QImage rolled(const QString& from, const QString& to, double progressAt, const QFont& f, QSize size,
              Qt::Alignment alignment)
{
    SteppedClock c;
    NumericRoll r(c);
    // The first text is shown in place and the second starts the roll. The two numbers differ
    // because they stand for the value that changed.
    r.follow(0, from);
    r.follow(1, to);
    // The fraction is turned into time on the stepped clock, so 0.5 draws the middle of the roll
    // and 1.0 the settled text.
    c.advance(progressAt * NumericRoll::kDuration);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    r.draw(p, QRectF(QPointF(0, 0), QSizeF(size)), f, Qt::white, alignment);
    return img;
}

} // namespace

TEST(NumericRoll, RollsChangedDigitsOverFiftyMilliseconds)
{
    SteppedClock clock;
    NumericRoll roll(clock);
    roll.follow(59, "00:59");
    EXPECT_FALSE(roll.isAnimating()) << "first show in place";
    roll.follow(59, "00:59");
    EXPECT_FALSE(roll.isAnimating());
    roll.follow(60, "01:00");
    EXPECT_TRUE(roll.isAnimating());
    // The old text has to be kept during the roll, since it is still needed for drawing the digits
    // on their way out.
    EXPECT_EQ(roll.previousText(), "00:59");
    EXPECT_EQ(roll.nextFrameTime(), clock.now());
    clock.advance(0.025);
    EXPECT_NEAR(roll.progress(), 0.5, 1e-9);
    clock.advance(0.025);
    EXPECT_FALSE(roll.isAnimating());
    EXPECT_EQ(roll.nextFrameTime(), kNoFrame);

    // Mid-roll the new digit is on its way up from below the line: its
    // ink sits low in the band, while at rest it fills both halves.
    auto ink = [&](double progressAt) {
        QFont f;
        f.setPixelSize(30);
        // Rolling from a blank means that the ink in the picture is that of the incoming digit
        // alone.
        const QImage img = rolled(" ", "8", progressAt, f, {40, 40}, Qt::AlignCenter);
        int top = 0, bottom = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                (y < 20 ? top : bottom) += qAlpha(img.pixel(x, y));
        return std::pair {top, bottom};
    };
    const auto settled = ink(1.0);
    const auto mid = ink(0.5);
    // The settled digit must have ink in both halves, or the comparison with the middle of the
    // roll would prove nothing.
    ASSERT_GT(settled.first, 0);
    ASSERT_GT(settled.second, 0);
    EXPECT_LT(mid.first, settled.first / 4) << "the upper half is still empty";
    EXPECT_GT(mid.second, 0);
}

TEST(NumericRoll, JumpEndsARollAndFractionalSizesKeepTheirWidth)
{
    SteppedClock clock;
    NumericRoll roll(clock);
    roll.follow(1, "01");
    roll.follow(2, "02");
    ASSERT_TRUE(roll.isAnimating());
    // A jump also replaces the previous text, so nothing of the interrupted roll from 01 to 02 can
    // be drawn afterwards.
    roll.jumpTo(3, "03");
    EXPECT_FALSE(roll.isAnimating());
    EXPECT_EQ(roll.previousText(), "03");
    roll.follow(3, "03");
    EXPECT_FALSE(roll.isAnimating()) << "the jumped-to value is the current one";

    // At 25.83 points the text is drawn at that size, not rounded to 26:
    // its ink is as wide as the kit measures it, at rest and mid-roll.
    const QFont f = font(FontDesign::Monospaced, 25.83, FontWeight::Bold);
    // The text is aligned left, so the column of the rightmost ink is close to the width of the
    // whole line.
    auto inkWidth = [&](double progressAt) {
        const QImage img = rolled("0000000000", "8888888888", progressAt, f, {400, 60}, Qt::AlignLeft | Qt::AlignVCenter);
        int right = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 400; ++x)
                if (qAlpha(img.pixel(x, y)) > 0)
                    right = std::max(right, x);
        return right;
    };
    const double advance = textWidth(f, "8888888888");
    // The margin of 3 allows for the blank space that a glyph leaves beside its ink.
    EXPECT_NEAR(inkWidth(1.0), advance, 3);
    EXPECT_NEAR(inkWidth(0.5), advance, 3);
}

TEST(Timeline, TicksNoCloserThanItsIntervalAndIdlesWhenPaused)
{
    SteppedClock clock;
    Timeline t(0.05, clock);
    EXPECT_EQ(t.nextFrameTime(), kNoFrame) << "paused until it first runs";
    EXPECT_EQ(t.tick(), clock.now()) << "the first tick is at once";
    const double first = clock.now();
    // The next frame is asked for slightly after the interval has passed, so that it does not
    // arrive a hair early and find no tick due.
    EXPECT_NEAR(t.nextFrameTime(), first + 0.05 + Timeline::kEarlyTolerance, 1e-12);
    clock.advance(0.03);
    EXPECT_EQ(t.tick(), first) << "between ticks the last moment holds";
    // 0.03 and 0.02 add up to the interval of 0.05, which has to count as reached in spite of
    // rounding in the sum.
    clock.advance(0.02);
    EXPECT_EQ(t.tick(), clock.now());
    // Six intervals go by unseen. They yield a single tick at the present moment, with no catching
    // up.
    clock.advance(0.3);
    EXPECT_EQ(t.tick(), clock.now()) << "late frames tick at their own moment";
    t.pause();
    EXPECT_EQ(t.nextFrameTime(), kNoFrame);
    // One millisecond is far less than the interval, so this tick can come only from the pause
    // having cleared the last moment.
    clock.advance(0.001);
    EXPECT_EQ(t.tick(), clock.now()) << "a paused timeline starts afresh";
}

TEST(WallClock, MomentsOnAMonotonicClockKeepTheirSpacing)
{
    const double now = monotonicSeconds();
    const double wall = wallSecondsAt(now);
    const double system =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The system clock is read a little later than the monotonic one, and the tolerance covers
    // that delay.
    EXPECT_NEAR(wall, system, 0.05);
    EXPECT_NEAR(wallSecondsAt(now - 10), wall - 10, 0.01);
    // A stepped clock has no relation to real time, so its wall time has no meaning of its own.
    // What must hold is the distance between two moments, here 2.5 s.
    SteppedClock stepped(100);
    const double a = wallSecondsAt(stepped.now());
    EXPECT_NEAR(wallSecondsAt(stepped.now() + 2.5) - a, 2.5, 1e-3);
}
