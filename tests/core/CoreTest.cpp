#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/MainThread.h"
#include "core/SerialQueue.h"
#include "core/Settings.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QDir>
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
            if (i == 0)
                worker = std::this_thread::get_id();
            else if (worker != std::this_thread::get_id())
                oneThread = false;
            seen.push_back(i);
        });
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
        q.sync([&] { q.sync([&] { ++count; }); });
        for (int i = 0; i < 50; ++i)
            q.async([&] { ++count; });
    }
    EXPECT_EQ(count.load(), 51);
}

TEST(SerialQueue, SyncRethrowsTheJobsException)
{
    SerialQueue q("com.kestrune.test.throw");
    EXPECT_THROW(q.sync([] { throw std::runtime_error("x"); }), std::runtime_error);
    int after = 0;
    q.sync([&] { after = 1; });
    EXPECT_EQ(after, 1);
}

TEST(MainThread, RunOnMainPostsFromAnyThread)
{
    std::atomic<bool> ranOnMain {false};
    std::thread t([&] { runOnMain([&] { ranOnMain = isMainThread(); }); });
    t.join();
    EXPECT_TRUE(test::waitFor([&] { return ranOnMain.load(); }, 2000));
    EXPECT_TRUE(isMainThread());
}

TEST(DataFolder, CreatedOnFirstReadAndStable)
{
    test::TempHome home;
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
