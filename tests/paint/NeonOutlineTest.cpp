/*
 * Tests the blink timing of the neon outline and then the pixels it draws. Time comes from a clock
 * that moves only when advanced, so phases can be checked at exact moments without waiting. The
 * drawing tests render the outline around a fixed square and sample points on the stroke, in the
 * glow and inside the item. They share one cache, which lets the last check show that a repeated
 * outline adds no layer.
 */
#include "paint/NeonOutline.h"

#include "paint/Animation.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrune::paint;

TEST(NeonBlink, AlternatesLitAndDimmedEverySevenTenths)
{
    SteppedClock clock;
    NeonBlink blink(clock);
    const double expected[] = {1, 0.35, 1, 0.35, 1};
    // Each round looks at the start and the middle of a 0.7 second phase, so half of it, 0.35, is
    // left at the second look.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(blink.strength(), expected[i]) << "phase " << i;
        clock.advance(0.35);
        EXPECT_EQ(blink.strength(), expected[i]) << "still phase " << i;
        EXPECT_NEAR(blink.nextFrameTime() - clock.now(), 0.35, 1e-9) << "the next flip";
        clock.advance(0.35);
    }
    // A frame on the flip's very time sees the flip.
    NeonBlink exact(clock);
    clock.advance(kNeonBlinkInterval);
    EXPECT_FALSE(exact.isOn());
}

TEST(NeonBlink, RestartsLitAndHoldsItsPhaseWhileOff)
{
    SteppedClock clock;
    NeonBlink blink(clock);
    clock.advance(0.8);
    ASSERT_FALSE(blink.isOn());
    blink.restart();  // another item selected
    EXPECT_TRUE(blink.isOn());
    // A restart begins a full phase. Had the old one run on, only 0.6 seconds would be left.
    EXPECT_NEAR(blink.nextFrameTime() - clock.now(), 0.7, 1e-9);

    blink.restartOnChange("btn_3_true");
    clock.advance(0.75);
    // 0.75 seconds is past one flip. If the repeated name restarted the blink, it would be lit
    // here.
    blink.restartOnChange("btn_3_true");
    EXPECT_FALSE(blink.isOn()) << "the same selection keeps blinking";
    blink.restartOnChange("btn_4_true");
    EXPECT_TRUE(blink.isOn()) << "a new one starts lit";

    clock.advance(0.75);
    ASSERT_FALSE(blink.isOn());
    blink.setActive(false);
    EXPECT_EQ(blink.nextFrameTime(), kNoFrame) << "no timer while the outline is off";
    clock.advance(5.0);
    // Had time kept counting, 0.75 + 5.0 = 5.75 seconds would hold eight flips and the outline
    // would be lit. Dimmed proves that the phase was held.
    EXPECT_FALSE(blink.isOn());
    blink.setActive(true);  // shown again at the phase it held
    EXPECT_FALSE(blink.isOn());
    clock.advance(0.7);
    EXPECT_TRUE(blink.isOn());
}

TEST(NeonOutline, InnerGlowRadius)
{
    // Not simply half the argument: 3 gives 2, not 1.5, and 8 gives 2 as well. Only 2 and 1 are
    // halved.
    EXPECT_EQ(neonInnerGlowRadius(8), 2);
    EXPECT_EQ(neonInnerGlowRadius(3), 2);
    EXPECT_EQ(neonInnerGlowRadius(2), 1);
    EXPECT_EQ(neonInnerGlowRadius(1), 0.5);
}

namespace {
// The item covers 20 to 80 on both axes. Negative padding moves the stroke outwards and positive
// padding inwards: -3 puts its left side at x = 17, 5 at x = 25.
QImage drawOutline(double padding, double strength, LayerCache& cache)
{
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    drawNeonOutline(p, QRectF(20, 20, 60, 60), NeonOutlineStyle {10, padding, 4, 6}, strength, cache);
    return img;
}
} // namespace

TEST(NeonOutline, StrokesAtThePaddingWithItsGradientAndGlow)
{
    LayerCache cache;
    const QImage outside = drawOutline(-3, 1.0, cache);
    // The stroke is centred on the item's edge moved 3 points out (x = 17).
    const QColor left = outside.pixelColor(17, 50);
    EXPECT_GT(left.alpha(), 240);
    EXPECT_GT(left.red(), 200);
    // Top left is pink (blue above green), bottom right violet (blue high).
    const QColor topLeftEdge = outside.pixelColor(30, 17);
    EXPECT_GT(topLeftEdge.red(), 200);
    EXPECT_LT(topLeftEdge.green(), 120);
    const QColor bottomRight = outside.pixelColor(83, 70);
    EXPECT_GT(bottomRight.blue(), 150);
    // The stroke's top edge is centred at y = 17, so at y = 10 only the glow can leave colour.
    EXPECT_GT(qAlpha(outside.pixel(50, 10)), 0) << "the pink glow reaches past the stroke";
    EXPECT_EQ(qAlpha(outside.pixel(50, 50)), 0) << "the item itself stays untouched";

    const QImage onEdge = drawOutline(0, 1.0, cache);
    EXPECT_GT(qAlpha(onEdge.pixel(20, 50)), 240);
    const QImage inside = drawOutline(5, 1.0, cache);
    EXPECT_GT(qAlpha(inside.pixel(25, 50)), 240);
    EXPECT_LT(qAlpha(inside.pixel(17, 50)), qAlpha(outside.pixel(17, 50)));

    const QImage dimmed = drawOutline(-3, kNeonDimmedStrength, cache);
    // Stroke and glows all at 0.35 of their strength (composited, so a little more than 0.35 of the sum).
    EXPECT_GT(qAlpha(dimmed.pixel(17, 50)), 0.35 * qAlpha(outside.pixel(17, 50)));
    // Overlapping layers add up to less than their sum: two opaque ones at 0.35 give 1 - 0.65 *
    // 0.65, about 0.58, just under this bound.
    EXPECT_LT(qAlpha(dimmed.pixel(17, 50)), 0.6 * qAlpha(outside.pixel(17, 50)));
    EXPECT_LT(qAlpha(dimmed.pixel(50, 10)), qAlpha(outside.pixel(50, 10)));

    const int before = cache.count();
    // Repeats the very first drawing's padding and strength, so its layers should already be in
    // the cache.
    drawOutline(-3, 1.0, cache);
    EXPECT_EQ(cache.count(), before) << "the blurred outline is drawn once per size and strength";
}
