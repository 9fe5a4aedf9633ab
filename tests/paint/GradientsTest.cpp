#include "Canvas.h"

#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <gtest/gtest.h>

using namespace kestrune::paint;
using namespace kestrune::paint::test;

namespace {
QImage fill(const QBrush& brush)
{
    return render(100, 100, [&](QPainter& p) { p.fillRect(QRectF(0, 0, 100, 100), brush); });
}
int alphaAtAngle(const QImage& img, double degrees, double radius = 35)
{
    const QPointF pt = polarPoint({50, 50}, radius, degrees);
    return alphaAt(img, int(pt.x()), int(pt.y()));
}
} // namespace

TEST(PaintGradients, AnAngularRangeLeavesTheGapToItsEndColours)
{
    // The radar beam: green at 0.8 fading to clear over 0-180 degrees clockwise;
    // clear holds to 270, then the start colour to 360.
    const QColor green = rgb(0, 255, 0, 0.8);
    const QImage img = fill(angularGradient({50, 50}, 0, 180, {{0, green}, {1, Qt::transparent}}));
    EXPECT_NEAR(alphaAtAngle(img, 8), 0.8 * 255 * (1 - 8.0 / 180), 10) << "bright just clockwise of 3 o'clock";
    EXPECT_NEAR(alphaAtAngle(img, 90), 0.8 * 255 / 2, 10) << "half way at 6 o'clock";
    EXPECT_LT(alphaAtAngle(img, 172), 20);
    EXPECT_EQ(alphaAtAngle(img, 225), 0) << "the end colour to the middle of the gap";
    EXPECT_NEAR(alphaAtAngle(img, 315), 204, 3) << "the start colour after it";
    EXPECT_NEAR(alphaAtAngle(img, 352), 204, 3);

    // Turned to start at 12 o'clock (-90): the bright edge points up, the fade runs through 3 o'clock.
    const QImage turned = fill(angularGradient({50, 50}, -90, 90, {{0, green}, {1, Qt::transparent}}));
    EXPECT_GT(alphaAtAngle(turned, -85), 180);
    EXPECT_NEAR(alphaAtAngle(turned, 0), 102, 10);
    EXPECT_EQ(alphaAtAngle(turned, 135), 0);
    EXPECT_NEAR(alphaAtAngle(turned, 225), 204, 3);

    // A full span is an ordinary clockwise sweep.
    const QImage full = fill(angularGradient({50, 50}, 0, 360, {{0, Qt::red}, {1, Qt::blue}}));
    EXPECT_GT(full.pixelColor(polarPoint({50, 50}, 35, 20).toPoint()).red(), 180);
    EXPECT_GT(full.pixelColor(polarPoint({50, 50}, 35, 340).toPoint()).blue(), 180);
}

TEST(PaintGradients, RadialStopsRunBetweenTheStartAndEndRadius)
{
    // Off-centre in a frame, with more than two stops: inside the start radius
    // the first colour holds, beyond the end radius the last.
    const QRectF frame(0, 0, 200, 100);
    const QRadialGradient g = radialGradient(frame, {0.25, 0.5}, 10, 40,
                                             {{0, Qt::red}, {0.5, Qt::green}, {1, Qt::blue}});
    EXPECT_EQ(g.center(), QPointF(50, 50));
    const QImage img = fill(g);
    EXPECT_EQ(img.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(57, 50), QColor(Qt::red)) << "7 points out, inside the start radius";
    const QColor mid = img.pixelColor(75, 50);
    EXPECT_GT(mid.green(), 230) << "half way from 10 to 40";
    EXPECT_EQ(img.pixelColor(95, 50), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(50, 5), QColor(Qt::blue));
}

TEST(PaintGradients, EvenStopsSpaceColoursFromZeroToOne)
{
    const GradientStops s = evenStops({Qt::red, Qt::green, Qt::blue, Qt::white});
    ASSERT_EQ(s.size(), 4u);
    EXPECT_DOUBLE_EQ(s[1].first, 1.0 / 3);
    EXPECT_DOUBLE_EQ(s[3].first, 1.0);
    EXPECT_EQ(evenStops({Qt::red}).front().first, 0.0);
}
