/*
 * Tests the base services the rest of the program stands on: the serial job queue, posting to the
 * main thread, the data folder, stored settings, log text and bounded file reading. Tests that
 * touch the disk first set up a TempHome, so paths resolve inside a temporary tree. Work done on
 * another thread is checked after a sync(), a join or a timed wait, because an earlier look could
 * miss it.
 */
#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/MainThread.h"
#include "core/RegularFile.h"
#include "core/SerialQueue.h"
#include "core/Settings.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace kestrune;

TEST(SerialQueue, RunsJobsInOrderOnOneThread)
{
    SerialQueue q("com.kestrune.test");
    std::vector<int> seen;
    std::thread::id worker;
    std::atomic<bool> oneThread {true};
    for (int i = 0; i < 200; ++i)
        q.async([&, i] {
            // The first job notes its thread and the later ones compare with it. worker needs no
            // lock as long as the jobs really run one after another on one thread.
            if (i == 0)
                worker = std::this_thread::get_id();
            else if (worker != std::this_thread::get_id())
                oneThread = false;
            seen.push_back(i);
        });
    // An empty job queued behind the 200 others: when sync() returns they have all run, and seen
    // can be read from this thread.
    q.sync([] {});
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(seen[size_t(i)], i);
    EXPECT_TRUE(oneThread);
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(SerialQueue, SyncFromItsOwnThreadDoesNotDeadlockAndDestructorDrains)
{
    std::atomic<int> count {0};
    {
        SerialQueue q("com.kestrune.test.nested");
        // The inner sync() is called on the queue's own thread. Queued like any other job, it
        // would wait for the job that is waiting for it, so it has to run in place.
        q.sync([&] { q.sync([&] { ++count; }); });
        // The block ends with these jobs possibly still waiting, and the destructor must run them:
        // 1 nested job + 50 = 51. count is declared outside the block so that it outlives them.
        for (int i = 0; i < 50; ++i)
            q.async([&] { ++count; });
    }
    EXPECT_EQ(count.load(), 51);
}

TEST(SerialQueue, SyncRethrowsTheJobsException)
{
    SerialQueue q("com.kestrune.test.throw");
    EXPECT_THROW(q.sync([] { throw std::runtime_error("x"); }), std::runtime_error);
    // The exception belongs to the caller of sync(); the worker must survive it and take the next
    // job.
    int after = 0;
    q.sync([&] { after = 1; });
    EXPECT_EQ(after, 1);
}

TEST(MainThread, RunOnMainPostsFromAnyThread)
{
    std::atomic<bool> ranOnMain {false};
    // The thread only posts the job and ends. The job runs later, when waitFor() lets this thread
    // handle its events, so joining first cannot block on it.
    std::thread t([&] { runOnMain([&] { ranOnMain = isMainThread(); }); });
    t.join();
    EXPECT_TRUE(test::waitFor([&] { return ranOnMain.load(); }, 2000));
    EXPECT_TRUE(isMainThread());
}

TEST(DataFolder, CreatedOnFirstReadAndStable)
{
    test::TempHome home;
    // The folder must not exist yet, or the test could not tell that the first read creates it.
    EXPECT_FALSE(QFileInfo::exists(home.dataFolder()));
    const QString p = storageRootPath();
    EXPECT_EQ(p, home.dataFolder());
    EXPECT_TRUE(QFileInfo(p).isDir());
    EXPECT_FALSE(p.endsWith('/'));
    // Later reads do not follow the environment: the path is fixed for the process.
    qputenv("XDG_DATA_HOME", (home.root() + "/elsewhere").toUtf8());
    EXPECT_EQ(storageRootPath(), p);
}

TEST(Settings, PersistAcrossReopen)
{
    test::TempHome home;
    Settings::shared().setValue("kestrune_allowed_peers", QStringList {"iPad A", "iPhone"});
    // Without this the value could come from memory; the next shared() has to read it back from
    // the file.
    Settings::resetShared();
    EXPECT_TRUE(Settings::filePath().startsWith(home.configHome()));
    EXPECT_EQ(Settings::shared().value("kestrune_allowed_peers").toStringList(),
        (QStringList {"iPad A", "iPhone"}));
}

TEST(Log, LinesReachTheSinkWhole)
{
    test::LogCapture cap;
    logLine("✅ [ID0500.005] Saved config.json successfully to /x");
    ASSERT_EQ(cap.lines().size(), 1);
    EXPECT_EQ(cap.lines().front(), "✅ [ID0500.005] Saved config.json successfully to /x");
}

TEST(RegularFile, ReadsOnlyRegularFilesWithinTheLimit)
{
    test::TempHome home;
    const QString dir = home.root();
    ASSERT_TRUE(test::writeFile(dir + "/ten", "0123456789"));
    ASSERT_TRUE(test::writeFile(dir + "/empty", ""));
    ASSERT_TRUE(QFile::link(dir + "/ten", dir + "/link"));
    ASSERT_TRUE(test::placeIrregularFile(dir + "/fifo", "fifo"));
    ASSERT_TRUE(test::placeIrregularFile(dir + "/zero", "/dev/zero"));
    ASSERT_TRUE(QFile::link(dir + "/gone", dir + "/dangling"));
    // The limit is inclusive: ten bytes pass at 10 and fail at 9. An empty file yields an empty
    // array, which is a success and differs from nullopt. A link counts as what it points to, so
    // the one to a regular file is read and the dangling one is refused.
    struct Case {
        const char* name;
        qint64 limit;
        std::optional<QByteArray> bytes;
    };
    const Case cases[] = {
        {"ten", 10, QByteArray("0123456789")},
        {"ten", 9, std::nullopt},
        {"empty", 10, QByteArray()},
        {"link", 10, QByteArray("0123456789")},
        {"fifo", 10, std::nullopt}, // without blocking
        {"zero", maxReadableFileBytes, std::nullopt},
        {"dangling", 10, std::nullopt},
        {"missing", 10, std::nullopt},
        {".", 10, std::nullopt},
    };
    for (const Case& c : cases) {
        QString error;
        const auto got = readRegularFile(dir + "/" + c.name, c.limit, &error);
        EXPECT_EQ(got, c.bytes) << c.name << " limit " << c.limit;
        // The error text is set exactly when no bytes come back, so callers may go by either.
        EXPECT_EQ(error.isEmpty(), c.bytes.has_value()) << c.name << ": " << error.toStdString();
    }
}

TEST(Log, LoggableTextIsOneLineAndShort)
{
    // A limit of -1 cuts nothing here. Line breaks, tabs and control characters each become a
    // space, except that a run may not split a line. Lengths count UTF-16 units: "ab😀" has 4, and
    // a cut at 3 would halve the pair, so it falls back to 2.
    const QList<std::tuple<QString, qsizetype, QString>> cases = {
        // text, limit, in the log
        {"GoodPad\n[USB] Permission for \"GoodPad\": ALLOWED", -1, "GoodPad [USB] Permission for \"GoodPad\": ALLOWED"},
        {"a\rb\tc\x1b[2Jd", -1, "a b c [2Jd"},
        {QString("a") + QChar(0x85) + "b" + QChar(0x2028) + "c" + QChar(0x2029) + "d" + QChar(0x7f), -1, "a b c d "},
        {"Studio iPad ✨", -1, "Studio iPad ✨"},
        {"abcdef", 3, "abc… (6 characters)"},
        {"abc", 3, "abc"},
        {"ab😀", 3, "ab… (4 characters)"}, // never half a surrogate pair
    };
    for (const auto& [text, limit, expected] : cases)
        EXPECT_EQ(loggable(text, limit), expected) << text.toStdString();
}
