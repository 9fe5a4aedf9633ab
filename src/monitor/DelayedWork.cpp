/*
 * Runs a replaceable job on a serial queue after a delay. schedule stamps the job with a
 * generation number; a newer schedule, cancel or shutdown raises that number and wakes the waiting
 * job, which finds itself stale and returns.
 */
#include "monitor/DelayedWork.h"

namespace kestrune {

DelayedWork::DelayedWork(SerialQueue& queue)
    : queue_(queue)
{
}

DelayedWork::~DelayedWork()
{
    shutdown();
}

void DelayedWork::schedule(std::chrono::nanoseconds delay, std::function<void()> work)
{
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (shutdown_)
            return;
        generation = ++generation_;
        pending_ = true;
    }
    cv_.notify_all();
    // Fixed before queueing, so time spent behind other jobs counts towards the delay.
    const auto deadline = std::chrono::steady_clock::now() + delay;
    queue_.async([this, generation, deadline, work = std::move(work)] {
        std::unique_lock lock(mutex_);
        cv_.wait_until(lock, deadline, [&] { return generation_ != generation || shutdown_; });
        if (generation_ != generation || shutdown_)
            return;
        pending_ = false;
        // Unlocked first, so that work may itself call schedule or cancel without a deadlock.
        lock.unlock();
        work();
    });
}

void DelayedWork::cancel()
{
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        pending_ = false;
    }
    cv_.notify_all();
}

void DelayedWork::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        pending_ = false;
        shutdown_ = true;
    }
    cv_.notify_all();
}

bool DelayedWork::isPending() const
{
    std::lock_guard lock(mutex_);
    return pending_;
}

} // namespace kestrune
