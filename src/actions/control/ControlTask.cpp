/*
 * Carries the waiting and waking of main-thread coroutines. A pause stores the coroutine's handle
 * and starts a timer; either the timeout or a cancel then calls finishWait, which resumes it with
 * the matching result.
 */
#include "actions/control/ControlTask.h"

#include "core/MainThread.h"

#include <QCoreApplication>
#include <QTimer>

#include <climits>

namespace kestrune {

std::shared_ptr<ControlTask> ControlTask::create(QString url)
{
    return std::shared_ptr<ControlTask>(new ControlTask(std::move(url)));
}

ControlTask::ControlTask(QString url)
    : url_(std::move(url))
{
}

ControlTask::~ControlTask() { delete timer_; }

void ControlTask::cancel()
{
    // Only the first cancel posts a wake-up; the posted job shares ownership, so the task outlives
    // it.
    if (cancelled_.exchange(true, std::memory_order_acq_rel))
        return;
    runOnMain([self = shared_from_this()] { self->finishWait(false); });
}

bool ControlTask::Sleep::await_ready() noexcept
{
    immediate = task->isCancelled() || duration.count() <= 0;
    return immediate;
}

void ControlTask::Sleep::await_suspend(std::coroutine_handle<> h)
{
    // Timers count whole milliseconds; longer pauses than a timer takes are
    // treated as the longest one (about 24 days), still cut short by cancel.
    const auto ns = duration.count();
    // Rounds to the nearest millisecond: 1,500,000 ns waits 2 ms.
    const int ms = ns / 1000000 >= INT_MAX ? INT_MAX : int((ns + 500000) / 1000000);
    task->waiter_ = h;
    task->waitCompleted_ = false;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    ControlTask* t = task;
    QObject::connect(timer, &QTimer::timeout, timer, [t] { t->finishWait(true); });
    task->timer_ = timer;
    timer->start(ms);
}

bool ControlTask::Sleep::await_resume() const noexcept
{
    if (immediate)
        return !task->isCancelled();
    return task->waitCompleted_ && !task->isCancelled();
}

void ControlTask::finishWait(bool completed)
{
    // A cancel that finds no pause in progress ends here.
    if (!waiter_)
        return;
    if (timer_) {
        timer_->stop();
        // Deleted later because this may be running inside the timer's own timeout signal.
        timer_->deleteLater();
        timer_ = nullptr;
    }
    waitCompleted_ = completed;
    // The handle is cleared before resuming, since the coroutine may start its next pause, and
    // store a new handle, within this call.
    std::exchange(waiter_, {}).resume();
}

void Detached::start() &&
{
    auto h = std::exchange(handle_, {});
    if (!h)
        return;
    if (!QCoreApplication::instance()) {
        h.destroy();
        return;
    }
    runOnMain([h] { h.resume(); });
}

} // namespace kestrune
