/*
 * Runs queued functions one after another on a worker thread. async appends under mutex_ and wakes
 * run, which takes jobs from the front; sync, called from another thread, queues a wrapper and
 * blocks until it has run. The destructor sets stopping_, yet run returns only once jobs_ is
 * empty.
 */
#include "core/SerialQueue.h"

#include <exception>
#include <pthread.h>

namespace kestrune {

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label))
{
    worker_ = std::thread([this] { run(); });
    // Thread names are limited to 15 characters; keep the end, it is the distinctive part.
    std::string name = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
    pthread_setname_np(worker_.native_handle(), name.c_str());
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) {
        if (isCurrent())
            worker_.detach();
        else
            worker_.join();
    }
}

void SerialQueue::async(std::function<void()> fn)
{
    if (!fn)
        return;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(fn));
    }
    cv_.notify_one();
}

void SerialQueue::sync(const std::function<void()>& fn)
{
    if (!fn)
        return;
    // Queueing here would wait on the very thread that has to run the job, a deadlock.
    if (isCurrent()) {
        fn();
        return;
    }
    // A plain mutex and condition rather than a future: race detectors see through it.
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    std::exception_ptr failure;
    async([&] {
        try {
            fn();
        } catch (...) {
            // Kept for the waiting caller to rethrow; escaping from the worker thread it would end
            // the process.
            failure = std::current_exception();
        }
        // Notifying while m is held keeps the caller from returning and destroying m and cv, which
        // live on its stack, before notify_one is done.
        std::lock_guard lock(m);
        finished = true;
        cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return finished; });
    if (failure)
        std::rethrow_exception(failure);
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == worker_.get_id();
}

void SerialQueue::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs unlocked, so the job can itself call async on this queue.
        job();
    }
}

} // namespace kestrune
