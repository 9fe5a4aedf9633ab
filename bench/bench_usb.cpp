// USB link hot paths: framing and CRC of large payloads, and the round trip
// of a ping through a usbmuxd on loopback, a tunnel and the host's main loop.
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

// The remote sends "ping"; the host unframes it on its main loop and answers
// "pong" through the write queue. Median of the round trips in "median_us".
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
    auto spin = [](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return done();
    };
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

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt(argc, argv);
}
