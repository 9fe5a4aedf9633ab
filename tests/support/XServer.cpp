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
    // Xvfb picks a free display itself and tells it on -displayfd, so
    // parallel test programs never race for a number.
    QStringList args = {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "+extension", "XTEST", "+extension",
        "RANDR"};
    for (int i = 0; i < options.screens.size(); ++i)
        args << "-screen" << QString::number(i) << options.screens[i];
    xvfb_ = std::make_unique<QProcess>();
    xvfb_->setProcessChannelMode(QProcess::SeparateChannels);
    xvfb_->setStandardErrorFile(QProcess::nullDevice());
    xvfb_->start("Xvfb", args);
    if (!xvfb_->waitForStarted(5000))
        return; // no Xvfb on this machine
    QByteArray number;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && xvfb_->state() == QProcess::Running && !number.contains('\n')) {
        xvfb_->waitForReadyRead(100);
        number += xvfb_->readAllStandardOutput();
    }
    bool okNumber = false;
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
