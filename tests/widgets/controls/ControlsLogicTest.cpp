// The arithmetic behind the controls: slider steps, the hit region of an
// even-odd shape, the hole shape, the scroll indicator and the spinner phase.
#include "ControlsTestSupport.h"

#include "paint/Shapes.h"
#include "widgets/controls/BarSlider.h"
#include "widgets/controls/HitRegion.h"
#include "widgets/controls/ScrollArea.h"
#include "widgets/controls/SegmentedControl.h"
#include "widgets/controls/Spinner.h"

#include <cmath>

using namespace kestrune;
using namespace kestrune::controls;

TEST(SliderScale, StepsLandOnTheDecimalTheyName)
{
    const SliderScale accel {0.5, 8.0, 0.1};
    struct Case {
        double in, out;
    };
    const Case cases[] = {
        {1.2, 1.2}, {1.2000000000000002, 1.2}, {0.5 + 7 * 0.1, 1.2}, {1.24, 1.2}, {1.26, 1.3},
        {0.1, 0.5}, {12, 8.0}, {-3, 0.5}, {7.97, 8.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accel.snapped(c.in), c.out) << c.in; // exactly: the text written from it stays short
    // Every position along the track gives a value that prints as one decimal.
    for (int i = 0; i <= 1000; ++i) {
        const double v = accel.valueAt(i / 1000.0);
        EXPECT_EQ(v, std::round(v * 10) / 10) << i;
    }
    EXPECT_EQ(accel.valueAt(0), 0.5);
    EXPECT_EQ(accel.valueAt(1), 8.0);
    EXPECT_DOUBLE_EQ(accel.fraction(4.25), 0.5);
    EXPECT_EQ(accel.fraction(12), 1.0) << "beyond the range sits at its end";

    const SliderScale unit; // continuous 0 to 1
    EXPECT_DOUBLE_EQ(unit.valueAt(0.123456), 0.123456);
    EXPECT_EQ(SliderScale({2, 2, 0}).fraction(2), 0.0) << "an empty range does not divide by zero";
}

TEST(HitRegion, FollowsTheEvenOddHoleAtTheDevicePixelRatio)
{
    const QSize size(374, 700);
    // The colour picker's anchor as the hole: its pixels are open, the ring
    // of pixels around it is not.
    const QPainterPath shape = HoleShape {QRectF(16, 300, 280, 60)}.path(QRectF(0, 0, 374, 700));
    for (double dpr : {1.0, 2.0, 1.5}) {
        const QRegion r = hitRegion(shape, size, dpr);
        EXPECT_TRUE(r.contains(QPoint(15, 330))) << dpr;
        EXPECT_FALSE(r.contains(QPoint(16, 330))) << dpr;
        EXPECT_FALSE(r.contains(QPoint(295, 359))) << dpr;
        EXPECT_TRUE(r.contains(QPoint(296, 359))) << dpr;
        EXPECT_TRUE(r.contains(QPoint(100, 299))) << dpr;
        EXPECT_TRUE(r.contains(QPoint(100, 360))) << dpr;
        EXPECT_TRUE(r.contains(QPoint(0, 0)) && r.contains(QPoint(373, 699))) << dpr;
        EXPECT_FALSE(r.contains(QPoint(374, 0))) << "nothing outside the widget";
    }
    // An edge inside a pixel: the pixel counts when half its device pixels
    // are in the shape, so the answer depends on the ratio it is drawn at.
    const QPainterPath between = HoleShape {QRectF(16.4, 300, 280, 60)}.path(QRectF(0, 0, 374, 700));
    EXPECT_FALSE(hitRegion(between, size, 1).contains(QPoint(16, 330))) << "its centre is in the hole";
    EXPECT_TRUE(hitRegion(between, size, 2).contains(QPoint(16, 330))) << "one of its two device columns is not";
    EXPECT_FALSE(hitRegion(between, size, 3).contains(QPoint(16, 330))) << "two of its three are";

    // A rounded hole keeps its corners closed.
    QPainterPath rounded;
    rounded.setFillRule(Qt::OddEvenFill);
    rounded.addRect(QRectF(0, 0, 200, 200));
    rounded.addPath(paint::continuousRoundedRect(QRectF(50, 50, 100, 100), 20));
    const QRegion roundedRegion = hitRegion(rounded, QSize(200, 200), 1);
    EXPECT_TRUE(roundedRegion.contains(QPoint(51, 51)));
    EXPECT_FALSE(roundedRegion.contains(QPoint(100, 51)));

    EXPECT_TRUE(hitRegion(QPainterPath(), size, 1).isEmpty());
    EXPECT_TRUE(hitRegion(shape, QSize(0, 10), 1).isEmpty());
}

TEST(HitRegion, MatchesThePathPixelByPixel)
{
    // Two overlapping discs filled even-odd: the lens between them is open.
    // Every pixel whose centre the path holds (clear of the edge) is in the
    // region and no other: the banded rectangles lose nothing.
    QPainterPath lens;
    lens.setFillRule(Qt::OddEvenFill);
    lens.addEllipse(QPointF(60, 60), 50, 50);
    lens.addEllipse(QPointF(110, 70), 45, 45);
    const QRegion r = hitRegion(lens, QSize(170, 130), 1);
    int checked = 0;
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 170; ++x) {
            const QPointF c(x + 0.5, y + 0.5);
            const bool inside = lens.contains(c);
            const bool clear = inside == lens.contains(c + QPointF(0.6, 0)) && inside == lens.contains(c - QPointF(0.6, 0))
                && inside == lens.contains(c + QPointF(0, 0.6)) && inside == lens.contains(c - QPointF(0, 0.6));
            if (!clear)
                continue;
            ++checked;
            ASSERT_EQ(r.contains(QPoint(x, y)), inside) << x << "," << y;
        }
    EXPECT_GT(checked, 15000);
    EXPECT_FALSE(r.contains(QPoint(85, 65))) << "the lens";
}

TEST(HoleShape, ZeroRectangleMeansNoHole)
{
    const QRectF area(0, 0, 300, 500);
    const HoleShape none {QRectF()};
    EXPECT_FALSE(none.hasHole());
    EXPECT_TRUE(none.path(area).contains(QPointF(150, 250)));
    const HoleShape hole {QRectF(16, 300, 280, 60)};
    EXPECT_TRUE(hole.hasHole());
    EXPECT_FALSE(hole.path(area).contains(QPointF(150, 330)));
    EXPECT_TRUE(hole.path(area).contains(QPointF(150, 290)));
    // A hole at the origin with a size is still a hole.
    EXPECT_TRUE(HoleShape {QRectF(0, 0, 10, 10)}.hasHole());
}

TEST(ScrollIndicator, LengthIsTheVisibleShareAndItsPlaceTheOffset)
{
    const QRectF vp(0, 0, 200, 100);
    EXPECT_TRUE(scrollIndicatorRect(vp, 100, 0).isEmpty()) << "everything fits";
    EXPECT_TRUE(scrollIndicatorRect(vp, 80, 0).isEmpty());
    const QRectF top = scrollIndicatorRect(vp, 400, 0);
    EXPECT_DOUBLE_EQ(top.height(), 25);
    EXPECT_DOUBLE_EQ(top.top(), 0);
    EXPECT_DOUBLE_EQ(top.right(), 198) << "inset from the trailing edge";
    EXPECT_DOUBLE_EQ(top.width(), 3);
    EXPECT_DOUBLE_EQ(scrollIndicatorRect(vp, 400, 300).bottom(), 100);
    EXPECT_DOUBLE_EQ(scrollIndicatorRect(vp, 400, 150).top(), 37.5);
    EXPECT_DOUBLE_EQ(scrollIndicatorRect(vp, 400, 900).bottom(), 100) << "an offset past the end stops there";
    EXPECT_DOUBLE_EQ(scrollIndicatorRect(vp, 100000, 0).height(), 12) << "never shorter than 12";
}

TEST(SmallGeometry, SegmentsShareTheRowAndTheSpinnerTurnsEvery80ms)
{
    const QList<QRectF> tabs = SegmentedControl::segmentRects(QRectF(0, 0, 342, 36), 5, 2, 2);
    ASSERT_EQ(tabs.size(), 5);
    EXPECT_DOUBLE_EQ(tabs[0].left(), 2);
    EXPECT_DOUBLE_EQ(tabs[4].right(), 340);
    EXPECT_DOUBLE_EQ(tabs[1].left() - tabs[0].right(), 2);
    EXPECT_DOUBLE_EQ(tabs[0].width(), tabs[3].width());
    EXPECT_DOUBLE_EQ(tabs[2].height(), 32);
    EXPECT_TRUE(SegmentedControl::segmentRects(QRectF(0, 0, 100, 20), 0, 2, 2).isEmpty());

    struct Case {
        qint64 ms;
        int phase;
    };
    for (const Case& c : {Case {0, 0}, {79, 0}, {80, 1}, {639, 7}, {640, 0}, {-1, 7}})
        EXPECT_EQ(Spinner::phaseAt(c.ms), c.phase) << c.ms;
}
