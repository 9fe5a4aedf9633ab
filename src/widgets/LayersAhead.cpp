/*
 * Hands paint jobs to Qt's global thread pool and lets the calling thread help finish them. A job
 * is shared between the pool's closure and jobs_, and its state decides which thread runs it.
 * paintSideBySide() spreads numbered parts over the same mechanism.
 */
#include "widgets/LayersAhead.h"

#include <QImage>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kestrune {

namespace {
std::atomic<bool> enabled = true;
} // namespace

void LayersAhead::setEnabled(bool on) { enabled = on; }
bool LayersAhead::isEnabled() { return enabled; }

struct LayersAhead::Job {
    std::function<void(QPainter&)> paint;
    double dpr = 1;
    std::mutex mutex;
    std::condition_variable finished;
    enum class State { Waiting, Running, Done } state = State::Waiting;

    // False when another thread has it already.
    bool claim()
    {
        // The worker and wait() may both try; the first moves Waiting to Running and the other
        // leaves the job alone.
        std::lock_guard lock(mutex);
        if (state != State::Waiting)
            return false;
        state = State::Running;
        return true;
    }
    void run()
    {
        QImage sink(1, 1, QImage::Format_ARGB32_Premultiplied);
        sink.setDevicePixelRatio(dpr);
        {
            QPainter p(&sink);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            paint(p);
        }
        std::lock_guard lock(mutex);
        state = State::Done;
        finished.notify_all();
    }
    void await()
    {
        std::unique_lock lock(mutex);
        // The predicate covers a job that finished before this call, and spurious wake-ups.
        finished.wait(lock, [this] { return state == State::Done; });
    }
};

LayersAhead::LayersAhead(double devicePixelRatio)
    : dpr_(devicePixelRatio > 0 ? devicePixelRatio : 1)
{
}

LayersAhead::~LayersAhead() { wait(); }

void LayersAhead::add(std::function<void(QPainter&)> job)
{
    if (!enabled)
        return;
    auto j = std::make_shared<Job>();
    j->paint = std::move(job);
    j->dpr = dpr_;
    jobs_.push_back(j);
    // The closure holds its own reference, since a worker may get here after wait() has run the
    // job and cleared jobs_.
    QThreadPool::globalInstance()->start([j] {
        if (j->claim())
            j->run();
    });
}

void LayersAhead::wait()
{
    // Every job no worker has taken yet first, then the running ones: this
    // thread never sits idle while work it could do is waiting.
    for (const std::shared_ptr<Job>& j : jobs_)
        if (j->claim())
            j->run();
    for (const std::shared_ptr<Job>& j : jobs_)
        j->await();
    jobs_.clear();
}

void paintSideBySide(double dpr, size_t count, const std::function<void(size_t)>& part)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    // With 8 threads at most and 6 active, three parts fit (6 + 3 - 1 = 8) and four are painted in
    // turn.
    if (!LayersAhead::isEnabled() || pool->activeThreadCount() + int(count) - 1 > pool->maxThreadCount()) {
        for (size_t i = 0; i < count; ++i)
            part(i);
        return;
    }
    // Its destructor waits on return, so part outlives the jobs that hold it by reference.
    LayersAhead others(dpr);
    for (size_t i = 1; i < count; ++i)
        others.add([&part, i](QPainter&) { part(i); });
    if (count > 0)
        part(0);
}

} // namespace kestrune
