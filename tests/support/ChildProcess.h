#pragma once
#include <QProcess>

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

} // namespace kestrune::test
