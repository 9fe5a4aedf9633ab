/*
 * Wraps a thread pool whose shutdown has a time limit. At aboutToQuit, and again on destruction,
 * queued jobs are dropped and running ones awaited for the grace period; the three shared pools
 * are created on first use.
 */
#include "icons/IconWorkPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace kestrune {

IconWorkPool::IconWorkPool(const QString& name, int threads)
    : pool_(new QThreadPool)
{
    pool_->setObjectName(name);
    pool_->setMaxThreadCount(threads);
    pool_->setExpiryTimeout(5000);
    // The pool is the connection's context, so deleting it also ends the connection.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, pool_, [this] {
            clear();
            abandoned_ = !pool_->waitForDone(exitGraceMs);
        });
}

IconWorkPool::~IconWorkPool() { release(); }

// If the quit handler already ran out of time, no second wait is made.
void IconWorkPool::release()
{
    clear();
    // QThreadPool's own destructor waits without a bound; a pool still busy
    // past the grace is left to the process's end.
    if (!abandoned_ && pool_->waitForDone(exitGraceMs))
        delete pool_;
    pool_ = nullptr;
}

IconWorkPool& IconWorkPool::gridDecodes()
{
    static IconWorkPool pool(QStringLiteral("com.kestrune.icons.grid"), 1);
    return pool;
}

IconWorkPool& IconWorkPool::localDecodes()
{
    static IconWorkPool pool(QStringLiteral("com.kestrune.icons.local"), 1);
    return pool;
}

IconWorkPool& IconWorkPool::webDecodes()
{
    static IconWorkPool pool(QStringLiteral("com.kestrune.icons.web"), 2);
    return pool;
}

void IconWorkPool::start(std::function<void()> job)
{
    // After release() the pool is null and a job is dropped without running.
    if (pool_)
        pool_->start(std::move(job));
}

void IconWorkPool::clear()
{
    if (pool_)
        pool_->clear();
}

bool IconWorkPool::waitForIdle(int ms) { return !pool_ || pool_->waitForDone(ms); }

} // namespace kestrune
