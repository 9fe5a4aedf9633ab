/*
 * Runs a headless mutter as a child process on a private bus and runtime folder, and records
 * through a Python child which input events reach a window there. HeadlessMutter counts as up once
 * its Wayland socket exists, its remote desktop service is on the bus and a session is started.
 * WaylandEventRecorder uses that session to bring focus and pointer to its window, then turns the
 * child's output lines into events. Both are driven by waits with time limits, so failure shows in
 * flags and return values.
 */
#include "HeadlessMutter.h"

#include "ChildProcess.h"
#include "Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

namespace kestrune::test {

namespace {

constexpr int startMs = 20000;

QString systemPython()
{
    // The GTK bindings are Debian's, beside Debian's interpreter.
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Each probe opens a connection under a fresh name, because connectToBus() hands back an existing
// connection when the name is already in use.
bool serviceOnBus(const QString& address, const QString& service)
{
    const QString name = "kestrune-test-probe-" + QUuid::createUuid().toString(QUuid::Id128);
    bool found = false;
    {
        QDBusConnection c = QDBusConnection::connectToBus(address, name);
        found = c.isConnected() && c.interface() && c.interface()->isServiceRegistered(service).value();
    }
    QDBusConnection::disconnectFromBus(name);
    return found;
}

} // namespace

// An early return leaves its reason in whyNot_. A missing PipeWire is no failure: that part is
// skipped and the compositor starts without it.
HeadlessMutter::HeadlessMutter(QString monitor, bool withPipeWire)
    : monitor_(std::move(monitor))
{
    if (QStandardPaths::findExecutable("mutter").isEmpty()) {
        whyNot_ = "mutter is not installed";
        return;
    }
    if (!bus_.ok() || !runtime_.isValid()) {
        whyNot_ = "no private D-Bus daemon";
        return;
    }
    // The XDG rules want a runtime folder that its owner alone can access, mode 0700.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (withPipeWire && !QStandardPaths::findExecutable("pipewire").isEmpty()) {
        pipewire_ = std::make_unique<QProcess>();
        // Carries the private XDG_RUNTIME_DIR, which is why the socket is awaited in runtime_
        // below.
        pipewire_->setProcessEnvironment(environment());
        pipewire_->setStandardOutputFile(QProcess::nullDevice());
        pipewire_->setStandardErrorFile(QProcess::nullDevice());
        pipewire_->start("pipewire", {});
        pipewire_->waitForStarted(5000);
        const QString socket = runtime_.path() + "/pipewire-0";
        waitFor([&] { return QFile::exists(socket); }, 5000);
    }
    ok_ = start();
}

// The compositor ends before the PipeWire daemon it may be using.
HeadlessMutter::~HeadlessMutter()
{
    stop();
    endChild(pipewire_.get());
}

// Starts from the test process's own environment and redirects what would lead back to the real
// desktop. With DISPLAY gone, a client cannot fall back to the machine's X server. The same set
// serves mutter, PipeWire and the recorder, so they meet in one folder and on one bus.
QProcessEnvironment HeadlessMutter::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("XAUTHORITY");
    env.insert("WAYLAND_DISPLAY", display_);
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    env.insert("XDG_SESSION_TYPE", "wayland");
    env.insert("GDK_BACKEND", "wayland");
    // A config folder of its own: no settings of the machine's user come in.
    env.insert("XDG_CONFIG_HOME", runtime_.path() + "/config");
    env.insert("GSETTINGS_BACKEND", "memory");
    return env;
}

bool HeadlessMutter::start()
{
    mutter_ = std::make_unique<QProcess>();
    mutter_->setProcessEnvironment(environment());
    mutter_->setStandardOutputFile(QProcess::nullDevice());
    // Appending keeps the log of earlier runs over a restart().
    mutter_->setStandardErrorFile(runtime_.path() + "/mutter.log", QIODevice::Append);
    mutter_->start("mutter", {"--headless", "--wayland", "--no-x11", "--wayland-display=" + display_,
                                 "--virtual-monitor", monitor_});
    if (!mutter_->waitForStarted(5000)) {
        whyNot_ = "mutter did not start";
        return false;
    }
    const QString socket = runtime_.path() + "/" + display_;
    // The socket alone is not enough: plugSeatDevices() calls the bus service right afterwards.
    // The cheap checks stand first, so the bus is not probed before the socket exists.
    const bool up = waitFor([&] {
        return mutter_->state() == QProcess::Running && QFile::exists(socket)
            && serviceOnBus(bus_.address(), "org.gnome.Mutter.RemoteDesktop");
    }, startMs);
    if (!up) {
        QFile log(runtime_.path() + "/mutter.log");
        log.open(QIODevice::ReadOnly);
        // The last 400 bytes of the log hold the latest messages.
        whyNot_ = "mutter did not come up: " + QString::fromUtf8(log.readAll().right(400));
        endChild(mutter_.get());
        return false;
    }
    if (!plugSeatDevices()) {
        whyNot_ = "mutter opened no remote desktop session";
        endChild(mutter_.get());
        return false;
    }
    return true;
}

// Opens a remote desktop session and starts it. The connection is kept under the name in
// seatConnection_, by which tapSeatKey() and nudgeSeatPointer() find it again. A bus that cannot
// be reached also ends in an error reply, and so in false.
bool HeadlessMutter::plugSeatDevices()
{
    if (!seatConnection_.isEmpty())
        QDBusConnection::disconnectFromBus(seatConnection_);
    seatConnection_ = "kestrune-test-seat-" + QUuid::createUuid().toString(QUuid::Id128);
    QDBusConnection c = QDBusConnection::connectToBus(bus_.address(), seatConnection_);
    const QString service = "org.gnome.Mutter.RemoteDesktop";
    QDBusMessage create = c.call(QDBusMessage::createMethodCall(service, "/org/gnome/Mutter/RemoteDesktop", service,
                                     "CreateSession"), QDBus::Block, 5000);
    if (create.type() == QDBusMessage::ErrorMessage || create.arguments().isEmpty())
        return false;
    const QString session = create.arguments().first().value<QDBusObjectPath>().path();
    const QDBusMessage started = c.call(
        QDBusMessage::createMethodCall(service, session, service + ".Session", "Start"), QDBus::Block, 5000);
    seatSession_ = session;
    return started.type() != QDBusMessage::ErrorMessage;
}

// Sends a press and then a release, each call waiting for its answer, so the two cannot swap. Does
// nothing without a seat connection.
void HeadlessMutter::tapSeatKey(uint keysym)
{
    if (seatConnection_.isEmpty())
        return;
    QDBusConnection c(seatConnection_);
    const QString service = "org.gnome.Mutter.RemoteDesktop";
    for (bool down : {true, false}) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, seatSession_, service + ".Session",
            "NotifyKeyboardKeysym");
        m.setArguments({keysym, down});
        c.call(m, QDBus::Block, 5000);
    }
}

void HeadlessMutter::nudgeSeatPointer()
{
    if (seatConnection_.isEmpty())
        return;
    QDBusConnection c(seatConnection_);
    const QString service = "org.gnome.Mutter.RemoteDesktop";
    // Two moves that add up to zero: each is a motion of its own, yet the pointer is not carried
    // further along with every call.
    for (double dx : {1.0, -1.0}) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, seatSession_, service + ".Session",
            "NotifyPointerMotionRelative");
        // 0.0 and not 0: the C++ type decides the D-Bus type, and an int would go out as a
        // different one than the double beside it.
        m.setArguments({dx, 0.0});
        c.call(m, QDBus::Block, 5000);
    }
}

void HeadlessMutter::stop()
{
    endChild(mutter_.get());
    // Emptying the name turns later taps and nudges into no-ops and keeps a second stop() from
    // disconnecting again.
    if (!seatConnection_.isEmpty())
        QDBusConnection::disconnectFromBus(std::exchange(seatConnection_, QString()));
    // Its socket goes with it, or the next compositor takes another name.
    QFile::remove(runtime_.path() + "/" + display_);
    QFile::remove(runtime_.path() + "/" + display_ + ".lock");
}

bool HeadlessMutter::restart()
{
    stop();
    // Without this wait, start() could take the old process's bus name for the new one's. The
    // private bus and PipeWire keep running throughout.
    waitFor([&] { return !serviceOnBus(bus_.address(), "org.gnome.Mutter.RemoteDesktop"); }, 5000);
    ok_ = start();
    return ok_;
}

// Starts the child, waits for its window, gets it focused and puts the pointer on it, in that
// order. If the child does not start, the constructor returns early and no events will come.
WaylandEventRecorder::WaylandEventRecorder(HeadlessMutter& desktop)
{
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(desktop.environment());
    // Only standard output is parsed, so error text must not be mixed into it.
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setStandardErrorFile(desktop.logFolder() + "/recorder.log", QIODevice::Append);
    QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, [this] { read(); });
    process_->start(systemPython(), {QStringLiteral(KESTRUNE_SOURCE_DIR_SUPPORT "/tests/support/wayland_event_recorder.py")});
    if (!process_->waitForStarted(5000))
        return;
    // Gives up early when the child exits. mapped_ is set by read(), which the signal connected
    // above calls.
    waitFor([&] { return mapped_ || process_->state() != QProcess::Running; }, 10000);
    // The compositor focuses the new window at the next key of the seat.
    for (int i = 0; i < 50 && mapped_ && !ready_ && process_->state() == QProcess::Running; ++i) {
        desktop.tapSeatKey();
        waitFor([&] { return ready_; }, 200);
    }
    // The pointer rests on the window, as a mouse on a desktop rests on some window.
    desktop.nudgeSeatPointer();
    // A motion as the latest event shows that the pointer has reached the window.
    waitFor([&] {
        read();
        return !events_.empty() && events_.back().text.startsWith("motion");
    }, 5000);
    spin(50);
    // Drops what the taps and the nudge above produced, so a test starts with an empty list.
    clear();
}

WaylandEventRecorder::~WaylandEventRecorder()
{
    // The connected lambda holds this; cut it first, so that output arriving while the child ends
    // does not call read() on an object being destroyed.
    QObject::disconnect(process_.get(), nullptr, nullptr, nullptr);
    endChild(process_.get());
}

// Each line is a number, a space and a text. "12 motion" with its newline, followed by "15 mo",
// gives one event {12, "motion"}, and "15 mo" waits in partial_ for the rest. Lines without a
// space are skipped, and the state words set flags without becoming events.
void WaylandEventRecorder::read()
{
    partial_ += process_->readAllStandardOutput();
    qsizetype nl;
    while ((nl = partial_.indexOf('\n')) >= 0) {
        // Decoded a whole line at a time, so a UTF-8 character split between two reads stays
        // intact.
        const QString line = QString::fromUtf8(partial_.left(nl));
        partial_.remove(0, nl + 1);
        const qsizetype sp = line.indexOf(' ');
        if (sp < 0)
            continue;
        const QString text = line.mid(sp + 1);
        if (text == QLatin1String("mapped")) {
            mapped_ = true;
            continue;
        }
        // ready_ stays set from here on, while focused_ follows later changes.
        if (text == QLatin1String("ready") || text == QLatin1String("focused")) {
            ready_ = focused_ = true;
            continue;
        }
        if (text == QLatin1String("unfocused")) {
            focused_ = false;
            continue;
        }
        events_.push_back({line.left(sp).toLongLong(), text});
    }
}

// Takes in pending output first, then returns a copy, which a later clear() does not affect.
std::vector<WaylandEventRecorder::Event> WaylandEventRecorder::events()
{
    read();
    return events_;
}

QStringList WaylandEventRecorder::texts()
{
    QStringList out;
    for (const auto& e : events())
        out << e.text;
    return out;
}

void WaylandEventRecorder::clear()
{
    // Reads first, so output that has already arrived is dropped too and does not appear after the
    // clear.
    read();
    events_.clear();
}

// Counts events since the last clear(), and more than n also satisfies it.
bool WaylandEventRecorder::waitForCount(size_t n, int timeoutMs)
{
    return waitFor([&] {
        read();
        return events_.size() >= n;
    }, timeoutMs);
}

// Succeeds at once if the window is already in the wanted state; it does not wait for a change.
bool WaylandEventRecorder::waitForFocus(bool focused, int timeoutMs)
{
    return waitFor([&] {
        read();
        return focused_ == focused;
    }, timeoutMs);
}

// The whole text has to match: "motion" does not find an event with anything after that word.
bool WaylandEventRecorder::waitForText(const QString& text, int timeoutMs)
{
    return waitFor([&] { return texts().contains(text); }, timeoutMs);
}

} // namespace kestrune::test
