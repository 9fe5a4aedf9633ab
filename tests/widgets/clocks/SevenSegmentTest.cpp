// The LED digits: the table against the kernel's own seven-segment map,
// the bar geometry, pairs and colons, and the pixels a digit lights.
#include "paint/Palette.h"
#include "paint/Pens.h"
#include "widgets/clocks/segments/SevenSegmentDigitView.h"

#include "paint/Canvas.h"

#include <gtest/gtest.h>
#include <linux/map_to_7segment.h>

using namespace kestrune;
using paint::test::render;

TEST(SevenSegmentTable, MatchesTheKernelsSegmentMap)
{
    // The kernel's macro declares a local table named map, which map_to_seg7 reads to turn a
    // character into a bit mask.
    SEG7_DEFAULT_MAP(map);
    for (int d = 0; d <= 9; ++d) {
        const int bits = map_to_seg7(&map, '0' + d);
        const SegmentFlags flags = sevenSegmentTable()[size_t(d)];
        // Lists the kernel's bit positions in the order a to g, the order of our flags. The
        // comparison then holds however the kernel numbers its bits.
        const int bitOf[kSegmentCount] = {BIT_SEG7_A, BIT_SEG7_B, BIT_SEG7_C, BIT_SEG7_D,
                                          BIT_SEG7_E, BIT_SEG7_F, BIT_SEG7_G};
        for (int s = 0; s < kSegmentCount; ++s)
            EXPECT_EQ(flags[size_t(s)], bool(bits & (1 << bitOf[s]))) << "digit " << d << " segment " << char('a' + s);
        EXPECT_EQ(litSegments(d), flags);
    }
    // Anything but 0 to 9 must light nothing and must not index the table. -9 would pass for a
    // digit if its sign were dropped, and the two extremes would show up a narrowing conversion.
    for (int64_t outside : {int64_t(-1), int64_t(10), int64_t(-9), INT64_MIN, INT64_MAX})
        EXPECT_EQ(litSegments(outside), SegmentFlags {}) << outside;
}

TEST(SevenSegmentDigit, BarsFollowTheDigitsBox)
{
    const SevenSegmentDigitView d {8, 20, 40, Qt::red, Qt::darkRed};
    EXPECT_DOUBLE_EQ(d.thickness(), 3.6);
    EXPECT_DOUBLE_EQ(d.gap(), 0.8);
    // The width of 20 less two upright bars of 3.6 and two gaps of 0.8 leaves 11.2.
    EXPECT_NEAR(d.horizontalLength(), 11.2, 1e-12);
    // Three level bars and four gaps take 10.8 + 3.2 of the height of 40. The remaining 26 is
    // shared by two upright bars.
    EXPECT_NEAR(d.verticalLength(), 13, 1e-12);
    // Bars on the rim sit half a thickness, 1.8, inside the box. B's centre is at 3.6 + 0.8 + 6.5
    // = 10.9, and C mirrors it at 40 - 10.9 = 29.1.
    const struct {
        Segment s;
        QPointF centre;
        QSizeF size;
    } bars[] = {
        {Segment::A, {10, 1.8}, {11.2, 3.6}},  {Segment::B, {18.2, 10.9}, {3.6, 13}},
        {Segment::C, {18.2, 29.1}, {3.6, 13}}, {Segment::D, {10, 38.2}, {11.2, 3.6}},
        {Segment::E, {1.8, 29.1}, {3.6, 13}},  {Segment::F, {1.8, 10.9}, {3.6, 13}},
        {Segment::G, {10, 20}, {11.2, 3.6}},
    };
    for (const auto& b : bars) {
        const QRectF r = d.barRect(b.s);
        EXPECT_NEAR(r.center().x(), b.centre.x(), 1e-9) << int(b.s);
        EXPECT_NEAR(r.center().y(), b.centre.y(), 1e-9) << int(b.s);
        EXPECT_NEAR(r.width(), b.size.width(), 1e-9) << int(b.s);
        EXPECT_NEAR(r.height(), b.size.height(), 1e-9) << int(b.s);
    }

    // A tiny digit keeps its floors: bars stay visible, never negative.
    const SevenSegmentDigitView tiny {8, 5, 8, Qt::red, Qt::darkRed};
    // With these floors for thickness and gap, the lengths would come to 5 - 3 - 1.6 = 0.4 and (8
    // - 4.5 - 3.2) / 2 = 0.15, so each is raised to 1.
    EXPECT_DOUBLE_EQ(tiny.thickness(), 1.5);
    EXPECT_DOUBLE_EQ(tiny.gap(), 0.8);
    EXPECT_DOUBLE_EQ(tiny.horizontalLength(), 1);
    EXPECT_DOUBLE_EQ(tiny.verticalLength(), 1);
}

TEST(SevenSegmentPair, ShowsTheLastTwoPlacesAndUnlitNegatives)
{
    const struct {
        // Division and remainder round towards zero and keep the sign: -15 gives -1 and -5,
        // neither of which lights a bar. -5 has a tens place of 0, which is an ordinary digit.
        // From 100 on, the higher places are dropped.
        int64_t value, tens, ones;
    } cases[] = {{7, 0, 7}, {99, 9, 9}, {100, 0, 0}, {123, 2, 3}, {-5, 0, -5}, {-15, -1, -5}, {0, 0, 0}};
    for (const auto& c : cases) {
        const SevenSegmentPairView pair {c.value, 10, 20, 3, Qt::red, Qt::darkRed};
        EXPECT_EQ(pair.tensDigit().digit, c.tens) << c.value;
        EXPECT_EQ(pair.onesDigit().digit, c.ones) << c.value;
        EXPECT_EQ(pair.size(), QSizeF(23, 20));
    }
    EXPECT_EQ(litSegments(SevenSegmentPairView {-15, 10, 20, 3, {}, {}}.tensDigit().digit), SegmentFlags {});
}

TEST(SevenSegmentColon, TwoDotsCentredInTheirBox)
{
    const SevenSegmentColonView colon {4, 40, Qt::red};
    EXPECT_EQ(colon.boxSize(), QSizeF(6, 40));
    // Two dots of 4 and the 10 between them take 18 of the 40 points, which leaves 11 above and
    // below. The box is 2 wider than a dot, hence x = 1.
    EXPECT_EQ(colon.dotRect(0), QRectF(1, 11, 4, 4));
    EXPECT_EQ(colon.dotRect(1), QRectF(1, 25, 4, 4)) << "10 points below the upper dot";
}

// Drawn at 4 x scale, a "1" is bright at the centres of b and c, faint at
// the others, and glows just outside its lit bars.
TEST(SevenSegmentDigit, LightsOnlyTheTablesBars)
{
    const QColor lit = paint::palette::red();
    // 0.08 of 255 is about 20, which is why unlit bars are expected between 10 and 40 below.
    const QColor faint = paint::withOpacity(lit, 0.08);
    const SevenSegmentDigitView one {1, 20, 40, lit, faint};
    // The digit starts at (10, 10) and has 10 free points on every side, so its glow is not cut
    // off by the image.
    const QImage img = render(40, 60, [&](QPainter& p) { one.paint(p, {10, 10}); }, 4);
    // Bar rectangles are relative to the digit's own box, so the drawing origin is added before
    // scaling to pixels.
    auto at = [&](Segment s) {
        const QPointF c = one.barRect(s).center() + QPointF(10, 10);
        return img.pixelColor(int(c.x() * 4), int(c.y() * 4));
    };
    for (Segment s : {Segment::B, Segment::C}) {
        EXPECT_EQ(at(s).alpha(), 255) << int(s);
        EXPECT_GT(at(s).red(), 250) << int(s);
    }
    for (Segment s : {Segment::A, Segment::D, Segment::E, Segment::F}) {
        EXPECT_GT(at(s).alpha(), 10) << "unlit bars stay faintly visible: " << int(s);
        EXPECT_LT(at(s).alpha(), 40) << int(s);
    }
    // Glows spill past the box: a point beside b, outside it.
    const QPointF besideB(10 + 20 + 1, 10 + one.barRect(Segment::B).center().y());
    // The point is 1 right of the box, whose edge is at 30, so no bar covers it and its alpha
    // comes from the glow alone.
    EXPECT_GT(qAlpha(img.pixel(int(besideB.x() * 4), int(besideB.y() * 4))), 40);

    // -1 lights no bar, so the same sample point must now be fully empty.
    const SevenSegmentDigitView none {-1, 20, 40, lit, faint};
    const QImage dark = render(40, 60, [&](QPainter& p) { none.paint(p, {10, 10}); }, 4);
    // No glow anywhere: outside the bars nothing is drawn.
    EXPECT_EQ(qAlpha(dark.pixel(int(besideB.x() * 4), int(besideB.y() * 4))), 0);
    const QPointF b = none.barRect(Segment::B).center() + QPointF(10, 10);
    EXPECT_LT(qAlpha(dark.pixel(int(b.x() * 4), int(b.y() * 4))), 40);
}
