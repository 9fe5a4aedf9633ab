// Layers painted ahead on worker threads: in the cache when wait() returns,
// never held up by a busy pool, and the same pixels as painted in turn.
#include "paint/LayerCache.h"
#include "widgets/LayersAhead.h"
#include "widgets/meters/brennhalt/BrennhaltHousingParts.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <semaphore>
#include <thread>

using namespace kestrune;

namespace {

paint::LayerKey keyOf(int i) { return paint::LayerKey::of(QStringLiteral("test.ahead"), i); }

QImage housing(bool silver, double dpr, paint::LayerCache& cache)
{
    QImage img(QSize(144, 144) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paintBrennhaltHousingSample(p, {144, 144}, silver, cache);
    return img;
}

} // namespace

TEST(LayersAhead, WaitReturnsWithEveryLayerCachedAtTheRatio)
{
    paint::LayerCache cache;
    std::atomic<int> painted = 0;
    {
        LayersAhead ahead(2);
        for (int i = 0; i < 4; ++i)
            ahead.add([&, i](QPainter& q) {
                EXPECT_EQ(paint::painterPixelRatio(q), 2);
                drawCachedLayer(q, keyOf(i), QRectF(0, 0, 10, 10), [&](QPainter& lp) {
                    ++painted;
                    lp.fillRect(QRectF(0, 0, 10, 10), Qt::red);
                }, cache);
            });
        ahead.wait();
        EXPECT_EQ(painted, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(cache.find(keyOf(i), {10, 10}, 2)) << i;
    }
    EXPECT_EQ(painted, 4) << "each job once";
}

TEST(LayersAhead, ABusyPoolNeverHoldsThePaintUp)
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    std::binary_semaphore release(0);
    pool.start([&] { release.acquire(); });
    const std::thread::id here = std::this_thread::get_id();
    bool ranHere = false;
    {
        LayersAhead ahead(1);
        ahead.add([&](QPainter&) { ranHere = std::this_thread::get_id() == here; });
        ahead.wait();  // the only worker is blocked: the job is done here
    }
    EXPECT_TRUE(ranHere);
    release.release();
    pool.waitForDone(10000);
    pool.setMaxThreadCount(threads);
}

// Cold with its cheeks and bezel painted ahead, the housing is the picture
// painted part after part without a cache (a worker's rasteriser may round
// a stray pixel by one level the other way).
TEST(LayersAhead, AHousingDrawnColdIsTheOneDrawnInTurn)
{
    for (const bool silver : {true, false})
        for (const double dpr : {1.0, 2.0}) {
            paint::LayerCache cold, none(0);
            const QImage a = housing(silver, dpr, cold), b = housing(silver, dpr, none);
            int worst = 0, differing = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
                    const int d = std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                            std::abs(qBlue(u) - qBlue(v))});
                    worst = std::max(worst, d);
                    differing += d > 0;
                }
            EXPECT_LE(worst, 1) << silver << " at " << dpr;
            EXPECT_LE(differing, 8) << silver << " at " << dpr;
            EXPECT_GT(cold.count(), 3) << "its layers are kept";
        }
}
