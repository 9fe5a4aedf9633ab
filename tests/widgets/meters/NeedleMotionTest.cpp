/*
 * Checks how a needle gets from one angle to the next, on a clock that moves only when told to, so
 * that positions in mid-flight are exact. Asking the modifier for its angle is also what starts a
 * move: the animator compares the new target with the old one and counts from that moment. The
 * last test follows this through complete dial faces, whose state holds the needle between paints
 * while the faces are made anew.
 */
#include "paint/LayerCache.h"
#include "widgets/FaceState.h"
#include "widgets/meters/MeterFaces.h"
#include "widgets/meters/VUMeterNeedleModifier.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrune;
using paint::kNoFrame;
using paint::NeedleAnimator;
using paint::SteppedClock;

TEST(NeedleMotion, FirstShowInPlaceThenLinearFromWhatIsShown)
{
    SteppedClock clock;
    NeedleAnimator needle(clock);
    VUMeterNeedleModifier turn {10, {50, 80}, 0.03};
    EXPECT_EQ(turn.presentedAngle(needle), 10) << "drawn in place, no sweep";
    EXPECT_FALSE(needle.isAnimating());

    turn.angle = 30;
    // This call starts the move and has to come before the clock is advanced, or no time would
    // have passed since the start.
    EXPECT_EQ(turn.presentedAngle(needle), 10) << "the move starts from the angle shown";
    EXPECT_TRUE(needle.isAnimating());
    clock.advance(0.015);
    EXPECT_NEAR(turn.presentedAngle(needle), 20, 1e-9) << "linear";
    turn.angle = 0;  // a new level in mid-flight
    EXPECT_NEAR(turn.presentedAngle(needle), 20, 1e-9);
    clock.advance(0.015);
    // The new target gets the full 0.03 s, counted from the angle shown when it arrived, so
    // halfway through the needle is midway between 20 and 0.
    EXPECT_NEAR(turn.presentedAngle(needle), 10, 1e-9) << "0.03 s from 20 to 0 again";
    clock.advance(0.015);
    EXPECT_NEAR(turn.presentedAngle(needle), 0, 1e-9);
    EXPECT_FALSE(needle.isAnimating());

    EXPECT_EQ(turn.presentedAngle(needle), 0);
    EXPECT_FALSE(needle.isAnimating()) << "the same angle starts nothing";

    for (double d : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        // Moves the target by 5 each time round; an unchanged target would not tell a turn at once
        // from no turn at all.
        turn = {turn.angle + 5, {50, 80}, d};
        EXPECT_EQ(turn.presentedAngle(needle), turn.angle) << d << ": turns at once";
        EXPECT_FALSE(needle.isAnimating()) << d;
    }
    const double shown = needle.value();
    turn.angle = std::nan("");
    EXPECT_EQ(turn.presentedAngle(needle), shown) << "an angle that is not a number leaves the needle";
    // A needle never shown has no earlier angle to hold, so the NaN comes back.
    NeedleAnimator fresh(clock);
    EXPECT_TRUE(std::isnan(turn.presentedAngle(fresh)));
}

TEST(NeedleMotion, TurnsContentAboutTheAbsolutePivot)
{
    SteppedClock clock;
    NeedleAnimator needle(clock);
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.translate(10, 0);  // pivot in the painter's own coordinates, whatever lies above
    // The bar reaches from the pivot up to y = 10. With the shift its pivot is at (50, 50) in the
    // image, and turned by 90 degrees it covers x from 50 to 90. The animator is new, so the turn
    // applies at once.
    VUMeterNeedleModifier {90, {40, 50}, 0.03}.apply(p, needle, [](QPainter& q) {
        q.fillRect(QRectF(39, 10, 2, 40), Qt::white);  // pointing up from the pivot
    });
    p.end();
    EXPECT_GT(qAlpha(img.pixel(50 + 30, 50)), 200) << "turned to 3 o'clock about (50, 50)";
    EXPECT_EQ(qAlpha(img.pixel(50, 25)), 0);
}

TEST(NeedleMotion, DialFacesRepaintOnlyWhileTheNeedleMoves)
{
    SteppedClock clock;
    paint::LayerCache cache;
    auto inputs = [](double level) {
        FaceInputs in;
        in.levelL = in.levelR = level;
        in.theme = QStringLiteral("vl_black");
        return in;
    };
    for (const char* name : {"meters.analogDial", "meters.analogDialRow", "meters.vellmoreDial"}) {
        // One state serves the four paints of a face name, because it remembers the needle between
        // them; a new one each time would show every level in place.
        FaceState state(clock);
        state.setLook(name);
        auto drawAt = [&](double level) {
            QImage img(144, 144, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            const auto face = FaceRegistry::shared().make(name, inputs(level));
            FaceContext ctx(state, cache);
            face->paint(p, QRectF(0, 0, 144, 144), ctx);
            // Asked after painting, since it is the paint that starts the move.
            return face->nextFrameTime(ctx);
        };
        EXPECT_EQ(drawAt(0.3), kNoFrame) << name << ": first drawn in place";
        // Counted after the first paint, which had to draw the static layers once.
        const auto misses = cache.stats().misses;
        // A frame due now means that the needle is moving and wants repainting straight away.
        EXPECT_EQ(drawAt(0.6), clock.now()) << name;
        clock.advance(0.02);
        EXPECT_EQ(drawAt(0.6), clock.now()) << name;
        clock.advance(0.02);
        // 0.02 + 0.02 = 0.04 s have passed, more than the move takes.
        EXPECT_EQ(drawAt(0.6), kNoFrame) << name << ": at rest after 0.03 s";
        EXPECT_EQ(cache.stats().misses, misses) << name << ": a level change redraws no static layer";
    }
}
