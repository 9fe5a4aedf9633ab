// The plain looks drawn with real fonts and probed where their geometry
// puts something (or nothing), at 100 x 100 unless a case says otherwise.
#include "GaugeTestSupport.h"

#include "paint/Shapes.h"
#include "widgets/gauges/looks/CyberpunkPanelLook.h"
#include "widgets/gauges/looks/DashboardGaugeLook.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Draws each look through the real painting code and probes single pixels, counts colours or
// compares whole images. Most cases start from drawGauge, which uses a new clock, state and cache
// each time, so two drawings differ only by their inputs. Probe points come from the looks'
// geometry or are worked out for m = 100. Limits are loose on purpose, because antialiasing and
// glow blur the edges.
const char* const kPlainLooks[] = {"text", "bignumber", "bar", "dashboard", "dots", "wave", "cyberpunk", "minimal"};
const QColor kBlue(0, 122, 255);

// The text stays "50%" whatever the value is. The blue theme leaves any red in the picture to come
// from the load level.
FaceInputs perCore(const char* kind, const char* format, double value, std::vector<double> values)
{
    FaceInputs in = gauge(kind, format, value, "50%");
    in.themeColor = kBlue;
    in.values = std::move(values);
    return in;
}

// The test's bool is added as 0 or 1, so any callable taking a QColor will do.
template <class Test>
int countPixels(const QImage& img, Test test)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += test(img.pixelColor(x, y));
    return n;
}

// Colours are read un-premultiplied, so a nearly invisible pixel can still report strong red. The
// alpha limit keeps those out.
bool isRed(QColor c) { return c.alpha() > 100 && isRedDominant(c); }
// The bolt's yellow; no theme colour of these cases comes near it.
bool isBoltYellow(QColor c) { return c.alpha() > 150 && c.red() > 200 && c.green() > 130 && c.blue() < 90; }

// Where the yellow pixels lie, on average.
QPointF yellowCentre(const QImage& img)
{
    QPointF sum;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (isBoltYellow(img.pixelColor(x, y))) {
                // Half a pixel is added to reach the pixel's middle, in the same coordinates as
                // the layout's points.
                sum += QPointF(x + 0.5, y + 0.5);
                ++n;
            }
    // With no yellow at all the result lies outside the image, far from each expected centre.
    return n ? sum / n : QPointF(-1, -1);
}

} // namespace

TEST(PlainLookRender, DashboardTrackIsDashedInPointsAtEverySize)
{
    for (double m : {60.0, 100.0, 200.0}) {
        // A load of 0 keeps the value arc from covering the dashes being probed.
        const QImage img = drawGauge(gauge("cpu", "dashboard", 0, "0%"), {m, m});
        const QPointF centre(m / 2, m / 2 + 0.08 * m);
        const double r = 0.4 * m;
        auto alongArc = [&](double points) {
            // An arc length becomes an angle by dividing by the radius: 6 points at r = 40 is 0.15
            // radians, about 8.6 degrees past 9 o'clock. Dashes that scaled with the widget would
            // miss these probes at some sizes.
            return at(img, paint::polarPoint(centre, r, 180 + points / r * 180 / std::numbers::pi));
        };
        EXPECT_GT(alongArc(2).alpha(), 25) << "a dash 2 points from 9 o'clock at m = " << m;
        EXPECT_LT(alongArc(6).alpha(), 8) << "a gap 6 points from 9 o'clock at m = " << m;
        EXPECT_GT(alongArc(10).alpha(), 25) << "the next dash at m = " << m;
    }
}

TEST(PlainLookRender, DashboardArcAndNeedleAtHalf)
{
    FaceInputs in = gauge("cpu", "dashboard", 50, "50%");
    in.themeColor = QColor(0, 200, 255);
    const QImage img = drawGauge(in);
    // The needle reaches from 58 up to 22, so y = 24 is just below its tip.
    EXPECT_GT(brightness(at(img, {50, 24})), 150) << "the needle stands upright";
    // On a radius of 40 around (50, 58), 45 degrees is 40 * 0.707 = 28.3 each way, which gives
    // (21.7, 29.7) and its mirror (78.3, 29.7).
    EXPECT_GT(brightness(at(img, {21.7, 29.7})), 150) << "the arc at 10:30";
    EXPECT_LT(at(img, {78.3, 29.7}).alpha(), 90) << "only the dashed track at 1:30";
}

TEST(PlainLookRender, CyberpunkLightsElevenOfTwentySegments)
{
    FaceInputs in = gauge("cpu", "cyberpunk", 52.5, "52.5%");
    in.themeColor = QColor(0, 200, 255);
    const QImage img = drawGauge(in);
    const auto segments = CyberpunkGeometry::segments(QRectF(0, 0, 100, 100), 95, 95);
    // Eleven lit segments are indices 0 to 10, so 10 is the last lit and 11 the first dim. Segment
    // 19 is far enough from the glow for a stricter limit.
    EXPECT_GT(at(img, segments[10].center()).alpha(), 230);
    EXPECT_LT(at(img, segments[11].center()).alpha(), 100) << "dim, in the glow of segment 10";
    EXPECT_LT(at(img, segments[19].center()).alpha(), 40);
}

TEST(PlainLookRender, WaveFillsToItsLevel)
{
    const QImage img = drawGauge(gauge("cpu", "wave", 50, "50%"));
    // Both probes are inside the 90-point vessel, 42 and 39 from its centre, and well to the left
    // of the middle.
    EXPECT_GT(at(img, {20, 80}).alpha(), 150) << "liquid below the surface";
    EXPECT_LT(at(img, {20, 25}).alpha(), 40) << "only the vessel above it";

    FaceInputs cores = gauge("cpu_core", "wave", 50, "50%");
    cores.values = std::vector<double> {100, 0};
    const QImage half = drawGauge(cores);
    EXPECT_GT(at(half, {20, 80}).alpha(), 150) << "the cores' mean, 50 %";
    EXPECT_LT(at(half, {20, 25}).alpha(), 40);
}

TEST(PlainLookRender, PerCoreElementsTakeTheOverallLevelColour)
{
    // Every core is low; only the total decides the colour.
    for (const char* format : kPlainLooks) {
        // No core here would turn red by itself, so the red at 90 must come from the total, and it
        // must be gone at 50.
        const std::vector<double> low {10, 20, 10, 20};
        EXPECT_GT(countPixels(drawGauge(perCore("cpu", format, 90, low)), isRed), 30) << format;
        EXPECT_EQ(countPixels(drawGauge(perCore("cpu", format, 50, low)), isRed), 0) << format;
    }
}

TEST(PlainLookRender, CaptionsFromSixtyPoints)
{
    // The caption is drawn exactly when changing it changes the picture.
    auto captionShown = [](FaceInputs in, double side) {
        in.label = "AB";
        // Both drawings start from new state and differ only in the label, so any differing pixel
        // belongs to the caption.
        const QImage one = drawGauge(in, {side, side});
        in.label = "WXYZ";
        return one != drawGauge(in, {side, side});
    };
    for (const char* format : kPlainLooks) {
        const FaceInputs in = gauge("cpu", format, 38.5, "38.5%");
        EXPECT_FALSE(captionShown(in, 59.9)) << format;
        EXPECT_TRUE(captionShown(in, 60)) << format;
    }
    for (const char* format : {"text", "bar", "dots", "cyberpunk"}) {
        const FaceInputs in = perCore("cpu_core", format, 38.5, {10, 40});
        EXPECT_FALSE(captionShown(in, 59.9)) << format << " per core";
        EXPECT_TRUE(captionShown(in, 60)) << format << " per core";
    }
    // Drawn at 100 points, well above the limit, so size cannot be the reason the caption is
    // missing.
    for (const char* format : {"dashboard", "wave", "minimal"})
        EXPECT_FALSE(captionShown(perCore("cpu_core", format, 38.5, {10, 40}), 100)) << format << ": none per core";
}

TEST(PlainLookRender, BoltWhereEachLookPutsIt)
{
    // The bolt sign at the start of the text marks charging; the same inputs with plain "85%" must
    // show no yellow.
    const QString charging = QStringLiteral("\u26A1\uFE0F 85%");
    const struct {
        const char* format;
        QPointF centre;  // at m = 100, from each look's layout
    } cases[] = {
        {"bar", {50, 82}},        // the foot of the box
        {"dashboard", {50, 41}},  // 0.35 m above the figure's centre
        {"dots", {50, 34}},       // the middle of the column
        {"cyberpunk", {50, 63}},  // 0.33 m below the figure's centre
        {"minimal", {50, 80}},    // 0.24 m below the figure's centre
    };
    for (const auto& c : cases) {
        FaceInputs in = gauge("bat", c.format, 85, charging);
        in.themeColor = kBlue;
        const QImage img = drawGauge(in);
        EXPECT_GT(countPixels(img, isBoltYellow), 20) << c.format;
        const QPointF found = yellowCentre(img);
        // The average of the yellow pixels depends on the bolt's shape, so it may lie a few points
        // off the layout's centre.
        EXPECT_NEAR(found.x(), c.centre.x(), 3) << c.format;
        EXPECT_NEAR(found.y(), c.centre.y(), 4) << c.format;

        in.text = "85%";
        EXPECT_EQ(countPixels(drawGauge(in), isBoltYellow), 0) << c.format << " not charging";
        // The inputs are reused, so the charging text must go back before the per-core drawing;
        // otherwise the bolt would be missing for the wrong reason.
        in.text = charging;
        in.values = std::vector<double> {40, 60};
        const int perCoreBolt = countPixels(drawGauge(in), isBoltYellow);
        if (c.format == std::string("bar"))
            EXPECT_GT(perCoreBolt, 20) << "the box keeps its bolt per core";
        else
            EXPECT_EQ(perCoreBolt, 0) << c.format << " per core";
    }
}

TEST(PlainLookRender, ManyCoresStayInsideTheWidget)
{
    // A text grid of 32 cores and a cyberpunk row of 32 outgrow a small
    // widget; what passes its edge is cut there, not drawn on the next cell.
    const std::vector<double> loads(32, 100);
    for (const char* format : {"text", "cyberpunk"}) {
        const SystemMonitorWidgetFace face(SystemMonitorWidgetView::fromInputs(perCore("cpu_core", format, 50, loads)));
        // The 60-point margin on all sides gives anything that spills over a place to show. The
        // painter has no clip set, so the cut must come from the face.
        const QImage img = drawFaceAt(face, {200, 200}, QRectF(60, 60, 80, 80));
        const QRect widget(60, 60, 80, 80);
        int inside = 0, outside = 0;
        // Outside, any alpha above zero counts, so even a faint glow or antialiased edge fails.
        // The inside count keeps an empty picture from passing.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                (widget.contains(x, y) ? inside : outside) += img.pixelColor(x, y).alpha() > 0;
        EXPECT_GT(inside, 200) << format;
        EXPECT_EQ(outside, 0) << format;
    }
}
