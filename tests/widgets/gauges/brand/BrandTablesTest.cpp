// The brand views' rules and geometry: the theme rule, the per-core loads
// and their layouts, the timer's figures, the place codes and the clock's
// texts, these two against the system's own date(1) in a child process.
#include "widgets/ZoneCodes.h"
#include "widgets/gauges/brand/BrandTheme.h"
#include "widgets/gauges/brand/ClockContents.h"
#include "widgets/gauges/brand/CoreContents.h"
#include "widgets/gauges/brand/TimerContents.h"

#include "../../clocks/ZoneProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>

using namespace kestrune;

namespace {

using test::kProbeOutput;
// Half a minute past 10:08, so the minute shown is the same for a reader that truncates; the time
// of day keeps the date at January 5 in the zones tested.
constexpr qint64 kInstant = 1704449310;  // 2024-01-05 10:08:30 UTC
// Sits exactly on a year boundary, so one minute less changes the hour, day, month and year
// together.
constexpr qint64 kNewYear = 1704067200;  // 2024-01-01 00:00:00 UTC

// date(1)'s time and upper-cased date of an instant in a zone, "HH:MM|MON D".
QString dateTexts(const QString& tz, qint64 epoch)
{
    // The dash in %-d drops the leading zero, giving "Jan 5" like the clock's own text; only the
    // case is left to change.
    const QStringList lines = test::dateOracle(tz, {epoch}, "%H:%M|%b %-d");
    const QStringList f = lines.isEmpty() ? QStringList() : lines[0].split('|');
    // A failed run returns words that no clock text equals, so the comparison fails visibly.
    return f.size() == 2 ? f[0] + '|' + f[1].toUpper() : "date failed";
}

// date(1)'s offset of a zone now as "GMT%+d" of its whole hours.
QString gmtFormOfDate(const QString& tz)
{
    // The offset is taken at the present moment because the place code of a zone depends on it:
    // daylight saving moves it during the year.
    const QStringList lines = test::dateOracle(tz, {QDateTime::currentSecsSinceEpoch()}, "%z");
    const QString z = lines.isEmpty() ? QString() : lines[0];
    // A good answer has a sign and four digits, like "+0530". Anything else comes back with the
    // failure text for the test to print.
    if (z.size() != 5)
        return "date failed: " + z;
    const int sign = z[0] == u'-' ? -1 : 1;
    // Integer division truncates towards zero: +0530 is 19800 seconds and gives 5, -0330 is -12600
    // and gives -3.
    const int hours = sign * (z.mid(1, 2).toInt() * 3600 + z.mid(3, 2).toInt() * 60) / 3600;
    // The sign is taken from the whole hours, so an offset of less than an hour either way reads
    // "GMT+0".
    return QString("GMT%1%2").arg(hours < 0 ? "-" : "+").arg(std::abs(hours));
}

// What the probe prints for the zone texts it is given, with the computer in tz.
std::map<QString, QString> runProbe(const QString& tz)
{
    std::map<QString, QString> rows;
    // The child runs BrandClockProbe.Print under the given zone. A separate process is used so
    // that this one keeps its own local zone.
    for (const QString& line : test::runProbeChild(tz, "BrandClockProbe.Print")) {
        const QStringList fields = line.split('\t');
        // Only lines of exactly a key and a value are kept, so a row that went wrong is missed by
        // the size check in the caller.
        if (fields.size() == 2)
            rows[fields[0]] = fields[1];
    }
    return rows;
}

// "<absent>" marks having no id, which is a different input from the empty one. The last two have
// the form of zone names but name no zone.
const char* const kProbeIds[] = {"<absent>", "", "Local", "UTC", "GMT", "Asia/Tokyo", "X/Y", "Mars/Olympus"};

std::optional<QString> zoneText(const QString& id)
{
    // The marker becomes nullopt; the empty string is passed on as a real, empty value.
    return id == "<absent>" ? std::nullopt : std::optional(id);
}

} // namespace

TEST(BrandTheme, TheLookAndFinishComeFromTheThemeAsWritten)
{
    // The cases pin down that "vl_" is looked for anywhere and with its case, that black is set
    // only for Vellmore and that silver is set only for Brennhalt: "bh_black" leaves both flags
    // false.
    struct Case {
        const char* theme;
        Brand brand;
        bool black, silver;
    } cases[] = {
        {"vl_black", Brand::Vellmore, true, false},    {"vl_blue", Brand::Vellmore, false, false},
        {"bh_silver", Brand::Brennhalt, false, true},  {"bh_black", Brand::Brennhalt, false, false},
        {"vl_silver", Brand::Vellmore, false, false},  // "silver" counts only for Brennhalt
        {"VL_BLACK", Brand::Brennhalt, false, false},  // no "vl_": the black Brennhalt face
        {"", Brand::Brennhalt, false, false},          {"silverish", Brand::Brennhalt, false, true},
        {"my_vl_blackest", Brand::Vellmore, true, false},
    };
    for (const Case& c : cases) {
        const BrandTheme t = BrandTheme::of(c.theme);
        EXPECT_EQ(t, (BrandTheme {c.brand, c.black, c.silver})) << c.theme;
    }
}

TEST(BrandCores, LoadsAreFractionsOrPercentagesAndTheAverageFillsEveryProcessor)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A value above 1 is taken as a percentage, so 1 stays full load while 1.5 becomes 0.015.
    // Large ones are not capped, 250 giving 2.5; negative ones and NaN become 0.
    const std::vector<double> got = normalizedCoreValues(std::vector<double> {1, 1.5, 250, -5, 0.35, nan, 38.5}, 0);
    const std::vector<double> want {1, 0.015, 2.5, 0, 0.35, 0, 0.385};
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_DOUBLE_EQ(got[i], want[i]) << i;

    // The processor count is passed in as a function, so the fallback can be checked without
    // depending on the machine.
    const ProcessorCount six = [] { return 6; };
    // No list and an empty list mean the same: the average 38.5 fills all six places as 0.385.
    for (const auto& values : {std::optional<std::vector<double>>(), std::optional(std::vector<double> {})})
        EXPECT_EQ(normalizedCoreValues(values, 38.5, six), std::vector<double>(6, 0.385));
    // A count of 0 still yields one value, so the layouts have a bar or needle to draw.
    EXPECT_EQ(normalizedCoreValues(std::nullopt, 0.5, [] { return 0; }), std::vector<double> {0.5});

    // The online processors of the system, as the gauge counts them; nproc
    // would count those of this process's CPU set (taskset) instead.
    bool ok = false;
    QProcess getconf;
    getconf.start("getconf", {"_NPROCESSORS_ONLN"});
    ASSERT_TRUE(getconf.waitForFinished(20000));
    const int online = QString::fromUtf8(getconf.readAllStandardOutput()).trimmed().toInt(&ok);
    ASSERT_TRUE(ok);
    // The average follows the same percentage rule and isn't capped either: 120 becomes 1.2.
    EXPECT_EQ(normalizedCoreValues(std::nullopt, 120, onlineProcessorCount), std::vector<double>(size_t(online), 1.2));
}

TEST(BrandCores, VellmoreRowIsCentredWhateverTheCoreCount)
{
    for (int n : {1, 2, 4, 16}) {
        SCOPED_TRACE(n);
        const VellmoreCoreLayout l = VellmoreCoreLayout::of({168, 74.4}, n, 10);
        ASSERT_EQ(l.bars.size(), size_t(n));
        // 7% of the width on each side, leaving 168 - 2 x 11.76 = 144.48 for the bars and their
        // gaps.
        EXPECT_DOUBLE_EQ(l.sideMargin, 11.76);
        // 2% of the span is 2.89 here, within the limits of 1.5 and 4.
        EXPECT_DOUBLE_EQ(l.gap, std::clamp(0.02 * 144.48, 1.5, 4.0));
        // Sixteen bars still get (144.48 - 43.34) / 16 = 6.3 points, well above the floor of 2, so
        // in these cases the row fills the span exactly.
        EXPECT_DOUBLE_EQ(l.barWidth, std::max((144.48 - l.gap * (n - 1)) / n, 2.0));
        EXPECT_NEAR(l.bars.front().left(), 168 - l.bars.back().right(), 1e-9) << "symmetric about the middle";
        EXPECT_NEAR(l.bars.front().left(), l.sideMargin, 1e-9) << "the bars fill the span";
        for (const QRectF& bar : l.bars) {
            EXPECT_DOUBLE_EQ(bar.height(), 0.72 * 74.4);
            EXPECT_DOUBLE_EQ(bar.center().y(), 37.2);
        }
    }
    const VellmoreCoreLayout one = VellmoreCoreLayout::of({168, 74.4}, 1, 10);
    EXPECT_DOUBLE_EQ(one.bars[0].center().x(), 84) << "a single core stands in the middle";

    // Under 22 points the span is 10 with 1.5-point gaps, no bar under 2 points.
    const VellmoreCoreLayout narrow = VellmoreCoreLayout::of({20, 40}, 4, 10);
    EXPECT_DOUBLE_EQ(narrow.span, 10);
    EXPECT_DOUBLE_EQ(narrow.gap, 1.5);
    // (10 - 3 x 1.5) / 4 would be 1.375, so the floor applies.
    EXPECT_DOUBLE_EQ(narrow.barWidth, 2);
    // Four bars of 2 and three gaps make 12.5, wider than the span of 10; the row spills over
    // evenly and starts at 3.75.
    EXPECT_NEAR(narrow.bars.front().left(), 20 - narrow.bars.back().right(), 1e-9);
    // Just under 22 still counts as narrow.
    EXPECT_DOUBLE_EQ(VellmoreCoreLayout::of({21.9, 40}, 1, 10).span, 10);

    // Segments: gap 0.015 m within 1...2.2, stacked from the bottom of the bar.
    const QRectF bar = one.bars[0];
    // 0.015 x 53.568 is 0.80, so the lower limit of 1 decides.
    EXPECT_DOUBLE_EQ(one.segmentGap, std::clamp(0.015 * 53.568, 1.0, 2.2));
    // Segment 0 touches the bottom and segment 9 the top, so ten segments and nine gaps fill the
    // bar with nothing left over.
    EXPECT_NEAR(one.segment(0, 0).bottom(), bar.bottom(), 1e-9);
    EXPECT_NEAR(one.segment(0, 9).top(), bar.top(), 1e-9);
    EXPECT_NEAR(one.segment(0, 1).bottom() + one.segmentGap, one.segment(0, 0).top(), 1e-9);
    // The height is (53.568 - 9) / 10 = 4.46, a quarter of which is 1.11, below the cap of 1.5.
    EXPECT_DOUBLE_EQ(one.segmentRadius, std::min(0.25 * one.segmentHeight, 1.5));
}

TEST(BrandCores, LitSegmentsRoundHalvesUpAndStayWithinTheBar)
{
    // The load times 10 is rounded with halves going up: 0.05 gives 0.5 and lights 1, 0.949 gives
    // 9.49 and lights 9. A load of 2.5 would give 25 and is held at 10.
    const std::pair<double, int> cases[] = {{0.35, 4}, {0.34, 3}, {0.95, 10}, {0.949, 9}, {1, 10}, {2.5, 10},
                                            {0, 0},    {0.04, 0}, {0.05, 1}};
    for (const auto& [load, lit] : cases)
        EXPECT_EQ(vellmoreLitSegments(load, 10), lit) << load;
    // Converting infinity or NaN to int is undefined in C++, so both have to be settled before the
    // conversion: one fills the bar, the other lights nothing.
    EXPECT_EQ(vellmoreLitSegments(std::numeric_limits<double>::infinity(), 10), 10);
    EXPECT_EQ(vellmoreLitSegments(std::numeric_limits<double>::quiet_NaN(), 10), 0);
}

TEST(BrandCores, BrennhaltScaleShrinksItsNumeralsAt13AndDropsMinorTicksAt25)
{
    const double R = 50;
    // Up to 12 cores the numerals are 0.1 R.
    for (int n : {1, 12})
        EXPECT_DOUBLE_EQ((BrennhaltCoreScaleCanvas {2 * R, n, true}.numeralSize()), 5);
    // From 13 cores they are 0.075 R, here 3.75. The 20-point dial below would get 0.75 and is
    // raised to the least size, 3.5.
    EXPECT_DOUBLE_EQ((BrennhaltCoreScaleCanvas {2 * R, 13, true}.numeralSize()), 3.75);
    EXPECT_DOUBLE_EQ((BrennhaltCoreScaleCanvas {20, 13, true}.numeralSize()), 3.5);
    EXPECT_TRUE((BrennhaltCoreScaleCanvas {2 * R, 24, false}.hasMinorTicks()));
    EXPECT_FALSE((BrennhaltCoreScaleCanvas {2 * R, 25, false}.hasMinorTicks()));

    // Needles: 0.14 R to 0.72 R long, i x 360 / n round, 2.8 to 6 wide.
    const BrennhaltCoreContent four {{0.5, 1, 0, 2.5}, 2 * R, true};
    // The load adds its share of 0.58 R to the shortest length: 7 + 14.5 = 21.5.
    EXPECT_DOUBLE_EQ(four.needle(0, 0.5).length, 0.14 * R + 0.29 * R);
    // Loads past either end are held at 1 and 0, so the needle stays between 7 and 36 points.
    EXPECT_DOUBLE_EQ(four.needle(3, 2.5).length, 0.72 * R);
    EXPECT_DOUBLE_EQ(four.needle(2, -1).length, 0.14 * R);
    EXPECT_DOUBLE_EQ(four.needle(3, 0).angle, 270);
    // The three widths fit 30 / n at this size: 7.5 for four cores is cut to 6, 3.75 for eight
    // stands, and 1.875 for sixteen is raised to 2.8.
    EXPECT_DOUBLE_EQ(four.needleWidth(), 6);
    EXPECT_DOUBLE_EQ((BrennhaltCoreContent {std::vector<double>(16, 0), 2 * R, true}.needleWidth()), 2.8);
    EXPECT_DOUBLE_EQ((BrennhaltCoreContent {std::vector<double>(8, 0), 2 * R, true}.needleWidth()), 3.75);
    EXPECT_DOUBLE_EQ((BrennhaltCoreNeedle {{0, 0}, 10, 2.8, 0}.tipHalfWidth()), 0.3) << "the tip's 0.6 floor";
    // Fits a tip of 0.15 times the width: 0.9 across, half of it 0.45. For a width of 2.8 that
    // would be 0.42, under the floor tested above.
    EXPECT_DOUBLE_EQ((BrennhaltCoreNeedle {{0, 0}, 10, 6, 0}.tipHalfWidth()), 0.45);
}

TEST(BrandTimer, FiguresAreTruncatedAndHoursHaveNoBound)
{
    // Truncation matters at 3599.999, which must show 59:59 and 99 and not roll over to an hour.
    // Hours don't wrap: 360000 seconds read 100.
    struct Case {
        double elapsed;
        const char *hours, *main, *hundredths;
    } cases[] = {
        {0, "00", "00:00", "00"},
        {59.5, "00", "00:59", "50"},
        {3599.999, "00", "59:59", "99"},
        {3725.47, "01", "02:05", "46"},  // 0.47 is a hair under in binary
        {3725.25, "01", "02:05", "25"},
        {360000, "100", "00:00", "00"},
        {-1.5, "00", "00:00", "00"},
        {std::numeric_limits<double>::quiet_NaN(), "00", "00:00", "00"},
        {std::numeric_limits<double>::infinity(), "00", "00:00", "00"},
        {1e30, "2562047788015215", "30:07", "00"},  // held at the last 64-bit second
    };
    // For 1e30 the seconds stop at 9223372036854775807, which is 2562047788015215 hours and 1807
    // seconds, hence 30:07. Infinity isn't held there but shows zeros, like NaN.
    for (const Case& c : cases)
        EXPECT_EQ(TimerFigures::of(c.elapsed), (TimerFigures {c.hours, c.main, c.hundredths})) << c.elapsed;
}

TEST(BrandClock, PlaceCodesComeFromTheTableThenTheZoneNameThenTheOffset)
{
    // TYO and ICN can only come from the table, as the names would give TOK and SEO. OLY shows the
    // next step, the first three letters of the last part in capitals.
    const std::pair<const char*, const char*> cases[] = {
        {"Asia/Tokyo", "TYO"}, {"America/Sao_Paulo", "SAO"}, {"Europe/Kiev", "KIE"},
        {"UTC", "UTC"},        {"GMT", "GMT"},               {"Etc/GMT+5", "GMT"},
        {"Asia/Seoul", "ICN"}, {"Mars/Olympus", "OLY"},
    };
    for (const auto& [id, code] : cases)
        EXPECT_EQ(timeZoneCode(QString(id)), code) << id;
    // "NZ" has no city part to shorten, so its offset is used. Both sides read the present time,
    // which keeps them equal in summer and winter.
    EXPECT_EQ(timeZoneCode(QString("NZ")), gmtFormOfDate("NZ"));
    // Adding or dropping a row must be matched here.
    EXPECT_EQ(timeZoneCodeTable().size(), 23u);
}

TEST(BrandClock, TextsAreEnglishTwentyFourHourWhateverTheLocale)
{
    const QLocale before;
    // German names December "Dez", so a text that followed the default locale would miss "DEC 31".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const UnifiedClockTexts newYear = UnifiedClockTexts::of(QDateTime::fromSecsSinceEpoch(kNewYear), QString("UTC"));
    const UnifiedClockTexts lastMinute =
        UnifiedClockTexts::of(QDateTime::fromSecsSinceEpoch(kNewYear - 60), QString("UTC"));
    // The default locale belongs to the whole process, so it is put back before anything is
    // compared.
    QLocale::setDefault(before);
    EXPECT_EQ(newYear, (UnifiedClockTexts {"00:00", "JAN 1"}));
    EXPECT_EQ(lastMinute, (UnifiedClockTexts {"23:59", "DEC 31"}));
    // An invalid date gives empty texts instead of a made-up time.
    EXPECT_EQ(UnifiedClockTexts::of(QDateTime(), QString("UTC")), UnifiedClockTexts {});
}

// The child's half of BrandClock.CodesAndTextsFollowTheComputersZone.
TEST(BrandClockProbe, Print)
{
    // The variable is set for the child only; in an ordinary run it is empty and this test skips
    // itself.
    const QString out = qEnvironmentVariable(kProbeOutput);
    if (out.isEmpty())
        GTEST_SKIP() << "runs only as the child of BrandClock.CodesAndTextsFollowTheComputersZone";
    QStringList lines;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(kInstant);
    for (const char* raw : kProbeIds) {
        const QString id = QString::fromUtf8(raw);
        const UnifiedClockTexts t = UnifiedClockTexts::of(at, zoneText(id));
        // Two rows for each id. The tab separates key from value for runProbe, and the bar joins
        // time and date the way dateTexts does.
        lines << "code " + id + '\t' + timeZoneCode(zoneText(id)) << "texts " + id + '\t' + t.time + '|' + t.date;
    }
    ASSERT_TRUE(test::writeProbeLines(lines));
}

TEST(BrandClock, CodesAndTextsFollowTheComputersZone)
{
    // Keeps a child process from starting children of its own.
    if (!qEnvironmentVariableIsEmpty(kProbeOutput))
        GTEST_SKIP() << "the probe does not run the cases";
    for (const QString computer : {"Europe/Berlin", "Asia/Kolkata", "Asia/Tokyo"}) {
        SCOPED_TRACE(computer.toStdString());
        const std::map<QString, QString> got = runProbe(computer);
        // Eight ids with two rows each make 16. This is checked first because at() throws on a
        // missing row.
        ASSERT_EQ(got.size(), 2 * std::size(kProbeIds));
        for (const char* raw : kProbeIds) {
            const QString id = QString::fromUtf8(raw);
            // "GMT" and "UTC" are zones of their own; what names none is the computer's.
            const QString shown = id == "UTC" || id == "GMT" || id == "Asia/Tokyo" ? id : computer;
            EXPECT_EQ(got.at("texts " + id), dateTexts(shown, kInstant)) << id.toStdString();
        }
        if (computer == "Europe/Berlin") {
            for (const char* id : {"<absent>", "", "Local"})
                EXPECT_EQ(got.at(QString("code ") + id), "BER") << id;
        }
        if (computer == "Asia/Kolkata") {
            // "Y" is too short to make a code, so the offset is used, and that is the computer's
            // because X/Y names no zone.
            EXPECT_EQ(got.at("code X/Y"), "GMT+5") << "five and a half hours, truncated";
            EXPECT_EQ(got.at("code Local"), "KOL");
        }
        EXPECT_EQ(got.at("code Mars/Olympus"), "OLY") << "an unknown zone still has a name";
    }
}
