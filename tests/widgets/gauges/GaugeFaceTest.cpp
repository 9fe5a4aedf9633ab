// The widget as the editor's preview dispatcher makes it, and the looks
// other code plugs into its rows.
#include "GaugeTestSupport.h"

#include "widgets/FaceRegistry.h"
#include "widgets/PreviewViews.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// A brand view that fills its frame and wants a frame at a fixed time.
class StubFace : public WidgetFace {
public:
    // Without a second argument the stub asks for no further frame; a test passes a time to see
    // whether it is handed on.
    explicit StubFace(QColor colour, double next = paint::kNoFrame)
        : colour_(colour)
        , next_(next)
    {
    }
    // Fills exactly the rectangle it is given, so the corner pixels show which frame the outer
    // face passed down.
    void paint(QPainter& p, const QRectF& rect, FaceContext&) const override { p.fillRect(rect, colour_); }
    double nextFrameTime(const FaceContext&) const override { return next_; }

private:
    QColor colour_;
    double next_;
};

} // namespace

TEST(GaugeFace, RegisteredUnderTheViewNameTheDispatcherAsksFor)
{
    // The lookup gives a null pointer for an unknown name, so the assertion must stop the test
    // before the entry is read.
    const FaceEntry* e = FaceRegistry::shared().find(views::SystemMonitorWidget);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->family, "gauges");
    EXPECT_NE(FaceRegistry::shared().make(views::SystemMonitorWidget, gauge("cpu", "ring", 38.5)), nullptr);
    for (const char* look : {"gauges.default", "gauges.crt", "gauges.tachometer", "gauges.eq_bars",
                             "gauges.linear_led", "gauges.radar", "gauges.power_cell"})
        EXPECT_NE(FaceRegistry::shared().find(look), nullptr) << look;
}

TEST(GaugeFace, BrandRowDrawsTheViewPluggedInOrNothing)
{
    // A table of the test's own starts empty and keeps the stubs out of the shared one, which
    // other tests read.
    GaugeLookTable table;
    const FaceInputs battery = gauge("battery", "vl_black", 85, "85%");
    EXPECT_EQ(SystemMonitorWidgetFace::make(battery, table), nullptr) << "no skin yet: the PAD's own face";
    // Whether the shared table holds this skin depends on what is linked in, so the two answers
    // are compared with each other, not with a fixed result.
    EXPECT_EQ(FaceRegistry::shared().make(views::SystemMonitorWidget, battery) != nullptr,
              GaugeLookTable::shared().hasBrandView("battery", "vl_black"))
        << "the shared registry draws the skins plugged in";

    // Stays empty until the builder runs, which lets the test tell a call from no call. The
    // builder holds it by reference, so it has to outlive the drawing below.
    std::optional<BrandMeterInputs> meter;
    table.setMeter(Brand::Vellmore, [&](const BrandMeterInputs& in) {
        meter = in;
        return std::make_unique<StubFace>(Qt::red, 123.0);
    });
    const auto face = SystemMonitorWidgetFace::make(battery, table);
    ASSERT_NE(face, nullptr);
    // A builder serves one brand and one kind of row: the meter set above answers neither for the
    // other brand's battery nor for its own brand's clock.
    EXPECT_EQ(SystemMonitorWidgetFace::make(gauge("battery", "bh_black", 85, "85%"), table), nullptr)
        << "the other brand is still missing";
    EXPECT_EQ(SystemMonitorWidgetFace::make(gauge("clock", "vl_black", 0), table), nullptr) << "so is the clock";

    paint::SteppedClock clock;
    FaceState state(clock);
    paint::LayerCache cache;
    // The cell size is first known here, and the builder's inputs must carry it: 120 by 90, with
    // the reading of 85 turned into the fraction 0.85.
    const QImage img = drawFace(*face, {120, 90}, state, cache);
    ASSERT_TRUE(meter);
    EXPECT_EQ(meter->size, QSizeF(120, 90));
    EXPECT_DOUBLE_EQ(meter->value, 0.85);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::red)) << "the skin fills the cell";
    EXPECT_EQ(img.pixelColor(119, 89), QColor(Qt::red));
    EXPECT_EQ(face->nextFrameTime(FaceContext(state, cache)), 123.0) << "its frames are the widget's";

    std::optional<BrandClockInputs> clockSkin;
    table.setClock(Brand::Brennhalt, [&](const BrandClockInputs& in) {
        clockSkin = in;
        return std::make_unique<StubFace>(Qt::blue);
    });
    // The caption reaches the skin in capitals, the time zone id exactly as given.
    FaceInputs zone = gauge("clock", "bh_silver", 0, "09:41");
    zone.label = "home";
    zone.timezoneId = "Europe/Berlin";
    drawFace(*SystemMonitorWidgetFace::make(zone, table), {100, 100}, state, cache);
    ASSERT_TRUE(clockSkin);
    EXPECT_EQ(clockSkin->label, "HOME");
    EXPECT_EQ(clockSkin->timezoneId, "Europe/Berlin");

    std::optional<BrandCoreInputs> cores;
    table.setCoreView(Brand::Brennhalt, [&](const BrandCoreInputs& in) {
        cores = in;
        return nullptr;  // declines: nothing drawn
    });
    FaceInputs perCore = gauge("cpu_core", "bh_black", 40);
    perCore.values = std::vector<double> {30, 50};
    // A builder that declines does not make the face itself null. The face exists, draws nothing
    // and leaves the middle pixel transparent; the per-core values and the shorter side, 80, were
    // still handed over.
    const QImage declined = drawFace(*SystemMonitorWidgetFace::make(perCore, table), {100, 80}, state, cache);
    ASSERT_TRUE(cores);
    EXPECT_EQ(cores->values, (std::vector<double> {30, 50}));
    EXPECT_EQ(cores->minDim, 80);
    EXPECT_EQ(declined.pixelColor(50, 40).alpha(), 0);
}

TEST(GaugeFace, PlainLooksPlugInAndFallBackToTheRing)
{
    GaugeLookTable table;
    // The look is settled from the table as it stands when the face is built, so "text" turns into
    // the ring while nothing is plugged in for it.
    const SystemMonitorWidgetFace before(SystemMonitorWidgetView::fromInputs(gauge("cpu", "text", 50, "50%")), table);
    EXPECT_EQ(before.look(), GaugeLook::Ring) << "not built yet: the ring";
    {
        paint::SteppedClock clock;
        FaceState state(clock);
        paint::LayerCache cache;
        // Compares whole images: the fallback must draw just what a row asking for "ring" draws,
        // with no trace of the name it came from.
        EXPECT_EQ(drawFace(before, {100, 100}, state, cache), drawGauge(gauge("cpu", "ring", 50, "50%")));
    }

    std::optional<GaugeLayout> seen;
    // Returns false and changes nothing for a look the widget brings itself; a look still open,
    // such as the text one below, is accepted with true.
    EXPECT_FALSE(table.addPlainLook(GaugeLook::Ring, [](QPainter&, const GaugeLookContext&) {}))
        << "the widget's own looks stay";
    EXPECT_TRUE(table.addPlainLook(GaugeLook::Text, [&](QPainter& p, const GaugeLookContext& c) {
        seen = c.layout;
        p.fillRect(c.layout.box, Qt::green);
    }));
    // A new face is built after the look was added, since the earlier one had already settled on
    // the ring.
    const SystemMonitorWidgetFace after(SystemMonitorWidgetView::fromInputs(gauge("cpu", "text", 50, "50%")), table);
    EXPECT_EQ(after.look(), GaugeLook::Text);
    paint::SteppedClock clock;
    FaceState state(clock);
    paint::LayerCache cache;
    const QImage img = drawFace(after, {140, 100}, state, cache);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->box, QRectF(0, 0, 140, 100));
    // The measure m is the shorter side, 100 of 140 by 100, while the box keeps the full size and
    // so reaches pixel (139, 99).
    EXPECT_EQ(seen->m, 100);
    EXPECT_EQ(seen->alignment, Qt::AlignRight | Qt::AlignBottom);
    EXPECT_EQ(img.pixelColor(139, 99), QColor(Qt::green));
    EXPECT_EQ(state.variant(), "text");
}

TEST(GaugeFace, DrawsWhereTheCellPutsIt)
{
    // A face drawn at an offset lands there, as inside the editor's grid.
    const SystemMonitorWidgetFace face(SystemMonitorWidgetView::fromInputs(gauge("cpu", "tachometer", 50)));
    // The face covers x 100 to 220 and y 50 to 170. The probes at x 90 and 230 lie 10 outside on
    // either side, the one at (110, 150) lies 10 inside the left edge.
    const QImage img = drawFaceAt(face, {300, 200}, QRectF(100, 50, 120, 120));
    EXPECT_EQ(img.pixelColor(90, 100).alpha(), 0);
    EXPECT_EQ(img.pixelColor(110, 150), QColor(13, 15, 20)) << "the bezel's panel";
    EXPECT_EQ(img.pixelColor(230, 100).alpha(), 0);
}
