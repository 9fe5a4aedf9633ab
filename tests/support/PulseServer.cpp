/*
 * Runs a PulseAudio daemon on a socket in a temporary folder and plays a sine into its null sink.
 * The constructor saves PULSE_SERVER, starts the daemon, waits for the socket and only then
 * changes the variable, which the destructor puts back. TonePlayer names no server itself: its
 * pacat inherits PULSE_SERVER, so a PulseServer has to be up first.
 */
#include "PulseServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cmath>

namespace kestrune::test {

PulseServer::PulseServer()
    : oldServer_(qgetenv("PULSE_SERVER"))
    , hadServer_(qEnvironmentVariableIsSet("PULSE_SERVER"))
{
    if (!dir_.isValid())
        return;
    const QString socket = dir_.path() + "/native";
    // Set before the daemon starts, so the destructor tries to end it even when a later step here
    // fails.
    address_ = "unix:" + socket;
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir_.path());
    env.insert("HOME", dir_.path());
    env.remove("PULSE_SERVER");
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // With --daemonize the started process returns once the daemon is in the background, so its
    // exit code tells whether startup worked. -n skips the default script, leaving just the
    // modules named here.
    p.start("pulseaudio", {"--daemonize=yes", "--exit-idle-time=-1", "-n", "--use-pid-file=yes",
        "--load=module-null-sink sink_name=test rate=48000 channels=2",
        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
        "--load=module-always-sink"});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && !QFile::exists(socket))
        QThread::msleep(20);
    if (!QFile::exists(socket))
        return;
    qputenv("PULSE_SERVER", address_.toUtf8());
    ok_ = !pactl({"set-default-sink", "test"}).isNull();
}

QByteArray PulseServer::pactl(const QStringList& args) const
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", address_);
    p.setProcessEnvironment(env);
    p.start("pactl", args);
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
        return QByteArray();
    QByteArray out = p.readAllStandardOutput();
    // A null array means failure, so success without output must be empty but not null; the
    // constructor's isNull() check relies on this.
    return out.isNull() ? QByteArray("") : out;
}

PulseServer::~PulseServer()
{
    if (!address_.isEmpty()) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir_.path());
        env.insert("HOME", dir_.path());
        env.insert("PULSE_SERVER", address_);
        p.setProcessEnvironment(env);
        p.start("pactl", {"exit"});
        p.waitForFinished(3000);
        // The daemon wrote its pid file under the runtime dir; make sure it is gone.
        QFile pidFile(dir_.path() + "/pulse/pid");
        if (pidFile.open(QIODevice::ReadOnly)) {
            bool okPid = false;
            const qint64 pid = pidFile.readAll().trimmed().toLongLong(&okPid);
            // To kill, 0 and negative numbers mean process groups and 1 is init, so these are
            // refused.
            if (okPid && pid > 1)
                QProcess::execute("kill", {QString::number(pid)});
        }
    }
    if (hadServer_)
        qputenv("PULSE_SERVER", oldServer_);
    else
        qunsetenv("PULSE_SERVER");
}

TonePlayer::TonePlayer(double seconds, float amplitude)
{
    const int frames = int(seconds * 48000);
    // A frame is two 4-byte floats: 0.5 seconds makes 24000 frames and 192000 bytes.
    QByteArray pcm(frames * 8, '\0');
    auto* f = reinterpret_cast<float*>(pcm.data());
    for (int i = 0; i < frames; ++i)
        f[2 * i] = f[2 * i + 1] = amplitude * float(std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
    process_.start("pacat", {"--playback", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
        "--device=test", "--latency-msec=20"});
    if (process_.waitForStarted(5000)) {
        process_.write(pcm);
        // End of input is what lets pacat finish; without it finish() would run into its timeout.
        process_.closeWriteChannel();
    }
}

TonePlayer::~TonePlayer() { finish(); }

bool TonePlayer::finish()
{
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(15000))
        process_.kill();
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

} // namespace kestrune::test
