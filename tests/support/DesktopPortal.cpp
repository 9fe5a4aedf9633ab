/*
 * Starts the GNOME portal backend and the portal on a headless Mutter's bus, then finds out
 * whether remote desktop is served there. The constructor checks its needs in turn, and each
 * failure leaves ok_ false with the reason in whyNot_. With both programs started, it asks the
 * portal for the interface's version until a reply comes or the time is up.
 */
#include "DesktopPortal.h"

#include "ChildProcess.h"
#include "Wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QUuid>

namespace kestrune::test {

namespace {

const QString backendProgram = QStringLiteral("/usr/libexec/xdg-desktop-portal-gnome");
const QString portalProgram = QStringLiteral("/usr/libexec/xdg-desktop-portal");

// The portal answers the interface's version only once a backend serves it.
bool remoteDesktopServed(const QString& address)
{
    // connectToBus hands back the existing connection when a name is reused, so each probe takes a
    // new one.
    const QString name = "kestrune-test-portal-probe-" + QUuid::createUuid().toString(QUuid::Id128);
    bool served = false;
    {
        QDBusConnection c = QDBusConnection::connectToBus(address, name);
        QDBusMessage get = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop",
            "/org/freedesktop/portal/desktop", "org.freedesktop.DBus.Properties", "Get");
        get.setArguments({QStringLiteral("org.freedesktop.portal.RemoteDesktop"), QStringLiteral("version")});
        const QDBusMessage reply = c.call(get, QDBus::Block, 2000);
        // An error or a timeout arrives as another message type and counts as not served yet; the
        // caller's wait then tries again.
        served = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
    }
    // The block has already released c, so dropping the name lets the connection close.
    QDBusConnection::disconnectFromBus(name);
    return served;
}

} // namespace

DesktopPortal::DesktopPortal(HeadlessMutter& desktop)
    : desktop_(desktop)
{
    if (!desktop.ok()) {
        whyNot_ = "no headless Mutter: " + desktop.whyNot();
        return;
    }
    if (!QFile::exists(portalProgram) || !QFile::exists(backendProgram)) {
        whyNot_ = "xdg-desktop-portal or xdg-desktop-portal-gnome is not installed";
        return;
    }
    // The backend first: the portal looks for it when it starts.
    backend_ = start(backendProgram, "portal-gnome.log");
    portal_ = start(portalProgram, "portal.log");
    // If just one program started, its process stays in its member and the destructor ends it.
    if (!backend_ || !portal_) {
        whyNot_ = "the portal's programs did not start";
        return;
    }
    ok_ = waitFor([&] {
        // The state is tested first, so a portal that has exited is not probed.
        return portal_->state() == QProcess::Running && remoteDesktopServed(desktop.busAddress());
    }, 20000);
    if (!ok_) {
        QFile log(desktop.logFolder() + "/portal.log");
        log.open(QIODevice::ReadOnly);
        whyNot_ = "no remote desktop interface on the portal: " + QString::fromUtf8(log.readAll().right(400));
    }
}

DesktopPortal::~DesktopPortal()
{
    // The portal goes before the backend it uses. After an early return these pointers are null,
    // which endChild accepts.
    endChild(portal_.get());
    endChild(backend_.get());
}

std::unique_ptr<QProcess> DesktopPortal::start(const QString& program, const QString& log)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = desktop_.environment();
    // The portal picks its backend by the desktop's name.
    env.insert("XDG_CURRENT_DESKTOP", "GNOME");
    process->setProcessEnvironment(env);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(desktop_.logFolder() + "/" + log, QIODevice::Append);
    // With --replace the program takes over its bus name from an instance that already holds it.
    process->start(program, {"--replace"});
    if (!process->waitForStarted(5000))
        return nullptr;
    return process;
}

} // namespace kestrune::test
