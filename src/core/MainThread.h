#pragma once
#include <atomic>
#include <functional>

namespace kestrune {

// Posts fn to the GUI thread's event loop; runs later even when called there.
void runOnMain(std::function<void()> fn);
// Runs fn on the GUI thread and waits for it (inline when already there).
void runOnMainSync(const std::function<void()>& fn);
bool isMainThread();

// The process-wide T, made by `new T` on first use on the GUI thread
// whichever thread asks first, so its timers live there; never destroyed.
template <class T>
T& mainThreadInstance()
{
    static std::atomic<T*> instance {nullptr};
    if (T* t = instance.load(std::memory_order_acquire))
        return *t;
    runOnMainSync([] {
        if (!instance.load(std::memory_order_relaxed))
            instance.store(new T, std::memory_order_release);
    });
    return *instance.load(std::memory_order_acquire);
}

} // namespace kestrune
