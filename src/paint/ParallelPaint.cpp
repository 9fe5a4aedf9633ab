/*
 * Runs a list of jobs on the calling thread and on pool threads, and returns when all have
 * finished. Everyone draws from one shared counter, so the caller can do all the work itself if no
 * pool thread comes free.
 */
#include "paint/ParallelPaint.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kestrune::paint {

void runInParallel(const std::vector<std::function<void()>>& jobs)
{
    if (jobs.size() < 2) {
        for (const auto& job : jobs)
            job();
        return;
    }
    // Shared with the helpers, which may start after the caller has taken
    // the last job (they find none left and go).
    struct Run {
        const std::vector<std::function<void()>>* jobs;  // read only below count
        size_t count = 0;
        std::atomic<size_t> next {0};
        std::mutex mutex;
        std::condition_variable done;
        size_t finished = 0;
    };
    auto run = std::make_shared<Run>();
    run->jobs = &jobs;
    run->count = jobs.size();
    auto work = [run] {
        size_t ran = 0;
        // fetch_add hands each index to one thread only.
        for (size_t i; (i = run->next.fetch_add(1)) < run->count; ++ran)
            (*run->jobs)[i]();
        if (ran == 0)
            return;
        std::lock_guard lock(run->mutex);
        run->finished += ran;
        if (run->finished == run->count)
            run->done.notify_all();
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    // The caller is a worker too: 2 jobs with 8 pool threads start min(1, 7) = 1 helper.
    const size_t helpers = std::min(jobs.size() - 1, size_t(std::max(0, pool->maxThreadCount() - 1)));
    for (size_t i = 0; i < helpers; ++i)
        pool->start(work);
    work();
    std::unique_lock lock(run->mutex);
    // The jobs belong to the caller, so a helper still running one must be waited for.
    run->done.wait(lock, [&] { return run->finished == jobs.size(); });
}

} // namespace kestrune::paint
