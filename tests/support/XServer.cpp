#include "XServer.h"

#include <QFile>
#include <QThread>
#include <QElapsedTimer>
#include <unistd.h>

namespace kestrune::test {

XServer::XServer()
    : XServer(Options{})
{
}

XServer::XServer(Options options)
{
    const int base = 200 + int(::getpid() % 700);
    for (int attempt = 0; attempt < 40 && !ok_; ++attempt) {
        const int n = base + attempt * 7;
        if (QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
            continue;
        QStringList args = {QString(":%1").arg(n), "-nolisten", "tcp", "-noreset", "+extension", "XTEST",
            "+extension", "RANDR"};
        for (int i = 0; i < options.screens.size(); ++i)
            args << "-screen" << QString::number(i) << options.screens[i];
        xvfb_ = std::make_unique<QProcess>();
        xvfb_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        xvfb_->setStandardOutputFile(QProcess::nullDevice());
        xvfb_->start("Xvfb", args);
        if (!xvfb_->waitForStarted(3000))
            return; // no Xvfb on this machine
        const QString socket = QString("/tmp/.X11-unix/X%1").arg(n);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && xvfb_->state() == QProcess::Running && !QFile::exists(socket))
            QThread::msleep(20);
        if (xvfb_->state() == QProcess::Running && QFile::exists(socket)) {
            display_ = QString(":%1").arg(n);
            ok_ = true;
        } else {
            xvfb_->kill();
            xvfb_->waitForFinished(2000);
        }
    }
    if (ok_ && options.windowManager) {
        wm_ = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        wm_->setProcessEnvironment(env);
        wm_->setStandardOutputFile(QProcess::nullDevice());
        wm_->setStandardErrorFile(QProcess::nullDevice());
        wm_->start("openbox", {"--sm-disable"});
        wm_->waitForStarted(3000);
        QThread::msleep(400); // let it take over the root window before windows appear
    }
}

void XServer::exportDisplay()
{
    if (!exported_) {
        oldDisplay_ = qgetenv("DISPLAY");
        exported_ = true;
    }
    qputenv("DISPLAY", display_.toUtf8());
}

XServer::~XServer()
{
    if (exported_) {
        if (oldDisplay_.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", oldDisplay_);
    }
    for (auto* p : {wm_.get(), xvfb_.get()}) {
        if (p && p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(2000)) {
                p->kill();
                p->waitForFinished(2000);
            }
        }
    }
}

} // namespace kestrune::test
