// The Brennhalt clock: its hands, face and the moment it shows, in the
// computer's zone (Asia/Tokyo here) and others, checked against the C
// library's own zone code; and the brand clocks' timer, which ticks only
// while shown.
#include "../ComputerInTokyo.h"
#include "../MeterProbe.h"

#include "paint/Canvas.h"

#include "core/PreviewDate.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/Ticker.h"
#include "widgets/FaceCell.h"
#include "widgets/meters/BrandClockTime.h"
#include "widgets/meters/brennhalt/SystemMonitorBrennhaltClockView.h"
#include "widgets/meters/vellmore/SystemMonitorVellmoreClockView.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <optional>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Follows a moment from a date and an optional zone to wall time, to hand angles, to hands with
// lengths and widths, and at last to pixels sampled from a rendered image. Angles and sizes are
// compared with numbers worked out by hand, pictures with colours at chosen points. The tests that
// turn a date into local time run on the Tokyo fixture, while the part tests pass their own time
// or angles. The last test drives two clock faces through a FaceCell with a stepped clock, so
// ticks come when the test fires them and no real time passes.
constexpr double kPi = std::numbers::pi;

// Takes its zone from ComputerInTokyo; a test that expects 9:41 from nineFortyOne() without naming
// a zone needs this fixture, since the same instant is 00:41 in UTC.
class BrennhaltClockTime : public ComputerInTokyo {};

// What `date` says the wall time of an instant is under TZ=zone.
QString wallTimeFromDate(const QDateTime& instant, const QString& zone)
{
    // TZ is set in a copy of the environment handed to the child, so this process keeps its own
    // zone and the code under test is not swayed by the check.
    QProcess date;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", zone);
    date.setProcessEnvironment(env);
    // The leading @ makes `date` read whole seconds since the epoch, so no zone enters on the way
    // in; any milliseconds of the instant are dropped.
    date.start("date", {"-d", "@" + QString::number(instant.toSecsSinceEpoch()), "+%H:%M:%S"});
    // A `date` that cannot start or runs past ten seconds gives an empty string, which the
    // caller's length check turns into a failure.
    if (!date.waitForFinished(10000))
        return {};
    return QString::fromLatin1(date.readAllStandardOutput()).trimmed();
}

// Every channel of two images within tolerance.
bool sameImage(const QImage& a, const QImage& b) { return a == b; }

} // namespace

TEST_F(BrennhaltClockTime, HandsShowThePreviewMomentInThePadsZone)
{
    // Angles are in degrees clockwise from noon. At 9:41 the hour hand stands at 9 * 30 + 41 * 0.5
    // = 290.5 and the minute hand at 41 * 6 = 246.
    struct Case {
        std::optional<QString> zone;
        double hour, minute;
    };
    // Zones are matched exactly, case included: "utc" falls back to Tokyo's 290.5 where "UTC"
    // gives 20.5. Kolkata's half-hour offset moves the minute hand too, to 11 * 6 = 66, which a
    // zone handled in whole hours would miss.
    const Case cases[] = {
        {std::nullopt, 290.5, 246},
        {QStringLiteral("Local"), 290.5, 246},
        {QStringLiteral("UTC"), 20.5, 246},          // 00:41
        {QStringLiteral("Asia/Kolkata"), 185.5, 66}, // 06:11
        // Not keywords, no zones: the computer's.
        {QStringLiteral("utc"), 290.5, 246},
        {QStringLiteral("local"), 290.5, 246},
        {QStringLiteral("Tokyo"), 290.5, 246},
        {QStringLiteral("Foo/Bar"), 290.5, 246},
        {QStringLiteral("../zoneinfo/UTC"), 290.5, 246},
        {QString(), 290.5, 246},
    };
    for (const Case& c : cases) {
        const BrandClockTime t = BrandClockTime::of(nineFortyOne(), c.zone);
        const std::string name = c.zone.value_or("(none)").toStdString();
        EXPECT_NEAR(t.hourAngle(), c.hour, 1e-9) << name;
        EXPECT_NEAR(t.minuteAngle(), c.minute, 1e-9) << name;
        EXPECT_EQ(t.secondAngle(), 0) << name;
    }
    // A part of a second sweeps the second hand; the hour and minute move between marks.
    const BrandClockTime t = BrandClockTime::of(nineFortyOne().addMSecs(30250), std::nullopt);
    // 30250 ms past 9:41:00 puts the second hand at 30.25 * 6 = 181.5. The other two hands count
    // whole seconds: the minute hand stands at 41.5 * 6 = 249 and the hour hand at 290.75, with
    // the quarter second left out of both.
    EXPECT_NEAR(t.secondAngle(), 30.25 * 6, 1e-9);
    EXPECT_NEAR(t.minuteAngle(), (41 + 30 / 60.0) * 6, 1e-9);
    EXPECT_NEAR(t.hourAngle(), (9 + 41 / 60.0 + 30 / 3600.0) * 30, 1e-9);
    EXPECT_EQ(BrandClockTime::of(QDateTime(), std::nullopt), BrandClockTime {}) << "an invalid moment reads midnight";

    // The view reads the process's preview moment, never the time of day.
    const SystemMonitorBrennhaltClockView view {"CLOCK", "bh_black", {200, 100}, QStringLiteral("UTC")};
    // The expected value is built from a QTimeZone and the view's from the string "UTC", so this
    // also holds the two ways of naming a zone to the same result.
    EXPECT_EQ(view.time(), BrandClockTime::of(previewReferenceDate(), QTimeZone::utc()));
}

TEST_F(BrennhaltClockTime, SummerAndWinterInNewYorkAgreeWithDate)
{
    // One instant in summer time, one in winter time, and one half an hour after the clocks go
    // forward: on 8 March 2026 New York jumps at 07:00Z, so 07:30Z reads 03:30:00 and not
    // 02:30:00.
    for (const char* iso : {"2026-07-01T13:41:07Z", "2026-01-15T13:41:07Z", "2026-03-08T07:30:00Z"}) {
        const QDateTime instant = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
        ASSERT_TRUE(instant.isValid());
        const QString expected = wallTimeFromDate(instant, "America/New_York");
        // HH:MM:SS is eight characters; an empty answer from `date` stops the test here instead of
        // being compared as a time.
        ASSERT_EQ(expected.size(), 8) << iso;
        const BrandClockTime t = BrandClockTime::of(instant, QStringLiteral("America/New_York"));
        EXPECT_EQ(QString::asprintf("%02d:%02d:%02d", t.hour, t.minute, t.second), expected) << iso;
    }
}

TEST(BrennhaltClockParts, HandsScaleAndFloorsOfTheTable)
{
    // 200 x 100: F 71.276, R 35.638.
    const SystemMonitorBrennhaltClockView clock {"CLOCK", "bh_silver", {200, 100}, std::nullopt};
    const BrandClockTime t {9, 41, 0, 0};
    // The height limits the meter here: 0.865 * 100 = 86.5 across, of which 0.824 is the face,
    // 71.276.
    EXPECT_NEAR(clock.geometry().faceDiameter, 71.276, 1e-9);
    const BrennhaltClockHand hour = clock.hourHand(t), minute = clock.minuteHand(t);
    const BrennhaltSecondHand second = clock.secondHand(t);
    // The lengths are shares of R 35.638: 0.52 for the hour hand, 0.78 for the minute hand, 0.74
    // for the second hand, 0.18 for its tail and 0.08 for the cap.
    EXPECT_NEAR(hour.length, 18.53176, 1e-9);
    EXPECT_DOUBLE_EQ(hour.width, 2.6);
    EXPECT_NEAR(minute.length, 27.79764, 1e-9);
    EXPECT_DOUBLE_EQ(minute.width, 1.8);
    EXPECT_NEAR(second.length, 26.37212, 1e-9);
    EXPECT_NEAR(second.counterLength, 6.41484, 1e-9);
    EXPECT_NEAR(clock.capRadius(), 2.85104, 1e-9);
    // Hands carry radians while BrandClockTime gives degrees, so the conversion belongs between
    // the two.
    EXPECT_NEAR(hour.angle, 290.5 * kPi / 180, 1e-12);
    EXPECT_EQ(hour.pivot, QPointF(35.638, 35.638));
    // In a square the width is the limit: 120 * 0.908 * 0.865 = 94.2504.
    EXPECT_NEAR(SystemMonitorBrennhaltClockView({"", "bh_black", {120, 120}, std::nullopt}).geometry().meterDiameter,
                94.2504, 1e-9);

    EXPECT_DOUBLE_EQ((BrennhaltClockHand {{10, 10}, 20, 2, Qt::black, 0}).tipWidth(), 0.8);
    EXPECT_DOUBLE_EQ((BrennhaltClockHand {{10, 10}, 20, 8, Qt::black, 0}).tipWidth(), 2);
    const BrennhaltSecondHand thin {{50, 50}, 40, 10, Qt::red, 0};
    EXPECT_DOUBLE_EQ(thin.shaftWidth(), 0.9);
    EXPECT_DOUBLE_EQ(thin.halfWidth(), 0.45);
    EXPECT_DOUBLE_EQ(thin.tipHalfWidth(), 0.5);
    // At angle 0 the path runs from 50 - 40 = 10 at the tip to 50 + 10 = 60 at the tail. The box
    // is 1.8 wide, twice the 0.9 shaft and more than the tip's 2 * 0.5 = 1.
    const QRectF tail = thin.path().boundingRect();
    EXPECT_NEAR(tail.width(), 1.8, 1e-12) << "the tail's end is the widest";
    EXPECT_NEAR(tail.top(), 10, 1e-12);
    EXPECT_NEAR(tail.bottom(), 60, 1e-12);

    const BrennhaltFullClockScaleCanvas s100 {100, true, "clock"};
    EXPECT_NEAR(s100.markLength(0), 4.75, 1e-12);
    EXPECT_NEAR(s100.markLength(1), 2.25, 1e-12);
    // A mark's outer end lies 40.5 from the centre and its inner end 4.75 further in, the same
    // length as mark 0; mark 1 is a short one of 2.25.
    EXPECT_NEAR(QLineF(QPointF(50, 50), s100.markLine(5).p1()).length(), 35.75, 1e-9);
    EXPECT_NEAR(QLineF(QPointF(50, 50), s100.markLine(5).p2()).length(), 40.5, 1e-9);
    // Three widths, by position: 45 is a quarter, 25 a five-minute mark, 26 a plain minute.
    EXPECT_EQ(BrennhaltFullClockScaleCanvas::markWidth(45), 1.5);
    EXPECT_EQ(BrennhaltFullClockScaleCanvas::markWidth(25), 1.1);
    EXPECT_EQ(BrennhaltFullClockScaleCanvas::markWidth(26), 0.6);
    EXPECT_NEAR(s100.numeralCenter(3).x(), 80, 1e-9);
    EXPECT_NEAR(s100.numeralCenter(12).y(), 20, 1e-9);
    // 6 is a larger numeral than 7; on the 40 dial below, 12 and 1 show the same two classes.
    EXPECT_NEAR(s100.numeralSize(6), 6.0, 1e-12);
    EXPECT_NEAR(s100.numeralSize(7), 4.9, 1e-12);
    EXPECT_TRUE(s100.showsLabel());
    EXPECT_NEAR(s100.labelSize(), 9.0, 1e-12);
    EXPECT_EQ(s100.labelCenter(), QPointF(50, 69));
    const BrennhaltFullClockScaleCanvas s40 {40, false, "clock"};
    // Shrunk in proportion from the 100 dial these would be 2.4 and 1.96, too small to read, so
    // the sizes stop at a floor.
    EXPECT_DOUBLE_EQ(s40.numeralSize(12), 5.0);
    EXPECT_DOUBLE_EQ(s40.numeralSize(1), 4.2);
    EXPECT_FALSE(s40.showsLabel()) << "r 20 is below 28";
    EXPECT_TRUE((BrennhaltFullClockScaleCanvas {56, false, "clock"}).showsLabel()) << "r 28 draws it";
    EXPECT_FALSE((BrennhaltFullClockScaleCanvas {200, false, ""}).showsLabel());
}

TEST(BrennhaltClockParts, HandsTurnAboutTheirPivotAndCastShadowsDownRight)
{
    paint::LayerCache cache;
    // A broad hand, 40 long, about (50, 50).
    auto hand = [&](double angle) {
        // The canvas starts clear, so alpha alone tells hand and shadow from nothing.
        return renderMeter({100, 100}, [&](QPainter& p) {
            BrennhaltClockHand {{50, 50}, 40, 8, Qt::black, angle}.paint(p, cache);
        });
    };
    const QImage up = hand(0), east = hand(kPi / 2), west = hand(3 * kPi / 2), down = hand(kPi);
    EXPECT_GT(colourAt(up, {50, 30}).alpha(), 200) << "at 0 straight up";
    // The hand has no tail, so the side opposite its tip stays empty.
    EXPECT_EQ(colourAt(up, {50, 70}).alpha(), 0);
    EXPECT_GT(colourAt(east, {70, 50}).alpha(), 200) << "a quarter turn to 3 o'clock";
    EXPECT_EQ(colourAt(east, {50, 30}).alpha(), 0);
    // The shadow falls the same way on the screen whatever the turn.
    // 20 out the hand is 4.6 wide; 3 points off its axis lies only shadow.
    EXPECT_GT(colourAt(east, {70, 53}).alpha(), colourAt(east, {70, 47}).alpha() + 30) << "below, not above";
    // West and down are the telling cases: a shadow that turned along with the hand would still
    // fall right at 0 and below at a quarter turn, but above the west hand and left of the one
    // pointing down.
    EXPECT_GT(colourAt(west, {30, 53}).alpha(), colourAt(west, {30, 47}).alpha() + 30);
    EXPECT_GT(colourAt(down, {53, 70}).alpha(), colourAt(down, {47, 70}).alpha() + 30) << "right, not left";
    EXPECT_GT(colourAt(up, {53, 30}).alpha(), colourAt(up, {47, 30}).alpha() + 30);

    // A pivot that is not finite must leave the canvas blank for both kinds of hand.
    for (QPointF bad : {QPointF(std::nan(""), 5), QPointF(HUGE_VAL, 5)}) {
        const QImage none = renderMeter({20, 20}, [&](QPainter& p) {
            BrennhaltClockHand {bad, 5, 2, Qt::black, 0}.paint(p, cache);
            BrennhaltSecondHand {bad, 5, 1, Qt::black, 0}.paint(p, cache);
        });
        EXPECT_EQ(paint::test::litPixels(none), 0);
    }
    const QImage none = renderMeter({20, 20}, [&](QPainter& p) {
        BrennhaltClockHand {{0, 0}, 5, 2, Qt::black, 1}.paint(p, cache);  // a pivot at the origin is no fault
        BrennhaltClockHand {{10, 10}, 0, 2, Qt::black, 1}.paint(p, cache);
        BrennhaltClockHand {{10, 10}, 5, 2, Qt::black, std::nan("")}.paint(p, cache);
    });
    // The hand at the origin is 5 long and cannot reach (10, 10), so this pixel speaks for the
    // other two alone: neither a zero length nor an angle that is not a number draws.
    EXPECT_EQ(colourAt(none, {10, 10}).alpha(), 0);
}

TEST_F(BrennhaltClockTime, ClockAt300InPixels)
{
    // The scale's numerals and label are text, so the fonts have to be in place before the first
    // rendering.
    paint::ensureFontsLoaded();
    paint::LayerCache cache;
    const SystemMonitorBrennhaltClockView clock {"CLOCK", "bh_black", {300, 300}, std::nullopt};
    const BrandClockTime t = BrandClockTime::of(nineFortyOne(), std::nullopt);
    const QImage img = renderMeter({300, 300}, [&](QPainter& p) { clock.paint(p, t, cache); });
    // The sample lies 28.4 left of and 10.6 above the centre, about 30 out at 290.5 degrees, well
    // within the hour hand's 50. Its mirror at 69.5 degrees is clear of every hand.
    EXPECT_LT(luma(colourAt(img, {121.6, 139.4})), 0.25) << "the hour hand towards 9:41";
    EXPECT_TRUE(isBacklit(colourAt(img, {178.4, 139.4}))) << "the face at its mirror";
    EXPECT_GT(luma(colourAt(img, {178.4, 139.4})), 0.4);
    EXPECT_TRUE(isCopper(colourAt(img, {150, 150}))) << "the copper cap on the pivot";
    const QPointF second = fromNoon({150, 150}, 60, 0);
    EXPECT_TRUE(colourAt(img, second).red() > 2 * colourAt(img, second).green()) << "the red second hand at 12";
    // The cheek is 0.046 * 300 = 13.8 wide, so x 6.9 is the middle of the left one.
    EXPECT_TRUE(isCopper(colourAt(img, {6.9, 150})));

    // "silver" counts anywhere within the format's text, not just as a whole word or an ending.
    const QImage silver = renderMeter({300, 300}, [&](QPainter& p) {
        SystemMonitorBrennhaltClockView {"CLOCK", "xsilverx", {300, 300}, std::nullopt}.paint(p, t, cache);
    });
    EXPECT_GT(colourAt(silver, {178.4, 139.4}).red(), colourAt(img, {178.4, 139.4}).red() + 40) << "lime, not emerald";
    const QImage caps = renderMeter({300, 300}, [&](QPainter& p) {
        SystemMonitorBrennhaltClockView {"CLOCK", "BH_SILVER", {300, 300}, std::nullopt}.paint(p, t, cache);
    });
    EXPECT_EQ(caps, img) << "no \"silver\" in capitals: the black look";
    for (QSizeF bad : {QSizeF(0, 0), QSizeF(0, 50), QSizeF(std::nan(""), 10)}) {
        const QImage none = renderMeter({50, 50}, [&](QPainter& p) {
            SystemMonitorBrennhaltClockView {"CLOCK", "bh_black", bad, std::nullopt}.paint(p, t, cache);
        });
        EXPECT_EQ(paint::test::litPixels(none), 0);
    }
}

TEST(BrandClockTimer, TicksTenTimesASecondOnlyWhileShownAndTheHandsStand)
{
    // Each row carries the view's own accessor, because the timer sits in the cell's FaceState and
    // the two faces keep theirs apart.
    struct Clock {
        const char* face;
        const char* format;
        paint::TickTimer& (*timer)(FaceState&);
    };
    for (const Clock& c : {Clock {"meters.brennhaltClock", "bh_silver", &SystemMonitorBrennhaltClockView::timer},
                           Clock {"meters.vellmoreClock", "vl_blue", &SystemMonitorVellmoreClockView::timer}}) {
        SCOPED_TRACE(c.face);
        paint::SteppedClock clock;
        paint::Ticker ticker(clock);
        paint::LayerCache cache;
        int repaints = 0;
        FaceCell cell([&] { ++repaints; }, ticker, FaceRegistry::shared(), cache);
        FaceInputs in;
        in.format = QString::fromLatin1(c.format);
        in.label = QStringLiteral("CLOCK");
        cell.setFace(QString::fromLatin1(c.face), in);
        QImage img(144, 144, QImage::Format_ARGB32_Premultiplied);
        // Filling with black first keeps an earlier painting from showing through; the painter
        // ends with the lambda, before the image is read.
        auto paintCell = [&] {
            img.fill(Qt::black);
            QPainter p(&img);
            EXPECT_TRUE(cell.paint(p, QRectF(0, 0, 144, 144)));
        };
        paintCell();
        const QImage first = img.copy();
        // Fetched after the first painting, which is what sets the timer running.
        paint::TickTimer& timer = c.timer(cell.state());
        EXPECT_TRUE(timer.isRunning());
        // Stepping to exactly the scheduled time makes each pass one tick: 20 passes at 0.1 s are
        // two seconds.
        for (int i = 0; i < 20; ++i) {
            clock.set(ticker.scheduledTime());
            ticker.fireDue();
        }
        EXPECT_EQ(timer.tickCount(), 20) << "two seconds at 10 Hz";
        EXPECT_NEAR(timer.lastTick(), clock.now(), 1e-9) << "now is the latest tick";
        EXPECT_EQ(repaints, 0) << "a tick asks for no frame";
        EXPECT_EQ(cell.requestedFrame(), paint::kNoFrame);
        paintCell();
        // Ticks leave the cell's picture valid, so painting again just copies it.
        EXPECT_TRUE(cell.lastPaintWasCopy());
        cell.setInputs(in);  // drawn again from scratch: the hands have not moved
        // A second cell has no picture of its own to copy, so it must draw the face afresh two
        // seconds later and still match the first image.
        FaceCell other([] {}, ticker, FaceRegistry::shared(), cache);
        other.setFace(QString::fromLatin1(c.face), in);
        QImage again(144, 144, QImage::Format_ARGB32_Premultiplied);
        again.fill(Qt::black);
        {
            QPainter p(&again);
            other.paint(p, QRectF(0, 0, 144, 144));
        }
        EXPECT_TRUE(sameImage(again, first));

        // Both cells share the ticker, and either one left visible would keep it scheduled.
        cell.setVisible(false);
        other.setVisible(false);
        EXPECT_FALSE(ticker.isScheduled()) << "hidden: no timer runs";
        const qint64 ticks = timer.tickCount();
        // Five seconds is time for fifty ticks, yet the count must stand.
        clock.advance(5);
        ticker.fireDue();
        EXPECT_EQ(timer.tickCount(), ticks);
        cell.setVisible(true);
        EXPECT_TRUE(timer.isRunning());
        // With this tolerance the next tick may lie anywhere from now to 0.2 s ahead; the other
        // cell is still hidden, so the schedule is this cell's.
        EXPECT_NEAR(ticker.scheduledTime() - clock.now(), 0.1, 0.1 + 1e-9);
    }
}
