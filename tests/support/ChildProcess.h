#pragma once
#include <QProcess>
#include <csignal>

namespace kestrune::test {

// Ends a helper process the test started: SIGTERM, then SIGKILL after
// graceMs; nothing when it is not running.
inline void endChild(QProcess* process, int graceMs = 3000)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(graceMs)) {
        process->kill();
        process->waitForFinished(graceMs);
    }
}

// Sends sig to a child the test started, and to nobody when it has ended:
// a QProcess that is not running has the id 0, and kill(0) would signal the
// whole process group, the test runner with it.
inline void signalChild(const QProcess& process, int sig)
{
    const qint64 pid = process.processId();
    if (pid > 0 && process.state() != QProcess::NotRunning)
        ::kill(pid_t(pid), sig);
}

} // namespace kestrune::test
