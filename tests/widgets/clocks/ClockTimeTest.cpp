/*
 * Checks how a moment and an optional zone id become hand angles and date texts. The zone
 * comparison runs in two halves: the parent starts this binary again under a chosen computer zone
 * and a German locale, and the child writes tab-separated lines that the parent parses and
 * compares with dateOracle. A separate process lets each run start with its own zone and locale
 * settings. The same probe also checks that a face's date window follows the face's zone. The
 * remaining tests need no child and use fixed moments.
 */
#include "widgets/clocks/ClockTime.h"
#include "widgets/clocks/analog/AnalogClockView.h"

#include "ZoneProbe.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <map>

using namespace kestrune;
using test::dateOracle;
using test::kProbeOutput;

namespace {

// Marks a missing id, which the probe turns into nullopt. It has to differ from the empty string,
// which the table tests as an id of its own.
const QString kAbsent = QStringLiteral("<absent>");

// The PAD zone texts of the table; the ones that name no zone show the computer's.
const char* const kIds[] = {"<absent>", "Local", "UTC", "Asia/Tokyo", "Europe/Kiev", "America/New_York",
                            "Australia/Sydney", "Tokyo", "Mars", "Asia", "", "../zoneinfo/Asia/Tokyo"};

// 5 January, and either side of the 2024 DST changes in New York (March 10,
// November 3) and Sydney (April 7, October 6), and a New Year's Eve evening.
const qint64 kInstants[] = {1704449310, 1710053999, 1710054000, 1730613599, 1730613600,
                            1712419199, 1712419200, 1728143999, 1728144000, 1735677000};

// The expected zone for the ids in this table, not a general check: an id with a slash counts as a
// zone unless it starts with two dots. So "Asia" and "Tokyo" give the computer's zone, and
// "Asia/Tokyo" gives itself.
QString zoneShown(const QString& id, const QString& computer)
{
    if (id == "UTC")
        return "UTC";
    if (id.contains('/') && !id.startsWith(".."))
        return id;
    return computer;
}

struct ProbeRun {
    QString locale;
    std::map<std::pair<QString, qint64>, QStringList> rows;  // (id, epoch) -> fields
    QStringList preview;
};

// Runs the probe below as a child with the computer in tz and a German user.
ProbeRun runProbe(const QString& tz)
{
    ProbeRun run;
    // LC_ALL and LC_TIME take precedence over LANG, so values inherited from the parent's
    // environment would override the German setting.
    const QStringList lines = test::runProbeChild(tz, "ClockTimeProbe.Print", [](QProcessEnvironment& env) {
        env.insert("LANG", "de_DE.UTF-8");
        env.remove("LC_ALL");
        env.remove("LC_TIME");
    });
    // A row arrives with ten fields. The kind, id and epoch are taken off in that order, since a
    // braced list is evaluated left to right, and seven values remain. Splitting keeps empty
    // parts, so the row for the empty id keeps its columns.
    for (const QString& line : lines) {
        QStringList fields = line.split('\t');
        const QString kind = fields.takeFirst();
        if (kind == "locale")
            run.locale = fields.value(0);
        else if (kind == "preview")
            run.preview = fields;
        else if (fields.size() > 2)
            run.rows[{fields.takeFirst(), fields.takeFirst().toLongLong()}] = fields;
    }
    return run;
}

// Both processes format angles with four decimals, so they can be compared as text.
QString angle(double a) { return QString::number(a, 'f', 4); }

} // namespace

// The child's half of ClockTime.AgreesWithTheCLibraryInEveryZone.
TEST(ClockTimeProbe, Print)
{
    // In an ordinary run this variable is unset and the test skips itself; runProbe's child is
    // where it does its work.
    const QString out = qEnvironmentVariable(kProbeOutput);
    if (out.isEmpty())
        GTEST_SKIP() << "runs only as the child of ClockTime.AgreesWithTheCLibraryInEveryZone";
    QStringList lines {"locale\t" + QLocale::system().name()};
    for (const char* raw : kIds) {
        const QString id = QString::fromUtf8(raw);
        const std::optional<QString> zone = id == kAbsent ? std::nullopt : std::optional(id);
        for (qint64 e : kInstants) {
            // The moment is always handed over in UTC, so any shift to another zone comes from
            // ClockTime.
            const ClockTime t(QDateTime::fromSecsSinceEpoch(e, QTimeZone::utc()), zone);
            lines << QStringList {"row",
                                  id,
                                  QString::number(e),
                                  t.text("HH:mm:ss:dd"),
                                  angle(t.hourAngle()),
                                  angle(t.minuteAngle()),
                                  angle(t.secondAngle()),
                                  t.upperText("MMM d"),
                                  t.text("d"),
                                  t.text("MM.dd")}
                         .join('\t');
        }
    }
    // The editor's preview moment: today at 09:41 on the computer.
    const QDateTime preview(QDate::currentDate(), QTime(9, 41));
    const AnalogClockView tokyo {preview, Qt::white, "analog1", "Tokyo", QString("Asia/Tokyo")};
    const std::vector<DialLayer> face = tokyo.clockFace(100);
    // A face without this layer reports "none", which then fails the parent's comparison instead
    // of crashing the child.
    const DialLayer* window = findDialLayer(face, "dateWindow.text");
    // The epoch travels with the results so that the parent checks the very moment the child used,
    // even if midnight passes between the two.
    lines << QStringList {"preview",
                          QString::number(preview.toSecsSinceEpoch()),
                          angle(ClockTime(preview, QString("UTC")).hourAngle()),
                          ClockTime(preview, QString("Asia/Tokyo")).text("d"),
                          ClockTime(preview, std::nullopt).text("d"),
                          window ? window->text : QString("none")}
                 .join('\t');
    ASSERT_TRUE(test::writeProbeLines(lines));
}

TEST(ClockTime, AgreesWithTheCLibraryInEveryZone)
{
    // Keeps a probe child from starting children of its own.
    if (!qEnvironmentVariableIsEmpty(kProbeOutput))
        GTEST_SKIP() << "the probe does not run the cases";
    const QList<qint64> epochs(std::begin(kInstants), std::end(kInstants));
    for (const QString computer : {"Asia/Tokyo", "Pacific/Honolulu", "Europe/Berlin"}) {
        SCOPED_TRACE(computer.toStdString());
        const ProbeRun run = runProbe(computer);
        // 12 ids times 10 instants make 120 rows. The rows are keyed by id and epoch, so a lost or
        // repeated one lowers the count, and stopping here avoids lookups of missing keys below.
        ASSERT_EQ(run.rows.size(), std::size(kIds) * std::size(kInstants));
        EXPECT_EQ(run.locale, "de_DE") << "the child runs with a German user";
        for (const char* raw : kIds) {
            const QString id = QString::fromUtf8(raw);
            const QString zone = zoneShown(id, computer);
            const QStringList expected = dateOracle(zone, epochs, "%H:%M:%S:%d|%b %-d|%-d|%m.%d");
            ASSERT_EQ(expected.size(), epochs.size()) << zone.toStdString();
            for (qsizetype k = 0; k < epochs.size(); ++k) {
                SCOPED_TRACE((id + " at " + QString::number(epochs[k])).toStdString());
                const QStringList got = run.rows.at({id, epochs[k]});
                ASSERT_EQ(got.size(), 7);
                const QStringList want = expected[k].split('|');
                EXPECT_EQ(got[0], want[0]);
                const QStringList hms = want[0].split(':');
                const int h = hms[0].toInt(), m = hms[1].toInt(), s = hms[2].toInt();
                // The first instant in UTC is 10:08:30: the hour hand stands at (10 + 8 / 60) * 30
                // = 304 degrees, the minute hand at 8.5 * 6 = 51 and the second hand at 180.
                // Seconds move the minute hand but not the hour hand.
                EXPECT_EQ(got[1], angle((h + m / 60.0) * 30));
                EXPECT_EQ(got[2], angle((m + s / 60.0) * 6));
                EXPECT_EQ(got[3], angle(s * 6.0));
                EXPECT_EQ(got[4], want[1].toUpper()) << "English month whatever the user's language";
                EXPECT_EQ(got[5], want[2]);
                EXPECT_EQ(got[6], want[3]);
            }
        }
        ASSERT_EQ(run.preview.size(), 5);
        const qint64 preview = run.preview[0].toLongLong();
        if (computer == "Asia/Tokyo") {
            EXPECT_EQ(run.preview[1], angle(20.5)) << "09:41 at UTC+9 is 00:41 in UTC";
        }
        if (computer == "Pacific/Honolulu") {
            // Tokyo is 19 hours ahead of Honolulu, so 09:41 there is 04:41 on Tokyo's next day.
            // Adding 86400 seconds reaches the same clock time tomorrow because Honolulu has no
            // daylight saving.
            EXPECT_EQ(run.preview[2], dateOracle(computer, {preview + 86400}, "%-d").value(0))
                << "a Tokyo PAD already shows tomorrow";
            EXPECT_EQ(run.preview[3], dateOracle(computer, {preview}, "%-d").value(0));
            EXPECT_EQ(run.preview[4], run.preview[2]) << "the face's date window matches its hands";
        }
    }
}

TEST(ClockTime, HandAnglesAreContinuousAndNotReduced)
{
    struct Case {
        QTime time;
        double hour, minute, second;
    };
    // At 13:30:15.500 the hour angle is 13.5 * 30 = 405, not 45, the minute angle (30 + 15.5 / 60)
    // * 6 = 181.55 and the second angle 15.5 * 6 = 93. Milliseconds thus reach both the second and
    // minute hands, and the hour hand goes on past 360 in the afternoon.
    const Case cases[] = {
        {QTime(13, 30, 15, 500), 405, 181.55, 93},
        {QTime(15, 30, 0), 465, 180, 0},
        {QTime(3, 0, 0), 90, 0, 0},
        {QTime(23, 59, 59, 999), 719.5, 359.9999, 359.994},
        {QTime(0, 0, 0), 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ClockTime t(QDateTime(QDate(2024, 1, 5), c.time, QTimeZone::utc()), QString("UTC"));
        EXPECT_NEAR(t.hourAngle(), c.hour, 1e-9) << c.time.toString().toStdString();
        EXPECT_NEAR(t.minuteAngle(), c.minute, 1e-4) << c.time.toString().toStdString();
        EXPECT_NEAR(t.secondAngle(), c.second, 1e-9) << c.time.toString().toStdString();
    }
}

TEST(ClockTime, TextsIgnoreTheUsersLocale)
{
    // The default locale belongs to the whole process, so the last line puts the C locale back for
    // later tests. The checks between are non-fatal, so a failed one does not skip that.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const ClockTime t(QDateTime(QDate(2024, 1, 5), QTime(9, 41), QTimeZone::utc()), QString("UTC"));
    EXPECT_EQ(t.upperText("MMM d"), "JAN 5");
    EXPECT_EQ(t.text("d"), "5");
    EXPECT_EQ(t.text("MM.dd"), "01.05");
    EXPECT_EQ(t.upperText("MMM"), "JAN");
    EXPECT_EQ(t.text("HH:mm"), "09:41");
    // Quoted text passes through the date format literally, and upper-casing must turn ß into SS,
    // which makes the result one letter longer.
    EXPECT_EQ(t.upperText("'straße'"), "STRASSE");
    // December tells the languages apart where January cannot: German abbreviates it with a z,
    // while both shorten January to the same three letters.
    const ClockTime dec(QDateTime(QDate(2024, 12, 25), QTime(21, 5), QTimeZone::utc()), QString("UTC"));
    EXPECT_EQ(dec.upperText("MMM d"), "DEC 25");
    EXPECT_EQ(dec.text("HH:mm"), "21:05") << "a 24-hour clock";
    QLocale::setDefault(QLocale::c());
}

TEST(ClockTime, AnInvalidMomentIsAStillClock)
{
    // A default-constructed QDateTime is invalid. The angles are then zero, which points the hands
    // at twelve, and the text is empty, so a face can be drawn without checking validity first.
    const ClockTime t(QDateTime(), QString("Asia/Tokyo"));
    EXPECT_FALSE(t.isValid());
    EXPECT_EQ(t.hourAngle(), 0);
    EXPECT_EQ(t.minuteAngle(), 0);
    EXPECT_EQ(t.secondAngle(), 0);
    EXPECT_EQ(t.text("d"), "");
    // The zone is kept even though there is no moment to convert.
    EXPECT_EQ(t.zone().id(), "Asia/Tokyo");
}
