#include "app/UnixSignals.h"
#include "core/DataFolder.h"
#include "core/Log.h"

#include <QApplication>
#include <QDir>

using namespace kestrune;

int main(int argc, char** argv)
{
    // With no display the host still runs: headless, on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrune");
    QApplication::setOrganizationName("Kestrune");
    QApplication::setQuitOnLastWindowClosed(false);

    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminationRequested, &app, [](int sig) {
        logLine(QString("🛑 [Kestrune] Signal %1 received, quitting").arg(sig));
        QApplication::quit();
    });

    const QString root = storageRootPath();
    logLine(QString("🚀 [Kestrune] Host started (data folder %1, platform %2)")
                .arg(root, QApplication::platformName()));

    const int rc = app.exec();
    logLine("👋 [Kestrune] Host stopped");
    return rc;
}
