// Layers painted ahead on worker threads: in the cache when wait() returns,
// never held up by a busy pool, and the same pixels as painted in turn.
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"
#include "support/FaceProbes.h"
#include "widgets/LayersAhead.h"
#include "widgets/PreviewViews.h"
#include "widgets/meters/brennhalt/BrennhaltHousingParts.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <chrono>
#include <gtest/gtest.h>
#include <semaphore>
#include <thread>

using namespace kestrune;

namespace {

// The number is part of the key, so jobs with different numbers fill different cache entries.
paint::LayerKey keyOf(int i) { return paint::LayerKey::of(QStringLiteral("test.ahead"), i); }

QImage housing(bool silver, double dpr, paint::LayerCache& cache)
{
    // The canvas grows with the ratio while the painter keeps working in points: 144 points are
    // 288 pixels at ratio 2.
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
    // Atomic because jobs may count on several threads at once. Cache and counter are declared
    // outside the inner scope, so they outlive the object whose jobs refer to them.
    std::atomic<int> painted = 0;
    {
        LayersAhead ahead(2);
        // Each job takes its own copy of i; by reference it would read a loop variable that has
        // moved on or is gone by the time a worker runs it.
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
        // The lookup names size and ratio as well as key: a layer painted at ratio 1 would not do
        // for a painter at ratio 2.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(cache.find(keyOf(i), {10, 10}, 2)) << i;
    }
    EXPECT_EQ(painted, 4) << "each job once";
}

TEST(LayersAhead, ABusyPoolNeverHoldsThePaintUp)
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    // With a single worker allowed, one blocked task is enough to occupy the pool. The old limit
    // is kept because this pool is shared by the whole process.
    pool.setMaxThreadCount(1);
    // It starts at 0, so the task below sleeps in acquire until the test releases it.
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
    // The release comes only after the job has been checked. Before that, a free worker could take
    // the job and the thread comparison would fail.
    release.release();
    // The blocked task refers to the semaphore on this stack, so it must finish before the
    // function returns.
    pool.waitForDone(10000);
    pool.setMaxThreadCount(threads);
}

// Cold, with the parts that wait for nothing painted ahead, the brand faces
// are the pictures painted part after part (a worker's rasteriser may round
// a stray pixel by one level the other way).
TEST(LayersAhead, BrandFacesDrawnColdAreTheOnesDrawnInTurn)
{
    auto monitor = [](const char* kind, const char* format) {
        FaceInputs in;
        in.kind = QString::fromLatin1(kind);
        in.format = QString::fromLatin1(format);
        in.value = 42;
        in.text = QStringLiteral("42.0%");
        in.values = std::vector<double> {42, 28.5, 54, 33};
        return in;
    };
    const std::pair<const char*, FaceInputs> faces[] = {
        {"cores vl_black", monitor("cpu_core", "vl_black")}, {"cores bh_silver", monitor("cpu_core", "bh_silver")},
        {"meter vl_blue", monitor("cpu", "vl_blue")},        {"meter bh_black", monitor("cpu", "bh_black")},
    };
    auto face = [](const FaceInputs& in, double dpr, paint::LayerCache& cache) {
        QImage img(QSize(120, 120) * dpr, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::black);
        // A new clock and state for each picture make the face start in place, so two drawings
        // cannot differ by animation progress.
        paint::SteppedClock clock;
        FaceState state(clock);
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        FaceContext ctx(state, cache);
        FaceRegistry::shared().make(views::SystemMonitorWidget, in)->paint(p, QRectF(0, 0, 120, 120), ctx);
        return img;
    };
    // Up to 8 pixels may differ, each by at most one level; a missing or shifted layer would go
    // well beyond that.
    auto expectAlike = [](const QImage& a, const QImage& b, const std::string& what) {
        const test::PictureDifference d = test::pictureDifference(a, b);
        EXPECT_LE(d.worst, 1) << what;
        EXPECT_LE(d.differing, 8) << what;
    };
    // Each face from an empty cache: painted ahead, then in turn.
    auto cold = [](const std::function<QImage(paint::LayerCache&)>& draw, bool ahead, int* kept = nullptr) {
        // The switch is static and affects later drawings too, so it is turned on again right
        // after the draw.
        LayersAhead::setEnabled(ahead);
        paint::LayerCache cache;
        QImage img = draw(cache);
        LayersAhead::setEnabled(true);
        // Counted while the cache still exists; it goes with this call, so the next picture starts
        // cold again.
        if (kept)
            *kept = cache.count();
        return img;
    };
    for (const double dpr : {1.0, 2.0}) {
        for (const bool silver : {true, false}) {
            auto draw = [&](paint::LayerCache& cache) { return housing(silver, dpr, cache); };
            int kept = 0;
            // The two calls may run in either order, since each sets the switch itself and brings
            // its own cache.
            expectAlike(cold(draw, true, &kept), cold(draw, false),
                        std::string(silver ? "silver" : "black") + " housing at " + std::to_string(dpr));
            EXPECT_GT(kept, 3) << "its layers are kept";
        }
        for (const auto& [name, in] : faces) {
            auto draw = [&](paint::LayerCache& cache) { return face(in, dpr, cache); };
            expectAlike(cold(draw, true), cold(draw, false), std::string(name) + " at " + std::to_string(dpr));
        }
    }
}
