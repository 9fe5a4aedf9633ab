/*
 * Checks the paint kit from two sides: geometry is asked directly, by testing whether a path
 * contains chosen points, and painting is done into a small transparent image whose pixels are
 * then read back. Each probe sits just inside or just outside the place where the result must
 * change, so moving a shape means working out its probes again. Where a test reads an image, its
 * painter is closed first, by an inner block or by end(). Text checks load the fonts before
 * anything is measured.
 */
#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrune::paint;

namespace {
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this fill the checks for alpha 0 would read
    // leftovers.
    img.fill(Qt::transparent);
    return img;
}
int alphaAt(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)); }
} // namespace

TEST(PaintShapes, ContinuousCornersStayInsideAndNeverFold)
{
    const QRectF r(10, 10, 100, 60);
    const QPainterPath p = continuousRoundedRect(r, 12);
    EXPECT_TRUE(p.contains(r.center()));
    EXPECT_FALSE(p.contains(QPointF(11, 11))) << "the corner is cut";
    EXPECT_TRUE(p.contains(QPointF(60, 10.5))) << "the edges run straight between corners";
    EXPECT_TRUE(p.contains(QPointF(10.5, 40)));
    EXPECT_NEAR(p.boundingRect().left(), 10, 1e-9);
    EXPECT_NEAR(p.boundingRect().bottom(), 70, 1e-9);
    // The smoothed corner cuts deeper than a circular one of the same radius.
    EXPECT_FALSE(p.contains(QPointF(10 + 12 * 0.25, 10 + 12 * 0.25)));
    // This point is 4.2 in from both sides, so 7.8 from the arc's centre on each axis: 11.03 away,
    // within the radius of 12.
    EXPECT_TRUE(roundedRect(r, 12).contains(QPointF(10 + 12 * 0.35, 10 + 12 * 0.35)));
    // A radius too large for the sides shrinks: a tall capsule-like card keeps its mid edges.
    const QPainterPath tight = continuousRoundedRect(QRectF(0, 0, 20, 100), 40);
    // Radius 40 cannot fit a side 20 wide. These probes lie just inside the middle of the left and
    // the top edge, which a folded outline would lose.
    EXPECT_TRUE(tight.contains(QPointF(0.5, 50)));
    EXPECT_TRUE(tight.contains(QPointF(10, 1)));
    EXPECT_EQ(continuousRoundedRect(r, 0).boundingRect(), r);
}

TEST(PaintShapes, AnglesTurnClockwiseFromThreeOClock)
{
    const QPointF c(50, 50);
    // With y growing downwards, 90 degrees points down: (50, 50) moves by 10 to (50, 60).
    const QPointF down = polarPoint(c, 10, 90);
    EXPECT_NEAR(down.x(), 50, 1e-9);
    EXPECT_NEAR(down.y(), 60, 1e-9);
    const QPainterPath a = arc(c, 10, 0, 90);
    EXPECT_NEAR(a.pointAtPercent(0).x(), 60, 1e-6);
    const QPointF mid = a.pointAtPercent(0.5);
    EXPECT_GT(mid.x(), 50);
    EXPECT_GT(mid.y(), 50) << "clockwise on screen passes through the lower right";
    // Turning the other way leaves 3 o'clock upwards, so the halfway point lies above the centre.
    const QPointF ccw = arc(c, 10, 0, 90, false).pointAtPercent(0.5);
    EXPECT_LT(ccw.y(), 50);
    const QPainterPath ring = cutOut(circle(c, 20), circle(c, 10));
    EXPECT_FALSE(ring.contains(c));
    EXPECT_TRUE(ring.contains(QPointF(65, 50)));
    EXPECT_TRUE(capsule(QRectF(0, 0, 40, 10)).contains(QPointF(20, 0.5)));
}

TEST(PaintPens, WidthZeroDrawsNothing)
{
    // Qt draws a pen of width 0 as a hairline one pixel wide, so a vanishing stroke needs the
    // NoPen style instead.
    EXPECT_EQ(makePen(Qt::red, 0).style(), Qt::NoPen);
    EXPECT_EQ(makePen(Qt::red, -1).style(), Qt::NoPen);
    const QPen pen = makePen(Qt::red, 2);
    EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
    EXPECT_EQ(pen.joinStyle(), Qt::SvgMiterJoin) << "miters bevel past the design's limit";
    EXPECT_EQ(pen.miterLimit(), kMiterLimit);
    QImage img = canvas(20, 20);
    {
        QPainter p(&img);
        p.setPen(makePen(Qt::red, 0));
        p.drawLine(0, 10, 20, 10);
    }
    EXPECT_EQ(alphaAt(img, 10, 10), 0);
    EXPECT_NEAR(withOpacity(rgb(10, 20, 30, 0.5), 0.5).alphaF(), 0.25, 1e-3);
}

TEST(PaintGradients, PlacedInTheGivenFrame)
{
    // Gradient points are fractions of the frame: x runs from 100 + 0 * 200 to 100 + 1 * 200 =
    // 300.
    const QLinearGradient g = linearGradient(QRectF(100, 0, 200, 50), {0, 0}, {1, 0}, {{0, Qt::black}, {1, Qt::white}});
    EXPECT_EQ(g.start(), QPointF(100, 0));
    EXPECT_EQ(g.finalStop(), QPointF(300, 0));
    // The centre is a fraction of the frame, but the radii 0 and 40 are plain lengths.
    const QRadialGradient r = radialGradient(QRectF(0, 0, 100, 100), {0.5, 0.25}, 0, 40, {{0, Qt::red}});
    EXPECT_EQ(r.center(), QPointF(50, 25));
    EXPECT_EQ(r.radius(), 40);
    // A conical sweep from 3 o'clock, clockwise: just below the start it is the first colour.
    QImage img = canvas(100, 100);
    {
        QPainter p(&img);
        p.fillRect(img.rect(), conicalGradient({50, 50}, 0, {{0, Qt::red}, {0.5, Qt::green}, {1, Qt::blue}}));
    }
    // Seen from the centre, this pixel is about 4 degrees past the start and the next about 3
    // degrees short of it. QConicalGradient itself turns counterclockwise, so stops passed on
    // unmirrored would swap the two colours.
    const QColor belowStart = img.pixelColor(95, 53);
    const QColor aboveStart = img.pixelColor(95, 47);
    EXPECT_GT(belowStart.red(), belowStart.blue());
    EXPECT_GT(aboveStart.blue(), aboveStart.red());
}

TEST(PaintEffects, BlurSpreadsAndKeepsTheAmount)
{
    QImage img = canvas(40, 40);
    {
        // The square stands 15 pixels clear of every edge, so the blur has room to spread without
        // losing alpha over the border.
        QPainter p(&img);
        p.fillRect(QRect(15, 15, 10, 10), Qt::white);
    }
    // The sum of all alphas is the amount of paint: 100 pixels * 255 = 25500 before, and 5 percent
    // either way is allowed after.
    double before = 0, after = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            before += alphaAt(img, x, y);
    gaussianBlur(img, 4);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            after += alphaAt(img, x, y);
    EXPECT_GT(alphaAt(img, 13, 20), 0) << "spread beyond the square";
    EXPECT_LT(alphaAt(img, 20, 20), 255);
    EXPECT_NEAR(after / before, 1.0, 0.05);
    EXPECT_EQ(alphaAt(img, 0, 0), 0);
}

TEST(PaintEffects, GlowAndShadowFallOutsideTheShape)
{
    QImage img = canvas(60, 60);
    {
        QPainter p(&img);
        const QPainterPath dot = circle({30, 30}, 5);
        drawGlow(p, dot, Qt::green, 4);
    }
    // The dot ends at x = 35, so this pixel can only be lit by the glow.
    EXPECT_GT(qGreen(img.pixel(37, 30)), 0) << "glow beyond the dot's edge";
    EXPECT_EQ(alphaAt(img, 2, 2), 0);
    QImage none = canvas(60, 60);
    {
        QPainter p(&none);
        drawGlow(p, circle({30, 30}, 5), Qt::green, 0);
    }
    EXPECT_EQ(alphaAt(none, 30, 30), 0) << "a glow of radius 0 draws nothing";
    QImage shadow = canvas(60, 60);
    {
        QPainter p(&shadow);
        // The shape spans y 10 to 30 and its shadow 20 to 40, so row 38 is inside the shadow and
        // row 12 is 8 above it.
        drawDropShadow(p, roundedRect(QRectF(20, 10, 20, 20), 4), QColor(0, 0, 0, 255), 6, {0, 10});
    }
    EXPECT_GT(alphaAt(shadow, 30, 38), alphaAt(shadow, 30, 12)) << "offset down";
}

TEST(PaintEffects, LayerMaskKeepsOnlyTheInside)
{
    Layer layer(QRectF(0, 0, 20, 20), 2.0);
    // The whole layer is filled before the clip, so that the clip has something to remove.
    layer.paint([](QPainter& p) { p.fillRect(QRectF(0, 0, 20, 20), Qt::red); });
    layer.clipTo(circle({10, 10}, 5));
    EXPECT_EQ(layer.image().width(), 40);
    // At ratio 2, pixel (20, 20) is the point (10, 10), the circle's centre; pixel (2, 2) is (1,
    // 1), well outside radius 5.
    EXPECT_GT(qAlpha(layer.image().pixel(20, 20)), 250);
    EXPECT_EQ(qAlpha(layer.image().pixel(2, 2)), 0);
}

TEST(PaintText, ShrinksThenElides)
{
    ASSERT_TRUE(ensureFontsLoaded());
    EXPECT_TRUE(familyFor(FontDesign::Monospaced).contains("Mono"));
    const QFont f = font(FontDesign::Default, 20, FontWeight::Bold);
    EXPECT_EQ(f.pixelSize(), 20);
    const QString text = "Settings";
    const double w = textWidth(f, text);
    EXPECT_EQ(fittedFont(f, text, w + 1, 0.8).pixelSize(), 20);
    // 0.85 of the width is above the 0.8 floor, so shrinking alone is enough and the size ends
    // between 16 and 20.
    const QFont shrunk = fittedFont(f, text, w * 0.85, 0.8);
    EXPECT_LT(fontSize(shrunk), 20);
    EXPECT_GE(fontSize(shrunk), 16);
    EXPECT_LE(textWidth(shrunk, text), w * 0.85 + 0.01);
    // 0.3 is far below the floor: the size stops at 20 * 0.8 = 16 and the text still has to be
    // cut.
    const QFont floor = fittedFont(f, text, w * 0.3, 0.8);
    EXPECT_EQ(floor.pixelSize(), 16);
    EXPECT_TRUE(elided(floor, text, w * 0.3).endsWith(QChar(0x2026)));
    // Without a painter the call only measures. The spacing of 4 counts once, between the two
    // lines.
    const double two = drawWrapped(nullptr, QRectF(0, 0, 1000, 0), "a\nb", TextStyle(f), 4);
    EXPECT_NEAR(two, 2 * lineHeight(f) + 4, 0.01);
}

TEST(PaintSymbols, EveryNamedSymbolDraws)
{
    for (const char* name : {"square.grid.3x3.fill", "gearshape.fill", "wifi", "xmark", "xmark.circle", "network",
                             "cable.connector", "ipad.landscape", "arrow.up.right.square", "power.circle.fill",
                             "slider.horizontal.below.rectangle", "network.badge.shield.half.filled"}) {
        QImage img = canvas(24, 24);
        QPainter p(&img);
        EXPECT_TRUE(drawSymbol(p, name, QRectF(0, 0, 24, 24), Qt::white)) << name;
        p.end();
        int lit = 0;
        // Counts every pixel touched at all, so a symbol that reports success but paints nothing
        // still fails.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                lit += alphaAt(img, x, y) > 0;
        EXPECT_GT(lit, 10) << name;
    }
    QImage img = canvas(4, 4);
    QPainter p(&img);
    EXPECT_FALSE(drawSymbol(p, "no.such.symbol", QRectF(0, 0, 4, 4), Qt::white));
    EXPECT_FALSE(hasSymbol("no.such.symbol"));
}
