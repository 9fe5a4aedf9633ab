// USB link hot paths: framing and CRC of large payloads, and the round trip
// of a ping through a usbmuxd on loopback and a tunnel, alone and while
// another remote floods the host.
#include "core/Log.h"
#include "link/usb/PacketFramer.h"
#include "link/usb/USBMuxHostManager.h"

// The test fakes stand in for the daemon and the remote here too.
#include "../tests/support/FakeRemoteDevice.cpp"
#include "../tests/support/FakeUsbmuxd.cpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

QByteArray payloadOf(int64_t size)
{
    QByteArray p(qsizetype(size), Qt::Uninitialized);
    for (qsizetype i = 0; i < p.size(); ++i)
        p[i] = char((i * 131) ^ (i >> 7));
    return p;
}

void BM_Crc16(benchmark::State& state)
{
    const QByteArray p = payloadOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(PacketFramer::crc16(p));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(64 << 10);

void BM_FramerEncode(benchmark::State& state)
{
    const QByteArray p = payloadOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(PacketFramer::buildFrame(p));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FramerEncode)->Arg(64 << 10)->Arg(256);

void BM_FramerDecode(benchmark::State& state)
{
    const QByteArray frame = PacketFramer::buildFrame(payloadOf(state.range(0)));
    PacketFramer framer;
    int64_t delivered = 0;
    framer.onPacketReceived = [&](const QByteArray& p) { delivered += p.size(); };
    for (auto _ : state)
        framer.append(frame);
    if (delivered != int64_t(state.iterations()) * state.range(0))
        state.SkipWithError("lost frames");
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FramerDecode)->Arg(64 << 10)->Arg(256);

// Runs the main loop until done holds, for at most 5 s.
bool spin(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return done();
}

// The remote sends "ping"; the tunnel's reader unframes it and answers "pong"
// through the write queue. Median of the round trips in "median_us".
void BM_PingRoundTrip(benchmark::State& state)
{
    setLogSink([](const QString&) {});
    QTemporaryDir dir;
    test::FakeUsbmuxd daemon(dir.path() + "/usbmuxd");
    daemon.start();
    test::FakeRemoteDevice dev("Bench iPad");
    auto client = std::make_unique<USBMuxdClient>(daemon.socketPath());
    client->setPauses(std::chrono::milliseconds(20), std::chrono::milliseconds(20));
    USBMuxHostManager host(std::move(client));
    host.isPeerAllowed = [](const QString&) { return true; };
    host.startMonitoring();
    daemon.attach(1, "BENCH", &dev);
    if (!spin([&] { return dev.countMessages("auth_status") > 0; })) {
        state.SkipWithError("no tunnel");
        setLogSink(nullptr);
        return;
    }
    const QByteArray ping = R"({"type":"ping"})";
    std::vector<double> samples;
    for (auto _ : state) {
        dev.clearReceived();
        const auto start = std::chrono::steady_clock::now();
        dev.sendPayload(ping);
        spin([&] { return !dev.received().isEmpty(); });
        const auto end = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(end - start).count();
        samples.push_back(s);
        state.SetIterationTime(s);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty())
        state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
    host.prepareForSleep();
    setLogSink(nullptr);
}
BENCHMARK(BM_PingRoundTrip)->UseManualTime()->Iterations(2000);

// The same round trip while a second, permitted remote floods its tunnel
// with heartbeats as fast as the host takes them (range 1: the flooder is
// not permitted). "median_us" of the pings; "flood_MBps" what the host took
// in from the flooder meanwhile; "peak_queued_KB" its intake at most.
void BM_PingRoundTripDuringFlood(benchmark::State& state)
{
    const bool permitted = state.range(0) != 0;
    setLogSink([](const QString&) {});
    QTemporaryDir dir;
    test::FakeUsbmuxd daemon(dir.path() + "/usbmuxd");
    daemon.start();
    test::FakeRemoteDevice dev("Bench iPad"), flood("Flood");
    auto client = std::make_unique<USBMuxdClient>(daemon.socketPath());
    client->setPauses(std::chrono::milliseconds(20), std::chrono::milliseconds(20));
    USBMuxHostManager host(std::move(client));
    host.isPeerAllowed = [permitted](const QString& name) { return name != "Flood" || permitted; };
    host.onReceiveData = [](const QString&, const QByteArray&) {};
    host.startMonitoring();
    daemon.attach(1, "BENCH", &dev);
    daemon.attach(2, "FLOOD", &flood);
    if (!spin([&] { return dev.countMessages("auth_status") > 0 && flood.countMessages("auth_status") > 0; })) {
        state.SkipWithError("no tunnel");
        setLogSink(nullptr);
        return;
    }
    QByteArray block;
    while (block.size() < (64 << 10))
        block += test::FakeRemoteDevice::frame(R"({"type":"heartbeat"})");
    std::atomic<bool> stop = false, stopped = false;
    std::atomic<int64_t> sent = 0;
    std::thread flooder([&] {
        while (!stop && flood.sendRaw(block))
            sent += block.size();
        stopped = true;
    });
    // The host's main loop runs on this thread; the pings come from another.
    std::atomic<bool> pingsDone = false;
    std::vector<double> samples;
    QElapsedTimer elapsed;
    elapsed.start();
    std::thread pinger([&] {
        const QByteArray ping = R"({"type":"ping"})";
        for (auto _ : state) {
            dev.clearReceived();
            const auto start = std::chrono::steady_clock::now();
            dev.sendPayload(ping);
            dev.waitForPayload([](const QByteArray&) { return true; }, 5000);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            samples.push_back(s);
            state.SetIterationTime(s);
        }
        pingsDone = true;
    });
    while (!pingsDone)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    pinger.join();
    const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
    stop = true;
    while (!stopped) // the host works off what holds the flooder's last send back
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    flooder.join();
    std::sort(samples.begin(), samples.end());
    if (!samples.empty())
        state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
    state.counters["flood_MBps"] = double(sent) / 1e6 / seconds;
    state.counters["peak_queued_KB"] = double(host.peakQueuedIntakeBytes()) / 1024.0;
    host.prepareForSleep();
    setLogSink(nullptr);
}
BENCHMARK(BM_PingRoundTripDuringFlood)->Arg(1)->Arg(0)->UseManualTime()->Iterations(500);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt(argc, argv);
}
