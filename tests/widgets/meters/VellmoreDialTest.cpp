/*
 * Checks the single dial's geometry, caption, needle angle and peak lamp, then its pixels and its
 * use of the layer cache. A helper builds a dial with usual values that a test then alters, and
 * the drawing helper paints it inside a margin with a fresh cache and needle. Probes are given in
 * the dial's coordinates and follow from the expected window and arc. The last test keeps one
 * cache and needle across paints instead, to count which changes cost a new layer.
 */
#include "paint/Canvas.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "widgets/meters/vellmore/LedIndicatorView.h"
#include "widgets/meters/vellmore/SingleVellmoreDialView.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrune;
using paint::test::litPixels;

namespace {

// The theme name and the black flag are separate values of the view; setting both from one
// argument keeps them in step.
SingleVellmoreDialView dial(double level, bool black = false, QSizeF size = {200, 150})
{
    return {level, "LEFT", black ? "vl_black" : "vl_blue", black, "", "", "VU", "PEAK", size, true,
            VUMeterScaleConfig::vellmore()};
}

// The dial drawn 20 points in from the image's corner, so anything drawn
// past its frame would show.
constexpr int kMargin = 20;
QImage draw(const SingleVellmoreDialView& d)
{
    // A new cache and needle for each image, so the result depends on this dial alone and not on
    // an earlier level or layer.
    paint::LayerCache cache;
    paint::NeedleAnimator needle;
    const int w = int(std::ceil(d.size.width())) + 2 * kMargin, h = int(std::ceil(d.size.height())) + 2 * kMargin;
    return paint::test::render(w, h, [&](QPainter& p) {
        p.translate(kMargin, kMargin);
        d.paint(p, needle, cache);
    });
}

QColor at(const QImage& img, double x, double y)
{
    return img.pixelColor(int(std::floor(x)) + kMargin, int(std::floor(y)) + kMargin);
}

// The right lamp's centre in the dial's coordinates.
QPointF peakLamp(const SingleVellmoreDialView& d)
{
    const VellmoreDialGeometry g = d.geometry();
    const LedIndicatorView led {Qt::red, d.rightPilotText, true};
    const QSizeF s = led.size();
    // The lamp is placed from the right: the window's width less the inset and the lamp's full
    // size, text included, then on to the centre of its light. The row's centre is relative to the
    // window, so at 200 x 150 the lamp's y is 18 + 17.67 = 35.67.
    return g.window.topLeft()
        + QPointF(g.window.width() - g.lampRowInset - s.width() + led.lampRect().center().x(), g.lampRowCenter.y());
}

} // namespace

TEST(VellmoreDial, Geometry)
{
    struct Case {
        QSizeF size;
        QRectF window;
        double radius;
        QPointF pivot;
        double needleLength, base, glow, cap, caption;
        bool lamps;
    };
    // At 200 x 150 the caption's band takes 0.26 * 150 = 39, leaving a window 150 - 18 - 39 = 93
    // high. Small parts follow that height down to a floor: the needle's base is 0.016 * 93 =
    // 1.488, but 0.016 * 53.2 = 0.85 is raised to 0.9. The glow and cap stop at 4 and 8 in the
    // same way. A window only 20 high has no lamps.
    for (const Case& c : {Case {{200, 150}, {16, 18, 168, 93}, 87.36, {84, 121.6296}, 87.0372, 1.488, 5.115, 8.37, 12, true},
                          Case {{120, 90}, {9.6, 10.8, 100.8, 53.2}, 52.416, {50.4, 71.67776}, 51.36432, 0.9, 4, 8, 7.5,
                                true},
                          Case {{60, 40}, {8, 10, 44, 20}, 22.88, {22, 29.6768}, 21.3576, 0.9, 4, 8, 7.5, false}}) {
        const VellmoreDialGeometry g = vellmoreDialGeometry(c.size);
        EXPECT_NEAR(g.window.x(), c.window.x(), 1e-9);
        EXPECT_NEAR(g.window.y(), c.window.y(), 1e-9);
        EXPECT_NEAR(g.window.width(), c.window.width(), 1e-9);
        EXPECT_NEAR(g.window.height(), c.window.height(), 1e-9);
        EXPECT_NEAR(g.arcRadius, c.radius, 1e-9);
        EXPECT_NEAR(g.pivot.x(), c.pivot.x(), 1e-4);
        EXPECT_NEAR(g.pivot.y(), c.pivot.y(), 1e-4);
        EXPECT_NEAR(g.needleLength, c.needleLength, 1e-4);
        EXPECT_NEAR(g.needleBaseWidth, c.base, 1e-9);
        EXPECT_NEAR(g.capGlowRadius, c.glow, 1e-9);
        EXPECT_NEAR(g.capDiameter, c.cap, 1e-9);
        EXPECT_NEAR(g.captionSize, c.caption, 1e-9);
        EXPECT_EQ(g.showsLamps, c.lamps);
    }
    const VellmoreDialGeometry g = vellmoreDialGeometry({200, 150});
    EXPECT_NEAR(g.lampRowInset, 26.88, 1e-9);
    EXPECT_NEAR(g.lampRowCenter.y(), 17.67, 1e-9);
    EXPECT_EQ(g.captionCenter, QPointF(100, 130.5));
}

TEST(VellmoreDial, CaptionAngleAndLamp)
{
    SingleVellmoreDialView d = dial(0.5);
    EXPECT_EQ(d.caption(), "LEFT");
    // The figure is added after two spaces, and a label, once set, takes the place of the
    // channel's name.
    d.valueText = "42%";
    EXPECT_EQ(d.caption(), "LEFT  42%");
    d.label = "CPU";
    EXPECT_EQ(d.caption(), "CPU  42%");
    EXPECT_NEAR(d.needleAngle(), 4.93, 0.005);
    d.scaleConfig = VUMeterScaleConfig::brennhalt();
    EXPECT_NEAR(d.needleAngle(), 9.59, 0.005) << "the needle follows scaleConfig";
    // The limit itself is not a peak: 0.82 stays dark and 0.8201 lights. A NaN level counts as
    // lit.
    for (auto [level, lit] : {std::pair {0.82, false}, {0.8201, true}, {-1.0, false}, {std::nan(""), true}}) {
        d.level = level;
        EXPECT_EQ(d.isPeakLit(), lit) << level;
    }
}

TEST(VellmoreDial, BlueDialPixels)
{
    paint::ensureFontsLoaded();
    const QImage img = draw(dial(0.62));

    // The window (16, 18)-(184, 111): lit blue inside, the dark plate around it.
    const QColor inside = at(img, 60, 105), below = at(img, 60, 114), right = at(img, 186, 90);
    EXPECT_GT(inside.blue(), 120);
    EXPECT_GT(inside.blue(), inside.red() + 60);
    for (const QColor& plate : {below, right}) {
        EXPECT_EQ(plate.alpha(), 255);
        EXPECT_LT(plate.blue(), 70);
    }
    // The arc's centre is at (16 + 84, 18 + 121.63) = (100, 139.63). This point is 51.3 right of
    // it and 70.6 above, about 87.3 away, which is the arc's radius, at some 36 degrees right of
    // upright.
    const QColor red = at(img, 151.3, 69.0);
    EXPECT_GT(red.red(), 150) << "the red arc";
    EXPECT_GT(red.red(), red.green() + 60);

    // The green caption "LEFT" centred on (100, 130.5).
    int green = 0;
    for (int y = 124; y <= 137; ++y)
        for (int x = 85; x <= 115; ++x) {
            const QColor c = at(img, x, y);
            green += c.green() > 180 && c.red() < 100;
        }
    EXPECT_GT(green, 20);
    EXPECT_LT(at(img, 60, 130.5).green(), 100) << "only round the caption";

    // No glow in the blue look: nothing outside the frame.
    EXPECT_EQ(litPixels(img, QRect(0, 0, img.width(), kMargin - 1)), 0);
}

TEST(VellmoreDial, PeakLampAndBlackGlow)
{
    const QPointF lamp = peakLamp(dial(0.82));
    // The levels 0.82 and 0.83 stand on either side of the limit, and the lamp is read at the same
    // point in both images.
    const QColor dark = at(draw(dial(0.82)), lamp.x(), lamp.y());
    const QColor lit = at(draw(dial(0.83)), lamp.x(), lamp.y());
    EXPECT_LT(dark.red(), dark.blue()) << "dark at exactly 0.82";
    EXPECT_GT(lit.red(), 100) << "lit above it";
    EXPECT_GT(lit.red(), lit.blue());

    // The black look's glow tints the grey face along the window's edge and
    // shows in the plate's clear corners; the blue look has none.
    const QImage black = draw(dial(0.62, true)), blue = draw(dial(0.62));
    // Four points inside the window's right edge at 184.
    const QColor edge = at(black, 180, 60);
    EXPECT_GT(edge.blue(), edge.red() + 40);
    EXPECT_GT(at(black, 1, 1).alpha(), 0);
    EXPECT_EQ(at(blue, 1, 1).alpha(), 0);
    const QColor face = at(black, 60, 100);
    EXPECT_LT(std::abs(face.blue() - face.red()), 60) << "the unlit aluminium face";
}

TEST(VellmoreDial, StaticLayersAndBadSizes)
{
    paint::LayerCache cache;
    paint::NeedleAnimator needle;
    QImage img = paint::test::canvas(144, 144);
    QPainter p(&img);
    SingleVellmoreDialView d = dial(0.2, true, {144, 144});
    d.paint(p, needle, cache);
    const auto misses = cache.stats().misses;
    // Still below the lamp's limit of 0.82, so nothing but the needle has changed.
    d.level = 0.7;
    d.paint(p, needle, cache);
    EXPECT_EQ(cache.stats().misses, misses) << "a level change draws only the needle";
    d.level = 0.9;
    d.paint(p, needle, cache);
    EXPECT_EQ(cache.stats().misses, misses + 1) << "the lamp's two states are two layers";
    // The scale's angles must be part of a layer's key; otherwise the old marks would stay under a
    // needle that follows the new angles.
    d.scaleConfig.minAngle = -40;
    d.paint(p, needle, cache);
    EXPECT_EQ(cache.stats().misses, misses + 2) << "another scale redraws it";
    p.end();

    // The black look is used because its glow shows beyond the plate's corners, so a stray glow
    // would be caught as well.
    for (QSizeF bad : {QSizeF(0, 100), QSizeF(-5, 100), QSizeF(std::nan(""), 50), QSizeF(100, HUGE_VAL)})
        EXPECT_EQ(litPixels(paint::test::render(100, 100, [&](QPainter& q) { dial(0.5, true, bad).paint(q, needle, cache); })), 0)
            << bad.width() << " x " << bad.height();
}
