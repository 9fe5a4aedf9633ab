// The count-up timer: its reading, equality, look choice and label, its
// panels, and its timeline and roll on a stepped clock.
#include "paint/MonotonicClock.h"
#include "paint/Ticker.h"
#include "widgets/FaceCell.h"
#include "widgets/FaceRegistry.h"
#include "widgets/PreviewViews.h"
#include "widgets/clocks/timer/VexorTimerView.h"

#include "paint/Canvas.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrune;
using paint::SteppedClock;
using paint::test::canvas;
using paint::test::render;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

VexorTimerView timer(QString format, double stored = 0, QString label = {})
{
    return {std::nullopt, stored, Qt::white, std::move(format), std::move(label)};
}

QImage draw(const VexorTimerView& t, QSizeF size, double elapsed, double dpr = 1)
{
    return render(int(size.width()), int(size.height()),
                  [&](QPainter& p) { t.paint(p, QRectF(QPointF(0, 0), size), elapsed); }, dpr);
}

bool sameImage(const QImage& a, const QImage& b) { return a == b; }

} // namespace

TEST(VexorTimerReading, RowsFromTheElapsedSeconds)
{
    const struct {
        double elapsed;
        const char* upper;
        const char* lower;
    } cases[] = {
        {0, "00:00", "00:00"},
        {3725.25, "01:02", "05:25"},
        {3725.47, "01:02", "05:46"},  // hundredths truncated from the stored double, never rounded
        {59.999, "00:00", "59:99"},
        {360000, "100:00", "00:00"},  // hours are not wrapped
        // A start still ahead, or no number at all, reads zero.
        {-1.5, "00:00", "00:00"},
        {kNaN, "00:00", "00:00"},
        {kInf, "00:00", "00:00"},
        {-kInf, "00:00", "00:00"},
        // A count of hours wider than the seconds' row shrinks, to half its
        // size, then reads "--".
        {3.6e10, "10000000:00", "00:00"},
        // Past the 64-bit range: the largest count of seconds, whose hours
        // no row has room for.
        {1e300, "--:30", "07:00"},
        {9223372036854775808.0, "--:30", "07:00"},
    };
    for (const auto& c : cases) {
        const TimeStack stack(TimerComponents::of(c.elapsed), 100, paint::FontWeight::Bold);
        EXPECT_EQ(stack.upper().firstText + u':' + stack.upper().secondText, QString::fromLatin1(c.upper))
            << c.elapsed;
        EXPECT_EQ(stack.lower().firstText + u':' + stack.lower().secondText, QString::fromLatin1(c.lower))
            << c.elapsed;
        EXPECT_LE(stack.upper().width(), stack.lower().width() + 0.01) << c.elapsed;
        EXPECT_GE(paint::fontSize(stack.upper().font), 9) << "half of 18 at least, " << c.elapsed;
    }
    EXPECT_EQ(paint::fontSize(TimeStack(TimerComponents::of(360000), 100, paint::FontWeight::Bold).upper().font), 18)
        << "three digits of hours still fit";
    EXPECT_LT(paint::fontSize(TimeStack(TimerComponents::of(3.6e10), 100, paint::FontWeight::Bold).upper().font), 18);
    EXPECT_EQ(TimerComponents::of(1e300).totalSeconds, std::numeric_limits<int64_t>::max());

    // The value handed on (to the brand view) is a finite count, never negative.
    EXPECT_EQ(timer("digital1", kNaN).elapsed(0), 0);
    EXPECT_EQ(timer("digital1", -3).elapsed(0), 0);
    EXPECT_EQ(timer("digital1", 1e300).elapsed(0), 1e300);
    VexorTimerView running = timer("digital1", 5);
    running.startTime = QDateTime::fromSecsSinceEpoch(1'000'000);
    EXPECT_DOUBLE_EQ(running.elapsed(1'000'010), 15) << "started 10 s ago with 5 s stored";
    EXPECT_EQ(running.elapsed(999'990), 0) << "a start 10 s ahead";
    EXPECT_EQ(timer("digital1", 5).elapsed(2e9), 5) << "stopped: the stored time alone";
    running.startTime = QDateTime();
    EXPECT_FALSE(running.isRunning());
    EXPECT_EQ(running.elapsed(2e9), 5) << "a start time that names no moment: stopped";
}

TEST(VexorTimerView, EqualityComparesEveryFieldLabelIncluded)
{
    const VexorTimerView a = timer("digital2", 3, "Oven");
    EXPECT_EQ(a, timer("digital2", 3, "Oven"));
    EXPECT_NE(a, timer("digital2", 3, "Grill")) << "a renamed timer draws its new label";
    EXPECT_NE(a, timer("digital3", 3, "Oven"));
    EXPECT_NE(a, timer("digital2", 3.0000001, "Oven"));
    VexorTimerView colour = a;
    colour.themeColor = Qt::red;
    EXPECT_NE(a, colour);

    VexorTimerView started = a, elsewhere = a;
    started.startTime = QDateTime(QDate(2024, 1, 5), QTime(9, 41), QTimeZone::utc());
    elsewhere.startTime = started.startTime->toTimeZone(QTimeZone("Asia/Tokyo"));
    EXPECT_NE(a, started);
    EXPECT_EQ(started, elsewhere) << "the same moment in another zone";
}

TEST(VexorTimerView, ChoosesItsLookByTheWholeName)
{
    const struct {
        const char* format;
        TimerLook look;
    } cases[] = {
        {"digital_vl_black", TimerLook::Brand}, {"vl_black", TimerLook::Brand},      {"digital_bh_silver", TimerLook::Brand},
        {"bh_black", TimerLook::Brand},         {"digital2", TimerLook::Cyberpunk},  {"digital3", TimerLook::Minimalist},
        {"digital4", TimerLook::RetroLcd},      {"digital5", TimerLook::FlipClock},  {"digital6", TimerLook::Synthwave},
        {"digital7", TimerLook::DotMatrix},     {"digital8", TimerLook::GoldElegance},
        {"digital9", TimerLook::HolographicBlue}, {"digital10", TimerLook::CrtMonospace},
        {"digital1", TimerLook::StandardLed},   {"", TimerLook::StandardLed},        {"VL_BLACK", TimerLook::StandardLed},
        {"digital2 ", TimerLook::StandardLed},  {"Digital2", TimerLook::StandardLed}, {"digital11", TimerLook::StandardLed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VexorTimerView::lookFor(c.format), c.look) << c.format;
    EXPECT_EQ(timer("digital_vl_black").brandTheme(), "vl_black");
    EXPECT_EQ(timer("vl_black").brandTheme(), "vl_black");
    EXPECT_EQ(timer("digital_bh_silver").brandInputs(12, 144).theme, "bh_silver");
    EXPECT_EQ(timer("digital_bh_silver").brandInputs(12, 144).minDim, 144);
}

// The label shows from size 60 on, once: the frame lays it over every look
// but the Vellmore ones, whose frame prints it already.
TEST(VexorTimerView, LabelOnceOverEveryLook)
{
    for (const char* f : {"digital1", "digital2", "digital3", "digital4", "digital5", "digital6", "digital7",
                          "digital8", "digital9", "digital10", "", "nixie", "bh_silver", "digital_bh_black"}) {
        const VexorTimerView t = timer(f, 0, "desk");
        EXPECT_TRUE(t.showsLabel(60)) << f;
        EXPECT_FALSE(t.showsLabel(59.9)) << f;
        EXPECT_FALSE(timer(f).showsLabel(500)) << "empty label: " << f;
    }
    for (const char* f : {"vl_black", "digital_vl_black", "vl_blue", "digital_vl_blue"})
        EXPECT_FALSE(timer(f, 0, "desk").showsLabel(200)) << f;

    // Upper-cased, centred 0.35 x size below the centre, and nowhere else.
    const QImage with = draw(timer("digital1", 0, "desk"), {100, 100}, 0);
    const QImage without = draw(timer("digital1"), {100, 100}, 0);
    EXPECT_TRUE(sameImage(with, draw(timer("digital1", 0, "DESK"), {100, 100}, 0)));
    const QRect labelBand(0, 85 - 8, 100, 16);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (!labelBand.contains(x, y)) {
                ASSERT_EQ(with.pixel(x, y), without.pixel(x, y)) << x << "," << y;
            }
    EXPECT_GT(paint::test::litPixels(with, labelBand), paint::test::litPixels(without, labelBand) + 20);

    // Over a brand look the frame's label is all the frame draws itself.
    EXPECT_GT(paint::test::litPixels(draw(timer("bh_silver", 0, "desk"), {100, 100}, 0)), 20);
    EXPECT_EQ(paint::test::litPixels(draw(timer("vl_blue", 0, "desk"), {100, 100}, 0)), 0);
}

TEST(VexorTimerDotMatrix, PanelMarginsAndWrappedHours)
{
    const DotMatrixLayout at100(100), at200(200);
    EXPECT_DOUBLE_EQ(at100.horizontalMargin, 12);
    EXPECT_DOUBLE_EQ(at100.verticalMargin, 9);
    EXPECT_DOUBLE_EQ(at200.horizontalMargin, 15);
    EXPECT_DOUBLE_EQ(at200.verticalMargin, 12);
    EXPECT_NEAR(at200.column.width(), 159.25, 1e-9);
    EXPECT_NEAR(at200.column.height(), 104, 1e-9);

    const VexorTimerView t = timer("digital7");
    const QImage zero = draw(t, {200, 200}, 0);
    EXPECT_TRUE(sameImage(zero, draw(t, {200, 200}, 360000))) << "100 hours show 00";
    EXPECT_FALSE(sameImage(zero, draw(t, {200, 200}, 3725.5)));

    // The panel's inside, its rounded corner, and a soft shadow beyond its edge.
    const QRectF panel = at200.panel({100, 100});
    const QColor inside = zero.pixelColor(int(panel.left()) + 3, 100);
    EXPECT_EQ(inside.alpha(), 255);
    EXPECT_NEAR(inside.red(), 20, 3);
    EXPECT_NEAR(inside.green(), 5, 3);
    EXPECT_LT(zero.pixelColor(int(panel.left()) + 1, int(panel.top()) + 1).alpha(), 60) << "corner radius 20";
    const int beyond = qAlpha(zero.pixel(int(panel.left()) - 2, 100));
    EXPECT_GT(beyond, 0);
    EXPECT_LT(beyond, 80);
}

TEST(VexorTimerPanels, OnlyTheFlipClockCastsAShadow)
{
    const TimeStack stack(TimerComponents::of(0), 100, paint::FontWeight::Bold);
    const QRectF panel = stack.rect({50, 50}).adjusted(-4, -4, 4, 4);
    const QImage retro = draw(timer("digital4"), {100, 100}, 0);
    const QImage flip = draw(timer("digital5"), {100, 100}, 0);
    const QPoint beside(50, int(panel.top()) - 2);
    EXPECT_EQ(qAlpha(retro.pixel(beside)), 0);
    EXPECT_GT(qAlpha(flip.pixel(beside)), 0);
    // 4 points of panel around the text: opaque panel colour there.
    const QColor lcd = retro.pixelColor(int(panel.left()) + 2, 50);
    EXPECT_EQ(lcd.alpha(), 255);
    EXPECT_NEAR(lcd.green(), int(0.7 * 255), 2);
    EXPECT_EQ(flip.pixelColor(int(panel.left()) + 2, 50), QColor(Qt::black));

    // Neither follows the PAD's colour; Minimalist does.
    VexorTimerView red = timer("digital5");
    red.themeColor = Qt::red;
    EXPECT_TRUE(sameImage(flip, draw(red, {100, 100}, 0)));
    red.format = QStringLiteral("digital3");
    EXPECT_FALSE(sameImage(draw(timer("digital3"), {100, 100}, 0), draw(red, {100, 100}, 0)));
}

namespace {

// A timer cell on a stepped clock: the ticker serves its frames when the
// test steps time and calls fireDue().
struct TimerCell {
    SteppedClock clock;
    paint::Ticker ticker {clock};
    paint::LayerCache cache;
    QImage image = canvas(120, 120);
    std::vector<double> painted;  // the clock at each paint
    FaceCell cell {[this] { paint(); }, ticker, FaceRegistry::shared(), cache};

    void paint()
    {
        image.fill(Qt::transparent);
        QPainter p(&image);
        cell.paint(p, QRectF(0, 0, 120, 120));
        painted.push_back(clock.now());
    }
    void step(double seconds)
    {
        clock.advance(seconds);
        ticker.fireDue();
    }
    QString lowerRow() const
    {
        FaceState& s = const_cast<FaceCell&>(cell).state();
        return s.roll("time.lower.first").text() + u':' + s.roll("time.lower.second").text();
    }
};

FaceInputs timerInputs(double stored, std::optional<QDateTime> start = std::nullopt, QString format = "digital1")
{
    FaceInputs in;
    in.format = std::move(format);
    in.storedTime = stored;
    in.startTime = std::move(start);
    return in;
}

} // namespace

TEST(VexorTimerTimeline, NoFramesWhileStopped)
{
    TimerCell t;
    t.cell.setFace(views::VexorTimer, timerInputs(42));
    t.paint();
    EXPECT_EQ(t.cell.requestedFrame(), paint::kNoFrame);
    t.step(1);
    EXPECT_EQ(t.painted.size(), 1u);
    EXPECT_EQ(t.ticker.framesFired(), 0);
}

TEST(VexorTimerTimeline, RunningFramesAtLeastFiftyMillisecondsApart)
{
    TimerCell t;
    // 10.505 s ago on the ticker's clock, so no rounding brings it near a hundredth.
    const double startWall = paint::wallSecondsAt(t.clock.now()) - 10.505;
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(startWall * 1000)));
    t.cell.setFace(views::VexorTimer, timerInputs(5, start));
    t.paint();
    EXPECT_EQ(t.lowerRow(), "15:50") << "5 s stored, started 10.505 s ago";
    EXPECT_NEAR(t.cell.requestedFrame(), t.clock.now() + paint::kTimerFrameInterval, 0.0025);

    // Uneven steps, some far shorter than a frame.
    for (double dt : {0.004, 0.013, 0.02, 0.03, 0.049, 0.001, 0.07, 0.016, 0.016, 0.016, 0.2, 0.05})
        t.step(dt);
    ASSERT_GT(t.painted.size(), 4u);
    for (size_t i = 1; i < t.painted.size(); ++i)
        EXPECT_GE(t.painted[i] - t.painted[i - 1], paint::kTimerFrameInterval - 1e-9) << i;

    t.step(1.015);
    EXPECT_EQ(t.lowerRow(), "17:00") << "the reading follows the ticker's clock, 1.5 s on";

    // Stopped again: no more frames.
    t.cell.setInputs(timerInputs(17));
    t.paint();
    const size_t frames = t.painted.size();
    t.step(0.5);
    EXPECT_EQ(t.painted.size(), frames);
}

TEST(VexorTimerTimeline, AChangedReadingRollsForFiftyMilliseconds)
{
    TimerCell t;
    t.cell.setFace(views::VexorTimer, timerInputs(5.5));
    t.paint();
    const QImage before = t.image;
    t.cell.setInputs(timerInputs(5.75));
    t.paint();
    paint::NumericRoll& roll = t.cell.state().roll("time.lower.second");
    EXPECT_EQ(roll.progress(), 0);
    EXPECT_EQ(t.cell.requestedFrame(), t.clock.now()) << "a roll wants frames";

    t.clock.advance(0.025);
    EXPECT_NEAR(roll.progress(), 0.5, 1e-9);
    t.paint();
    const QImage half = t.image;
    t.clock.advance(0.025);
    t.paint();
    EXPECT_FALSE(roll.isAnimating());
    EXPECT_EQ(t.cell.requestedFrame(), paint::kNoFrame);
    const QImage after = t.image;
    EXPECT_FALSE(sameImage(half, before));
    EXPECT_FALSE(sameImage(half, after));
    EXPECT_FALSE(sameImage(before, after));

    // At rest it is the picture a fresh cell draws.
    TimerCell fresh;
    fresh.cell.setFace(views::VexorTimer, timerInputs(5.75));
    fresh.paint();
    EXPECT_TRUE(sameImage(after, fresh.image));

    // Dot Matrix does not roll.
    t.cell.setInputs(timerInputs(6, std::nullopt, "digital7"));
    t.paint();
    EXPECT_EQ(t.cell.requestedFrame(), paint::kNoFrame);
}

TEST(VexorTimerTimeline, ARunningFrameLooksLikeTheStillReading)
{
    // A running frame is laid together from kept pieces; it must still be
    // the picture of its reading, in every look.
    for (const char* format : {"digital1", "digital2", "digital3", "digital4", "digital5", "digital6", "digital7",
                               "digital8", "digital9", "digital10"}) {
        TimerCell running;
        const double startWall = paint::wallSecondsAt(running.clock.now()) - 10.505;
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(startWall * 1000)));
        running.cell.setFace(views::VexorTimer, timerInputs(5, start, format));
        running.paint();
        running.step(0.06);  // a second frame, from pieces kept by the first
        if (QString(format) != "digital7") {  // no rolls to read
            ASSERT_EQ(running.lowerRow(), "15:56") << format;
        }

        TimerCell still;
        still.cell.setFace(views::VexorTimer, timerInputs(15.565, std::nullopt, format));
        still.paint();
        EXPECT_LE(paint::test::maxDifference(running.image, still.image), 8) << format;
    }
}
