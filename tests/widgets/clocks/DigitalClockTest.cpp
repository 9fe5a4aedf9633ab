// The digital clock: its texts and zone codes against the C library with
// the computer in Berlin, its look choice and label, and the pixels of the
// Flip Clock card, Holographic Blue's blending and the CRT scan lines.
#include "paint/Effects.h"
#include "paint/Palette.h"
#include "widgets/clocks/digital/DigitalClockView.h"

#include "ZoneProbe.h"
#include "paint/Canvas.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <map>

using namespace kestrune;
using paint::test::render;

namespace {

// Stands for a missing zone in the child's output, where std::nullopt could not be told from the
// empty id "". The same spelling appears in kZoneIds and in the expected cases, so all three must
// change together.
const QString kAbsent = QStringLiteral("<absent>");
// The child prints one row for each entry and the parent checks that count. An id used in the
// expected cases must also be listed here, or rows.at() throws. The order is free, because rows
// are looked up by id.
const char* const kZoneIds[] = {"Asia/Tokyo", "America/Argentina/Buenos_Aires", "UTC", "Local", "Europe/Xy",
                                "Mars/Olympus", "Europe/Berlin", "Europe/London", "", "<absent>"};

// The moment is fixed at 11:11:11 UTC and shown in UTC by default, so the pictures do not depend
// on the computer's zone. The scan line test relies on the digits being ones: their upright stems
// give it a solid column of pixels to measure.
DigitalClockView clock(QString format, QString label = {}, std::optional<QString> zone = QStringLiteral("UTC"))
{
    return {QDateTime(QDate(2024, 1, 5), QTime(11, 11, 11), QTimeZone::utc()), Qt::white, std::move(format),
            std::move(label), std::move(zone)};
}

// The background goes down before the clock, so a look that blends with what lies beneath it can
// be tested on white, grey or black. With a dpr above 1 the image has that many pixels to a point,
// and callers must scale their coordinates.
QImage draw(const DigitalClockView& c, int w, int h, QColor background = Qt::transparent, double dpr = 1)
{
    return render(w, h, [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, w, h), background);
        c.paint(p, QRectF(0, 0, w, h));
    }, dpr);
}

} // namespace

// The child's half of DigitalClock.TextsAndCodesAgreeWithTheCLibrary.
TEST(DigitalClockProbe, Print)
{
    // The variable splits the two halves: the child runs this probe and skips the comparison
    // below, which keeps it from starting a child of its own.
    if (qEnvironmentVariableIsEmpty(test::kProbeOutput))
        GTEST_SKIP() << "runs only as the child of DigitalClock.TextsAndCodesAgreeWithTheCLibrary";
    // The editor's preview moment on 5 January: 09:41:00 on the computer.
    const QDateTime moment(QDate(2024, 1, 5), QTime(9, 41), QTimeZone::systemTimeZone());
    // The moment travels as epoch seconds, so the parent asks the C library about this very
    // instant whatever zone the parent itself runs in.
    QStringList lines {"moment\t" + QString::number(moment.toSecsSinceEpoch())};
    for (const char* raw : kZoneIds) {
        const QString id = QString::fromUtf8(raw);
        // An absent zone and an empty one are different inputs to the view, so only the marker
        // becomes std::nullopt and "" is passed on as it is.
        const DigitalClockView v {moment, Qt::white, "digital1", "", id == kAbsent ? std::nullopt : std::optional(id)};
        // The id comes first and five fields follow: date, hours and minutes, seconds, zone code
        // and the number of texts in the column. An empty code still keeps its place between two
        // tabs.
        lines << QStringList {id, v.dateString(), v.timeString("HH:mm"), v.timeString("ss"), v.zoneAbbreviation(),
                              QString::number(v.clockTexts(100, paint::FontWeight::Bold, paint::FontDesign::Monospaced).size())}
                     .join('\t');
    }
    ASSERT_TRUE(test::writeProbeLines(lines));
}

TEST(DigitalClock, TextsAndCodesAgreeWithTheCLibrary)
{
    if (!qEnvironmentVariableIsEmpty(test::kProbeOutput))
        GTEST_SKIP() << "the probe does not run the cases";
    const QStringList lines = test::runProbeChild("Europe/Berlin", "DigitalClockProbe.Print");
    // One line for the moment and one for each id. This has to stop the test, since lines[0] is
    // read next.
    ASSERT_EQ(lines.size(), qsizetype(std::size(kZoneIds) + 1));
    const qint64 moment = lines[0].section('\t', 1).toLongLong();
    std::map<QString, QStringList> rows;
    for (const QString& line : lines.mid(1)) {
        QStringList f = line.split('\t');
        // takeFirst() removes the id before the assignment copies f, so the stored row holds only
        // the five fields after it.
        rows[f.takeFirst()] = f;
    }
    // zoneShown is the zone whose time the clock must show, and code the label it must carry.
    // Berlin stands wherever the id names no usable zone, because the clock then falls back to the
    // computer's time.
    const struct {
        const char* id;
        const char* zoneShown;
        const char* code;
    } cases[] = {
        {"Asia/Tokyo", "Asia/Tokyo", "TYO"},
        {"America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires", "BUE"},
        {"UTC", "UTC", "UTC"},
        {"Local", "Europe/Berlin", "LOC"},
        {"Europe/Xy", "Europe/Berlin", ""},     // no such zone, and too short a place
        {"Mars/Olympus", "Europe/Berlin", ""},  // no such zone: the computer's time, not labelled OLY
        {"Europe/Berlin", "Europe/Berlin", ""}, // the computer's own zone
        {"Europe/London", "Europe/London", "LON"},
        {"", "Europe/Berlin", ""},
        {"<absent>", "Europe/Berlin", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QStringList got = rows.at(QString::fromUtf8(c.id));
        ASSERT_EQ(got.size(), 5);
        // The C library answers in one string such as "Jan 5|17:41|00". If it gives no answer,
        // value(0) is empty and splits into a single part, so the size check fails before want[1]
        // is read.
        const QStringList want = test::dateOracle(c.zoneShown, {moment}, "%b %-d|%H:%M|%S").value(0).split('|');
        ASSERT_EQ(want.size(), 3);
        EXPECT_EQ(got[0], want[0].toUpper());
        EXPECT_EQ(got[1], want[1]);
        EXPECT_EQ(got[2], want[2]);
        EXPECT_EQ(got[3], QString::fromUtf8(c.code));
        // An empty code begins with its terminating zero, so the condition picks three rows for it
        // and four otherwise.
        EXPECT_EQ(got[4], QString::number(*c.code ? 4 : 3)) << "the column has a fourth row only with a code";
    }
    // A worked value that does not lean on the C library: 09:41 in Berlin in January is 08:41 UTC,
    // which is 17:41 in Tokyo.
    EXPECT_EQ(rows.at("Asia/Tokyo").mid(0, 4), QStringList({"JAN 5", "17:41", "00", "TYO"}));
}

TEST(DigitalClock, ChoosesTheLookByTheWholeNameAndLabelsOnlyTheDefault)
{
    // Another case, a longer name, an empty one and a trailing space all fall back to the default
    // look, so neither prefix matching nor trimming may creep in.
    for (const char* f : {"Digital2", "digital11", "", "digital1", "digital2 "})
        EXPECT_EQ(DigitalClockView::lookFor(f), DigitalClockLook::StandardLed) << f;
    EXPECT_EQ(DigitalClockView::lookFor("digital7"), DigitalClockLook::DotMatrix);
    EXPECT_EQ(DigitalClockView::lookFor("digital10"), DigitalClockLook::CrtMonospace);

    // The limit of 60 is inclusive, and an empty label stays hidden at any size tried here.
    EXPECT_TRUE(clock("digital1", "desk").showsLabel(60));
    EXPECT_FALSE(clock("digital1", "desk").showsLabel(59.9));
    EXPECT_FALSE(clock("digital1").showsLabel(100));
    for (int k = 2; k <= 10; ++k)
        EXPECT_FALSE(clock(QStringLiteral("digital%1").arg(k), "desk").showsLabel(100)) << k;

    // DESK at 10 points, centred 35 points below the centre, nothing else changed.
    const QImage with = draw(clock("", "desk"), 100, 100), without = draw(clock(""), 100, 100);
    EXPECT_EQ(with, draw(clock("", "DESK"), 100, 100));
    // The centre at 50 plus 35 gives 85. Seven rows either side leave some slack around a 10-point
    // font.
    const QRect band(0, 85 - 7, 100, 14);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (!band.contains(x, y)) {
                ASSERT_EQ(with.pixel(x, y), without.pixel(x, y)) << x << "," << y;
            }
    // Grows to the box around the pixels the label changed. It starts null, and uniting a null
    // rectangle with a pixel gives just that pixel.
    QRect ink;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = 0; x < 100; ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    EXPECT_NEAR(ink.center().x(), 50, 1.5);
    EXPECT_NEAR(ink.center().y(), 85, 2);
    EXPECT_LE(ink.height(), 10) << "capitals of a 10-point font";
    EXPECT_EQ(draw(clock("digital2", "desk"), 100, 100), draw(clock("digital2"), 100, 100));
}

TEST(DigitalClock, FlipClockCardHasTwoShadesAndAFold)
{
    // The samples at x = 12 lie on the card but left of the digits. Alpha 128 is half of 255 and
    // 153 is 0.6 of it, with one step allowed for rounding.
    const QImage img = draw(clock("digital5"), 200, 100);
    EXPECT_NEAR(qAlpha(img.pixel(12, 20)), 128, 1);
    EXPECT_NEAR(qAlpha(img.pixel(12, 80)), 153, 1);
    EXPECT_EQ(qAlpha(img.pixel(12, 50)), 0) << "the fold between the halves";
    EXPECT_EQ(qRed(img.pixel(12, 20)), 0);
    EXPECT_EQ(qAlpha(img.pixel(2, 50)), 0) << "inset 5 points";
}

TEST(DigitalClock, HolographicBlueOnlyBrightens)
{
    // White is already the ceiling, so brightening cannot change it, while blue painted in the
    // ordinary way would lower the red channel.
    const QImage onWhite = draw(clock("digital9"), 140, 140, Qt::white);
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 140; ++x)
            ASSERT_EQ(onWhite.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    const QImage onGrey = draw(clock("digital9"), 140, 140, QColor(60, 60, 60));
    int brighter = 0;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 140; ++x) {
            const QRgb c = onGrey.pixel(x, y);
            ASSERT_GE(qRed(c), 60);
            ASSERT_GE(qGreen(c), 60);
            ASSERT_GE(qBlue(c), 60);
            brighter += qBlue(c) > 120;
        }
    // The checks against 60 would also pass if nothing were drawn. This one needs more than 200
    // pixels whose blue has at least doubled.
    EXPECT_GT(brighter, 200);
    // Its glow is not cut off at the digits' box.
    const QImage onBlack = draw(clock("digital9"), 140, 140, Qt::black);
    // The weight and design must be those the look draws with, or the box would not be the digits'
    // own. On black, blue found three pixels left of it can only be glow.
    const QRectF box = clock("digital9").clockColumn(140, paint::FontWeight::Medium, paint::FontDesign::Rounded).rect({70, 70});
    EXPECT_GT(qBlue(onBlack.pixel(int(box.left()) - 3, 70)), 5);
}

TEST(DigitalClockCrt, ScanLineCountAsTheDivisionGivesIt)
{
    EXPECT_EQ(DigitalClockView::crtScanLineCount(100), 25);
    for (double s : {70.0, 110.0, 140.0})
        EXPECT_EQ(DigitalClockView::crtScanLineCount(s), 24) << s;
    int short24 = 0, other = 0;
    // Whole sizes give 24 or 25 lines and nothing else. The tally of 176 pins the floating-point
    // result, so an equivalent formula that rounds differently can fail here.
    for (int s = 1; s <= 1000; ++s) {
        const int n = DigitalClockView::crtScanLineCount(s);
        short24 += n == 24;
        other += n != 24 && n != 25;
    }
    EXPECT_EQ(short24, 176);
    EXPECT_EQ(other, 0);
    // Size zero must give no lines at all, not the outcome of dividing by zero.
    EXPECT_EQ(DigitalClockView::crtScanLineCount(0), 0);
    EXPECT_TRUE(DigitalClockView::crtScanLines(QRectF(0, 0, 100, 0), 0).empty());

    const std::vector<QRectF> at100 = DigitalClockView::crtScanLines(QRectF(0, 0, 100, 100), 100);
    ASSERT_EQ(at100.size(), 25u);
    // 25 lines make 24 steps of 3 points plus the last line's own height of 1, so 73.
    EXPECT_NEAR(at100.back().bottom() - at100.front().top(), 73, 1e-9);
    EXPECT_NEAR(at100[1].top() - at100[0].top(), 3, 1e-9);
    EXPECT_NEAR((at100.front().top() + at100.back().bottom()) / 2, 50, 1e-9);
    const std::vector<QRectF> at70 = DigitalClockView::crtScanLines(QRectF(0, 0, 70, 70), 70);
    // 23 steps of 2.4 plus a line of 1 make 56.2. A 25th line would bring it to 58.6, so this also
    // checks the count of 24.
    EXPECT_NEAR(at70.back().bottom() - at70.front().top(), 56.2, 1e-9);
}

TEST(DigitalClockCrt, ScanLinesDarkenTheGlyphsOnly)
{
    const double dpr = 4;
    const DigitalClockView crt = clock("digital10");
    const ClockColumn column = crt.clockColumn(100, paint::FontWeight::Bold, paint::FontDesign::Monospaced);
    const QPointF c(50, 50);
    const QImage look = draw(crt, 100, 100, Qt::transparent, dpr);
    // The same digits and glow without the lines, and where the glyphs lie.
    const QImage plain = render(100, 100, [&](QPainter& p) {
        paint::withSoftShadows(p, {{paint::palette::green(), 4, {}}},
                          [&](QPainter& q) { column.draw(q, c, paint::palette::green()); }, column.rect(c));
    }, dpr);
    // A mask of the digits without their glow. Any pixel the scan lines change must have some
    // alpha here, so the glow has to stay as it was.
    const QImage glyphs = render(100, 100, [&](QPainter& p) { column.draw(p, c, Qt::white); }, dpr);
    int darker = 0;
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x) {
            if (look.pixel(x, y) == plain.pixel(x, y))
                continue;
            ASSERT_GT(qAlpha(glyphs.pixel(x, y)), 0) << "a line outside the glyphs at " << x << "," << y;
            ++darker;
        }
    EXPECT_GT(darker, 100);

    // Down a glyph's stem the lines come every 3 points: 1 point of line, 2 of gap.
    const QRectF hours = QRectF(0, 0, 100, 100).intersected(column.rect(c));
    int bestX = -1, bestRun = 0;
    // The band reaches 8 points either side of the row's centre, which is 65 pixel rows with both
    // ends counted.
    const int top = int((column.rowCenter(1, c).y() - 8) * dpr), bottom = int((column.rowCenter(1, c).y() + 8) * dpr);
    for (int x = int(hours.left() * dpr); x < int(hours.right() * dpr); ++x) {
        int run = 0;
        for (int y = top; y <= bottom; ++y)
            run += qAlpha(glyphs.pixel(x, y)) == 255;
        // Keeps the leftmost column with the most fully opaque pixels, so that soft glyph edges do
        // not blur the measurement.
        if (run > bestRun)
            bestRun = run, bestX = x;
    }
    ASSERT_EQ(bestRun, bottom - top + 1) << "a stem spans the band (the time is 11:11)";
    std::vector<int> dark;
    // A drop of more than 20 in green leaves out rows a line barely touches.
    for (int y = top; y <= bottom; ++y)
        if (qGreen(look.pixel(bestX, y)) < qGreen(plain.pixel(bestX, y)) - 20)
            dark.push_back(y);
    ASSERT_GT(dark.size(), 8u);
    std::vector<int> starts;
    for (size_t i = 0; i < dark.size(); ++i)
        if (dark[i] != top && (i == 0 || dark[i] != dark[i - 1] + 1))  // a line cut by the band's top is no start
            starts.push_back(dark[i]);
    ASSERT_GE(starts.size(), 4u);
    // 3 points at 4 pixels each put the starts exactly 12 rows apart.
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], int(3 * dpr)) << i;
}
