#pragma once
#include <QString>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

class QTimer;

namespace kestrune {

// The handle of one running shortcut or macro: a cancellation flag that any
// thread may set, and the one pause the task may be waiting in. Tasks run on
// the main thread and give it up only while they wait; cancelling ends the
// current wait at once (cooperative: the task notices at its next check).
class ControlTask : public std::enable_shared_from_this<ControlTask> {
public:
    static std::shared_ptr<ControlTask> create(QString url);
    ~ControlTask();

    const QString& url() const { return url_; }
    void cancel(); // any thread
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

    // co_await task->sleepFor(d) is true when the pause ran out, false when
    // the task was (or became) cancelled. Main thread only.
    // A pause of 0 or less does not wait.
    struct Sleep {
        ControlTask* task;
        std::chrono::nanoseconds duration;
        bool immediate = false;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> h);
        bool await_resume() const noexcept;
    };
    Sleep sleepFor(std::chrono::nanoseconds d) { return Sleep{this, d}; }

private:
    explicit ControlTask(QString url);
    void finishWait(bool completed); // main thread

    QString url_;
    std::atomic<bool> cancelled_{false};
    // Main thread only.
    std::coroutine_handle<> waiter_;
    QTimer* timer_ = nullptr;
    bool waitCompleted_ = false;
};

using ControlTaskPtr = std::shared_ptr<ControlTask>;

// GCC 12 drops the whole body of a coroutine that awaits inside an if
// condition ("if (co_await x)"): bind the result to a local first.

// A coroutine that runs on the main thread and is awaited by its caller
// (runMacroScript, pressKey). It starts when awaited.
class Async {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        Async get_return_object() { return Async(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
            {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept { }
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() { }
        void unhandled_exception() { std::terminate(); }
    };

    Async(Async&& other) noexcept
        : handle_(std::exchange(other.handle_, {}))
    {
    }
    Async& operator=(Async&&) = delete;
    ~Async()
    {
        if (handle_)
            handle_.destroy();
    }

    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept
    {
        handle_.promise().continuation = caller;
        return handle_;
    }
    void await_resume() noexcept { }

private:
    explicit Async(std::coroutine_handle<promise_type> h)
        : handle_(h)
    {
    }
    std::coroutine_handle<promise_type> handle_;
};

// The outermost coroutine of a task: created suspended, started on the main
// thread by start(), and frees itself when it ends.
class Detached {
public:
    struct promise_type {
        Detached get_return_object()
        {
            return Detached(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() { }
        void unhandled_exception() { std::terminate(); }
    };

    Detached(Detached&& other) noexcept
        : handle_(std::exchange(other.handle_, {}))
    {
    }
    Detached& operator=(Detached&&) = delete;
    ~Detached()
    {
        if (handle_)
            handle_.destroy(); // never started
    }
    // Posts the first step to the main thread: even when called there, the
    // task begins only after the caller has returned to the event loop.
    void start() &&;

private:
    explicit Detached(std::coroutine_handle<promise_type> h)
        : handle_(h)
    {
    }
    std::coroutine_handle<promise_type> handle_;
};

} // namespace kestrune
