// The Firefox tab source on a fixture /proc and profile tree: session files
// are written here the way Firefox writes them (LZ4 block behind
// "mozLz40\0" and the size), the browser processes are /proc entries.
#include "platform/BrowserTabSource.h"
#include "support/FakeAppCatalog.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <lz4.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>

using namespace kestrune;
using namespace kestrune::test;
using nlohmann::json;

namespace {

QByteArray mozLz4(const QByteArray& text)
{
    QByteArray block(LZ4_compressBound(int(text.size())), Qt::Uninitialized);
    const int n = LZ4_compress_default(text.constData(), block.data(), int(text.size()), int(block.size()));
    QByteArray out("mozLz40\0", 8);
    const uint32_t size = uint32_t(text.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((size >> (8 * i)) & 0xff));
    return out + block.left(n);
}

json tab(std::vector<std::pair<const char*, const char*>> entries, std::optional<int> index = std::nullopt)
{
    json t = {{"entries", json::array()}};
    for (auto [url, title] : entries)
        t["entries"].push_back({{"url", url}, {"title", title}});
    if (index)
        t["index"] = *index;
    return t;
}

class FirefoxFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(proc());
        QDir().mkpath(dir.path() + "/bin");
        writeFile(dir.path() + "/bin/firefox-esr", "");
        auto catalog = std::make_unique<FakeAppCatalog>();
        AppEntry entry;
        entry.id = "firefox-esr.desktop";
        entry.name = "Firefox ESR";
        catalog->setInstalled({entry});
        AppCatalog::setShared(std::move(catalog));
        source = makeFirefoxTabSource({proc(), profilesRoot()});
    }
    void TearDown() override { AppCatalog::setShared(nullptr); }

    QString proc() const { return dir.path() + "/proc"; }
    QString profilesRoot() const { return dir.path() + "/mozilla"; }

    // A process of this user running the program with those arguments.
    void process(int pid, const QString& program, const QStringList& args)
    {
        const QString p = proc() + "/" + QString::number(pid);
        QDir().mkpath(p);
        QFile::link(dir.path() + "/bin/" + program, p + "/exe");
        QFile::link(dir.path(), p + "/cwd");
        QByteArray cmdline;
        for (const QString& a : QStringList {program} + args)
            cmdline += a.toUtf8() + '\0';
        writeFile(p + "/cmdline", cmdline);
    }
    // A profile locked by pid (0: not locked) whose session file holds bytes.
    QString profile(const QString& name, int lockPid, const std::optional<QByteArray>& session)
    {
        const QString p = profilesRoot() + "/" + name;
        QDir().mkpath(p + "/sessionstore-backups");
        if (lockPid)
            QFile::link("127.0.0.1:+" + QString::number(lockPid), p + "/lock");
        if (session)
            writeFile(p + "/sessionstore-backups/recovery.jsonlz4", *session);
        return p;
    }
    void listProfiles(const QStringList& names)
    {
        QByteArray ini = "[General]\nStartWithLastProfile=1\n\n";
        for (int i = 0; i < names.size(); ++i)
            ini += QString("[Profile%1]\nName=%2\nIsRelative=1\nPath=%2\n\n").arg(i).arg(names[i]).toUtf8();
        writeFile(profilesRoot() + "/profiles.ini", ini);
    }

    struct Answer {
        QList<BrowserTabRecord> tabs;
        std::optional<QString> error;
    };
    // Runs a scan; nothing when the source found no browser running.
    std::optional<Answer> scan()
    {
        auto answer = std::make_shared<std::optional<Answer>>();
        auto m = std::make_shared<std::mutex>();
        if (!source->scan(5.0, [answer, m](QList<BrowserTabRecord> tabs, std::optional<QString> error) {
                std::lock_guard lock(*m);
                *answer = Answer {tabs, error};
            }))
            return std::nullopt;
        EXPECT_TRUE(waitFor([&] { std::lock_guard lock(*m); return answer->has_value(); }, 5000));
        std::lock_guard lock(*m);
        return answer->value_or(Answer {{}, QString("no answer")});
    }

    QTemporaryDir dir;
    std::unique_ptr<BrowserTabSource> source;
};

TEST_F(FirefoxFixture, ReadsEveryWindowOfTheProfilesARunningFirefoxHolds)
{
    // One window of two tabs (the first shows the first of its two pages), a
    // second window with a tab whose title holds "||" and a blank tab; the
    // closed window is gone from the list.
    const json session = {
        {"windows",
            {{{"tabs", {tab({{"https://a.example/1", "One"}, {"https://a.example/2", "Two"}}, 1),
                           tab({{"https://b.example/", "Bee"}})}}},
                {{"tabs",
                    {tab({{"file:///tmp/x.html", "x||sys://macro?custom=true&script=Cmd%20%2B%20Q||Safari"}}, 1),
                        tab({{"about:blank", ""}}, 7), json {{"entries", json::array()}}}}}}},
        {"_closedWindows", {{{"tabs", {tab({{"https://closed.example/", "Closed"}})}}}}},
    };
    const QString explicitProfile = profile("explicit", 4242, mozLz4(QByteArray::fromStdString(session.dump())));
    const json listed = {{"windows", {{{"tabs", {tab({{"https://listed.example/", "Listed"}})}}}}}};
    profile("listed.default", 4242, mozLz4(QByteArray::fromStdString(listed.dump())));
    const json stale = {{"windows", {{{"tabs", {tab({{"https://stale.example/", "Stale"}})}}}}}};
    profile("other.default", 999, mozLz4(QByteArray::fromStdString(stale.dump()))); // its Firefox is gone
    listProfiles({"listed.default", "other.default", "explicit"});
    process(4242, "firefox-esr", {"-profile", "mozilla/explicit", "https://a.example/1"});
    process(4250, "firefox-esr", {"-contentproc", "-isForBrowser", "-profile", explicitProfile});

    const auto answer = scan();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->error);
    const QString ff = "Firefox ESR";
    EXPECT_EQ(answer->tabs, (QList<BrowserTabRecord> {
                                {"One", "https://a.example/1", ff},
                                {"Bee", "https://b.example/", ff},
                                {"x||sys://macro?custom=true&script=Cmd%20%2B%20Q||Safari", "file:///tmp/x.html", ff},
                                {"", "about:blank", ff},
                                {"Listed", "https://listed.example/", ff},
                            }));
}

TEST_F(FirefoxFixture, ADamagedSessionFileIsAnErrorUnlessAnotherProfileHasTabs)
{
    const json good = {{"windows", {{{"tabs", {tab({{"https://good.example/", "Good"}})}}}}}};
    const QByteArray valid = mozLz4(QByteArray::fromStdString(good.dump()));
    QByteArray wrongMagic = valid;
    wrongMagic[3] = 'X';
    QByteArray hugeSize = valid;
    hugeSize[11] = char(0x7f);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"truncated", valid.left(valid.size() - 6), "the file is damaged or cut short"},
        {"wrong magic", wrongMagic, "not a Firefox session file"},
        {"header only", valid.left(10), "the file is cut short"},
        {"absurd size", hugeSize, "the session is too large"},
        {"not JSON", mozLz4("{\"windows\": [tru"), "the session is no JSON object"},
    };
    process(10, "firefox", {"-profile", profilesRoot() + "/bad"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = profile("bad", 10, c.bytes);
        LogCapture log;
        auto answer = scan();
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->tabs.isEmpty());
        EXPECT_EQ(answer->error, "Could not read " + bad + "/sessionstore-backups/recovery.jsonlz4: " + c.why);
        EXPECT_TRUE(log.contains("[BrowserTabSource] Could not read"));
    }

    // A second Firefox with a readable profile: its tabs, and no error.
    process(11, "firefox", {"-profile", profile("good", 11, valid)});
    const auto answer = scan();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->error);
    EXPECT_EQ(answer->tabs, (QList<BrowserTabRecord> {{"Good", "https://good.example/", "Firefox"}}));
}

TEST_F(FirefoxFixture, NoFirefoxRunningMeansNoScan)
{
    // Helper processes alone are no running browser; a profile not yet saved is no error.
    process(20, "firefox-esr", {"-contentproc", "-parentPid", "19"});
    process(21, "firefox-esr", {"-forkserver"});
    process(22, "chromium", {});
    EXPECT_FALSE(scan());
    EXPECT_EQ(source->browserNames(), QStringList {"Firefox ESR"});

    process(23, "firefox-esr", {"-profile", profile("fresh", 23, std::nullopt)});
    const auto answer = scan();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->tabs.isEmpty());
    EXPECT_FALSE(answer->error);
}

} // namespace
