// The Wayland input backend: the time from a shortcut PAD's execute to the
// key's arrival at a native Wayland window, on headless Mutter with its
// remote desktop session (the figure beside bench_control's XTest one).
#include "actions/control/PadModeControlProcessor.h"
#include "platform/InputSynth.h"
#include "platform/linux/RemoteDesktopInputSynth.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace kestrune;

namespace {

// Asks the process to quit, waits up to 3 s and kills it if it is still there. The last wait
// collects a killed process and returns at once for one that has already ended. Null or a process
// that is not running is left alone.
void endProcess(QProcess* p)
{
    if (!p || p->state() == QProcess::NotRunning)
        return;
    p->terminate();
    if (!p->waitForFinished(3000))
        p->kill();
    p->waitForFinished(3000);
}

// A private bus, PipeWire, headless Mutter, a seat keyboard (a session of
// the desktop's own, as a real keyboard would be) and the recording window
// of the tests.
struct WaylandDesktop {
    // Declared first and therefore destroyed last, so the folder holding the sockets outlives the
    // process objects.
    QTemporaryDir runtime;
    QProcess bus, pipewire, mutter, recorder;
    QString address;
    // The name under which Qt registers the connection within this process; tapShift and the
    // destructor find the connection by it.
    QString seatName = "kestrune-bench-seat";
    QString seatSession;
    // Collects the recorder's output across calls of take, so a key line can be found even when it
    // arrives in pieces. The benchmark clears it before each press.
    QByteArray pending;
    // Set only by the constructor's last step; an early return leaves it false and the benchmark
    // is skipped.
    bool ok = false;

    // Polls pred about every 5 ms while serving the event loop. The condition is tested before the
    // clock, so one that already holds succeeds at once; a pred that blocks can stretch the limit.
    bool wait(const std::function<bool()>& pred, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return true;
    }

    // Environment for the child processes. The address must have been read from the bus before
    // this is called. Without DISPLAY the window cannot fall back to an X server, and the memory
    // backend keeps GSettings away from the user's stored settings.
    QProcessEnvironment env() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove("DISPLAY");
        e.insert("XDG_RUNTIME_DIR", runtime.path());
        e.insert("DBUS_SESSION_BUS_ADDRESS", address);
        e.insert("WAYLAND_DISPLAY", "kestrune-bench");
        e.insert("GDK_BACKEND", "wayland");
        e.insert("GSETTINGS_BACKEND", "memory");
        return e;
    }

    // Sends press and release through the seat session. Each call blocks until its reply, so the
    // release cannot overtake the press. Needs the named connection and a started session.
    void tapShift()
    {
        QDBusConnection c(seatName);
        for (bool down : {true, false}) {
            QDBusMessage m = QDBusMessage::createMethodCall("org.gnome.Mutter.RemoteDesktop", seatSession,
                "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym");
            m.setArguments({uint(0xffe1), down});
            c.call(m);
        }
    }

    // Starts the pieces in order of dependence: the bus gives the address, which the later
    // processes receive through env; then come PipeWire, Mutter, the seat session and the
    // recording window.
    WaylandDesktop()
    {
        if (QStandardPaths::findExecutable("mutter").isEmpty() || !runtime.isValid())
            return;
        bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        // The daemon prints its address on standard output, descriptor 1, once it is listening;
        // that line is read just below.
        if (!bus.waitForStarted(5000) || !wait([&] { return bus.canReadLine() || bus.waitForReadyRead(10); }, 5000))
            return;
        address = QString::fromUtf8(bus.readLine()).trimmed();
        pipewire.setProcessEnvironment(env());
        pipewire.setStandardErrorFile(QProcess::nullDevice());
        pipewire.start("pipewire", {});
        wait([&] { return QFile::exists(runtime.path() + "/pipewire-0"); }, 5000);
        mutter.setProcessEnvironment(env());
        mutter.setStandardErrorFile(QProcess::nullDevice());
        mutter.start("mutter", {"--headless", "--wayland", "--no-x11", "--wayland-display=kestrune-bench",
                                   "--virtual-monitor", "1280x800"});
        QDBusConnection c = QDBusConnection::connectToBus(address, seatName);
        const QString rd = "org.gnome.Mutter.RemoteDesktop";
        QDBusMessage created;
        // Mutter needs time to appear on the bus, and calls made before then bring an error reply.
        // The call is therefore repeated until a real reply comes, for up to 20 s.
        wait([&] {
            created = c.call(QDBusMessage::createMethodCall(rd, "/org/gnome/Mutter/RemoteDesktop", rd, "CreateSession"));
            return created.type() == QDBusMessage::ReplyMessage;
        }, 20000);
        if (created.arguments().isEmpty())
            return;
        seatSession = created.arguments().first().value<QDBusObjectPath>().path();
        c.call(QDBusMessage::createMethodCall(rd, seatSession, rd + ".Session", "Start"));

        // Found relative to this source file's path as compiled in, so the benchmark needs the
        // source tree at run time.
        const QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(
            "../tests/support/wayland_event_recorder.py");
        recorder.setProcessEnvironment(env());
        recorder.setStandardErrorFile(QProcess::nullDevice());
        recorder.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", {script});
        if (!wait([&] { return take().contains("mapped"); }, 10000))
            return;
        // Taps again at each poll until the window reports that it is ready, so a tap sent too
        // early does no harm.
        ok = wait([&] {
            tapShift();
            return take().contains("ready");
        }, 10000);
    }
    // Takes things down in reverse: the window goes before the compositor it draws on, and the bus
    // goes last.
    ~WaylandDesktop()
    {
        QDBusConnection::disconnectFromBus(seatName);
        endProcess(&recorder);
        endProcess(&mutter);
        endProcess(&pipewire);
        endProcess(&bus);
    }
    // What the window printed since the last call.
    QByteArray take()
    {
        // A wait of zero fetches output that has already arrived without needing a pass of the
        // event loop.
        recorder.waitForReadyRead(0);
        QByteArray out = recorder.readAllStandardOutput();
        pending += out;
        return out;
    }
};

void BM_ShortcutToWaylandClient(benchmark::State& state)
{
    // Static, so repeated runs of the benchmark share one desktop instead of starting Mutter anew.
    static WaylandDesktop desktop;
    if (!desktop.ok) {
        state.SkipWithError("headless Mutter with PipeWire and GTK could not be started");
        return;
    }
    auto synth = makeMutterInputSynth(desktop.address);
    if (!synth) {
        state.SkipWithError("no remote desktop interface");
        return;
    }
    dynamic_cast<RemoteDesktopInputSynth&>(*synth).waitUntilSent(); // the session is open, as after start-up
    InputSynth::setShared(std::move(synth));
    auto& processor = PadModeControlProcessor::shared();
    std::vector<double> samples;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // Drains and then clears, so that output left from the previous stroke cannot pass for
        // this press.
        desktop.take();
        desktop.pending.clear();
        const auto start = Clock::now();
        processor.execute(std::nullopt, QStringLiteral("sys://shortcut?key=a"), nullptr);
        bool seen = false;
        while (!seen && Clock::now() - start < std::chrono::seconds(2)) {
            QCoreApplication::processEvents();
            desktop.take();
            seen = desktop.pending.contains(" down a ");
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        // The library expects seconds: 1500 µs is handed over as 0.0015.
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
        // Let the stroke finish (its key up) before the next press.
        const auto settle = Clock::now();
        while (!desktop.pending.contains("up a ") && Clock::now() - settle < std::chrono::seconds(2)) {
            QCoreApplication::processEvents();
            desktop.take();
        }
    }
    // Drops the shared synth, whose ownership was passed on above, while the desktop is still
    // running.
    InputSynth::setShared(nullptr);
    bench::reportMedianAndP90(state, std::move(samples));
}
// Manual time counts only what SetIterationTime reports, so waiting for the key up stays out of
// the figure.
BENCHMARK(BM_ShortcutToWaylandClient)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt(argc, argv);
}
