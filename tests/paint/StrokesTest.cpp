#include "Canvas.h"

#include "paint/Gradients.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <QLinearGradient>
#include <cmath>
#include <vector>
#include <gtest/gtest.h>

using namespace kestrune::paint;
using namespace kestrune::paint::test;

TEST(PaintStrokes, ATrimmedArcAtZeroDrawsNothing)
{
    const QPointF c(50, 50);
    const QPen round = makePen(Qt::white, 12, Qt::RoundCap);
    for (double f : {0.0, -0.05}) {
        EXPECT_TRUE(levelArc(c, 30, f).isEmpty()) << f;
        const QImage img = render(100, 100, [&](QPainter& p) {
            p.setPen(round);
            p.drawPath(levelArc(c, 30, f));
            strokePath(p, levelArc(c, 30, f), round);
        });
        EXPECT_EQ(litPixels(img), 0) << "no round-capped dot at " << f;
    }
    // From 12 o'clock, clockwise: a quarter ends at 3 o'clock, passing the upper right.
    const QPainterPath quarter = levelArc(c, 30, 0.25);
    EXPECT_NEAR(quarter.pointAtPercent(0).x(), 50, 1e-6);
    EXPECT_NEAR(quarter.pointAtPercent(0).y(), 20, 1e-6);
    EXPECT_NEAR(quarter.pointAtPercent(1).x(), 80, 1e-6);
    EXPECT_GT(quarter.pointAtPercent(0.5).x(), 50);
    EXPECT_LT(quarter.pointAtPercent(0.5).y(), 50);
    EXPECT_NEAR(levelArc(c, 30, 1.7).length(), circle(c, 30).length(), 1e-6) << "a fraction above 1 is the whole circle";
    // A circle's outline trimmed and turned, as a track open at the bottom: 225 degrees clockwise to 135.
    const QPainterPath track = trimmedCircle(c, 30, 0, 0.75, 135);
    EXPECT_NEAR(track.pointAtPercent(0).x(), 50 - 30 * std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(track.pointAtPercent(0).y(), 50 + 30 * std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(track.pointAtPercent(0.5).y(), 20, 1e-6) << "through 12 o'clock";
}

TEST(PaintStrokes, DashesCountInPointsFromThePathStart)
{
    // Along a line from x = 0: drawn 0-4, blank 4-8, drawn 8-12 ... at every width,
    // including widths under one pixel, which QPainter would count in pixels.
    for (double width : {12.0, 2.0, 0.5}) {
        const QPen pen = dashed(makePen(Qt::white, width), {4, 4});
        const QImage img = render(64, 20, [&](QPainter& p) {
            QPainterPath line;
            line.moveTo(0, 10);
            line.lineTo(64, 10);
            strokePath(p, line, pen);
        });
        for (int x = 0; x < 64; ++x) {
            const bool on = (x / 4) % 2 == 0;
            if (on)
                EXPECT_GT(alphaAt(img, x, 9) + alphaAt(img, x, 10), 0) << "width " << width << " x " << x;
            else
                EXPECT_EQ(alphaAt(img, x, 9) + alphaAt(img, x, 10), 0) << "width " << width << " x " << x;
        }
    }
    // A phase of 2 points starts half way into the first dash.
    const QImage phased = render(20, 20, [](QPainter& p) {
        QPainterPath line;
        line.moveTo(0, 10);
        line.lineTo(20, 10);
        strokePath(p, line, dashed(makePen(Qt::white, 6), {4, 4}, 2));
    });
    EXPECT_GT(alphaAt(phased, 1, 10), 0);
    EXPECT_EQ(alphaAt(phased, 3, 10), 0);
    EXPECT_GT(alphaAt(phased, 7, 10), 0);
    EXPECT_EQ(dashed(QPen(Qt::NoPen), {4, 4}).style(), Qt::NoPen) << "width 0 stays blank";
    EXPECT_EQ(dashed(makePen(Qt::white, 2), {}).style(), Qt::SolidLine);

    // A dashed circle starts at 3 o'clock and runs clockwise; the pattern is not stretched to fit.
    const double r = 265 / (2 * M_PI);  // 6 periods of 40 and 25 left over
    const QPointF c(60, 60);
    const QImage ring = render(120, 120, [&](QPainter& p) {
        strokePath(p, circle(c, r), dashed(makePen(Qt::white, 3), {10, 30}));
    });
    auto at = [&](double deg) {
        const QPointF pt = polarPoint(c, r, deg);
        return alphaAt(ring, int(std::floor(pt.x())), int(std::floor(pt.y())));
    };
    EXPECT_GT(at(5), 0) << "just clockwise of the start";
    EXPECT_EQ(at(-5), 0) << "the short last period is blank there";
    EXPECT_EQ(at(20), 0);
}

TEST(PaintStrokes, AnInnerStrokeStaysInsideTheOutline)
{
    const QPainterPath box = continuousRoundedRect(QRectF(20, 20, 60, 40), 10);
    const QPen pen = makePen(Qt::white, 6);
    const QImage inside = render(100, 80, [&](QPainter& p) { strokeInside(p, box, pen); });
    const QImage centred = render(100, 80, [&](QPainter& p) { strokePath(p, box, pen); });
    EXPECT_EQ(alphaAt(inside, 18, 40), 0) << "nothing outside the left edge";
    EXPECT_EQ(alphaAt(inside, 50, 18), 0);
    EXPECT_GT(alphaAt(centred, 18, 40), 0) << "a centred stroke straddles it";
    EXPECT_EQ(alphaAt(inside, 22, 40), 255);
    EXPECT_EQ(alphaAt(inside, 24, 40), 255) << "six points wide, all of it inside";
    EXPECT_EQ(alphaAt(inside, 27, 40), 0);
    EXPECT_EQ(alphaAt(inside, 50, 40), 0);
    // A circle's inner ring lies wholly within the stated diameter.
    const QPainterPath ring = innerStroke(circle({50, 50}, 20), makePen(Qt::white, 4));
    EXPECT_NEAR(ring.boundingRect().width(), 40, 0.05);
    EXPECT_TRUE(ring.contains(QPointF(68.5, 50)));
    EXPECT_FALSE(ring.contains(QPointF(65, 50)));
}

TEST(PaintStrokes, ACirclesInnerStrokeIsItsRing)
{
    // The band from radius - width to radius all the way round, for thin
    // and wide pens; a pen wider than the radius fills the disc.
    for (double width : {0.8, 6.0}) {
        const QPainterPath ring = innerCircleStroke({30, 30}, 20, makePen(Qt::white, width));
        for (double a = 0; a < 360; a += 7.5) {
            EXPECT_TRUE(ring.contains(polarPoint({30, 30}, 19.98, a))) << width << " " << a;
            EXPECT_TRUE(ring.contains(polarPoint({30, 30}, 20.02 - width, a))) << width << " " << a;
            EXPECT_FALSE(ring.contains(polarPoint({30, 30}, 20.03, a))) << width << " " << a;
            EXPECT_FALSE(ring.contains(polarPoint({30, 30}, 19.97 - width, a))) << width << " " << a;
        }
    }
    const QPainterPath disc = innerCircleStroke({30, 30}, 20, makePen(Qt::white, 30));
    EXPECT_TRUE(disc.contains(QPointF(30, 30)));
    EXPECT_FALSE(disc.contains(QPointF(50.1, 30)));
    EXPECT_TRUE(innerCircleStroke({30, 30}, 20, makePen(Qt::white, 0)).isEmpty());
    EXPECT_TRUE(innerCircleStroke({30, 30}, 0, makePen(Qt::white, 2)).isEmpty());
    // A dashed ring keeps its gaps.
    const QPainterPath dashes = innerCircleStroke({30, 30}, 20, dashed(makePen(Qt::white, 4), {5, 5}));
    EXPECT_TRUE(dashes.contains(polarPoint({30, 30}, 19, 3)));
    EXPECT_FALSE(dashes.contains(polarPoint({30, 30}, 19, 24)));
}

TEST(PaintStrokes, MitersFollowTheDesignsLimit)
{
    // Two lines meeting at a sharp angle at (100, 0); 10 wide. The miter of a
    // join at angle t is 1 / sin(t / 2) widths long: 8.2 at 14 degrees (kept
    // under the design's 10, where Qt's own limit would cut it), 11.5 at 10 (bevelled).
    auto tipReach = [](double degrees, double limit) {
        QPainterPath v;
        v.moveTo(0, 0);
        v.lineTo(100, 0);
        v.lineTo(0, 100 * std::tan(degrees * M_PI / 180));
        return strokeOutline(v, makePen(Qt::white, 10, Qt::FlatCap, Qt::MiterJoin, limit)).boundingRect().right() - 100;
    };
    EXPECT_NEAR(tipReach(14, kMiterLimit), 5 / std::sin(7 * M_PI / 180) * std::cos(7 * M_PI / 180), 0.5);
    EXPECT_LT(tipReach(10, kMiterLimit), 3) << "past the limit the join is bevelled";
    EXPECT_LT(tipReach(14, 5), 3);
}

TEST(PaintStrokes, AGradientBrushesTheStroke)
{
    QPainterPath line;
    line.moveTo(10, 20);
    line.lineTo(90, 20);
    const QLinearGradient g = linearGradient(QRectF(10, 0, 80, 40), {0, 0}, {1, 0}, {{0, Qt::red}, {1, Qt::blue}});
    const QImage img = render(100, 40, [&](QPainter& p) { strokePath(p, line, makePen(QBrush(g), 8)); });
    const QColor left = img.pixelColor(14, 20), right = img.pixelColor(86, 20);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 40);
    EXPECT_GT(right.blue(), 200);
    EXPECT_EQ(alphaAt(img, 50, 10), 0);
}

TEST(PaintShapes, TopRoundedRectanglesAndTwoHoles)
{
    const QRectF r(0, 0, 60, 40);
    const QPainterPath top = topRoundedRect(r, 10);
    EXPECT_FALSE(top.contains(QPointF(1, 1))) << "rounded at the top";
    EXPECT_FALSE(top.contains(QPointF(59, 1)));
    EXPECT_TRUE(top.contains(QPointF(0.5, 39.5))) << "square at the bottom";
    EXPECT_TRUE(top.contains(QPointF(59.5, 39.5)));
    EXPECT_TRUE(top.contains(QPointF(30, 0.5)));
    // Radii too large for the edge shrink and never fold the outline.
    const QPainterPath tight = continuousRoundedRect(QRectF(0, 0, 20, 100), 40, 40, 0, 0);
    EXPECT_TRUE(tight.contains(QPointF(10, 1)));
    EXPECT_TRUE(tight.contains(QPointF(0.5, 99.5)));

    const QPainterPath panel = cutOut(continuousRoundedRect(QRectF(0, 0, 100, 50), 8), circle({25, 25}, 10),
                                      circle({75, 25}, 10));
    EXPECT_FALSE(panel.contains(QPointF(25, 25)));
    EXPECT_FALSE(panel.contains(QPointF(75, 25)));
    EXPECT_TRUE(panel.contains(QPointF(50, 25)));
    EXPECT_TRUE(panel.contains(QPointF(25, 45)));
}

TEST(PaintStrokes, FillingContoursApartMatchesOneFillPixelForPixel)
{
    // Dashes apart, arcs that nest, a ring with its hole, overlapping
    // circles under both fill rules, a gradient across parts, under a
    // turn and at ratio 2: the same pixels as Qt's one fill of the path.
    struct Case {
        const char* name;
        QPainterPath path;
        QBrush brush;
    };
    QPainterPath dashes = strokeOutline(circle(QPointF(40, 40), 30), dashed(makePen(Qt::white, 5), {2, 4.5}));
    QPainterPath arcs;
    for (int i = 0; i < 6; ++i)
        arcs.addPath(strokeOutline(arc(QPointF(40, 40), 8 + 4 * i, -90, 40 * i), makePen(Qt::white, 2.5, Qt::RoundCap)));
    QPainterPath overlapping;
    overlapping.addEllipse(QRectF(10, 10, 40, 40));
    overlapping.addEllipse(QRectF(30, 25, 40, 40));
    overlapping.addRect(QRectF(70.3, 70.3, 5, 5));
    QPainterPath oddEven = overlapping;
    oddEven.setFillRule(Qt::OddEvenFill);
    overlapping.setFillRule(Qt::WindingFill);
    QLinearGradient g(0, 0, 80, 80);
    g.setColorAt(0, QColor(255, 45, 85, 200));
    g.setColorAt(1, QColor(186, 85, 211));
    const std::vector<Case> cases {
        {"dashes", dashes, QColor(0, 200, 255)},
        {"nested arcs", arcs, QColor(255, 140, 0, 180)},
        {"ring", cutOut(circle(QPointF(40, 40), 30), circle(QPointF(40, 40), 24)), QColor(Qt::white)},
        {"overlapping, winding", overlapping, QColor(20, 255, 90, 220)},
        {"overlapping, odd-even", oddEven, QColor(20, 255, 90, 220)},
        {"gradient dashes", dashes, QBrush(g)},
    };
    for (const Case& c : cases)
        for (const double ratio : {1.0, 2.0})
            for (const double turn : {0.0, 17.0}) {
                SCOPED_TRACE(testing::Message() << c.name << " ratio " << ratio << " turn " << turn);
                auto draw = [&](bool apart) {
                    return render(80, 80, [&](QPainter& p) {
                        p.translate(40, 40);
                        p.rotate(turn);
                        p.translate(-40, -40);
                        if (apart)
                            fillPath(p, c.path, c.brush);
                        else
                            p.fillPath(c.path, c.brush);
                    }, ratio);
                };
                const QImage whole = draw(false);
                EXPECT_EQ(maxDifference(draw(true), whole), 0);
                EXPECT_GT(litPixels(whole), 100);
            }
}
