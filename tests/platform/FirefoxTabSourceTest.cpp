// The Firefox tab source on a fixture /proc and profile tree: session files
// are written here the way Firefox writes them (LZ4 block behind
// "mozLz40\0" and the size), the browser processes are /proc entries.
#include "platform/BrowserTabSource.h"
#include "support/FakeAppCatalog.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <lz4.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>
#include <optional>
#include <string>

using namespace kestrune;
using namespace kestrune::test;
using nlohmann::json;

namespace {

// Builds Firefox session files, browser processes and profiles in a temporary directory, runs the
// tab source on them, and compares the tabs and the error text it answers with. Sessions come from
// mozLz4, which compresses real text, or from expandingSession, which writes the LZ4 block by hand
// so that a small file stands for 256 MB. In the fixture, process() and profile() are tied
// together by the pid, and scan() turns the source's callback into a return value. The exit test
// at the end starts this same program again as a child, because it has to watch a whole process
// quit.
QByteArray mozLz4(const QByteArray& text)
{
    // The bound is the largest size LZ4 may need. Only the first n bytes are ever written and
    // kept, so the buffer is not cleared.
    QByteArray block(LZ4_compressBound(int(text.size())), Qt::Uninitialized);
    const int n = LZ4_compress_default(text.constData(), block.data(), int(text.size()), int(block.size()));
    // The length is given because the magic ends in a zero byte, which would otherwise end the
    // string at 7.
    QByteArray out("mozLz40\0", 8);
    const uint32_t size = uint32_t(text.size());
    // The size goes lowest byte first: 300 is 0x12c and becomes 2c 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.append(char((size >> (8 * i)) & 0xff));
    return out + block.left(n);
}

// The entries are the pages of the tab's history, and index counts them from 1. Without an index
// the key is left out altogether, which is a case of its own for the reader.
json tab(std::vector<std::pair<const char*, const char*>> entries, std::optional<int> index = std::nullopt)
{
    json t = {{"entries", json::array()}};
    for (auto [url, title] : entries)
        t["entries"].push_back({{"url", url}, {"title", title}});
    if (index)
        t["index"] = *index;
    return t;
}

// An LZ4 length beyond its token's 15: bytes of 255, then the rest.
QByteArray lz4Length(size_t n)
{
    // 600 becomes 255, 255, 90. An exact multiple still needs its last byte, so 255 becomes 255,
    // 0, because a byte of 255 says that another follows.
    QByteArray out(qsizetype(n / 255), char(255));
    return out + char(n % 255);
}

// A session file that expands prefix, then count copies of prefix's last
// character, then suffix: a few bytes of the file for every 255 of JSON.
QByteArray expandingSession(const QByteArray& prefix, size_t count, const QByteArray& suffix)
{
    QByteArray block;
    const size_t lit = size_t(prefix.size());
    // LZ4 stores a match length less its minimum of 4. The count must be at least 4, or this
    // unsigned difference wraps round.
    const size_t match = count - 4;
    // The token holds the literal length in its high half and the match length in its low half,
    // where 15 means that more bytes follow. A prefix of 80 bytes puts 15 here and the other 65
    // into lz4Length.
    block += char((std::min<size_t>(lit, 15) << 4) | std::min<size_t>(match, 15));
    if (lit >= 15)
        block += lz4Length(lit - 15);
    block += prefix;
    block += QByteArray("\x01\x00", 2); // one back: the same character again
    if (match >= 15)
        block += lz4Length(match - 15);
    const size_t tail = size_t(suffix.size());
    // A block ends with a sequence of literals alone, so this token has a match half of 0 and no
    // offset after it. The format also wants the last bytes to be literals, and the callers'
    // trailing spaces give it plenty of them without changing the JSON.
    block += char(std::min<size_t>(tail, 15) << 4);
    if (tail >= 15)
        block += lz4Length(tail - 15);
    block += suffix;
    QByteArray out("mozLz40\0", 8);
    // The header holds the expanded size, not the size of the block.
    const uint32_t size = uint32_t(lit + count + tail);
    for (int i = 0; i < 4; ++i)
        out.append(char((size >> (8 * i)) & 0xff));
    return out + block;
}

// The most memory this process has held since resetPeak, in bytes.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Reads one line of the status file, whose values are in kB: "VmHWM:   2048 kB" gives 2097152. The
// field has to include its colon, since the number is parsed from what follows it. The result is
// -1 when no line starts with the field.
qint64 statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::string(field).size())) * 1024;
    return -1;
}

// Gives each test its own /proc, profile root and program folder in one temporary directory, and
// an application catalogue that knows only Firefox ESR.
class FirefoxFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(proc());
        QDir().mkpath(dir.path() + "/bin");
        writeFile(dir.path() + "/bin/firefox-esr", "");
        auto catalog = std::make_unique<FakeAppCatalog>();
        // This entry is where the name "Firefox ESR" in the results comes from. Tests that run
        // plain "firefox" expect the name "Firefox".
        AppEntry entry;
        entry.id = "firefox-esr.desktop";
        entry.name = "Firefox ESR";
        catalog->setInstalled({entry});
        AppCatalog::setShared(std::move(catalog));
        source = makeFirefoxTabSource({proc(), profilesRoot()});
    }
    // The shared catalogue outlives the test, so the fake is taken out again.
    void TearDown() override { AppCatalog::setShared(nullptr); }

    QString proc() const { return dir.path() + "/proc"; }
    QString profilesRoot() const { return dir.path() + "/mozilla"; }

    // A process of this user running the program with those arguments.
    void process(int pid, const QString& program, const QStringList& args)
    {
        const QString p = proc() + "/" + QString::number(pid);
        QDir().mkpath(p);
        // The link is made whether or not its target exists, so a program name needs no file in
        // bin.
        QFile::link(dir.path() + "/bin/" + program, p + "/exe");
        // The working directory is the fixture's root, so a relative argument such as
        // "mozilla/explicit" leads to a profile under profilesRoot().
        QFile::link(dir.path(), p + "/cwd");
        QByteArray cmdline;
        // As in a real cmdline, the program comes first and each argument ends in a zero byte, the
        // last one too.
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
        // Without a session the profile exists but has no file to read, like one that was never
        // saved.
        if (session)
            writeFile(p + "/sessionstore-backups/recovery.jsonlz4", *session);
        return p;
    }
    void listProfiles(const QStringList& names)
    {
        QByteArray ini = "[General]\nStartWithLastProfile=1\n\n";
        // The second arg() fills both places of %2, so a profile's name is also its path, relative
        // to the profile root.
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
        // The answer and its mutex are shared with the callback, which may run on another thread
        // and may still come after the wait below has given up.
        auto answer = std::make_shared<std::optional<Answer>>();
        auto m = std::make_shared<std::mutex>();
        if (!source->scan(5.0, [answer, m](QList<BrowserTabRecord> tabs, std::optional<QString> error) {
                std::lock_guard lock(*m);
                *answer = Answer {tabs, error};
            }))
            return std::nullopt;
        EXPECT_TRUE(waitFor([&] { std::lock_guard lock(*m); return answer->has_value(); }, 10000));
        std::lock_guard lock(*m);
        // A scan that never answers gives an error text of its own, so the calling test fails on
        // its checks instead of reading an empty optional.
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
    // This profile is both named on the command line and listed in profiles.ini, yet its tabs must
    // come once.
    const QString explicitProfile = profile("explicit", 4242, mozLz4(QByteArray::fromStdString(session.dump())));
    const json listed = {{"windows", {{{"tabs", {tab({{"https://listed.example/", "Listed"}})}}}}}};
    profile("listed.default", 4242, mozLz4(QByteArray::fromStdString(listed.dump())));
    const json stale = {{"windows", {{{"tabs", {tab({{"https://stale.example/", "Stale"}})}}}}}};
    profile("other.default", 999, mozLz4(QByteArray::fromStdString(stale.dump()))); // its Firefox is gone
    // "explicit" is listed last but expected first: the profile from the command line goes before
    // those from profiles.ini.
    listProfiles({"listed.default", "other.default", "explicit"});
    // The profile path is relative and has to be resolved against the process's cwd. The address
    // after it is no profile.
    process(4242, "firefox-esr", {"-profile", "mozilla/explicit", "https://a.example/1"});
    // A content process repeats the profile argument and must not add a second browser or its tabs
    // again.
    process(4250, "firefox-esr", {"-contentproc", "-isForBrowser", "-profile", explicitProfile});

    const auto answer = scan();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->error);
    const QString ff = "Firefox ESR";
    // Index 1 picks "One" over the later "Two". Index 7 is past the only page, so about:blank is
    // still shown. The tab with no entries gives no record at all.
    EXPECT_EQ(answer->tabs, (QList<BrowserTabRecord> {
                                {"One", "https://a.example/1", ff},
                                {"Bee", "https://b.example/", ff},
                                {"x||sys://macro?custom=true&script=Cmd%20%2B%20Q||Safari", "file:///tmp/x.html", ff},
                                {"", "about:blank", ff},
                                {"Listed", "https://listed.example/", ff},
                            }));
}

// Runs each kind of damage through the same profile, then adds a readable one beside it.
TEST_F(FirefoxFixture, ADamagedSessionFileIsAnErrorUnlessAnotherProfileHasTabs)
{
    const json good = {{"windows", {{{"tabs", {tab({{"https://good.example/", "Good"}})}}}}}};
    const QByteArray valid = mozLz4(QByteArray::fromStdString(good.dump()));
    QByteArray wrongMagic = valid;
    wrongMagic[3] = 'X';
    QByteArray hugeSize = valid;
    // Bytes 8 to 11 hold the size, lowest first, so this sets the top byte and claims 0x7f000000
    // bytes or more, about 2 GB.
    hugeSize[11] = char(0x7f);
    // The text in why is the end of the expected error, after the path of the file.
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
    // One process serves all cases, since each scan reads the session file afresh.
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
    // The first Firefox still runs and its file is still the last damaged case, but one readable
    // profile is enough to drop the error.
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
    // An empty result means that the scan did not even start, unlike the empty list of tabs
    // further down.
    EXPECT_FALSE(scan());
    // The name comes from the installed application, so it is there with no browser running.
    EXPECT_EQ(source->browserNames(), QStringList {"Firefox ESR"});

    process(23, "firefox-esr", {"-profile", profile("fresh", 23, std::nullopt)});
    // A running browser without a session file does start a scan, which answers with no tabs and
    // no error.
    const auto answer = scan();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->tabs.isEmpty());
    EXPECT_FALSE(answer->error);
}

TEST_F(FirefoxFixture, OnlyARegularFileIsRead)
{
    // A device would never end and a FIFO without a writer would block the
    // scan for ever: both are refused before they are read.
    process(30, "firefox", {"-profile", profilesRoot() + "/odd"});
    // The profile is made without a session file, which leaves the path free for the odd ones.
    const QString path = profile("odd", 30, std::nullopt) + "/sessionstore-backups/recovery.jsonlz4";
    for (const char* kind : {"/dev/zero", "fifo", "/dev/null"}) {
        SCOPED_TRACE(kind);
        // Clears the kind placed in the round before; in the first round there is nothing to
        // remove.
        QFile::remove(path);
        ASSERT_TRUE(placeIrregularFile(path, kind));
        const auto answer = scan();
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->tabs.isEmpty());
        // /dev/null would end at once when read, yet it gets the same answer, so it is the type of
        // file that decides.
        EXPECT_EQ(answer->error, "Could not read " + path + ": not a regular file");
    }
}

TEST_F(FirefoxFixture, ASessionThatExpandsHugelyIsReadInBoundedMemory)
{
    // About 1 MB on disk, 256 MB of JSON: a giant value nobody reads is passed
    // over, a giant title is refused; neither is ever held whole.
    const size_t count = 256 * 1024 * 1024 - 200;
    const QByteArray spaces(20, ' ');
    // Without a why, the scan must succeed with these tabs; with one, it must fail with that text.
    struct Case {
        const char* name;
        QByteArray file;
        QList<BrowserTabRecord> tabs;
        std::optional<QString> why;
    } cases[] = {
        {"unread value",
            expandingSession(R"({"windows":[{"tabs":[{"entries":[{"url":"https://a.example/","title":"A"}]}]}],"junk":"a)",
                count, "\"" + spaces + "}"),
            {{"A", "https://a.example/", "Firefox"}}, std::nullopt},
        {"title", expandingSession(R"({"windows":[{"tabs":[{"entries":[{"url":"https://a.example/","title":"a)", count,
                      "\"}]}]}]}" + spaces),
            {}, QString("the session is too large")},
    };
    process(40, "firefox", {"-profile", profilesRoot() + "/big"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A length byte stands for 255 characters, so the run takes about 268435256 / 255 =
        // 1052687 bytes, and the rest of the file adds little.
        ASSERT_LT(c.file.size(), 1200 * 1024);
        const QString big = profile("big", 40, c.file);
        // Sets the peak back to what is held now. Without it, memory used by an earlier case or
        // test would count towards this scan.
        resetPeak();
        // Taken after the case's file is in memory, so only the scan's own growth is measured.
        const qint64 before = statusBytes("VmRSS:");
        const auto answer = scan();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->tabs, c.tabs);
        if (c.why)
            EXPECT_EQ(answer->error, "Could not read " + big + "/sessionstore-backups/recovery.jsonlz4: " + *c.why);
        else
            EXPECT_FALSE(answer->error);
        // The limit of 100 MiB is far below the 256 MB of text, so holding that text whole even
        // once would fail.
        EXPECT_LT(statusBytes("VmHWM:") - before, 100ll * 1024 * 1024);
    }
}

TEST_F(FirefoxFixture, ALargeSessionReadsEveryTabAsTheBrowserWroteIt)
{
    // Over a megabyte of JSON, so the decoder's matches reach across the
    // chunks it decodes in; every rule of "index"; fields the reader passes
    // over, nested deep; and the escapes JSON has.
    json tabs = json::array();
    QList<BrowserTabRecord> expected;
    // Null stands for a tab without the key. The others are in range, out of range on both sides,
    // a fraction type and a string.
    const json indexes[] = {1, 2, 3, nullptr, 0, 99, 2.0, "2", -7};
    for (int i = 0; i < 1800; ++i) {
        const json& index = indexes[i % 9];
        json t = {{"entries", json::array()}, {"lastAccessed", 1700000000000 + i}, {"hidden", false}};
        for (int e = 1; e <= 3; ++e) {
            const std::string title = "Tab " + std::to_string(i) + "." + std::to_string(e) + " — ünïcødé 😀";
            const std::string url = "https://site" + std::to_string(i % 7) + ".example/p/" + std::to_string(i * 3 + e);
            // The child frame has a url and a title of its own, which must not be taken for the
            // page's. The form data varies from 40 to 339 characters, so the tabs do not fall at
            // even distances.
            t["entries"].push_back({{"url", url}, {"title", title}, {"ID", i * 3 + e},
                {"children", {{{"url", "https://frame.example/"}, {"title", "Frame"}, {"children", {{{"x", {{"y", {1, 2}}}}}}}}}},
                {"formdata", {{"id", {{"q", std::string(40 + i % 300, 'x')}}}}}});
        }
        if (!index.is_null())
            t["index"] = index;
        // A whole number is held to the three pages: 0 and -7 give the first, 99 the last. A
        // missing index, 2.0 and "2" are no whole numbers and give the last page as well.
        const int shown = index.is_number_integer() ? std::clamp(index.get<int>(), 1, 3) : 3;
        expected << BrowserTabRecord {QString::fromStdString(t["entries"][shown - 1]["title"].get<std::string>()),
            QString::fromStdString(t["entries"][shown - 1]["url"].get<std::string>()), "Firefox"};
        tabs.push_back(t);
    }
    // The library writes object keys in sorted order, so "windows" comes after "version" and the
    // last ']' of the text closes the list of windows. The insertion below depends on that.
    std::string text = json {{"version", {"sessionrestore", 1}}, {"windows", {{{"tabs", tabs}, {"selected", 3}}}}}.dump();
    ASSERT_GT(text.size(), 1500u * 1024);
    // A last window written by hand, with escapes.
    text.insert(text.rfind(']'), R"(,{"tabs":[{"index":1,"entries":[{"title":"\u00e9\ud83d\ude00 \"q\" \\ \/ \t","url":"https://e.example/"}]}]})");
    expected << BrowserTabRecord {QString::fromUtf8("é😀 \"q\" \\ / \t"), "https://e.example/", "Firefox"};

    process(50, "firefox", {"-profile", profile("large", 50, mozLz4(QByteArray::fromStdString(text)))});
    const auto answer = scan();
    ASSERT_TRUE(answer);
    // The error is read only when the check fails, that is, when there is one.
    EXPECT_FALSE(answer->error) << answer->error->toStdString();
    // Checked before the lists themselves, so a lost tab shows as a plain count against 1801.
    EXPECT_EQ(answer->tabs.size(), expected.size());
    EXPECT_EQ(answer->tabs, expected);
}

// A fault anywhere makes the whole file unreadable, even when it lies in a field the reader passes
// over or after a complete window list.
TEST_F(FirefoxFixture, MalformedJsonIsNoSession)
{
    process(60, "firefox", {"-profile", profilesRoot() + "/bad"});
    // Among these are a second value after the end, a missing comma, an unknown escape, a leading
    // zero and a raw line break in a string. The last case has matching brackets but is nested
    // 100000 deep, and is refused all the same.
    const QByteArray cases[] = {
        R"({"windows":[]} {})",
        R"({"windows":[{"tabs":[{"entries":[{"url":"https://a.example/" "title":"A"}]}]}]})",
        R"({"windows":[],"x":"a\qb"})",
        R"({"windows":[],"x":01})",
        R"({"windows":[],"x":[1,]})",
        R"({"windows":[],"x":tru})",
        R"({"windows":[],"x":{"a":1]})",
        "{\"windows\":[],\"x\":\"a\nb\"}",
        QByteArray(R"({"windows":[],"x":)") + QByteArray(100000, '[') + QByteArray(100000, ']') + "}",
    };
    for (const QByteArray& text : cases) {
        // The nested case is 200 KB long, so the trace shows just its start.
        SCOPED_TRACE(text.left(80).toStdString());
        const QString bad = profile("bad", 60, mozLz4(text));
        const auto answer = scan();
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->tabs.isEmpty());
        EXPECT_EQ(answer->error, "Could not read " + bad + "/sessionstore-backups/recovery.jsonlz4: the session is no JSON object");
    }
}

// The process a scan runs in ends when the application quits, even with a
// scan on a file that blocks or expands without end still under way: the
// child below starts those scans and quits at once.
TEST(FirefoxScanExit, AScanNeverHoldsUpTheExit)
{
    // The directory belongs to this side, so it is removed even when the child had to be killed.
    QTemporaryDir dir;
    const QString program = QCoreApplication::applicationFilePath();
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    // The variable tells the child both that it is to run and where to put its files.
    env.insert("KESTRUNE_FIREFOX_EXIT_CHILD", dir.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, {"--gtest_filter=FirefoxScanExit.Child"});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool ended = child.waitForFinished(10000);
    const QByteArray out = child.readAll();
    // A child that hangs is killed and waited for, so that no running process is left behind
    // before the failure is reported.
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << out.constData();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    // The exit code would be 0 for a skipped test too, but then the count of passed tests would be
    // 0. This line shows that the child's body really ran.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

TEST(FirefoxScanExit, Child)
{
    const QString root = qEnvironmentVariable("KESTRUNE_FIREFOX_EXIT_CHILD");
    // In an ordinary run of the suite the variable is unset, and the test must not quit the
    // application.
    if (root.isEmpty())
        GTEST_SKIP() << "run by AScanNeverHoldsUpTheExit";
    // A Firefox of two profiles: a FIFO nobody writes, and 256 MB of JSON.
    const QString proc = root + "/proc/70";
    QDir().mkpath(proc);
    ASSERT_TRUE(writeFile(root + "/bin/firefox", ""));
    QFile::link(root + "/bin/firefox", proc + "/exe");
    QFile::link(root, proc + "/cwd");
    ASSERT_TRUE(placeIrregularFile(root + "/fifo/sessionstore-backups/recovery.jsonlz4", "fifo"));
    ASSERT_TRUE(writeFile(root + "/bomb/sessionstore-backups/recovery.jsonlz4",
        expandingSession(R"({"windows":[],"junk":"a)", 256 * 1024 * 1024 - 100, "\"}" + QByteArray(20, ' '))));
    const QByteArray dirName = QFile::encodeName(root);
    // The empty last element makes join() end the final argument with a zero byte too. Both
    // profiles are named on one command line, so a single browser process leads to both files.
    ASSERT_TRUE(writeFile(proc + "/cmdline",
        QByteArrayList {"firefox", "-profile", dirName + "/bomb", "-profile", dirName + "/fifo", ""}.join('\0')));
    auto source = makeFirefoxTabSource({root + "/proc", root + "/mozilla"});
    // The callback does nothing, as no answer is awaited. The check is that the scan has begun
    // before the quit.
    ASSERT_TRUE(source->scan(5.0, [](QList<BrowserTabRecord>, std::optional<QString>) {}));
    // Calling quit() before exec() would have no effect, so it is queued and runs as soon as the
    // loop turns. The scan is then most likely still under way when the program ends.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
}

} // namespace
