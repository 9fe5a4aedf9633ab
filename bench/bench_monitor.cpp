// The live-figure probes and the audio level stream.
#include "monitor/AudioLevelMeter.h"
#include "monitor/PadModeMonitorProcessor.h"
#include "monitor/SystemAudioCaptureManager.h"
#include "monitor/SystemInfoMessage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>

using namespace kestrune;

namespace {

// One push's worth of probes, as the sampler reads them between its cache refreshes.
void BM_FullSampleCachedDisksAndWiFi(benchmark::State& state)
{
    PadModeMonitorProcessor probes;
    // Taken outside the loop so that the first timed reading already has an earlier one behind it.
    probes.readCPULoad();
    for (auto _ : state) {
        CPULoad cpu = probes.readCPULoad();
        benchmark::DoNotOptimize(cpu);
        benchmark::DoNotOptimize(probes.readGPULoad());
        benchmark::DoNotOptimize(probes.readMemoryUsage());
        benchmark::DoNotOptimize(probes.readVolume());
        benchmark::DoNotOptimize(probes.readMute());
        benchmark::DoNotOptimize(probes.readBattery());
    }
}
BENCHMARK(BM_FullSampleCachedDisksAndWiFi)->Unit(benchmark::kMicrosecond);

// Two of the probes of the full sample on their own, to show their share of it.
void BM_VolumeAndMuteProbes(benchmark::State& state)
{
    PadModeMonitorProcessor probes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(probes.readVolume());
        benchmark::DoNotOptimize(probes.readMute());
    }
}
BENCHMARK(BM_VolumeAndMuteProbes)->Unit(benchmark::kMicrosecond);

// The probes that the full sample leaves out, as their results come from a cache there.
void BM_DiskAndWiFiProbes(benchmark::State& state)
{
    PadModeMonitorProcessor probes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(probes.readDiskInfos());
        benchmark::DoNotOptimize(probes.readWiFiRSSI());
    }
}
BENCHMARK(BM_DiskAndWiFiProbes)->Unit(benchmark::kMicrosecond);

void BM_EncodeSysInfo(benchmark::State& state)
{
    SystemInfoMessage m;
    m.cpu = 12.5;
    // Lists and maps are filled so that encode() has nested values to write as well as plain
    // numbers.
    m.cpuCores = QList<double>(16, 33.3);
    m.gpu = 4;
    m.mem = 61.2;
    m.volume = 40;
    m.wifi = -58;
    m.battery = 100;
    m.isCharging = true;
    m.disks = QList<DiskInfo> {{"/", 270553174016, 85133815808}, {"Data", 1000204886016, 500102443008}};
    m.isMuted = false;
    m.displayBrightness = QMap<QString, double> {{"0", 100.0}, {"1", 80.0}};
    m.displayBlackout = QMap<QString, bool> {{"0", false}, {"1", false}};
    for (auto _ : state)
        benchmark::DoNotOptimize(m.encode());
}
BENCHMARK(BM_EncodeSysInfo)->Unit(benchmark::kMicrosecond);

void BM_LevelOf10msBuffer(benchmark::State& state)
{
    // 960 floats are 480 stereo frames, which last 480 / 48000 = 0.01 s. The 1000 Hz tone fits
    // exactly 10 periods into that, so the buffer can be repeated without a jump in the wave.
    std::vector<float> s(960);
    for (size_t i = 0; i < 480; ++i)
        s[2 * i] = s[2 * i + 1] = float(std::sin(2.0 * M_PI * 1000.0 * double(i) / 48000.0));
    AudioLevelMeter meter;
    double t = 0;
    for (auto _ : state) {
        // The meter's time moves on by one buffer length per call, as it would in a live stream.
        t += 0.01;
        benchmark::DoNotOptimize(meter.process({SampleFormat::Float32, 2, 480, s.data()}, t));
    }
}
BENCHMARK(BM_LevelOf10msBuffer)->Unit(benchmark::kMicrosecond);

double processCPUSeconds()
{
    // This clock adds up the CPU time of all threads of this process, so capture work counts on
    // whichever thread it runs. Child processes such as pacat and the sound server are not
    // included.
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A private sound server with a null sink, as the tests use.
struct PrivateServer {
    QTemporaryDir dir;
    QString address;
    bool ok = false;
    // Starts the daemon, waits for its socket, then points this process at it. address stays empty
    // unless the start command succeeded, which tells the destructor whether there is a server to
    // stop; ok also needs the socket to exist and the default sink to be set.
    PrivateServer()
    {
        const QString socket = dir.path() + "/native";
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        // Runtime files and per-user settings go to the temporary directory, apart from those of
        // the user's own sound server.
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("HOME", dir.path());
        env.remove("PULSE_SERVER");
        p.setProcessEnvironment(env);
        // Daemonizing lets the command return while the server runs on, so its exit code can be
        // checked. With -n the default script is skipped and just the modules named here are
        // loaded; the idle time of -1 keeps the server up without clients.
        p.start("pulseaudio", {"--daemonize=yes", "--exit-idle-time=-1", "-n", "--use-pid-file=yes",
            "--load=module-null-sink sink_name=test rate=48000 channels=2",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return;
        // Waits at most 250 x 20 ms = 5 s for the socket to appear.
        for (int i = 0; i < 250 && !QFile::exists(socket); ++i)
            QThread::msleep(20);
        address = "unix:" + socket;
        // Set before pactl runs, which inherits it and so reaches this server.
        qputenv("PULSE_SERVER", address.toUtf8());
        ok = QFile::exists(socket) && QProcess::execute("pactl", {"set-default-sink", "test"}) == 0;
    }
    ~PrivateServer()
    {
        // Must come before the variable is unset, or pactl would address the default server. dir
        // is destroyed after this body, so the socket's directory is still there for the call.
        if (!address.isEmpty())
            QProcess::execute("pactl", {"exit"});
        qunsetenv("PULSE_SERVER");
    }
};

// The host's own CPU while a tone plays and levels stream out at up to 60 a second.
void BM_StreamingLevelsCPU(benchmark::State& state)
{
    PrivateServer server;
    if (!server.ok) {
        state.SkipWithError("pulseaudio could not be started");
        return;
    }
    const double seconds = 4.0;
    // Atomic, so the count holds even if the hook runs on another thread than this loop.
    std::atomic<int> packets {0};
    for (auto _ : state) {
        SystemAudioCaptureManager capture;
        capture.setHooks({[&packets](const QByteArray&) { ++packets; }, {}});
        capture.startCapture();
        // Gives the capture up to 200 x 10 ms = 2 s to start.
        for (int i = 0; i < 200 && !capture.isCapturing(); ++i)
            QThread::msleep(10);
        // One second more than is measured: the 5 s of tone cover the 0.5 s lead-in and the 4 s
        // window. That makes 240000 frames of 8 bytes, two floats each.
        const int frames = int((seconds + 1.0) * 48000);
        QByteArray pcm(frames * 8, '\0');
        auto* f = reinterpret_cast<float*>(pcm.data());
        for (int i = 0; i < frames; ++i)
            f[2 * i] = f[2 * i + 1] = float(std::sin(2.0 * M_PI * 440.0 * i / 48000.0));
        // pacat reads the tone from a file: no event loop here to feed a pipe.
        QFile tone(server.dir.path() + "/tone.raw");
        if (!tone.open(QIODevice::WriteOnly) || tone.write(pcm) != pcm.size()) {
            state.SkipWithError("cannot write the tone");
            return;
        }
        // Flushes the buffered samples, so pacat finds the whole tone when it opens the file.
        tone.close();
        QProcess player;
        player.start("pacat", {"--playback", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
            "--device=test", "--latency-msec=20", tone.fileName()});
        player.waitForStarted();
        QThread::msleep(500);
        // Cleared after the lead-in, so packets from the start-up do not count.
        packets = 0;
        const double cpu0 = processCPUSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        QThread::msleep(int(seconds * 1000));
        const double cpu = processCPUSeconds() - cpu0;
        // Measured rather than taken as 4 s, since a sleep may overrun. With 0.08 s of CPU over 4
        // s of wall time the counter below reads 2 %.
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        state.counters["cpu_percent_of_one_core"] = cpu / wall * 100.0;
        state.counters["packets_per_second"] = packets.load() / wall;
        player.waitForFinished(10000);
        capture.stopCapture();
    }
}
// A single pass, because a further one would overwrite the counters. Real time is reported since
// the body mostly sleeps, which CPU time would not show.
BENCHMARK(BM_StreamingLevelsCPU)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
