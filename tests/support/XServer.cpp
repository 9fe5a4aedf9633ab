/*
 * Starts Xvfb as a child process, learns the display number from its output and can run openbox
 * there. ok() turns true once a number was read and the server still runs; a window manager that
 * does not get ready leaves it true. exportDisplay() swaps DISPLAY for the whole process, and the
 * destructor puts the old value back before it ends the children.
 */
#include "XServer.h"

#include "ChildProcess.h"

#include <QFile>
#include <QThread>
#include <QElapsedTimer>
#include <unistd.h>
#include <xcb/xcb.h>
#include <cstdlib>

namespace kestrune::test {

namespace {
// The window manager is ready once it names itself on the root window; until
// then it may ignore the requests of the code under test.
bool waitForWindowManager(const QString& display, int timeoutMs)
{
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The size counts the closing zero, which is not part of the atom's name. The 0 before it has
    // the atom created if needed, so polling can begin before the window manager has used the
    // name.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    bool ready = false;
    QElapsedTimer t;
    t.start();
    while (atom && !ready && t.elapsed() < timeoutMs) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        // A property that is not set yet gives a reply of length zero, which means another turn.
        ready = r && xcb_get_property_value_length(r) > 0;
        free(r);
        if (!ready)
            QThread::msleep(20);
    }
    free(atom);
    xcb_disconnect(c);
    if (ready)
        QThread::msleep(150); // it names itself just before it starts managing
    return ready;
}
} // namespace

XServer::XServer()
    : XServer(Options{})
{
}

XServer::XServer(Options options)
{
    // Xvfb picks a free display itself and tells it on -displayfd, so
    // parallel test programs never race for a number.
    QStringList args = {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "+extension", "XTEST", "+extension",
        "RANDR"};
    for (int i = 0; i < options.screens.size(); ++i)
        args << "-screen" << QString::number(i) << options.screens[i];
    xvfb_ = std::make_unique<QProcess>();
    // Standard output carries the display number, so messages on standard error must not mix into
    // it.
    xvfb_->setProcessChannelMode(QProcess::SeparateChannels);
    xvfb_->setStandardErrorFile(QProcess::nullDevice());
    xvfb_->start("Xvfb", args);
    if (!xvfb_->waitForStarted(5000))
        return; // no Xvfb on this machine
    QByteArray number;
    QElapsedTimer t;
    t.start();
    // The number is complete only at the newline: a first piece "1" could belong to "12". The loop
    // also ends when Xvfb exits or 20 seconds have passed.
    while (t.elapsed() < 20000 && xvfb_->state() == QProcess::Running && !number.contains('\n')) {
        xvfb_->waitForReadyRead(100);
        number += xvfb_->readAllStandardOutput();
    }
    bool okNumber = false;
    // Empty output fails the conversion too, so a silent server is ended below.
    const int n = number.trimmed().toInt(&okNumber);
    if (!okNumber || xvfb_->state() != QProcess::Running) {
        xvfb_->kill();
        xvfb_->waitForFinished(2000);
        return;
    }
    display_ = QString(":%1").arg(n);
    ok_ = true;
    if (ok_ && options.windowManager) {
        wm_ = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        wm_->setProcessEnvironment(env);
        wm_->setStandardOutputFile(QProcess::nullDevice());
        wm_->setStandardErrorFile(QProcess::nullDevice());
        wm_->start("openbox", {"--sm-disable"});
        wm_->waitForStarted(3000);
        waitForWindowManager(display_, 10000);
    }
}

void XServer::exportDisplay()
{
    // Only the first call saves the old value; a second one would otherwise save the private
    // display.
    if (!exported_) {
        oldDisplay_ = qgetenv("DISPLAY");
        exported_ = true;
    }
    qputenv("DISPLAY", display_.toUtf8());
}

XServer::~XServer()
{
    if (exported_) {
        // An unset and an empty DISPLAY both read back as empty, so either one ends as unset.
        if (oldDisplay_.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", oldDisplay_);
    }
    // The window manager is ended first, while the display it is a client of still runs.
    for (auto* p : {wm_.get(), xvfb_.get()})
        endChild(p, 2000);
}

} // namespace kestrune::test
