#pragma once
// Waiting in tests: the main event loop keeps turning, so queued signals,
// timers and work posted to the main thread run while the test waits.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace kestrune::test {

// Runs the main event loop until pred holds or timeoutMs has passed;
// returns whether it held.
inline bool waitFor(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Runs the main event loop for ms milliseconds (for "nothing more happens").
inline void spin(int ms)
{
    waitFor([] { return false; }, ms);
}

} // namespace kestrune::test
