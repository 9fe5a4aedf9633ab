// The brand views drawn: debossed and curved lettering, the per-core bars
// and needles, and the timer's name on its dial, probed where their
// geometry puts something.
#include "paint/Canvas.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "paint/Pens.h"
#include "widgets/FaceState.h"
#include "widgets/gauges/brand/CoreContents.h"
#include "widgets/gauges/brand/TextEffects.h"
#include "widgets/gauges/brand/TimerContents.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::paint;
using paint::test::maxDifference;
using paint::test::render;

namespace {

// Flooring picks the pixel that holds the point, so (21.5, 50) reads column 21. The point must lie
// inside the image.
QColor at(const QImage& img, QPointF p) { return img.pixelColor(int(std::floor(p.x())), int(std::floor(p.y()))); }
// The brightest channel counts whatever the hue, so lit blue and light grey are measured alike.
// Alpha is ignored.
int level(QColor c) { return std::max({c.red(), c.green(), c.blue()}); }
// Greys and whites have equal red and blue and fail the margin of 50; the alpha bound leaves out
// faint edge pixels, whose colour is unreliable.
bool isCopper(QColor c) { return c.alpha() > 150 && c.red() > c.blue() + 50; }

// The most opaque pixel within radius pixels of p.
int inkNear(const QImage& img, QPointF p, int radius = 2)
{
    // Stays 0 when nothing is painted nearby, which lets callers test for bare ground as well as
    // for ink.
    int a = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            // A probe near the border may reach past the image, so those pixels are skipped rather
            // than read.
            const QPoint q(int(p.x()) + dx, int(p.y()) + dy);
            if (img.rect().contains(q))
                a = std::max(a, qAlpha(img.pixel(q)));
        }
    return a;
}

// A needle passes within a pixel of p (near their tips they are thin).
bool copperNear(const QImage& img, QPointF p)
{
    // Looks at 3 x 3 pixels with no bounds check, unlike inkNear: p has to stay more than a pixel
    // inside the image.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (isCopper(img.pixelColor(int(p.x()) + dx, int(p.y()) + dy)))
                return true;
    return false;
}

// A point r from c at a clockwise angle from 12 o'clock.
QPointF fromTwelve(QPointF c, double r, double degrees)
{
    // Image y grows downward, hence the minus on the cosine: from (100, 100) with r 45, 0 degrees
    // gives (100, 55) and 90 gives (145, 100).
    const double t = degrees * M_PI / 180;
    return {c.x() + r * std::sin(t), c.y() - r * std::cos(t)};
}

// Edges on whole pixels keep the square free of antialiased borders, so probes 1.5 pixels inside
// them can be compared exactly.
const QRectF kSquare(20, 20, 60, 60);
void square(QPainter& q, const QColor& c) { q.fillRect(kSquare, c); }

} // namespace

TEST(BrandText, DebossingDarkensTheEdgesFacingAwayFromTheShift)
{
    const QImage plain = render(100, 100, [](QPainter& p) { square(p, grey(0.8)); });
    auto debossed = [](double dx, double dy) {
        // The same grey as the plain square, so that whatever differs between the two pictures
        // comes from the shadow.
        const SharpDebossedTextModifier m {grey(0.8), Qt::black, 0.5, dx, dy};
        return render(100, 100, [&](QPainter& p) { m.apply(p, square, kSquare); });
    };
    EXPECT_EQ(maxDifference(debossed(0, 0), plain), 0) << "the unshifted copy erases the whole shadow";

    // A shift of 3 leaves a band 3 pixels wide along two edges, 20 to 23 on the left and top, and
    // 21.5 falls in its middle.
    const QPointF left(21.5, 50), top(50, 21.5), right(78.5, 50), bottom(50, 78.5), middle(50, 50);
    const QImage down = debossed(3, 3);
    // Grey 0.8 is level 204, so the band has to fall below 104.
    for (QPointF edge : {left, top})
        EXPECT_LT(level(at(down, edge)), level(at(plain, edge)) - 100) << edge.x() << "," << edge.y();
    for (QPointF edge : {right, bottom, middle})
        EXPECT_EQ(at(down, edge), at(plain, edge)) << edge.x() << "," << edge.y();
    EXPECT_EQ(qAlpha(down.pixel(10, 50)), 0) << "the shadow stays inside the content";

    // With the shift reversed the band moves to the opposite edges, 77 to 80, where 78.5 lies.
    const QImage up = debossed(-3, -3);
    for (QPointF edge : {right, bottom})
        EXPECT_LT(level(at(up, edge)), level(at(plain, edge)) - 100) << edge.x() << "," << edge.y();
    for (QPointF edge : {left, top, middle})
        EXPECT_EQ(at(up, edge), at(plain, edge)) << edge.x() << "," << edge.y();
}

TEST(BrandText, DebossedLettersKeepTheirShapeAndDarkenOnlyInside)
{
    // Large bold strokes leave plenty of fully opaque pixels to count below, not just antialiased
    // edges.
    const QFont f = font(FontDesign::Default, 60, FontWeight::Bold);
    const QPointF c(60, 40);
    const QImage plain = render(120, 80, [&](QPainter& p) { drawTextAt(p, "HO", f, c, grey(0.8)); });
    // With no shift the letters have to match plain text exactly; it is the baseline for the
    // pressed ones.
    const SharpDebossedTextModifier flat {grey(0.8), Qt::black, 0.8, 0, 0};
    const SharpDebossedTextModifier pressed {grey(0.8), withOpacity(Qt::black, 0.96), 0.8, 0.5, 1.7};
    EXPECT_EQ(maxDifference(render(120, 80, [&](QPainter& p) { flat.drawText(p, "HO", f, c); }), plain), 0);

    LayerCache cache;
    const QImage direct = render(120, 80, [&](QPainter& p) { pressed.drawText(p, "HO", f, c); });
    // The cached path goes through a layer and may differ slightly from direct painting, so up to
    // 2 is accepted instead of none.
    const QImage cached = render(120, 80, [&](QPainter& p) { pressed.drawTextCached(p, "HO", f, c, cache); });
    EXPECT_LE(maxDifference(direct, cached), 2);
    int darker = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            // Where the plain letters leave a pixel bare the debossed ones must too; otherwise the
            // shadow has spilled outside the glyphs.
            if (qAlpha(plain.pixel(x, y)) == 0) {
                ASSERT_EQ(qAlpha(direct.pixel(x, y)), 0) << x << "," << y;
            }
            // Only fully covered pixels count, since a half-covered edge would look dark by
            // itself. Plain ink is at 204, so below 150 means shadow.
            darker += qAlpha(plain.pixel(x, y)) == 255 && level(direct.pixelColor(x, y)) < 150;
        }
    EXPECT_GT(darker, 50) << "a band along the upper edges of the strokes";
}

TEST(BrandText, CurvedLettersStandOnTheArcAndTheTimersNameSpansItsAngle)
{
    // A single letter sits in the middle of its arc: centre y 40 plus radius 30 puts it at y 70.
    const CurvedTextAlongBottomArc one {"V", 30, QPointF(50, 40), 24, Qt::white, 1, 10};
    const QImage img = render(100, 100, [&](QPainter& p) { one.paint(p); });
    const QRect ink = paint::test::litBounds(img, 60);
    EXPECT_NEAR(QRectF(ink).center().x(), 50, 1.5);
    EXPECT_NEAR(QRectF(ink).center().y(), 70, 3) << "at the lowest point of the circle";
    // Counts the lit pixels of one row across the letter. A V is wide at the top and narrow at the
    // foot, so comparing two rows tells which way up it stands.
    auto rowInk = [&](int y) { return paint::test::litPixels(img, QRect(ink.left(), y, ink.width(), 1), 60); };
    EXPECT_GT(rowInk(ink.top() + 1), 3 * rowInk(ink.bottom() - 1)) << "upright: the point at the foot";

    for (bool silver : {true, false}) {
        SCOPED_TRACE(silver ? "silver" : "black");
        const BrennhaltTimerContent timer {0, false, 200, silver};
        const CurvedTextAlongBottomArc name = timer.name();
        // The dial is 200 across, so R is 74 or 68 pixels. The name runs from half degrees on one
        // side of the bottom to half on the other.
        const double R = (silver ? 0.74 : 0.68) * 100, half = silver ? 50 : 54;
        const std::vector<ArcLetter> letters = name.letters();
        ASSERT_EQ(letters.size(), 11u);
        // A positive rotation is clockwise and belongs to the left of the bottom: the first letter
        // turns by 50 and stands at 180 + 50 degrees on the silver dial, so the name reads left to
        // right.
        EXPECT_DOUBLE_EQ(letters.front().rotation, half);
        EXPECT_DOUBLE_EQ(letters.back().rotation, -half);
        EXPECT_EQ(letters[5].letter, " ");

        LayerCache cache;
        const QImage dial = render(200, 200, [&](QPainter& p) { timer.paint(p, cache); });
        const QPointF c(100, 100);
        EXPECT_GT(inkNear(dial, fromTwelve(c, R, 180 + half)), 60) << "V";
        EXPECT_GT(inkNear(dial, fromTwelve(c, R, 180 - half)), 60) << "r";
        // The radius is cut to 1 here so that the neighbouring letters' ink stays out of the
        // probe.
        EXPECT_EQ(inkNear(dial, fromTwelve(c, R, 180), 1), 0) << "the space at the bottom";
        // Twelve degrees further on is some 15 pixels along the arc, clear of the first letter's
        // own width.
        EXPECT_EQ(inkNear(dial, fromTwelve(c, R, 180 + half + 12)), 0) << "nothing past the name";
    }
}

TEST(BrandCores, BrennhaltNeedlesPointAtTheirCoresAndGrowWithTheLoad)
{
    // One cache serves dials with different core counts, so this also draws each dial after layers
    // of another have been kept.
    LayerCache cache;
    const QPointF c(100, 100);
    for (int n : {3, 4}) {
        SCOPED_TRACE(n);
        // Full load on a dial of radius 100, where 0.01 R is one pixel and the probe radii read as
        // hundredths of R.
        const BrennhaltCoreContent dial {std::vector<double>(size_t(n), 1.0), 200, false};
        const QImage img = render(200, 200, [&](QPainter& p) { dial.paint(p, dial.cores, cache); });
        for (int i = 0; i < n; ++i) {
            const double a = i * 360.0 / n;
            EXPECT_TRUE(copperNear(img, fromTwelve(c, 45, a))) << "core " << i;
            EXPECT_TRUE(copperNear(img, fromTwelve(c, 62, a))) << "full length reaches 0.72 R";
            EXPECT_FALSE(copperNear(img, fromTwelve(c, 76, a))) << "and no further";
            // Half a step from a needle: 60 degrees for three cores, 45 for four.
            EXPECT_FALSE(copperNear(img, fromTwelve(c, 45, a + 180.0 / n))) << "between cores " << i;
        }
    }
    // Length is 0.14 R plus 0.58 R times the load, so a load of 0.5 gives 43 pixels: copper at 38,
    // none at 47. With two cores the second points straight down.
    const BrennhaltCoreContent idle {{0, 0.5}, 200, true};
    const QImage img = render(200, 200, [&](QPainter& p) { idle.paint(p, idle.cores, cache); });
    EXPECT_FALSE(copperNear(img, fromTwelve(c, 20, 0))) << "an idle core's 0.14 R lies under the 0.16 R cap";
    EXPECT_TRUE(copperNear(img, fromTwelve(c, 38, 180)));
    EXPECT_FALSE(copperNear(img, fromTwelve(c, 47, 180))) << "half load: 0.43 R";
}

TEST(BrandCores, BrennhaltNeedleLengthsMoveLinearlyOverAnEightiethOfASecond)
{
    // Time moves only through advance, so the draws below fall at exact points of the movement.
    SteppedClock clock;
    FaceState state(clock);
    LayerCache cache;
    const QPointF c(100, 100);
    // The content is rebuilt on each call, so the earlier length can only come from the shared
    // FaceState. Drawing is also what hands over the new load.
    auto draw = [&](double load) {
        const BrennhaltCoreContent dial {{load}, 200, false};
        QImage img = render(200, 200, [&](QPainter& p) {
            FaceContext ctx(state, cache);
            dial.paint(p, ctx);
        });
        return img;
    };
    EXPECT_TRUE(copperNear(draw(0.2), fromTwelve(c, 22, 0))) << "the first load shows in place: 0.256 R";
    EXPECT_FALSE(state.needsFrames());
    // No time has passed since the first draw, so the needle is still 25.6 pixels long and 32 is
    // bare. This draw starts the movement.
    EXPECT_FALSE(copperNear(draw(1.0), fromTwelve(c, 32, 0))) << "still there when the load changes";
    EXPECT_TRUE(state.needsFrames());
    // Half of the 0.08 seconds the movement takes: the load shown is 0.2 + 0.8 / 2 = 0.6.
    clock.advance(0.04);
    const QImage half = draw(1.0);  // 0.6: 0.488 R
    EXPECT_TRUE(copperNear(half, fromTwelve(c, 44, 0)));
    EXPECT_FALSE(copperNear(half, fromTwelve(c, 54, 0)));
    // Goes 0.001 past the end so that rounding can't leave the movement unfinished. The draw must
    // come before needsFrames is asked again.
    clock.advance(0.041);
    EXPECT_TRUE(copperNear(draw(1.0), fromTwelve(c, 62, 0)));
    EXPECT_FALSE(state.needsFrames());
}

TEST(BrandCores, BrennhaltMinorTicksGoAt25Cores)
{
    const QPointF c(200, 200);
    for (int n : {24, 25}) {
        const QImage img = render(400, 400, [&](QPainter& p) { BrennhaltCoreScaleCanvas {400, n, true}.paint(p); });
        // Minor ticks are looked for midway between two cores, at 7.5 degrees for 24 and 7.2 for
        // 25.
        const double halfway = 180.0 / n;
        EXPECT_EQ(inkNear(img, fromTwelve(c, 0.79 * 200, halfway), 1) > 0, n == 24) << n;
        EXPECT_GT(inkNear(img, fromTwelve(c, 0.77 * 200, 0), 1), 100) << "the major tick";
    }
}

TEST(BrandCores, VellmoreBarsLightFromTheBottomBehindTheBacklitPanel)
{
    const QSizeF window(168, 74.4);
    for (bool black : {false, true}) {
        SCOPED_TRACE(black ? "vl_black" : "vl_blue");
        // The loads 0.35 and 0.34 lie either side of a rounding step with 10 segments: 3.5 goes up
        // to 4, 3.4 down to 3. The others are full and idle.
        const VellmoreCoreContent content {{0.35, 0.34, 1.0, 0.0}, 38.5, black, window, 10};
        LayerCache cache;
        const QImage img = render(168, 75, [&](QPainter& p) { content.paint(p, cache); });
        const VellmoreCoreLayout l = content.layout();
        // Segments count from 0 at the bottom, so four lit ones are 0 to 3. The level 85 divides
        // lit from unlit, and unlit ones must still pass 40 below.
        auto lit = [&](int bar, int k) { return level(at(img, l.segment(bar, k).center())) > 85; };
        EXPECT_TRUE(lit(0, 3));
        EXPECT_FALSE(lit(0, 4)) << "0.35 lights 4 of 10";
        EXPECT_TRUE(lit(1, 2));
        EXPECT_FALSE(lit(1, 3)) << "0.34 lights 3";
        EXPECT_TRUE(lit(2, 9));
        EXPECT_FALSE(lit(3, 0));
        const QColor unlit = at(img, l.segment(3, 5).center());
        EXPECT_GT(level(unlit), 40) << "an unlit segment still shows";

        // Column 3 is left of the 11.76 side margin, so no bar covers it; the second probe is in
        // the middle of the gap of about 2.9 pixels between two bars.
        const QColor panel = at(img, {3, 37});
        const QColor between = at(img, {(l.bars[0].right() + l.bars[1].left()) / 2, 37});
        for (QColor c : {panel, between}) {
            EXPECT_EQ(c.alpha(), 255);
            if (black)
                EXPECT_LT(std::abs(c.blue() - c.red()), 30) << "dark aluminium";
            else
                EXPECT_GT(c.blue(), c.red() + 80) << "lit blue";
        }
    }
}
