/*
 * Checks the parts of a Vellmore dial one by one: backlights, bezel, glass, window glow, lamp and
 * scale. The tests read the numbers a part derives from its size, and several also draw it into a
 * small image and probe single pixels. Expected values are mostly written out as literals, so a
 * changed constant in a part fails here. The probed coordinates follow from the sizes next to
 * them, so a new size means working out the pixel again. Where a picture has to be repeatable or a
 * cached layer shared, whole images or layer keys are compared.
 */
#include "paint/Canvas.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "widgets/meters/vellmore/DialWindowGlow.h"
#include "widgets/meters/vellmore/LedIndicatorView.h"
#include "widgets/meters/vellmore/MachinedAluminumBezel.h"
#include "widgets/meters/vellmore/VellmoreBacklights.h"
#include "widgets/meters/vellmore/VellmoreScaleCanvas.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrune;
using paint::test::litPixels;
using paint::test::render;

TEST(VellmoreBacklights, BlueGlowColoursAndCentre)
{
    VellmoreVividBlueBacklightView blue {{100, 60}, {50, 100}, 40};
    const paint::GradientStops stops = blue.glowStops();
    // Asserted rather than expected, because the lines below index the list and a shorter one
    // would be read out of bounds.
    ASSERT_EQ(stops.size(), 4u);
    // QColor keeps RGB components in 16 bits, so a value read back can be off by about 7.6e-6.
    // That fits within 1e-5 but not within a much tighter bound.
    EXPECT_NEAR(stops[0].second.redF(), 0.088235, 1e-5);
    EXPECT_NEAR(stops[0].second.greenF(), 0.611765, 1e-5);
    EXPECT_NEAR(stops[0].second.blueF(), 0.914510, 1e-5);
    EXPECT_NEAR(stops[1].first, 1.0 / 3, 1e-9);
    EXPECT_NEAR(blue.glowRadius(), 54, 1e-9);

    // In a face 60 high the three pivots lie at 100 / 60 = 1.67, 10 / 60 = 0.17 and 54 / 60 = 0.9
    // of its height. The first two end at the bounds 0.58 and 0.40; the third falls between them
    // and gives 0.5.
    EXPECT_DOUBLE_EQ(blue.glowCenter().y(), 0.58) << "a pivot low in the face holds the glow at 58 %";
    EXPECT_DOUBLE_EQ(blue.glowCenter().x(), 0.5);
    blue.pivot = {50, 10};
    EXPECT_DOUBLE_EQ(blue.glowCenter().y(), 0.40) << "a high one at 40 %";
    blue.pivot = {50, 54};
    EXPECT_NEAR(blue.glowCenter().y(), 0.5, 1e-12);

    // The first stop is 1.25 times the red given: 0.9 x 1.25 = 1.125. A clamp to 1 on the way
    // would fail this.
    const VellmoreVividBlueBacklightView hot {{10, 10}, {5, 5}, 5, 0.9, 0.5, 0.5};
    EXPECT_NEAR(hot.glowStops()[0].second.redF(), 1.125, 1e-6) << "red is passed on uncapped";
}

TEST(VellmoreBacklights, BlackPanelGrainIsFixed)
{
    using Black = BlackAluminumPanelBacklightView;
    // The count is 3.5 lines per point, rounded down: 100 gives 350, and 0.28 gives 0.98, hence 0.
    EXPECT_EQ(Black::grainLineCount(100), 350);
    EXPECT_EQ(Black::grainLineCount(0.28), 0) << "below 2/7 point no line at all";
    struct Line {
        int i;
        double v;
        double opacity;  // 0: no line
        bool light;
    };
    // One row for each outcome: a dark line, no line and a light line. The grain values are
    // rounded to four decimals, which is why they are compared to within 5e-5.
    for (const Line& l : {Line {0, 0, 0.04, false}, Line {1, 0.6454, 0, false}, Line {2, 0.6846, 0.0848, true}}) {
        EXPECT_NEAR(Black::grainValue(l.i), l.v, 5e-5) << l.i;
        const std::optional<QColor> c = Black::grainColor(Black::grainValue(l.i));
        ASSERT_EQ(c.has_value(), l.opacity > 0) << l.i;
        if (c) {
            EXPECT_NEAR(c->alphaF(), l.opacity, 5e-3) << l.i;
            EXPECT_EQ(c->red() == 255, l.light) << l.i;
        }
    }
    // pivot and radius change nothing on screen.
    const QImage a = render(60, 40, [](QPainter& p) { Black {{60, 40}, {30, 60}, 30}.paint(p); });
    const QImage b = render(60, 40, [](QPainter& p) { Black {{60, 40}, {10, 5}, 80}.paint(p); });
    EXPECT_EQ(a, b);
    EXPECT_EQ(qAlpha(a.pixel(30, 20)), 255);
    // The key may leave out pivot and radius because the pictures above are equal, so one cached
    // layer can serve both. If either ever affects the drawing, it has to enter the key too.
    EXPECT_EQ(Black({{60, 40}, {30, 60}, 30}).layerKey(), Black({{60, 40}, {10, 5}, 80}).layerKey());
}

TEST(MachinedBezel, PlateRimAndGrain)
{
    struct Case {
        double w, h, radius, inner, ring;
    };
    // In both rows the inner line's radius is the corner radius less 1.5. The ring does not grow
    // in proportion: the shorter side goes from 40 to 200, the ring from 1.8 to 5.6.
    for (const Case& c : {Case {40, 40, 6, 4.5, 1.8}, Case {300, 200, 16, 14.5, 5.6}}) {
        const MachinedAluminumBezelBackground b {c.w, c.h, false};
        EXPECT_DOUBLE_EQ(b.cornerRadius(), c.radius);
        EXPECT_DOUBLE_EQ(b.innerLineRadius(), c.inner);
        EXPECT_NEAR(b.ringWidth(), c.ring, 1e-12);
    }
    for (int i = 0; i < 50; ++i) {
        EXPECT_GE(MachinedAluminumBezelBackground::grainOpacity(i), 0.03);
        EXPECT_LE(MachinedAluminumBezelBackground::grainOpacity(i), 0.09);
    }
    // A constant opacity would pass the range check above, so two neighbouring lines must also
    // differ.
    EXPECT_NE(MachinedAluminumBezelBackground::grainOpacity(1), MachinedAluminumBezelBackground::grainOpacity(2));

    for (bool mono : {true, false}) {
        const MachinedAluminumBezelBackground plate {40, 40, mono};
        const QImage first = render(40, 40, [&](QPainter& p) { plate.paint(p); });
        const QImage second = render(40, 40, [&](QPainter& p) { plate.paint(p); });
        EXPECT_EQ(first, second) << "the grain is the same on every drawing";
        EXPECT_EQ(qAlpha(first.pixel(20, 20)), 255);
        if (mono) {
            EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0) << "the rounded corner stays clear";
        }
    }
    const QImage mono = render(40, 40, [](QPainter& p) { MachinedAluminumBezelBackground {40, 40, true}.paint(p); });
    const QImage rim = render(40, 40, [](QPainter& p) { MachinedAluminumBezelBackground {40, 40, false}.paint(p); });
    // Column 39 lies within the 1.8 wide ring at the right edge of a 40 wide plate, and row 24 is
    // well clear of the corners of radius 6.
    EXPECT_GT(qGreen(rim.pixel(39, 24)), qGreen(mono.pixel(39, 24)) + 40) << "only the full plate has the bright ring";
}

TEST(GlassFace, CornerRadiusAndTransparency)
{
    // Without a radius the overlay derives one from its size; a given radius, as in the third
    // line, is taken as it is.
    EXPECT_DOUBLE_EQ((GlassFaceOverlay {50, 30, std::nullopt}).resolvedCornerRadius(), 4);
    EXPECT_DOUBLE_EQ((GlassFaceOverlay {200, 100, std::nullopt}).resolvedCornerRadius(), 8);
    EXPECT_DOUBLE_EQ((GlassFaceOverlay {200, 100, 12.0}).resolvedCornerRadius(), 12);
    const QImage glass = render(100, 60, [](QPainter& p) { GlassFaceOverlay {100, 60, 0.0}.paint(p); });
    EXPECT_LT(qAlpha(glass.pixel(50, 40)), 40) << "glass lets the dial show";
    EXPECT_GT(qAlpha(glass.pixel(3, 3)), qAlpha(glass.pixel(50, 40))) << "brighter at the top left";
}

TEST(DialWindowGlow, HalosFollowTheWindowSize)
{
    // The outer frame is the window grown by 3 on each side, the inner one by 2. The outer blur of
    // 18.6 equals a fifth of the 93 height, and the inner blur is half the outer.
    const DialWindowGlow glow = dialWindowGlow(0, {168, 93}, QRectF(16, 18, 168, 93));
    const DialWindowGlow::Halo outer = glow.outer(), inner = glow.inner();
    EXPECT_EQ(outer.frame.size(), QSizeF(174, 99));
    EXPECT_EQ(outer.cornerRadius, 3);
    EXPECT_EQ(outer.lineWidth, 12);
    EXPECT_NEAR(outer.blurRadius, 18.6, 1e-9);
    EXPECT_EQ(inner.frame.size(), QSizeF(172, 97));
    EXPECT_EQ(inner.cornerRadius, 2);
    EXPECT_EQ(inner.lineWidth, 6);
    EXPECT_NEAR(inner.blurRadius, 9.3, 1e-9);
    EXPECT_EQ(outer.frame.center(), QPointF(100, 64.5));

    // A fifth of 20 would be a blur of 4, but 16 is expected: small windows keep a minimum halo.
    const DialWindowGlow small = dialWindowGlow(0, {44, 20}, QRectF(0, 0, 5, 5));
    EXPECT_EQ(small.outer().blurRadius, 16);
    EXPECT_EQ(small.inner().blurRadius, 8);
    EXPECT_EQ(small.outer().frame.center(), QPointF(2.5, 2.5)) << "centred on rect, sized by size";

    // Nothing clips it: the halo spreads well past its frame.
    const QImage img = render(200, 130, [&](QPainter& p) { glow.paint(p); });
    const QColor spread = img.pixelColor(100, 2);
    EXPECT_GT(spread.alpha(), 10);
    EXPECT_GT(spread.blue(), spread.red());
}

TEST(LedIndicator, LitAndDark)
{
    const QColor red(255, 51, 25);
    const LedIndicatorView lit {red, "PEAK", true}, dark {red, "PEAK", false};
    // Equal sizes keep the layout still when the lamp switches.
    EXPECT_EQ(lit.size(), dark.size());
    EXPECT_GT(lit.size().width(), 4.5 + 3 + 10);
    EXPECT_NEAR(lit.captionColor().alphaF(), 0.9, 0.01);
    // The lit caption multiplies the colour's own alpha by 0.9: 128 / 255 x 0.9 = 0.45.
    EXPECT_NEAR(LedIndicatorView({QColor(255, 0, 0, 128), "X", true}).captionColor().alphaF(), 0.45, 0.01);
    EXPECT_NEAR(dark.captionColor().alphaF(), 0.25, 0.01);

    auto draw = [](const LedIndicatorView& led) {
        return render(40, 20, [&](QPainter& p) {
            // The shift leaves room left of and above the lamp, where the glow is probed; the same
            // offset is added to the lamp's centre below.
            p.translate(10, 5);
            led.paint(p);
        });
    };
    const QImage on = draw(lit), off = draw(dark);
    const QPointF c = lit.lampRect().center() + QPointF(10, 5);
    EXPECT_GT(qRed(on.pixel(int(c.x()), int(c.y()))), 200);
    // The glow spreads past the lamp when lit; a dark lamp has none.
    const int x = int(c.x() - 4.5), y = int(c.y());
    EXPECT_GT(qAlpha(on.pixel(x, y)), 5);
    EXPECT_EQ(qAlpha(off.pixel(x, y)), 0);
    EXPECT_LT(qAlpha(off.pixel(int(c.x()), int(c.y()))), 80) << "a faint dot";
}

TEST(VellmoreScale, MetricsFloorsAndNumbers)
{
    paint::ensureFontsLoaded();
    struct Case {
        double s, arc, red, major, minor, gap, label, channel;
    };
    // Scaling the first row down to 60 would give arcs of 0.9 and 1.32 and a major tick of 3. The
    // second row expects 1.0, 1.6 and 4, so the minimum sizes apply there.
    for (const Case& c : {Case {100, 1.5, 2.2, 5, 3, 6, 7, 7.5}, Case {60, 1.0, 1.6, 4, 2.5, 4, 5.5, 7}}) {
        VellmoreScaleCanvas scale;
        scale.size = {c.s, c.s * 1.5};
        const VellmoreScaleCanvas::Metrics m = scale.metrics();
        EXPECT_NEAR(m.normalArcWidth, c.arc, 1e-12) << c.s;
        EXPECT_NEAR(m.redArcWidth, c.red, 1e-12) << c.s;
        EXPECT_NEAR(m.majorTick, c.major, 1e-12) << c.s;
        EXPECT_NEAR(m.minorTick, c.minor, 1e-12) << c.s;
        EXPECT_NEAR(m.labelGap, c.gap, 1e-12) << c.s;
        EXPECT_NEAR(m.labelSize, c.label, 1e-12) << c.s;
        EXPECT_NEAR(m.channelNameSize, c.channel, 1e-12) << c.s;
    }

    auto canvas = [](double s) {
        // In a square face the first term is the smaller, so for s = 100 the radius is 52 and the
        // pivot lies at y = 50 + 0.86 x 52 = 94.72, still inside the face.
        const double r = std::min(0.52 * s, 1.35 * s);
        return VellmoreScaleCanvas {{s, s}, {s / 2, s / 2 + 0.86 * r}, r, "LEFT", true, false, -45, 45,
                                    standardVellmoreTicks()};
    };
    const VellmoreScaleTick& minusFive = standardVellmoreTicks()[3];
    for (double s : {39.0, 40.0}) {
        const VellmoreScaleCanvas scale = canvas(s);
        const QImage img = render(int(s), int(s), [&](QPainter& p) { scale.paint(p); });
        const QPointF c = scale.labelCenter(minusFive);
        // Both sides are booleans: the label's spot must be blank at 39 and inked at 40, the
        // smallest face that shows numbers.
        EXPECT_EQ(litPixels(img, QRect(int(c.x()) - 2, int(c.y()) - 2, 4, 4), 40) > 0, s >= 40) << s;
    }
    EXPECT_EQ(standardVellmoreTicks().size(), 9u);
    // 28.8 is 82 % of the way from -45 to 45: -45 + 0.82 x 90.
    EXPECT_DOUBLE_EQ(canvas(100).redStartAngle(), 28.8) << "the red range starts at the 0 mark";

    VellmoreScaleCanvas blue = canvas(100);
    blue.size = {100, 60};
    blue.pivot = {50, 200};
    blue.isSingle = false;
    // With the pivot at 200 and a radius of 52, the 0.38 rule would put the name at 180.24, far
    // below a face 60 high. The blue look stops it at 49.2, while the black look below keeps
    // 180.24.
    EXPECT_DOUBLE_EQ(blue.channelNameCenter().y(), 0.82 * 60) << "held at 82 % of the face";
    blue.isBlackTheme = true;
    EXPECT_DOUBLE_EQ(blue.channelNameCenter().y(), 200 - 0.38 * blue.arcRadius);

    // Every field it draws keys it.
    VellmoreScaleCanvas other = canvas(100);
    other.minAngle = -40;
    EXPECT_FALSE(other == canvas(100));
    // A field missing from the key would let the cache return a scale drawn for other values.
    EXPECT_NE(other.layerKey(), canvas(100).layerKey());
    other = canvas(100);
    other.ticks.pop_back();
    EXPECT_NE(other.layerKey(), canvas(100).layerKey());
    other.ticks.clear();
    const QImage bare = render(100, 100, [&](QPainter& p) { other.paint(p); });
    EXPECT_GT(litPixels(bare), 50) << "an empty tick list still draws the arcs";
}
