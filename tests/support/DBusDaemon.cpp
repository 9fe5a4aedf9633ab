/*
 * Runs a dbus-daemon on a socket in a temporary folder and keeps the address the daemon prints.
 * The constructor writes the configuration, starts the process and reads its first line; a step
 * that fails returns early and leaves the address empty, which ok() reports. The destructor ends
 * the process.
 */
#include "DBusDaemon.h"

#include "ChildProcess.h"

#include <QFile>

namespace kestrune::test {

DBusDaemon::DBusDaemon()
{
    if (!dir_.isValid())
        return;
    // A bus that lets the test own the names of system services (logind) and send their signals.
    const QString config = dir_.path() + "/bus.conf";
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QString(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(dir_.path()).toUtf8());
    // Closing flushes the buffered text, so the daemon finds the whole configuration when it
    // starts.
    file.close();

    process_ = std::make_unique<QProcess>();
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start("dbus-daemon", {"--config-file=" + config, "--nofork", "--nopidfile", "--print-address=1"});
    if (!process_->waitForStarted(5000))
        return;
    QByteArray line;
    // The line may come in pieces. The 5000 ms limit holds for each wait, not for the loop.
    while (!line.contains('\n') && process_->waitForReadyRead(5000))
        line += process_->readAllStandardOutput();
    address_ = QString::fromUtf8(line).trimmed();
}

DBusDaemon::~DBusDaemon()
{
    endChild(process_.get());
}

} // namespace kestrune::test
