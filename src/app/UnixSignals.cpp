/*
 * Carries SIGINT and SIGTERM from the signal handler into the Qt event loop. The handler writes
 * the signal number to one end of a socket pair; a notifier on the other end reads it and emits
 * terminationRequested, where ordinary Qt code may run.
 */
#include "app/UnixSignals.h"

#include "core/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrune {

namespace {
int g_fds[2] = {-1, -1};

// Only async-signal-safe calls may be made here, and write is one. The socket is non-blocking, so
// a full buffer loses the byte instead of hanging the process.
void onSignal(int sig)
{
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] auto n = ::write(g_fds[0], &b, 1);
}
} // namespace

UnixSignals::UnixSignals(QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return;
    ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char b = 0;
        if (::read(g_fds[1], &b, 1) == 1)
            emit terminationRequested(int(b));
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

void UnixSignals::quitForSignal(int signal)
{
    logLine(QStringLiteral("🛑 [Kestrune] Signal %1 received, quitting").arg(signal));
    // exit(), not quit(): quit() first offers every window a close, and the
    // editor's answers that with the unsaved-changes popup.
    QCoreApplication::exit(0);
}

// Restores the default action, so a later signal ends the process without reaching onSignal.
UnixSignals::~UnixSignals()
{
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
}

} // namespace kestrune
