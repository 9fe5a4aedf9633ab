/*
 * Checks the outlines that the meters fill, as geometry and without painting. Needles are compared
 * corner by corner, which ties down their tip, base and tail widths as well as the order of the
 * points. The wave is tested both as an open edge and as a filled area, and the window masks by
 * asking whether chosen points are inside. The masks rest on the even-odd rule: a point is covered
 * when an odd number of outlines surround it.
 */
#include "widgets/meters/VUMeterNeedleModifier.h"
#include "widgets/meters/brennhalt/BrennhaltNeedleShape.h"
#include "widgets/meters/brennhalt/BrennhaltWaveShape.h"
#include "widgets/meters/vellmore/CutoutMaskShape.h"
#include "widgets/meters/vellmore/TaperedNeedleShape.h"

#include <QPainterPath>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace kestrune;

namespace {

// The corners of a closed polygon in order; closing it may add one more
// element back at the start.
void expectCorners(const QPainterPath& path, const std::vector<QPointF>& want)
{
    std::vector<QPointF> got;
    for (int i = 0; i < path.elementCount(); ++i)
        got.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    // Drops the closing point only when there is exactly one corner too many. A list that ends
    // where it starts on purpose, like the one for base 0 below, has the expected length already
    // and stays whole.
    if (got.size() == want.size() + 1 && got.back() == got.front())
        got.pop_back();
    // Keeps the loop below from reading past the end. It leaves only this helper; the calling test
    // goes on with its next outline.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), 1e-9) << "corner " << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), 1e-9) << "corner " << i;
    }
}

} // namespace

TEST(NeedleOutlines, StandardTaperedAndBrennhalt)
{
    // b = 1.5: the tip's 0.5 floor holds; b = 4: a tip 1 wide, a tail 1.6 deep.
    expectCorners(NeedleShape {{50, 80}, 60, 1.5}.path(),
                  {{49.25, 80}, {49.75, 20}, {50.25, 20}, {50.75, 80}, {50, 80.6}});
    // The corners run from the left of the base over the tip to the right of the base, then to the
    // tail. The tip is a quarter of the base and the tail 0.4 of it.
    expectCorners(NeedleShape {{50, 80}, 60, 4}.path(), {{48, 80}, {49.5, 20}, {50.5, 20}, {52, 80}, {50, 81.6}});

    // This needle's tip stays 0.5 wide even on a base of 4, and its tail is half the base deep: 80
    // + 2 = 82.
    expectCorners(TaperedNeedleShape {{50, 80}, 60, 4}.path(), {{48, 80}, {49.75, 20}, {50.25, 20}, {52, 80}, {50, 82}});
    expectCorners(TaperedNeedleShape {{50, 80}, 60, 0.5}.path(),
                  {{49.75, 80}, {49.75, 20}, {50.25, 20}, {50.25, 80}, {50, 80.25}});
    // Base 0: the base collapses to the pivot (the path keeps no repeated point).
    expectCorners(TaperedNeedleShape {{50, 80}, 60, 0}.path(), {{50, 80}, {49.75, 20}, {50.25, 20}, {50, 80}});

    // The radius sets everything, the pivot (80, 80) included: the length is 0.82 * 80 = 65.6 and
    // the base 0.036 * 80 = 2.88. The outline starts at the middle of the tip, at 80 - 65.6 =
    // 14.4, and the tail reaches 9.84 past the pivot.
    const BrennhaltNeedleShape bh = BrennhaltNeedleShape::forFaceRadius(80);
    EXPECT_NEAR(bh.length, 65.6, 1e-9);
    EXPECT_NEAR(bh.baseWidth, 2.88, 1e-9);
    expectCorners(bh.path(), {{80, 14.4}, {80.35, 14.4}, {81.44, 80}, {81.008, 89.84}, {78.992, 89.84}, {78.56, 80},
                              {79.65, 14.4}});
    // 0.036 * 30 would give only 1.08.
    EXPECT_DOUBLE_EQ(BrennhaltNeedleShape::forFaceRadius(30).baseWidth, 1.2) << "small dials keep 1.2";

    // The frame offered plays no part.
    EXPECT_EQ(NeedleShape({{5, 5}, 3, 1}).path(QRectF(0, 0, 10, 10)), NeedleShape({{5, 5}, 3, 1}).path(QRectF(7, 7, 300, 2)));
    EXPECT_EQ(TaperedNeedleShape({{5, 5}, 3, 1}).path(QRectF(0, 0, 10, 10)), TaperedNeedleShape({{5, 5}, 3, 1}).path());
}

TEST(BrennhaltWave, EdgeHumpAndFill)
{
    const QPainterPath edge = BrennhaltWaveEdgePath().path(QRectF(0, 0, 200, 200));
    const QPainterPath fill = BrennhaltWaveShape().path(QRectF(0, 0, 200, 200));
    EXPECT_EQ(edge.elementAt(0), QPointF(0, 118)) << "baseline at 0.59 w";
    EXPECT_NEAR(edge.currentPosition().x(), 200, 1e-9);
    EXPECT_NEAR(edge.currentPosition().y(), 118, 1e-9);
    // boundingRect measures the curve itself, where controlPointRect would also take in control
    // points lying off it.
    const QRectF hump = edge.boundingRect();
    EXPECT_NEAR(hump.top(), 78, 0.01) << "the hump's top is (100, 78)";

    // The short segment from the first curve's end to the arc's start, 0.004 w long.
    const QPointF curveEnd(100 - 0.88 * 22, 100 + 0.45 * 22);
    const QPointF arcStart(100 + 22 * std::cos(155 * M_PI / 180), 100 + 22 * std::sin(155 * M_PI / 180));
    int found = -1;
    // Stops one short of the last element, so that the element after a match can be read.
    for (int i = 0; i + 1 < edge.elementCount(); ++i)
        if (QLineF(edge.elementAt(i), curveEnd).length() < 1e-9)
            found = i;
    ASSERT_GE(found, 0);
    const QPainterPath::Element next = edge.elementAt(found + 1);
    // The gap has to be bridged by a straight line within the same outline; a move would split the
    // edge in two.
    EXPECT_TRUE(next.isLineTo());
    EXPECT_NEAR(QLineF(next, arcStart).length(), 0, 0.01) << "Qt places an arc's ends to within 0.01";
    EXPECT_NEAR(QLineF(curveEnd, arcStart).length(), 0.004 * 200, 0.05);

    EXPECT_TRUE(fill.contains(QPointF(100, 90))) << "the hub under the pivot is covered";
    EXPECT_TRUE(fill.contains(QPointF(5, 190)));
    // This point is above the hump's top at 78. The next one is beside the hump and above the
    // baseline at 118, so it is outside as well.
    EXPECT_FALSE(fill.contains(QPointF(100, 70)));
    EXPECT_FALSE(fill.contains(QPointF(20, 110)));

    const QPainterPath tall = BrennhaltWaveShape().path(QRectF(0, 0, 200, 300));
    EXPECT_TRUE(tall.contains(QPointF(100, 295))) << "reaches the bottom of a taller frame";
    // The edge depends on the width alone; only the fill follows the height of the frame.
    EXPECT_EQ(BrennhaltWaveEdgePath().path(QRectF(0, 0, 200, 300)), edge) << "the same edge";
    EXPECT_EQ(BrennhaltWaveShape().path(QRectF(40, 40, 200, 200)), fill) << "the origin plays no part";
}

TEST(WindowMasks, EvenOddCutOuts)
{
    const QRectF r(0, 0, 100, 80);
    // With the window equal to the area, a point inside lies in two outlines, which is an even
    // number, so it is not covered.
    const QPainterPath whole = CutoutMaskShape {r, 0}.path(r);
    EXPECT_FALSE(whole.contains(QPointF(50, 40))) << "a window of the whole area leaves nothing";
    EXPECT_FALSE(whole.contains(QPointF(2, 2)));
    // An empty window adds no second outline, and the whole area stays covered whatever the
    // radius.
    const QPainterPath none = CutoutMaskShape {QRectF(), 6}.path(r);
    EXPECT_TRUE(none.contains(QPointF(50, 40)));
    EXPECT_TRUE(none.contains(QPointF(1, 1)));

    const QRectF top(10, 10, 80, 25), bottom(10, 45, 80, 25);
    // A negative radius has to act like 0 and leave square corners.
    for (double radius : {-3.0, 0.0}) {
        const QPainterPath m = DualCutoutMaskShape {top, bottom, radius}.path(r);
        EXPECT_FALSE(m.contains(QPointF(10.2, 10.2))) << radius << ": square corners";
        EXPECT_FALSE(m.contains(QPointF(50, 60)));
        EXPECT_TRUE(m.contains(QPointF(50, 40))) << "between the windows";
    }
    // The rounding circle is centred at (10.5, 10.5). The point is 0.64 from it, more than the
    // radius of 0.5, so it stays covered; at (10.2, 10.2) the distance would be 0.42, inside the
    // hole.
    EXPECT_TRUE(DualCutoutMaskShape({top, bottom, 0.5}).path(r).contains(QPointF(10.05, 10.05))) << "0.5 rounds";

    // The windows share y from 30 to 50. There a point lies in three outlines, the area and both
    // windows, and three is odd.
    const QPainterPath overlapping = DualCutoutMaskShape {QRectF(10, 10, 80, 40), QRectF(10, 30, 80, 40), 4}.path(r);
    EXPECT_TRUE(overlapping.contains(QPointF(50, 40))) << "the overlap is covered again";
    EXPECT_FALSE(overlapping.contains(QPointF(50, 20)));
    EXPECT_FALSE(overlapping.contains(QPointF(50, 60)));

    // The window runs to x = 140 but the area ends at 100, so a point at 120 lies in one outline
    // only.
    const QPainterPath partly = CutoutMaskShape {QRectF(60, 20, 80, 40), 0}.path(r);
    EXPECT_FALSE(partly.contains(QPointF(80, 40))) << "the part inside is a hole";
    EXPECT_TRUE(partly.contains(QPointF(120, 40))) << "the part outside adds area outside the view";
}
