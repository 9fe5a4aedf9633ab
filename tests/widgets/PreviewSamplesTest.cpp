// The widget previews' helpers: monitor URLs, knob themes, sample figures
// and zone codes, the clocks checked against the system's own date(1).
#include "core/PreviewDate.h"
#include "widgets/ZoneCodes.h"
#include "widgets/preview/PreviewSamples.h"

#include <QProcess>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrune;

namespace {

// Takes its arguments by value and moves them into the pad. A zone left out stays nullopt, which
// is a different input from an empty id; ZoneLabels checks both.
ButtonConfig padWith(QString label = {}, std::optional<QString> zone = std::nullopt, QString url = {})
{
    ButtonConfig pad;
    pad.page = 1;
    pad.label = std::move(label);
    pad.timezoneId = std::move(zone);
    pad.actionURL = std::move(url);
    return pad;
}

// What a command prints, trimmed, with TZ set when given.
QString run(const QString& program, const QStringList& args, const QString& tz = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no tz given, TZ stays as inherited, so the command works in the computer's own zone.
    // Setting it to an empty string instead would be another setting.
    if (!tz.isEmpty())
        env.insert("TZ", tz);
    p.setProcessEnvironment(env);
    p.start(program, args);
    // False when the program could not start as well as after 10 seconds. The empty result then
    // shows up at the caller: gmtFormOfDate reports it, and toInt() on it gives 0.
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// date(1)'s "+hhmm" of a zone now, as "GMT%+d" of its whole hours.
QString gmtFormOfDate(const QString& tz)
{
    const QString z = run("date", {"+%z"}, tz);
    // "+%z" prints a sign and four digits, such as "+0530". Other output comes back as a message,
    // which matches no zone code and so fails the caller's comparison with the printed text in
    // view.
    if (z.size() != 5)
        return "date failed: " + z;
    const int sign = z[0] == u'-' ? -1 : 1;
    // The sign covers hours and minutes together: "-0330" is -(3 * 3600 + 30 * 60) = -12600
    // seconds.
    const int seconds = sign * (z.mid(1, 2).toInt() * 3600 + z.mid(3, 2).toInt() * 60);
    // Integer division cuts towards zero, so -12600 / 3600 gives "GMT-3" and "+0530" gives
    // "GMT+5". The sign is written by hand because "+" is wanted for zero too: "-0030" becomes
    // "GMT+0".
    return QString("GMT%1%2").arg(seconds / 3600 < 0 ? "-" : "+").arg(std::abs(seconds / 3600));
}

} // namespace

TEST(PreviewSamples, MonitorURLs)
{
    struct Case {
        QString text;
        MonitorURLParts parts;
    } cases[] = {
        {"monitor/disk?name=Macintosh%20HD&format=dots", {"disk", "dots", "Macintosh HD"}},
        {"monitor/clock", {"clock", "text", ""}},
        {"volume?type=rotary", {"volume", "text", ""}},
        {"knob/volume?type=rotary", {"knob/volume", "text", ""}},
        {"monitor/cpu?dateformat=x&format=ring", {"cpu", "x", ""}},  // a plain search: the first match
        {"monitor/cpu?format=&format=ring", {"cpu", "ring", ""}},      // an empty value is no match
        {"monitor/disk?filename=a%2Fb", {"disk", "text", "a/b"}},
        {"monitor/disk?name=100%", {"disk", "text", "100%"}},          // not decodable: as it stands
        {"monitor/disk?name=%FF", {"disk", "text", "%FF"}},            // not UTF-8: as it stands
        {"monitor/monitor/cpu", {"cpu", "text", ""}},
        {"cpu/monitor/x", {"cpu/monitor/x", "text", ""}},              // only a leading one strips them
        {"", {"", "text", ""}},
    };
    for (const Case& c : cases) {
        // Format and name are found as plain text, not as whole query keys, which is why
        // "filename=a%2Fb" supplies the name "a/b". Without a match the format is "text" and the
        // name is empty.
        const MonitorURLParts got = parseMonitorURL(c.text);
        EXPECT_EQ(got.kind, c.parts.kind) << c.text.toStdString();
        EXPECT_EQ(got.format, c.parts.format) << c.text.toStdString();
        EXPECT_EQ(got.name, c.parts.name) << c.text.toStdString();
    }
}

TEST(PreviewSamples, KnobThemesAndMeterSkins)
{
    // The first argument is a theme chosen outright. When it is empty the URL's type decides,
    // wherever it stands in the query, and a missing or empty type ends at "rotary_vl_black".
    EXPECT_EQ(resolveKnobTheme("", padWith({}, {}, "sys://volume?a=1&type=rotary_bh_silver")), "rotary_bh_silver");
    EXPECT_EQ(resolveKnobTheme("", padWith({}, {}, "sys://volume")), "rotary_vl_black");
    EXPECT_EQ(resolveKnobTheme("", padWith({}, {}, "sys://volume?type=")), "rotary_vl_black");
    EXPECT_EQ(resolveKnobTheme("machined", padWith({}, {}, "sys://volume?type=rotary_bh_black")), "machined");

    // A theme need not equal a skin's name: "rotary_" in front or "_x" behind makes no difference,
    // "bh_blue" lands on "vl_blue", and a theme that matches no skin gets "vl_black".
    for (const auto& [theme, skin] : std::initializer_list<std::pair<const char*, const char*>> {
             {"rotary_vl_blue", "vl_blue"}, {"bh_silver_x", "bh_silver"}, {"rotary_bh_black", "bh_black"},
             {"machined", "vl_black"}, {"rotary_machined", "vl_black"}, {"anything", "vl_black"},
             {"bh_blue", "vl_blue"}})
        EXPECT_EQ(meterSkinForTheme(theme), skin) << theme;
}

TEST(PreviewSamples, FixedFiguresPerKind)
{
    // Two pads, because a pad's label replaces the sample's own caption: "vol" with this one shows
    // "Data", while the unlabelled pad gets "VOLUME". The disk is the exception, captioned by the
    // name argument or "Macintosh HD".
    const ButtonConfig data = padWith("Data");
    const ButtonConfig unlabelled = padWith();
    struct Case {
        QString kind, name;
        ButtonConfig pad;
        MonitorSample sample;
    } cases[] = {
        {"cpu", "", data, {38.5, "38.5%", "Data", {}}},
        {"gpu", "", data, {24, "24.0%", "Data", {}}},
        {"mem", "", data, {58, "58.0%", "Data", {}}},
        {"memory", "", data, {0, "", "", {}}},
        {"wifi", "", data, {79, "-45 dBm", "Data", {}}},
        {"battery", "", data, {85, "85%", "Data", {}}},
        {"bat", "", data, {85, "85%", "Data", {}}},
        {"disk", "", data, {58.8, "FREE / TOTAL", "Macintosh HD", {}}},
        {"disk", "Backup", data, {58.8, "FREE / TOTAL", "Backup", {}}},
        {"volume", "", unlabelled, {70, "70%", "VOLUME", {}}},
        {"vol", "", data, {70, "70%", "Data", {}}},
        {"CPU", "", data, {0, "", "", {}}},
        {"knob/volume", "", data, {0, "", "", {}}},
    };
    // Compares whole samples, so the absent per-core values count too. Kinds match exactly: "bat"
    // and "vol" are accepted short forms, but "memory", "CPU" and "knob/volume" yield the empty
    // sample.
    for (const Case& c : cases)
        EXPECT_EQ(sampleMonitorText(c.kind, c.name, c.pad), c.sample) << c.kind.toStdString();
}

TEST(PreviewSamples, PerCoreLoadsFollowTheProcessorCount)
{
    // The processor count is passed in as a function, so the list's length does not depend on the
    // machine running the test.
    const MonitorSample twenty = sampleMonitorText("cpu_core", "", padWith(), [] { return 20; });
    EXPECT_EQ(twenty.label, "CORES");
    EXPECT_EQ(twenty.text, "38.5%");
    // An assertion, since the lines below dereference the values. The size is asserted as well
    // before end() - 4 is formed.
    ASSERT_TRUE(twenty.values);
    ASSERT_EQ(twenty.values->size(), 20u);
    // These are entries 16 to 19 of twenty. Entry 16 is 42 again, the same load as in the list of
    // one below.
    EXPECT_EQ(std::vector<double>(twenty.values->end() - 4, twenty.values->end()),
              (std::vector<double> {42, 28.5, 54, 33}));
    EXPECT_EQ(previewCoreLoads([] { return 0; }), std::vector<double> {42}) << "never fewer than one";
    EXPECT_EQ(sampleMonitorText("cpu_core", "", padWith("Mine"), [] { return 2; }).label, "Mine");

    // From here the real count is used, with getconf as the independent witness.
    const int online = run("getconf", {"_NPROCESSORS_ONLN"}).toInt();
    // A getconf that failed gives 0 here, and the test stops rather than compare against it.
    ASSERT_GT(online, 0);
    EXPECT_EQ(onlineProcessorCount(), online);
    // With no counting function passed, the sample falls back on the machine's own processor
    // count.
    EXPECT_EQ(sampleMonitorText("cpu_core", "", padWith()).values->size(), size_t(online));
}

TEST(PreviewSamples, ClockSampleIsThePreviewMomentInThePadsZone)
{
    const QDateTime moment = previewReferenceDate();
    // Asserted because the expected second 0 further down rests on it.
    ASSERT_EQ(moment.time(), QTime(9, 41, 0));
    EXPECT_EQ(previewReferenceDate(), moment) << "one moment for the process";
    // The "@seconds" form hands date(1) the very instant the sample shows, so the two can differ
    // only in how they apply the zone.
    const QString epoch = "@" + QString::number(moment.toSecsSinceEpoch());
    struct Case {
        std::optional<QString> zone;
        QString tz;  // for date(1); empty: the computer's
    } cases[] = {{"Asia/Tokyo", "Asia/Tokyo"}, {"Local", ""}, {std::nullopt, ""}, {"UTC", "UTC"},
                 {"Nowhere/Atlantis", ""}};
    // An unknown zone is expected to read like no zone at all, hence the empty tz beside
    // "Nowhere/Atlantis".
    for (const Case& c : cases) {
        const MonitorSample s = sampleMonitorText("clock", "", padWith({}, c.zone));
        EXPECT_EQ(s.text, run("date", {"-d", epoch, "+%H:%M"}, c.tz)) << c.zone.value_or("none").toStdString();
        EXPECT_EQ(s.value, 0) << "09:41:00 is second 0";
        EXPECT_TRUE(s.values == std::nullopt);
    }
    // Without a pad label the clock is captioned with its zone's code; a pad label takes its
    // place.
    EXPECT_EQ(sampleMonitorText("clock", "", padWith({}, "Asia/Tokyo")).label, "TYO");
    EXPECT_EQ(sampleMonitorText("clock", "", padWith("Home", "Asia/Tokyo")).label, "Home");
}

TEST(PreviewSamples, ZoneLabels)
{
    // A table entry wins, as Seoul's ICN shows. Otherwise the code is the first three letters of
    // the id's last part in capitals, underscores skipped: "no_where" gives NOW.
    struct Case {
        std::optional<QString> zone;
        QString label;
    } cases[] = {
        {"Asia/Tokyo", "TYO"},       {"America/San_Francisco", "SFO"}, {"Europe/Zurich", "ZUR"},
        {"Etc/GMT+5", "GMT"},        {"America/Sao_Paulo", "SAO"},     {"UTC", "UTC"},
        {"GMT", "GMT"},              {"Asia/Seoul", "ICN"},            {"no_where", "NOW"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeZoneLabel(c.zone), c.label) << c.zone->toStdString();

    // None, empty and "Local" are the computer's zone, coded by the same rules.
    const QString local = timeZoneLabel(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    for (const std::optional<QString>& z : {std::optional<QString>(), std::optional<QString>(""),
                                             std::optional<QString>("Local")})
        EXPECT_EQ(timeZoneLabel(z), local);

    // Short names fall back to the zone's whole hours from GMT, as date(1) has them.
    EXPECT_EQ(timeZoneLabel("NZ"), gmtFormOfDate("NZ"));
    // Both sides use the offset in force today, so the expected text moves with daylight saving:
    // "GMT+0" in winter, "GMT+1" in summer.
    EXPECT_EQ(timeZoneLabel("GB"), gmtFormOfDate("GB"));
    // "X1" has too few letters for a code, and there is no zone to take an offset from.
    EXPECT_EQ(timeZoneLabel("Mars/X1"), gmtFormOfDate("")) << "no such zone: the computer's offset";
}

TEST(ZoneCodes, OneRuleWithEachCallersTableAndLastResort)
{
    // With one row only, Seoul is missing here and its code comes from its letters, SEO, where the
    // table behind timeZoneLabel gives ICN.
    const ZoneCodeRow nine[] = {{"Asia/Tokyo", "TYO"}};
    // A fixed January date puts New Zealand on daylight time, so the offset is 13 hours whenever
    // the test runs.
    const QDateTime winter(QDate(2024, 1, 15), QTime(12, 0), QTimeZone::utc());
    EXPECT_EQ(zoneCode("Asia/Tokyo", nine, ZoneCodeFallback::None), "TYO");
    EXPECT_EQ(zoneCode("Asia/Seoul", nine, ZoneCodeFallback::None), "SEO") << "only the caller's table counts";
    EXPECT_EQ(zoneCode("Local", nine, ZoneCodeFallback::None), "LOC");
    // Two letters make no code, and None allows no last resort, so the result is empty.
    EXPECT_EQ(zoneCode("NZ", nine, ZoneCodeFallback::None), "");
    EXPECT_EQ(zoneCode("NZ", nine, ZoneCodeFallback::GmtOffset, winter), "GMT+13");
    // The offset is a last resort only: "Kolkata" has letters enough, so GmtOffset changes
    // nothing.
    EXPECT_EQ(zoneCode("Asia/Kolkata", {}, ZoneCodeFallback::GmtOffset), "KOL");
    // Both calls get the same date; otherwise a daylight saving change could part them.
    EXPECT_EQ(zoneCode("IN", {}, ZoneCodeFallback::GmtOffset, winter), zoneCode("", {}, ZoneCodeFallback::GmtOffset, winter))
        << "an id no zone has: the computer's";
    EXPECT_EQ(cityZoneCodes().size(), 23u);
}
