// The looks drawn with real fonts and probed where their geometry puts
// something (or nothing), at 100 x 100 unless a case says otherwise.
#include "GaugeTestSupport.h"
#include "paint/Canvas.h"

#include "paint/Shapes.h"
#include "widgets/LayersAhead.h"
#include "widgets/gauges/hardware/HardwareBezelView.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Angles start at 3 o'clock and grow clockwise, since y points down: -90 is 12 o'clock, 90 is 6
// o'clock and 180 is 9 o'clock.
QPointF onCircle(QPointF c, double r, double degrees) { return paint::polarPoint(c, r, degrees); }

// A lit LED or lamp is bright; a dark one is the panel's near-black with a faint tint.
bool lit(QColor c) { return brightness(c) > 150; }

} // namespace

TEST(GaugeRender, RingShowsItsLevelFromTwelveOClock)
{
    FaceInputs in = gauge("cpu", "ring", 38.5, "38.5%");
    in.themeColor = QColor(0, 200, 255);
    const QImage img = drawGauge(in);
    // Both probes lie on the ring's radius of 44. The arc starts at -90 degrees and 38.5 % of the
    // circle is 138.6, so it ends at 48.6: past east at 0, short of south at 90.
    const QColor east = at(img, {94, 50}), south = at(img, {50, 94});
    EXPECT_GT(east.alpha(), 200);
    EXPECT_GT(east.blue(), 200) << "the arc passes 3 o'clock at 38.5 %";
    EXPECT_LT(south.alpha(), 90) << "only the faint track at 6 o'clock";

    // A stroke of no length with round caps would still leave a dot at its start, so the probe
    // sits right at 12 o'clock, where the alpha must be that of the track alone.
    const QImage empty = drawGauge(gauge("cpu", "", 0, "0%"));
    EXPECT_LT(at(empty, {50, 6}).alpha(), 60) << "no round cap left at 12 o'clock";
    EXPECT_GT(at(empty, {50, 6}).alpha(), 5) << "the track is there";

    // 90 % is critical: the arc blends from the blue theme at 9 o'clock round
    // to red, so the colours meet at 9 o'clock.
    FaceInputs blue = gauge("cpu", "ring", 90, "90%");
    blue.themeColor = QColor(0, 122, 255);
    const QImage seam = drawGauge(blue);
    // The probes stand 8 degrees either side of 9 o'clock. At 90 % the arc runs on to -90 + 324 =
    // 234 degrees, so both are on the arc and differ only by where they fall in the blend.
    const QColor before = at(seam, onCircle({50, 50}, 44, 172)), after = at(seam, onCircle({50, 50}, 44, 188));
    EXPECT_TRUE(isRedDominant(before)) << before.name().toStdString();
    EXPECT_GT(after.blue(), 2 * after.red()) << after.name().toStdString();
}

TEST(GaugeRender, PartsPaintedAheadLandWhereverTheFaceIsDrawn)
{
    // A ring's glow, arc and figure, the core rings' arcs, the CRT ring's
    // glows and figures, the tachometer's readout and lamps and the lit
    // segments of the equaliser, the LED bar and the power cell are painted
    // on the pool onto layers of their own: the face must come out as painting them in place (painting ahead
    // off) draws it, for a cell anywhere in a grid: a part arc and a whole
    // one, a plain figure and one that falls back on another font, a
    // see-through theme, cores half lit.
    auto draw = [](double ratio, QPointF at, const FaceInputs& in) {
        // The canvas is larger than the cell, so the same 120 x 120 face fits at the origin and at
        // (40, 24). At each ratio used, both offsets fall on whole device pixels (at 1.5, 60 and
        // 36), which is why the two crops can be compared pixel for pixel.
        const QImage img = drawFaceAt(SystemMonitorWidgetFace(SystemMonitorWidgetView::fromInputs(in)), {200, 160},
                                      QRectF(at, QSizeF(120, 120)), ratio);
        return img.copy(QRectF(at * ratio, QSizeF(120, 120) * ratio).toAlignedRect());
    };
    FaceInputs faint = gauge("cpu", "ring", 90, "90.0%");
    faint.themeColor = QColor(0, 122, 255, 90);
    FaceInputs bars = gauge("cpu_core", "eq_bars", 60, "60%");
    bars.values = std::vector<double> {10, 95, 40, 70, 0, 100, 55, 25, 85, 5, 65, 30, 90, 45, 15, 75};
    FaceInputs rings = bars;
    rings.format = QStringLiteral("ring");
    // An empty format leaves the look to the kind of gauge: the disk case is drawn as the CRT
    // ring.
    const FaceInputs cases[] = {gauge("cpu", "ring", 38.5, "38.5%"), faint,
                                gauge("bat", "ring", 150, QStringLiteral("\u26A1\uFE0F 150%")),
                                gauge("cpu", "ring", 0, "0%"), bars, rings, gauge("disk", "", 58, "58 GB / 120 GB"),
                                gauge("cpu", "tachometer", 90, "90%"), gauge("bat", "power_cell", 60, "60%"),
                                gauge("mem", "linear_led", 58, "58.0%")};
    for (const double ratio : {1.0, 1.5, 2.0})
        for (const FaceInputs& in : cases) {
            const std::string what = std::to_string(ratio) + " " + in.format.toStdString() + " " + in.text.toStdString();
            // Drawn at the origin with painting ahead on, this is the reference for both
            // comparisons below.
            const QImage home = draw(ratio, {0, 0}, in);
            EXPECT_EQ(paint::test::maxDifference(home, draw(ratio, {40, 24}, in)), 0) << what;
            // The switch is global, so it has to be turned on again before the next case and the
            // tests that follow. The check in between is an EXPECT, which carries on after a
            // failure and so still reaches that line; an ASSERT would return with painting ahead
            // left off.
            LayersAhead::setEnabled(false);
            EXPECT_EQ(paint::test::maxDifference(home, draw(ratio, {0, 0}, in)), 0) << what;
            LayersAhead::setEnabled(true);
        }
}

TEST(GaugeRender, RingPerCoreRingsTakeTheOverallLevelColour)
{
    FaceInputs in = gauge("cpu_core", "", 90, "90%");
    in.themeColor = QColor(0, 122, 255);
    // The second core is at 100 so that its arc covers the probe at 6 o'clock, while the overall
    // 90 decides the colour. The first core's 10 % runs from -90 to -54 degrees, so on its ring
    // -70 is on the arc and 90 is bare track.
    in.values = std::vector<double> {10, 100, 10};
    const QImage img = drawGauge(in);
    // Ring 1 (diameter 70) is full; ring 0 (88) shows only 10 %.
    EXPECT_TRUE(isRedDominant(at(img, onCircle({50, 50}, 35, 90)))) << "low cores are red when the total is";
    EXPECT_LT(at(img, onCircle({50, 50}, 44, 90)).alpha(), 90);
    EXPECT_GT(at(img, onCircle({50, 50}, 44, -70)).alpha(), 200);
}

TEST(GaugeRender, CrtRedArcOverGreenTrackAndItsCaption)
{
    FaceInputs disk = gauge("disk", "", 58.8, "FREE / TOTAL");
    disk.label = "Data";
    const QImage img = drawGauge(disk);
    // The two probes are 38 from the centre. At 58.8 % the arc ends near -90 + 211.7 = 121.7
    // degrees, beyond 6 o'clock at 90 but short of 9 o'clock at 180.
    EXPECT_TRUE(isRedDominant(at(img, {50, 88}))) << "past half way";
    EXPECT_TRUE(isGreenDominant(at(img, {12, 50}))) << "the track beyond the arc";

    // The caption is the only thing drawn in the theme colour.
    auto captionPixels = [](double side) {
        FaceInputs in = gauge("disk", "crt", 0, "FREE / TOTAL");
        in.themeColor = QColor(0, 0, 255);
        const QImage img = drawGauge(in, {side, side});
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // The comparison adds 1 for each pixel that is clearly blue and opaque enough; the
                // limits on red and green keep whites and the CRT's own colours out of the count.
                n += c.alpha() > 100 && c.blue() > 150 && c.red() < 60 && c.green() < 60;
            }
        return n;
    };
    // The caption appears from a side of 60 upwards, and 59.9 checks that the limit is not
    // rounded.
    EXPECT_GT(captionPixels(60), 10);
    EXPECT_EQ(captionPixels(59.9), 0);
}

TEST(GaugeRender, BezelPanelCornersAndGlass)
{
    // One cache serves bezels of several sizes, with and without glass, so whatever it keeps must
    // be told apart by both; a layer reused for the wrong bezel would upset the probes below.
    paint::LayerCache cache;
    auto bezel = [&](int w, int h, bool glass) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before painting; the corner probe
        // relies on untouched pixels having alpha 0.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        HardwareBezelView(8, glass).paint(p, QRectF(0, 0, w, h), {}, cache);
        return img;
    };
    const QImage img = bezel(200, 150, true);
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << "outside the rounded corner";
    EXPECT_EQ(img.pixelColor(100, 110), QColor(13, 15, 20)) << "the panel, below where the glass fades out";
    EXPECT_GT(brightness(img.pixelColor(100, 5)), brightness(img.pixelColor(100, 110))) << "the sheen at the top";
    EXPECT_EQ(bezel(200, 150, false).pixelColor(100, 5), QColor(13, 15, 20));

    // r = 6 at 100 x 50: the corner's edge runs further out than at r = 8.
    const QImage small = bezel(100, 50, true);
    // The centre of pixel (2, 2) is about 7.8 from the corner's centre at r = 8, so the edge cuts
    // through it; at r = 6 the distance is about 4.9 and the pixel is well inside.
    EXPECT_GT(small.pixelColor(2, 2).alpha(), img.pixelColor(2, 2).alpha());

    // The face is clipped to the inner corners.
    QImage clipped(100, 100, QImage::Format_ARGB32_Premultiplied);
    clipped.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&clipped);
        p.setRenderHint(QPainter::Antialiasing);
        HardwareBezelView(8, false).paint(p, QRectF(0, 0, 100, 100),
                                          [](QPainter& q, const QRectF& r) { q.fillRect(r, Qt::red); }, cache);
    }
    EXPECT_EQ(clipped.pixelColor(50, 50), QColor(Qt::red));
    // The content fills the whole rectangle it is handed, so a corner pixel that isn't red shows
    // that the clip, not the content, keeps it out.
    EXPECT_FALSE(isRedDominant(clipped.pixelColor(1, 1)));
}

TEST(GaugeRender, TachometerTicksNeedleAndAlertLamp)
{
    FaceInputs in = gauge("cpu", "tachometer", 84.9);
    const QImage calm = drawGauge(in, {200, 200});
    const auto g = TachometerGaugeView::geometry({200, 200});
    // Tick 0 ends on the dial at (30.7, 144): grey just inside, the dark panel just past it.
    EXPECT_GT(brightness(at(calm, onCircle(g.pivot, 78, -210))), 120);
    // The dial's radius is 80, so 78 is still on the tick and 84 is off its end.
    EXPECT_LT(brightness(at(calm, onCircle(g.pivot, 84, -210))), 60);
    // Ticks are 12 degrees and 5 % apart, starting at -210, so tick 17 stands at 85 %, where the
    // red zone begins. Starting at 14 checks three ticks before that boundary as well.
    for (int i = 14; i <= 20; ++i) {
        // Minor ticks are 0.8 wide: the reddest pixel about the probe tells their colour.
        const QPointF probe = onCircle(g.pivot, 80 - 0.05 * 80, -210 + 12 * i);
        QColor reddest(0, 0, 0);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c = at(calm, probe + QPointF(dx, dy));
                if (c.red() - c.green() > reddest.red() - reddest.green())
                    reddest = c;
            }
        EXPECT_EQ(reddest.red() > 1.5 * reddest.green() && reddest.red() > 100, i >= 17)
            << "tick " << i << " " << reddest.name().toStdString();
    }
    // The needle points at 84.9 %: green below the threshold.
    const QPointF tip = onCircle(g.pivot, 50, -90 + TachometerGaugeView(84.9, {}, 0, 1).needleAngle());
    // The needle's angle counts from straight up and onCircle's from 3 o'clock, hence the -90. At
    // 84.9 the needle is at 83.76, so the probe is at -6.24 degrees, 50 out from the pivot.
    EXPECT_TRUE(isGreenDominant(at(calm, tip))) << at(calm, tip).name().toStdString();

    const PilotLEDIndicatorView alert {false, LEDColor::red, QStringLiteral("ALERT"), 4.5};
    // Both lamps share a row as high as the taller of the two, starting 6 from the top.
    const double rowH = std::max(alert.extent().height(),
                                 PilotLEDIndicatorView {true, LEDColor::green, QStringLiteral("RUN"), 4.5}.extent().height());
    // ALERT ends 8 from the right edge and RUN starts 8 from the left. Each housing is at the left
    // end of its indicator, so its centre is half a diameter in.
    const QPointF lamp(200 - 8 - alert.extent().width() + alert.housingDiameter() / 2, 6 + rowH / 2);
    const QPointF run(8 + alert.housingDiameter() / 2, 6 + rowH / 2);
    EXPECT_FALSE(lit(at(calm, lamp))) << "ALERT dark at 84.9";
    EXPECT_TRUE(lit(at(calm, run))) << "RUN always lit";

    // The threshold includes 85 itself: the lamp and the needle's colour change together between
    // 84.9 and 85.
    in.value = 85;
    const QImage hot = drawGauge(in, {200, 200});
    EXPECT_TRUE(lit(at(hot, lamp))) << "ALERT lit at 85";
    const QPointF hotTip = onCircle(g.pivot, 50, -90 + TachometerGaugeView(85, {}, 0, 1).needleAngle());
    EXPECT_TRUE(isRedDominant(at(hot, hotTip)));
}

TEST(GaugeRender, LedBarLightsItsSegmentsFromTheLeft)
{
    // This view is built only for its geometry, which tells where the drawn gauge should have its
    // segments.
    const LinearSegmentLEDView view {58, {}, {}, 100, 20};
    const QImage img = drawGauge(gauge("mem", "linear_led", 58, "58.0%"));
    const auto segments = view.segments(view.layout(QRectF(0, 0, 100, 100)).segments);
    int count = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const bool on = lit(at(img, segments[i].rect.center()));
        // 58 % of 20 segments is 11.6, which lights 12. Comparing by index also checks that they
        // are the first 12, with no gap.
        EXPECT_EQ(on, i < 12) << "segment " << i;
        count += on;
    }
    // Without this count the loop would pass on an empty list of segments.
    EXPECT_EQ(count, 12);
}

TEST(GaugeRender, EqualiserBarsAndPeakLamp)
{
    auto litIn = [](const QImage& img, const std::vector<LedSegment>& segs) {
        int n = 0;
        for (const LedSegment& s : segs)
            n += lit(at(img, s.rect.center()));
        return n;
    };
    const MultiCoreEQBarView one {{50}, "CPU", 100};
    const QImage single = drawGauge(gauge("cpu", "eq_bars", 50));
    const auto bars = one.layout(QRectF(0, 0, 100, 100)).bars;
    // ASSERT stops the test here, since bars[0] is read next.
    ASSERT_EQ(bars.size(), 1u) << "no per-core list: one bar";
    EXPECT_EQ(litIn(single, EQSingleCoreBar {50, 12}.segments(bars[0])), 6);

    std::vector<double> loads(20, 20);
    // Index 17 is beyond the 16 bars that are drawn, so this load can show only through the PEAK
    // lamp.
    loads[17] = 90;
    FaceInputs in = gauge("cpu_core", "eq_bars", 38.5);
    in.values = loads;
    const QImage many = drawGauge(in, {200, 140});
    const MultiCoreEQBarView view {loads, {}, 140};
    const auto layout = view.layout(QRectF(0, 0, 200, 140));
    ASSERT_EQ(layout.bars.size(), 16u);
    EXPECT_LT(layout.bars.back().right(), 200 - 7);
    // 20 % of 12 segments is 2.4, which lights 2. That holds for each of the 16 bars, as none of
    // them belongs to the busy core.
    for (const QRectF& bar : layout.bars)
        EXPECT_EQ(litIn(many, EQSingleCoreBar {20, 12}.segments(bar)), 2);
    const PilotLEDIndicatorView peak {true, LEDColor::red, QStringLiteral("PEAK"), 4};
    // The indicator is set against the header's right end with its housing on the left, so the
    // lamp's centre is half a housing in from where the indicator starts.
    const QPointF lamp(layout.header.right() - peak.extent().width() + peak.housingDiameter() / 2,
                       layout.header.center().y());
    EXPECT_TRUE(lit(at(many, lamp))) << "the 18th core's 90 lights PEAK";
    // The overall 38.5 and the size stay as they were, so the same probe applies and the single
    // core's load alone turns the lamp off.
    loads[17] = 20;
    in.values = loads;
    EXPECT_FALSE(lit(at(drawGauge(in, {200, 140}), lamp)));
}

TEST(GaugeRender, RadarArcFromTwelveOClock)
{
    const QImage img = drawGauge(gauge("wifi", "radar", 25, "-45 dBm"), {300, 100});
    // The arc brightens from a faint start at 12 o'clock; at a quarter it is a clear green.
    auto signal = [](QColor c) { return c.green() > 80 && c.green() > 2 * c.red(); };
    // This point is 38 from the screen's centre at (150, 53), at -45 degrees: half way along an
    // arc that runs from -90 to 0 at 25 %. The probe at 45 degrees has the same radius but lies
    // beyond the arc's end.
    const QColor head = at(img, {176.9, 26.1});
    EXPECT_TRUE(signal(head)) << head.name().toStdString();
    EXPECT_FALSE(signal(at(img, onCircle({150, 53}, 38, 45)))) << "nothing past a quarter, only the grid";
    // The same point at a level of 0 shows that the green comes from the arc and not from the grid
    // behind it.
    EXPECT_FALSE(signal(at(drawGauge(gauge("wifi", "radar", 0), {300, 100}), {176.9, 26.1})));
}

TEST(GaugeRender, RadarArcLandsOnItsScreenWhereverItIsDrawnAndByWhom)
{
    // The arc is painted on the pool onto a layer of its own: it must land
    // where painting it in place (painting ahead off) puts it, for a cell
    // anywhere in a grid.
    auto draw = [](double ratio, QPointF at, const FaceInputs& in) {
        const QImage img = drawFaceAt(SystemMonitorWidgetFace(SystemMonitorWidgetView::fromInputs(in)), {200, 160},
                                      QRectF(at, QSizeF(120, 120)), ratio);
        return img.copy(QRectF(at * ratio, QSizeF(120, 120) * ratio).toAlignedRect());
    };
    for (const double ratio : {1.0, 1.5, 2.0})
        for (const double value : {38.0, 90.0}) {
            const FaceInputs in = gauge("cpu", "radar", value);
            const QImage home = draw(ratio, {0, 0}, in);
            // The arc must make a strong difference against a level of 0; otherwise the equalities
            // below would also hold for a face that drew no arc at all.
            EXPECT_GT(paint::test::maxDifference(home, draw(ratio, {0, 0}, gauge("cpu", "radar", 0))), 100);
            EXPECT_EQ(paint::test::maxDifference(home, draw(ratio, {40, 24}, in)), 0) << ratio << " " << value;
            // Painting ahead is off for just one drawing and goes on again before the next value,
            // whose reference needs it.
            LayersAhead::setEnabled(false);
            EXPECT_EQ(paint::test::maxDifference(home, draw(ratio, {0, 0}, in)), 0) << ratio << " " << value;
            LayersAhead::setEnabled(true);
        }
}

TEST(GaugeRender, BatteryBlocksGlintsAndLevelColours)
{
    const MilitaryBatteryCellView view {85, {}, 100, 8};
    const auto cells = view.layout(QRectF(0, 0, 100, 100)).cells;
    const QImage img = drawGauge(gauge("bat", "power_cell", 85, "85%"));
    for (size_t i = 0; i < cells.size(); ++i) {
        const QColor body = at(img, cells[i].center());
        // 85 % of 8 blocks is 6.8, which lights 7 and leaves the last one dark.
        EXPECT_EQ(lit(body), i < 7) << "block " << i;
        if (i < 7) {
            // At 85 the blocks are green and low in red, so white laid over the top edge shows up
            // as a rise in the red channel.
            const QColor glint = at(img, {cells[i].center().x(), cells[i].top() + 1.5});
            EXPECT_GT(glint.red(), body.red() + 40) << "a white glint along the top of block " << i;
        }
    }
    // Both limits belong to the lower band: 15 is still red, and 30 is not yet green. Between them
    // a block is neither red dominant nor strong in green.
    struct Case {
        double value;
        bool redBlock, greenBlock;
    } cases[] = {{15, true, false}, {15.1, false, false}, {30, false, false}, {30.1, false, true}};
    for (const Case& c : cases) {
        // The first block is lit even at 15 % (1.2 of 8), and its place does not depend on the
        // level, so the cells laid out for 85 serve here too.
        const QColor block = at(drawGauge(gauge("bat", "power_cell", c.value, "50%")), cells[0].center());
        EXPECT_TRUE(lit(block)) << c.value;
        EXPECT_EQ(isRedDominant(block), c.redBlock) << c.value;
        EXPECT_EQ(block.green() > 200, c.greenBlock) << c.value << " " << block.name().toStdString();
    }
}

TEST(GaugeRender, AStencilCaptionKeepsToTheRoomItIsGiven)
{
    const StencilLabelView caption {QStringLiteral("POWER CELL"), 8, Qt::white};
    auto draw = [&](std::optional<double> room) {
        QImage img(120, 20, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The caption is centred on the image, so any cut must stay even about x = 60.
        caption.paint(p, {60, 10}, room);
        return img;
    };
    // Columns holding any bright letter pixel (the shadow is black).
    auto litSpan = [](const QImage& img) {
        // With no bright pixel the result stays {width, -1}; a last column of -1 therefore means
        // that nothing was drawn.
        int first = img.width(), last = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).lightness() > 60)
                    first = std::min(first, x), last = std::max(last, x);
        return std::pair {first, last};
    };
    const double full = caption.extent().width();
    const auto whole = litSpan(draw(std::nullopt));
    // The letters' ink can be a little narrower than the measured extent, so 4 pixels of slack are
    // allowed.
    EXPECT_GT(whole.second - whole.first, full - 4) << "no limit: the whole caption";
    // No room, negative room and room too small for even an ellipsis must all end the same way.
    for (const double room : {0.0, -5.0, 2.0}) {
        const auto none = litSpan(draw(room));
        EXPECT_EQ(none.second, -1) << "room " << room << " draws nothing";
    }
    for (const double room : {14.0, 30.0}) {
        const auto cut = litSpan(draw(room));
        EXPECT_GE(cut.second, cut.first) << "room " << room << " has space for an ellipsis";
        // The room is shared equally about x = 60: 14 allows columns 53 to 67, and 30 allows 45 to
        // 75.
        EXPECT_GE(cut.first, std::floor(60 - room / 2)) << room;
        EXPECT_LE(cut.second, std::ceil(60 + room / 2)) << room;
    }
}

TEST(GaugeRender, HeaderCaptionsWithoutRoomLeaveTheLampsAndFigureAlone)
{
    struct Case {
        const char* kind;
        const char* format;
        QSizeF size;
    } cases[] = {
        {"cpu_core", "eq_bars", {70, 70}},
        {"cpu_core", "eq_bars", {60, 160}},
        {"mem", "linear_led", {60, 160}},
    };
    for (const Case& c : cases) {
        FaceInputs in = gauge(c.kind, c.format, 85, "85%");
        in.values = std::vector<double> {40, 60, 80, 20};
        // Drawn before the label is set, this is what the gauge looks like without the caption.
        // The images must then be identical, so a caption that does not fit may neither leave a
        // pixel nor shift the lamps, the figure or the bars.
        const QImage bare = drawGauge(in, c.size);
        in.label = QStringLiteral("Battery");
        EXPECT_EQ(drawGauge(in, c.size), bare) << c.format << " at " << c.size.width() << "x" << c.size.height();
    }
}
