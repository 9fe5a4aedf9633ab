// The unified brand views as the editor builds them: the look each theme
// gets, the figure inside its frame's window, what never changes the
// picture, and when a clock asks for its next frame.
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "paint/Ticker.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"
#include "widgets/PreviewViews.h"
#include "widgets/gauges/GaugeFaces.h"
#include "widgets/meters/brennhalt/BrennhaltFront.h"
#include "widgets/gauges/brand/UnifiedDigitalClockView.h"
#include "widgets/gauges/brand/UnifiedDigitalCoreView.h"
#include "widgets/gauges/brand/UnifiedDigitalTimerView.h"
#include "widgets/preview/WidgetPreview.h"

#include "../GaugeTestSupport.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrune;
using test::drawFace;

namespace {

// A fractional side, whose middle at 71.75 puts the last test's probe (72, 72) at the centre.
const QSizeF kCell(143.5, 143.5);

QImage drawn(const WidgetFace& face, QSizeF size = kCell)
{
    // Clock, state and cache are new for each picture, so no movement or kept layer carries over
    // and two pictures can differ only through their inputs.
    paint::SteppedClock clock;
    FaceState state(clock);
    paint::LayerCache cache;
    return drawFace(face, size, state, cache);
}

QImage drawnFrom(const QString& view, const FaceInputs& in, QSizeF size = kCell)
{
    const auto face = FaceRegistry::shared().make(view, in);
    // EXPECT is used because ASSERT can't return from a function with a result. The empty image
    // lets the test go on after the failure is noted.
    EXPECT_TRUE(face) << view.toStdString() << " " << in.theme.toStdString();
    return face ? drawn(*face, size) : QImage();
}

// Green has to be bright and more than twice both other channels, which rules out white highlights
// and the blue panel.
bool isLegendGreen(QColor c) { return c.green() > 150 && c.green() > 2 * c.red() && c.green() > 2 * c.blue(); }

// Whether the legend's glowing green shows anywhere in its band.
bool legendShows(const QImage& img, QSizeF size)
{
    const VellmorePanelGeometry g = vellmorePanelGeometry(size);
    // The legend lies in the band under the window. Truncating the start takes in the row the band
    // only partly covers.
    const int top = int(size.height() - g.bottomBand);
    for (int y = top; y < int(size.height()); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (isLegendGreen(img.pixelColor(x, y)))
                return true;
    return false;
}

FaceInputs timerInputs(const QString& theme, double elapsed, const QString& label = {})
{
    // The timer's theme has a field of its own and the elapsed seconds travel as the value;
    // clockInputs puts the theme in the format instead.
    FaceInputs in;
    in.kind = "vexortimer";
    in.theme = theme;
    in.value = elapsed;
    in.label = label;
    return in;
}

FaceInputs clockInputs(const QString& theme, std::optional<QDateTime> date, const QString& label = {})
{
    FaceInputs in;
    in.kind = "clock";
    // The theme follows a prefix, as in "digital_vl_black".
    in.format = "digital_" + theme;
    in.label = label;
    // A fixed zone makes the picture the same whatever zone the computer is in.
    in.timezoneId = QString("Asia/Tokyo");
    // Without a date the clock is live, which the test of frame times needs; the others pass a
    // moment to get a repeatable picture.
    if (date)
        in.date = *date;
    return in;
}

// On a whole minute; the texts read 18:41 in Tokyo and 06:41 in Sao Paulo.
const QDateTime kMoment = QDateTime::fromSecsSinceEpoch(1764927660);  // 2025-12-05 09:41 UTC

} // namespace

TEST(BrandViews, EachFrameHandsItsContentTheWindowOrTheFaceOnce)
{
    // The window is 0.84 W by 0.62 H, so 200 x 120 gives 168 x 74.4, and 10 x 10 would give 8.4 x
    // 6.2 but for the floor of 20. The tall case makes 0.908 W, not H, the limit of the face.
    struct Case {
        QSizeF size;
        QSizeF window;  // Vellmore
        double face;    // Brennhalt: 0.824 x 0.865 x min(H, 0.908 W)
    } cases[] = {
        {{200, 120}, {168, 74.4}, 0.824 * 0.865 * 120},
        {{100, 200}, {84, 124}, 0.824 * 0.865 * 90.8},
        {{10, 10}, {20, 20}, 0.824 * 0.865 * 9.08},  // the window keeps 20 x 20
    };
    // Only somewhere to paint, larger than the largest case: what lands on it isn't looked at.
    QImage img(220, 220, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (const Case& c : cases) {
        // The content callbacks just note the size they are given, so the length of each list
        // tells how often the frame called them.
        std::vector<QSizeF> windows;
        std::vector<double> faces;
        QPainter p(&img);
        VellmoreFrameView {true, "CPU CORES", c.size, [&](QPainter&, QSizeF w) { windows.push_back(w); }}.paint(p);
        const BrennhaltFrameView bh {false, "CPU CORES", "AVG 38%", c.size, false, false, true,
                                     [&](QPainter&, double d) { faces.push_back(d); }};
        bh.paint(p);
        EXPECT_TRUE(bh.container().showGlassOverlay);
        // The count is asserted before the first entry is read, since indexing an empty vector is
        // undefined.
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_NEAR(windows[0].width(), c.window.width(), 1e-9) << c.size.width();
        EXPECT_NEAR(windows[0].height(), c.window.height(), 1e-9) << c.size.width();
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_NEAR(faces[0], c.face, 1e-9) << c.size.width();
    }
}

TEST(BrandViews, RunningAndTheCellsSideNeverChangeThePicture)
{
    for (const QString theme : {"vl_black", "vl_blue", "bh_silver", "bh_black"}) {
        SCOPED_TRACE(theme.toStdString());
        FaceInputs timer = timerInputs(theme, 3725.47);
        const QImage stopped = drawnFrom(views::UnifiedDigitalTimer, timer);
        // Sets the timer running while its elapsed value stays put. The start time alone must not
        // change the picture, nor must minDim, which differs from the cell's real side.
        timer.startTime = kMoment;
        timer.minDim = 37;
        EXPECT_EQ(drawnFrom(views::UnifiedDigitalTimer, timer), stopped);

        FaceInputs clock = clockInputs(theme, kMoment);
        const QImage shown = drawnFrom(views::UnifiedDigitalClock, clock);
        // Again a side that doesn't fit the cell: the view has to go by the rectangle it is
        // painted in.
        clock.minDim = 12;
        EXPECT_EQ(drawnFrom(views::UnifiedDigitalClock, clock), shown);

        FaceInputs cores = test::gauge("cpu_core", theme, 38.5);
        cores.values = std::vector<double> {35, 34, 100, 0};
        // The gauge is drawn twice from the same inputs, so an equal second picture shows that the
        // first left nothing behind.
        const QImage wide = test::drawGauge(cores, {160, 100});
        EXPECT_EQ(test::drawGauge(cores, {160, 100}), wide);
    }
}

TEST(BrandViews, TheTimersLegendIsItsLabelOrItsOwnName)
{
    const QSizeF size(160, 120);
    // No label is given, so this picture carries the built-in name and serves as the reference
    // below.
    const QImage unnamed = drawnFrom(views::UnifiedDigitalTimer, timerInputs("vl_blue", 59.5), size);
    EXPECT_TRUE(legendShows(unnamed, size));
    // Giving the built-in name as the label must come to the same picture, pixel for pixel, while
    // another word must not.
    EXPECT_EQ(drawnFrom(views::UnifiedDigitalTimer, timerInputs("vl_blue", 59.5, "VEXOR Timer"), size), unnamed);
    EXPECT_NE(drawnFrom(views::UnifiedDigitalTimer, timerInputs("vl_blue", 59.5, "Oven"), size), unnamed);
    // The figures change the window, never the legend band.
    const QImage later = drawnFrom(views::UnifiedDigitalTimer, timerInputs("vl_blue", 3725.47), size);
    // Starts two rows into the band, clear of its border with the window, where the figures could
    // still have an effect.
    const int band = int(size.height() - vellmorePanelGeometry(size).bottomBand) + 2;
    EXPECT_EQ(later.copy(0, band, 160, 120 - band), unnamed.copy(0, band, 160, 120 - band));
    // Without this the equal bands would prove nothing, as the new figures might not have been
    // drawn at all.
    EXPECT_NE(later, unnamed);

    // The Brennhalt dial always carries the timer's own name.
    for (const QString theme : {"bh_silver", "bh_black"})
        EXPECT_EQ(drawnFrom(views::UnifiedDigitalTimer, timerInputs(theme, 59.5, "Oven")),
                  drawnFrom(views::UnifiedDigitalTimer, timerInputs(theme, 59.5)))
            << theme.toStdString();
}

TEST(BrandViews, TheClocksPlaceIsItsLabelOrItsZonesCode)
{
    // The view is filled in directly here, without the registry, so its texts can be read instead
    // of looked for in pixels.
    UnifiedDigitalClockView clock;
    clock.customDate = kMoment;
    clock.timezoneId = QString("Asia/Tokyo");
    EXPECT_EQ(clock.placeName(), "TYO");
    // 09:41 UTC is nine hours later in Tokyo and still the same day.
    EXPECT_EQ(clock.texts(), (UnifiedClockTexts {"18:41", "DEC 5"}));
    clock.label = "Desk";
    EXPECT_EQ(clock.placeName(), "Desk");
    EXPECT_EQ(clock.texts().time, "18:41") << "the zone still sets the time";
    clock.timezoneId = QString("America/Sao_Paulo");
    // The label goes before the code, so it has to be emptied for the new zone's code to show.
    clock.label.clear();
    EXPECT_EQ(clock.placeName(), "SAO");
    // Sao Paulo is three hours behind UTC.
    EXPECT_EQ(clock.texts().time, "06:41");
}

TEST(BrandViews, AClockAsksForTheNextWholeSecondOnlyWithoutAFixedMoment)
{
    // Starts a quarter past a whole second. The steps used here are exact in binary, so the sums
    // below have no rounding.
    paint::SteppedClock time(100.25);
    FaceState state(time);
    paint::LayerCache cache;
    const auto fixed = makeUnifiedDigitalClockFace(clockInputs("vl_black", kMoment));
    const auto live = makeUnifiedDigitalClockFace(clockInputs("vl_black", std::nullopt));
    ASSERT_TRUE(fixed && live);
    // Each face is drawn before it is asked, the order in which a running widget would do it.
    drawFace(*fixed, kCell, state, cache);
    EXPECT_EQ(fixed->nextFrameTime(FaceContext(state, cache)), paint::kNoFrame);
    drawFace(*live, kCell, state, cache);
    // From 100.25 the next whole second is 101.
    EXPECT_DOUBLE_EQ(live->nextFrameTime(FaceContext(state, cache)), 101.0);
    time.advance(0.75);
    // The time is now exactly 101.0 and the answer must be 102: returning the present second would
    // ask for a frame with no wait at all.
    EXPECT_DOUBLE_EQ(live->nextFrameTime(FaceContext(state, cache)), 102.0);
}

TEST(BrandViews, ThePerCoreBarsStandInTheFramesWindow)
{
    const QSizeF size(200, 140);
    FaceInputs in = test::gauge("cpu_core", "vl_blue", 38.5);
    in.values = std::vector<double> {100, 0};
    // The second picture differs only in the first core's load, so subtracting it cancels the
    // frame, backlight and glass.
    const QImage img = test::drawGauge(in, size);
    in.values = std::vector<double> {0, 0};
    const QImage idle = test::drawGauge(in, size);
    const QRectF window = vellmorePanelGeometry(size).window;
    // Laid out from the window's size alone, so the positions count from the window's corner and
    // need its offset added before a pixel is read.
    const VellmoreCoreLayout l = VellmoreCoreLayout::of(window.size(), 2, 10);
    auto gain = [&](int bar, int k) {
        const QPoint at = (window.topLeft() + l.segment(bar, k).center()).toPoint();
        return qGray(img.pixel(at)) - qGray(idle.pixel(at));
    };
    // Bottom, middle and top of the ten segments.
    for (int k : {0, 5, 9})
        EXPECT_GT(gain(0, k), 8) << "full load lights segment " << k;
    // The second core is idle in both pictures, so its pixel must be identical; a gain would mean
    // light spilling over from its neighbour.
    EXPECT_EQ(gain(1, 0), 0) << "no load lights none";
    EXPECT_NEAR(l.bars[0].left(), window.width() - l.bars[1].right(), 1e-9) << "the pair is centred";
    EXPECT_TRUE(legendShows(img, size)) << "CPU CORES";
}

TEST(BrandViews, TheBrennhaltNeedlesTurnAboutTheDialsCentre)
{
    // Wider than high, so a needle turning about anything but the dial's own centre would miss the
    // probes.
    const QSizeF size(180, 150);
    FaceInputs in = test::gauge("cpu_core", "bh_black", 100);
    in.values = std::vector<double> {100, 100, 100, 100};
    const QImage img = test::drawGauge(in, size);
    const BrennhaltFrontGeometry g = BrennhaltFrontGeometry::of(size);
    const QPointF c = g.center();
    auto copperAt = [&](double degrees) {
        // Clockwise from twelve, with y growing downward. At 0.45 of the face radius a fully
        // loaded needle, 0.72 long, is well past its cap and short of its tip.
        const double t = degrees * M_PI / 180;
        const QColor px = img.pixelColor((c + 0.45 * g.faceRadius * QPointF(std::sin(t), -std::cos(t))).toPoint());
        return px.red() > px.blue() + 50;
    };
    for (double a : {0, 90, 180, 270})
        EXPECT_TRUE(copperAt(a)) << "core at " << a;
    // Halfway between four needles, where a wrong angle or too wide a needle would show.
    for (double a : {45, 135, 225, 315})
        EXPECT_FALSE(copperAt(a)) << "nothing at " << a;
}

TEST(BrandViews, EveryBrandPreviewOfTheEditorReachesAView)
{
    // Cores take the theme as their format, while clocks take it after "digital_"; both brands and
    // both finishes are covered for each.
    struct Case {
        const char* url;
        const char* view;
    } cases[] = {
        {"sys://monitor/cpu_core?format=vl_blue", "SystemMonitorWidgetView"},
        {"sys://monitor/cpu_core?format=vl_black", "SystemMonitorWidgetView"},
        {"sys://monitor/clock?format=digital_vl_black", "UnifiedDigitalClockView"},
        {"sys://monitor/clock?format=digital_vl_blue", "UnifiedDigitalClockView"},
        {"sys://monitor/cpu_core?format=bh_silver", "SystemMonitorWidgetView"},
        {"sys://monitor/cpu_core?format=bh_black", "SystemMonitorWidgetView"},
        {"sys://monitor/clock?format=digital_bh_silver", "UnifiedDigitalClockView"},
        {"sys://monitor/clock?format=digital_bh_black", "UnifiedDigitalClockView"},
    };
    for (const Case& c : cases) {
        ButtonConfig pad;
        pad.actionURL = c.url;
        // The path under test runs from the URL to a view name with inputs, from there through the
        // registry to a face, and on to a picture.
        const PreviewSpec spec = widgetPreview(pad);
        EXPECT_EQ(spec.view, c.view) << c.url;
        const auto face = FaceRegistry::shared().make(spec.view, spec.inputs);
        // Stops the test here, as the face is dereferenced on the next lines.
        ASSERT_TRUE(face) << c.url;
        const QImage img = drawn(*face);
        // The canvas centre is opaque only if the face has painted there.
        EXPECT_EQ(img.pixelColor(72, 72).alpha(), 255) << c.url;
        FaceState state;
        // The preview must supply the moment itself: a clock left without one would ask for the
        // next second.
        EXPECT_EQ(face->nextFrameTime(FaceContext(state)), paint::kNoFrame) << "the editor's clocks show a fixed moment";
    }
}
