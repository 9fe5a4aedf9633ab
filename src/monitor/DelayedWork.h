#pragma once
#include "core/SerialQueue.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace kestrune {

// A cancellable job that runs on a serial queue after a delay;
// scheduling again replaces the pending one. The wait itself occupies the
// queue, so give it a queue whose job is waiting.
class DelayedWork {
public:
    explicit DelayedWork(SerialQueue& queue);
    ~DelayedWork(); // cancels; the queue must be drained before this object goes
    DelayedWork(const DelayedWork&) = delete;
    DelayedWork& operator=(const DelayedWork&) = delete;

    void schedule(std::chrono::nanoseconds delay, std::function<void()> work);
    void cancel();
    // Cancels for good: later schedules do nothing.
    void shutdown();
    bool isPending() const;

private:
    SerialQueue& queue_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    uint64_t generation_ = 0;
    bool pending_ = false;
    bool shutdown_ = false;
};

} // namespace kestrune
