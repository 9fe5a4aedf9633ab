#include "app/AppDelegate.h"
#include "app/InstanceChannel.h"
#include "app/UnixSignals.h"
#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/Settings.h"

#include <QApplication>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace kestrune;

int main(int argc, char** argv)
{
    // With no display the host still runs: headless, on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Before anything else reads the user defaults.
    Settings::shared().remove("AppleLanguages");
    Settings::shared().sync();

    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrune");
    QApplication::setOrganizationName("Kestrune");
    QApplication::setQuitOnLastWindowClosed(false);

    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &app, &UnixSignals::quitForSignal);

    const QString root = storageRootPath();
    // Started again while running: the running host opens its editor window.
    if (InstanceChannel::askRunningHostToReopen()) {
        logLine("👋 [Kestrune] Host already running for " + root + "; asked it to open the editor window");
        return 0;
    }
    logLine(QString("🚀 [Kestrune] Host started (data folder %1, platform %2)")
                .arg(root, QApplication::platformName()));

    int rc = 0;
    {
        AppDelegate delegate;
        QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
        rc = app.exec();
        delegate.applicationWillTerminate();
    }
    // Work on the pool (a read of a slow file or server, say) does not hold
    // the exit up: after a short wait the host leaves without it, as the
    // pool's own clean-up at exit would wait for ever.
    if (!QThreadPool::globalInstance()->waitForDone(500)) {
        logLine("⚠️ [Kestrune] Background work still running; leaving without it");
        logLine("👋 [Kestrune] Host stopped");
        std::fflush(nullptr);
        ::_exit(rc);
    }
    logLine("👋 [Kestrune] Host stopped");
    return rc;
}
