// The housing parts' counts, hashes and sizes, without drawing.
#include "paint/Noise.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltBezelFlutedNotchesView.h"
#include "widgets/meters/brennhalt/BrennhaltBezelLatheGroovesView.h"
#include "widgets/meters/brennhalt/BrennhaltCenterCapView.h"
#include "widgets/meters/brennhalt/BrennhaltGlassOverlay.h"
#include "widgets/meters/brennhalt/BrennhaltSkeletonGearView.h"
#include "widgets/meters/brennhalt/CopperSideMirrorCheekView.h"
#include "widgets/meters/brennhalt/PolishedCopperHalfBallCap.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrune;

namespace {

// Builds the meter's housing views from plain sizes and compares the numbers they report with
// values worked out by hand. The hairline tests follow one texture through its steps: a hash per
// line index, a colour rule that turns the hash into an opacity, then the count and spacing of the
// lines. The geometry tests choose one size where lengths scale and a smaller one where a minimum
// width takes over. The tests share no state and can run in any order; only the hash test starts
// another process.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares x and y separately, so a wrong point reports each bad coordinate under the same label.
// A NaN coordinate fails too, since no difference from NaN is within the tolerance.
void expectPoint(QPointF actual, QPointF expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

} // namespace

TEST(BrennhaltHairlines, TheHashAgreesWithPythonsSine)
{
    // The three textures' (seed, k) as the views use them; python3 calls the
    // same C library's sin, so the values agree to the last bits.
    const CopperSideMirrorCheekView left {true, 9.2, 100}, right {false, 9.2, 100};
    struct Texture {
        double seed, k;
    };
    const Texture textures[] = {{left.streakSeed(), CopperSideMirrorCheekView::kStreakK},
                                {right.streakSeed(), CopperSideMirrorCheekView::kStreakK},
                                {BrennhaltSilverCenterPanel::kSeed, BrennhaltSilverCenterPanel::kK}};
    // The script below spells out its seeds and factors as literals. Stopping here when a seed has
    // changed gives one clear failure instead of 64 mismatched hashes.
    ASSERT_EQ(textures[0].seed, 11.0);
    ASSERT_EQ(textures[1].seed, 37.0);
    // Only the silver panel's pair is hashed below. These two equalities let that third row stand
    // for the black panel as well.
    EXPECT_EQ(BrennhaltBlackCenterPanel::kSeed, BrennhaltSilverCenterPanel::kSeed);
    EXPECT_EQ(BrennhaltBlackCenterPanel::kK, BrennhaltSilverCenterPanel::kK);

    constexpr int kLines = 64;
    QString script = QStringLiteral("import math\nfor seed, k in ((11.0, 213.7), (37.0, 213.7), (0.0, 157.3)):\n"
                                    "    for i in range(%1):\n"
                                    "        v = math.sin(seed + k * i) * 43758.5453\n"
                                    "        print(repr(v - math.floor(v)))\n")
                         .arg(kLines);
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    // A machine without python3 skips the test. Once the process has started, a timeout counts as
    // a failure.
    if (!py.waitForStarted(5000))
        GTEST_SKIP() << "python3 not available";
    ASSERT_TRUE(py.waitForFinished(10000));
    // Without trimming, the last newline would add an empty entry and make 193 lines instead of
    // 192. A script that dies without output yields a single empty entry, so the size check stops
    // the test before anything is indexed.
    const QList<QByteArray> lines = py.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3 * kLines);
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < kLines; ++i)
            EXPECT_NEAR(paint::hashNoise(i, textures[t].seed, textures[t].k), lines[t * kLines + i].toDouble(), 1e-9)
                << "texture " << t << " line " << i;
}

TEST(BrennhaltHairlines, OpacityRulesEitherSideOfTheScratchThreshold)
{
    struct Case {
        const char* part;
        QColor (*rule)(double);
        double f;
        bool white;
        double opacity;
    };
    // The threshold itself still belongs to the plain side, so each part is tried on it and just
    // above. For the cheek, 0.92 gives 0.016 * 0.92 + 0.006 = 0.02072, while 0.9201 gives 2.2
    // times as much, about 0.0456. The silver panel switches at 0.9 and goes from a factor of 0.8
    // to 2.8, from dark to white.
    const Case cases[] = {
        {"cheek", &CopperSideMirrorCheekView::streakColor, 0.0, false, 0.006},
        {"cheek", &CopperSideMirrorCheekView::streakColor, 0.92, false, 0.016 * 0.92 + 0.006},
        {"cheek", &CopperSideMirrorCheekView::streakColor, 0.9201, true, 2.2 * (0.016 * 0.9201 + 0.006)},
        {"black", &BrennhaltBlackCenterPanel::lineColor, 0.0, true, 0.008},
        {"black", &BrennhaltBlackCenterPanel::lineColor, 0.92, true, 0.024 * 0.92 + 0.008},
        {"black", &BrennhaltBlackCenterPanel::lineColor, 0.9201, true, 2 * (0.024 * 0.9201 + 0.008)},
        {"silver", &BrennhaltSilverCenterPanel::lineColor, 0.0, false, 0.0144},
        {"silver", &BrennhaltSilverCenterPanel::lineColor, 0.9, false, 0.8 * (0.045 * 0.9 + 0.018)},
        {"silver", &BrennhaltSilverCenterPanel::lineColor, 0.9001, true, 2.8 * (0.045 * 0.9001 + 0.018)},
    };
    for (const Case& c : cases) {
        const QColor colour = c.rule(c.f);
        // QColor stores alpha in 16 bits, in steps of about 0.000015, so the tolerance allows for
        // that rounding but not for a wrong factor.
        EXPECT_NEAR(colour.alphaF(), c.opacity, 1e-4) << c.part << " f " << c.f;
        EXPECT_EQ(colour.lightnessF() > 0.5, c.white) << c.part << " f " << c.f;
    }
    // The cheeks' scratch is warm white, not white.
    EXPECT_EQ(CopperSideMirrorCheekView::streakColor(0.95).rgb(), QColor::fromRgbF(1.0f, 0.92f, 0.85f).rgb());
}

TEST(BrennhaltHairlines, CountsAndPlacesFollowTheSize)
{
    // The expected counts fit 3.5 streaks per point of width, rounded down: 9.2 * 3.5 = 32.2 gives
    // 32. The spacing is then 9.2 / 32 = 0.2875, not 1 / 3.5, so the streaks divide the whole
    // width evenly and the last starts one step before the right edge.
    const CopperSideMirrorCheekView cheek {true, 9.2, 50};
    EXPECT_EQ(cheek.streakCount(), 32);
    EXPECT_EQ(cheek.streakX(0), 0.0);
    EXPECT_NEAR(cheek.streakX(1), 0.2875, 1e-12);
    EXPECT_DOUBLE_EQ(cheek.streakX(31), 31 * 0.2875);

    // The panels count along their height: 5 lines per point in black, 7.5 in silver.
    EXPECT_EQ((BrennhaltBlackCenterPanel {50, 100}.lineCount()), 500);
    EXPECT_NEAR((BrennhaltBlackCenterPanel {50, 100}.lineY(1)), 0.2, 1e-12);
    EXPECT_EQ((BrennhaltSilverCenterPanel {50, 100}.lineCount()), 750);
    EXPECT_NEAR((BrennhaltSilverCenterPanel {50, 100}.lineY(1)), 100.0 / 750, 1e-12);
    EXPECT_EQ((BrennhaltSilverCenterPanel {50, 144}.lineCount()), 1080);

    // Just below one line's worth of extent there is none; bad sizes give none.
    EXPECT_EQ((CopperSideMirrorCheekView {true, 0.285, 50}.streakCount()), 0);
    EXPECT_EQ((CopperSideMirrorCheekView {true, 0.286, 50}.streakCount()), 1);
    EXPECT_EQ((BrennhaltBlackCenterPanel {50, 0.199}.lineCount()), 0);
    EXPECT_EQ((BrennhaltSilverCenterPanel {50, 0.133}.lineCount()), 0);
    // Converting NaN or infinity to int is undefined in C++, so a count must deal with such sizes
    // before any cast.
    for (double bad : {0.0, -3.0, kNaN, kInf}) {
        EXPECT_EQ((CopperSideMirrorCheekView {false, bad, 50}.streakCount()), 0) << bad;
        EXPECT_EQ((BrennhaltSilverCenterPanel {50, bad}.lineCount()), 0) << bad;
    }

    // The two cheeks' streaks differ through their seeds alone.
    const CopperSideMirrorCheekView left {true, 9.2, 50}, right {false, 9.2, 50};
    // Up to three of the 32 streaks may match by chance, since two hashes can round to the same
    // colour.
    int differ = 0;
    for (int i = 0; i < left.streakCount(); ++i)
        differ += left.streakColorAt(i) != right.streakColorAt(i);
    EXPECT_GT(differ, 28);
}

TEST(BrennhaltBezelGeometry, NotchesGroovesBoltsAndEdges)
{
    // The lengths fit 0.22 * T = 3.872 and 0.045 * D = 9. Angles grow clockwise from 3 o'clock in
    // steps of 20 degrees, so notches 4 and 5 fall at 80 and 100 and straddle 6 o'clock.
    const BrennhaltBezelFlutedNotchesView notches {200, 17.6};
    EXPECT_NEAR(notches.halfLength(), 3.872, 1e-12);
    EXPECT_DOUBLE_EQ(notches.alongRim(), 9);
    expectPoint(notches.center(0), {200, 100}, "notch 0 at 3 o'clock");
    expectPoint(notches.center(9), {0, 100}, "notch 9 at 9 o'clock");
    EXPECT_DOUBLE_EQ(notches.angle(4), 80);
    for (int i = 0; i < BrennhaltBezelFlutedNotchesView::kCount; ++i)
        EXPECT_NE(std::fmod(notches.angle(i), 180.0), 90.0) << "none at 6 or 12 o'clock";
    // Floors: below T 5.45 and D 55.6.
    EXPECT_DOUBLE_EQ((BrennhaltBezelFlutedNotchesView {50, 5}.halfLength()), 1.2);
    EXPECT_DOUBLE_EQ((BrennhaltBezelFlutedNotchesView {50, 5}.alongRim()), 2.5);

    // The middle radius is 100 - 17.6 / 2 = 91.2, and grooves lie 0.16 * T = 2.816 apart, with
    // index -2 innermost. The line width fits 0.04 * T; at T 12 that would be 0.48, so the minimum
    // of 0.5 applies.
    const BrennhaltBezelLatheGroovesView grooves {200, 17.6, true};
    EXPECT_NEAR(grooves.midRadius(), 91.2, 1e-12);
    const double radii[] = {85.568, 88.384, 91.2, 94.016, 96.832};
    for (int i = -2; i <= 2; ++i)
        EXPECT_NEAR(grooves.grooveRadius(i), radii[i + 2], 1e-9) << i;
    EXPECT_NEAR(grooves.lineWidth(), 0.704, 1e-12);
    EXPECT_DOUBLE_EQ((BrennhaltBezelLatheGroovesView {200, 12, false}.lineWidth()), 0.5);

    // The bolts take two radii, unlike the bezel, which takes a diameter and a thickness. They sit
    // midway, at (100 + 82.4) / 2 = 91.2. The other sizes build on the head: recess 1.36 * 7.5 =
    // 10.2, rim 0.17 * 7.5 = 1.275, and bevel 0.12 of the recess.
    const BrennhaltBezelBoltsView bolts {100, 82.4, false};
    EXPECT_NEAR(bolts.boltRadius(), 91.2, 1e-12);
    EXPECT_DOUBLE_EQ(bolts.headDiameter(), 7.5);
    EXPECT_DOUBLE_EQ(bolts.recessDiameter(), 10.2);
    EXPECT_NEAR(bolts.bevelWidth(), 1.224, 1e-12);
    EXPECT_NEAR(bolts.rimWidth(), 1.275, 1e-12);
    expectPoint(bolts.center(0), {191.2, 100}, "bolt 0 right of the centre");
    expectPoint(bolts.center(2), {100, 191.2}, "bolt 2 below");
    expectPoint(bolts.center(6), {100, 8.8}, "bolt 6 above");
    const double diagonal = 91.2 / std::sqrt(2.0);
    expectPoint(bolts.center(7), {100 + diagonal, 100 - diagonal}, "bolt 7 at 315 degrees");
    // Here the minimums take over, and the recess follows the raised head: 1.36 * 3 = 4.08.
    const BrennhaltBezelBoltsView small {30, 25, true};
    EXPECT_DOUBLE_EQ(small.headDiameter(), 3);
    EXPECT_NEAR(small.recessDiameter(), 4.08, 1e-12);
    EXPECT_DOUBLE_EQ(small.rimWidth(), 0.85);
    EXPECT_DOUBLE_EQ(small.bevelWidth(), 0.6);

    // The inner diameter loses the thickness on both sides: 100 - 2 * 8.8 = 82.4.
    const BrennhaltBezelAssemblyView bezel100 {100, true, 8.8}, bezel200 {200, false, 17.6};
    EXPECT_NEAR(bezel100.innerDiameter(), 82.4, 1e-12);
    EXPECT_DOUBLE_EQ(bezel100.outerEdgeWidth(), 1.2);
    EXPECT_DOUBLE_EQ(bezel100.innerEdgeWidth(), 0.8);
    EXPECT_NEAR(bezel200.outerEdgeWidth(), 1.4, 1e-12);
    EXPECT_NEAR(bezel200.innerEdgeWidth(), 1.0, 1e-12);
}

TEST(BrennhaltDialGeometry, CapsGearGlassAndShadows)
{
    // The argument is a collar radius, and the gear's own radius is 1.05 times it, 21. The other
    // lengths are shares of that 21, such as the ring at 0.18 * 21 = 3.78. Points are measured
    // from the corner of a 42-point frame, hence the centre at (21, 21).
    const BrennhaltSkeletonGearView gear {20};
    EXPECT_NEAR(gear.gearRadius(), 21, 1e-12);
    EXPECT_NEAR(gear.ringWidth(), 3.78, 1e-12);
    EXPECT_NEAR(gear.barSize().width(), 37.8, 1e-12);
    EXPECT_NEAR(gear.barSize().height(), 2.52, 1e-12);
    EXPECT_NEAR(gear.rivetDiameter(), 2.94, 1e-12);
    expectPoint(gear.rivetCenter(4), {21, 21 - 19.32}, "the 270-degree rivet at the top");
    expectPoint(gear.rivetCenter(1), {21, 21 + 19.32}, "the 90-degree rivet at the bottom");
    EXPECT_NEAR(gear.jewelDiameter(), 9.45, 1e-12);
    EXPECT_NEAR(gear.jewelGradientRadius(), 5.25, 1e-12);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(std::fmod(gear.barAngle(i), 90.0), 0.0) << "no spoke straight up, down, left or right";
    // With a gear radius of 4.2 the shares would give 0.756, 0.504 and 0.588, so all three
    // minimums apply.
    const BrennhaltSkeletonGearView tiny {4};
    EXPECT_DOUBLE_EQ(tiny.ringWidth(), 1.0);
    EXPECT_DOUBLE_EQ(tiny.barSize().height(), 0.8);
    EXPECT_DOUBLE_EQ(tiny.rivetDiameter(), 1.2);

    const BrennhaltCenterCapView cap {20};
    EXPECT_NEAR(cap.hubDiameter(), 12.4, 1e-12);
    EXPECT_NEAR(cap.slotWidth(), 7.2, 1e-12);
    // The slot's height and the dome's shadow stay fixed in points, even on a cap of 200, while
    // the hub and slot width scale.
    EXPECT_EQ(BrennhaltCenterCapView {200}.kSlotHeight, 0.6);
    EXPECT_EQ(BrennhaltCenterCapView::domeShadow().radius, 1.2);
    EXPECT_EQ(BrennhaltCenterCapView::domeShadow().offset, QPointF(0, 0.8));

    const PolishedCopperHalfBallCap copper {10};
    expectPoint(copper.shadowOffset(), {0, 1.2}, "shadow moved down");
    EXPECT_NEAR(copper.shadowBlur(), 1.8, 1e-12);
    const QPointF centre = copper.domeGradientCenter();
    // The gradient centre is a fraction of the cap's box, (0.35, 0.32), so it is multiplied by the
    // diameter of 20 before comparing. The highlight offset below is in points from the cap's
    // centre instead.
    expectPoint({centre.x() * 20, centre.y() * 20}, {7, 6.4}, "light spot up and left");
    EXPECT_NEAR(copper.domeGradientRadius(), 11.5, 1e-12);
    EXPECT_NEAR(copper.rimDiameter(), 19.6, 1e-12);
    EXPECT_NEAR(copper.rimWidth(), 0.9, 1e-12);
    EXPECT_NEAR(copper.highlightDiameter(), 3.6, 1e-12);
    expectPoint(copper.highlightOffset(), {-3.2, -3.2}, "highlight up and left");
    EXPECT_NEAR(copper.highlightBlur(), 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(PolishedCopperHalfBallCap {5}.rimWidth(), 0.8);

    const BrennhaltGlassOverlay glass {200};
    // The rim's stroke is centred on its radius, so half its width lies on either side. Its outer
    // side must end at 99.9, inside the glass's radius of 100, or the edge would cut the line.
    EXPECT_DOUBLE_EQ(glass.rimRadius() - glass.kRimWidth / 2, 99.1);
    EXPECT_DOUBLE_EQ(glass.rimRadius() + glass.kRimWidth / 2, 99.9);

    // Straight down, the second wider and softer; lighter in the silver look.
    const std::vector<paint::Shadow> silver = BrennhaltBaseOcclusionView {100, true}.shadows();
    const std::vector<paint::Shadow> black = BrennhaltBaseOcclusionView {100, false}.shadows();
    // The checks below index both entries, so a wrong size has to end the test here.
    ASSERT_EQ(silver.size(), 2u);
    EXPECT_NEAR(silver[0].radius, 2.5, 1e-12);
    EXPECT_NEAR(silver[1].radius, 7.5, 1e-12);
    expectPoint(silver[0].offset, {0, 1.5}, "first shadow");
    expectPoint(silver[1].offset, {0, 3.8}, "second shadow");
    EXPECT_NEAR(silver[0].color.alphaF(), 0.75, 1e-4);
    EXPECT_NEAR(silver[1].color.alphaF(), 0.6, 1e-4);
    EXPECT_NEAR(black[0].color.alphaF(), 0.95, 1e-4);
    EXPECT_NEAR(black[1].color.alphaF(), 0.85, 1e-4);
    EXPECT_EQ(black[1].offset, silver[1].offset) << "the look changes colours only";

    // The vignette's ring covers the outer 8 points of the 50-point radius, leaving the face clear
    // out to 42, or 0.84 of the radius.
    EXPECT_NEAR((BrennhaltDialDropShadowView {100, true}.ringWidth()), 8, 1e-12);
}
