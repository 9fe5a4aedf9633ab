// The icon pipeline's own pool: its end waits a bounded time for running
// work and drops what has not started.
#include "icons/IconWorkPool.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace kestrune;

TEST(IconWorkPool, EndingWaitsBoundedAndDropsQueuedWork)
{
    std::atomic<bool> release {false};
    std::atomic<bool> running {false};
    std::atomic<int> ran {0};
    auto* pool = new IconWorkPool(QStringLiteral("test.icons"), 1);
    pool->start([&] {
        running = true;
        for (int i = 0; i < 1000 && !release; ++i) // stands for a decode that will not end soon
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    for (int i = 0; i < 50; ++i)
        pool->start([&] { ++ran; });
    while (!running)
        std::this_thread::yield();

    QElapsedTimer timer;
    timer.start();
    delete pool;
    const qint64 waited = timer.elapsed();
    EXPECT_GE(waited, IconWorkPool::exitGraceMs - 50);
    EXPECT_LT(waited, 10 * 1000) << "not until the running work ends";
    release = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ran, 0) << "queued work is dropped";
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
}
