#include "core/TimeZones.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrune;

namespace {

// What the C library's own zone code says the offset is now: `date` under TZ=.
int offsetFromDate(const QString& tz)
{
    QProcess date;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", tz);
    date.setProcessEnvironment(env);
    date.start("date", {"+%z"});
    if (!date.waitForFinished(10000))
        return INT_MIN;
    const QString z = QString::fromLatin1(date.readAllStandardOutput()).trimmed();  // "+0900"
    if (z.size() != 5)
        return INT_MIN;
    const int sign = z[0] == u'-' ? -1 : 1;
    return sign * (z.mid(1, 2).toInt() * 3600 + z.mid(3, 2).toInt() * 60);
}

int offsetNow(const QTimeZone& zone) { return zone.offsetFromUtc(QDateTime::currentDateTimeUtc()); }

// The computer's zone for these tests: one with a half-hour offset, unlike UTC+0.
class TimeZonesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hadTz_ = qEnvironmentVariableIsSet("TZ");
        oldTz_ = qgetenv("TZ");
        qputenv("TZ", kComputerZone);
        ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray(kComputerZone));
    }
    void TearDown() override
    {
        if (hadTz_)
            qputenv("TZ", oldTz_);
        else
            qunsetenv("TZ");
    }
    static constexpr const char* kComputerZone = "America/St_Johns";
    bool hadTz_ = false;
    QByteArray oldTz_;
};

} // namespace

TEST_F(TimeZonesTest, RealZonesResolveAndEverythingElseIsTheComputersZone)
{
    const int computer = offsetFromDate(kComputerZone);
    ASSERT_NE(computer, INT_MIN);
    struct Case {
        const char* id;
        bool valid;
    };
    const Case cases[] = {
        {"Asia/Tokyo", true},
        {"Europe/Kiev", true},     // an old alias Qt's list leaves out
        {"Asia/Calcutta", true},
        {"US/Eastern", true},
        {"NZ", true},
        {"GMT", true},
        {"Etc/GMT+5", true},
        {"America/Argentina/Buenos_Aires", true},
        {"Tokyo", false},          // QTimeZone would take it as UTC+0
        {"Mars", false},
        {"Asia", false},           // a folder
        {"leapseconds", false},    // a file of the database that is no zone
        {"../../etc/passwd", false},
        {"Asia/../Asia/Tokyo", false},
        {"/etc/localtime", false},
        {"Asia//Tokyo", false},
        {"Asia/Tokyo/", false},
        {"", false},
        {"asia/tokyo", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isTimeZoneId(c.id), c.valid) << c.id;
        const QTimeZone zone = timeZoneForId(c.id);
        const int expected = c.valid ? offsetFromDate(c.id) : computer;
        EXPECT_EQ(offsetNow(zone), expected) << c.id;
        if (!c.valid) {
            EXPECT_EQ(zone.id(), QByteArray(kComputerZone)) << c.id;
        }
    }
}

TEST_F(TimeZonesTest, LocalAndUtcWords)
{
    EXPECT_EQ(resolveTimeZone(std::nullopt).id(), QByteArray(kComputerZone));
    EXPECT_EQ(resolveTimeZone(QString("Local")).id(), QByteArray(kComputerZone));
    EXPECT_EQ(resolveTimeZone(QString("UTC")), QTimeZone::utc());
    EXPECT_EQ(resolveTimeZone(QString("Asia/Tokyo")).id(), "Asia/Tokyo");
    EXPECT_EQ(resolveTimeZone(QString("local")).id(), QByteArray(kComputerZone)) << "the words are exact";
    EXPECT_EQ(resolveTimeZone(QString("")).id(), QByteArray(kComputerZone));
}

TEST_F(TimeZonesTest, OnlyRegularFilesInsideTheDatabaseCount)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("Europe"));
    ASSERT_TRUE(QDir(root.path()).mkpath("US"));
    ASSERT_TRUE(QDir(root.path()).mkpath("Asia"));
    // A real zone file kept in the tree: found there although Qt does not list it.
    ASSERT_TRUE(QFile::copy("/usr/share/zoneinfo/Europe/Kiev", root.path() + "/Europe/Kiev"));
    // A link out of the tree, under a name Qt does not list either.
    ASSERT_TRUE(QFile::link("/usr/share/zoneinfo/US/Pacific", root.path() + "/US/Pacific"));
    // A FIFO: opening it would block for good.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.path() + "/Asia/Saigon").constData(), 0600), 0);
    // A link that stays inside the tree is followed.
    ASSERT_TRUE(QFile::link(root.path() + "/Europe/Kiev", root.path() + "/Europe/Zaporozhye"));

    EXPECT_TRUE(isTimeZoneId("Europe/Kiev", root.path()));
    EXPECT_TRUE(isTimeZoneId("Europe/Zaporozhye", root.path()));
    EXPECT_FALSE(isTimeZoneId("US/Pacific", root.path()));
    EXPECT_FALSE(isTimeZoneId("Asia/Saigon", root.path()));
    EXPECT_FALSE(isTimeZoneId("Europe", root.path()));
    EXPECT_TRUE(isTimeZoneId("Asia/Tokyo", root.path())) << "listed by Qt, wherever the tree is";
    const int computer = offsetFromDate(kComputerZone);
    EXPECT_EQ(offsetNow(timeZoneForId("US/Pacific", root.path())), computer);
    EXPECT_EQ(offsetNow(timeZoneForId("Asia/Saigon", root.path())), computer);
    EXPECT_EQ(offsetNow(timeZoneForId("Europe/Kiev", root.path())), offsetFromDate("Europe/Kiev"));
}
