// The intake of a press (decode, checks, main-thread hop, router, cache
// lookup, acknowledgement) and the reload of a full 300-PAD cache.
#include "BenchSupport.h"
#include "core/DataFolder.h"
#include "link/wifi/MultipeerHostManager.h"
#include "model/ButtonConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>

using namespace kestrune;

namespace {

QByteArray fullConfig()
{
    json::ordered_json doc {{"version", 1}, {"pads", json::ordered_json::array()}};
    for (int k = 0; k < 300; ++k) {
        ButtonConfig c;
        c.page = k / 30 + 1;
        c.index = k % 30;
        c.label = QString("PAD %1").arg(k);
        c.colorClass = "#FF3B30";
        c.iconPath = "uploads/icons/" + c.id() + ".png";
        c.actionURL = k % 3 == 0 ? QString("https://example.com/%1").arg(k)
            : k % 3 == 1         ? QString("sys://macro?script=cmd%2Bc%0A200%0Acmd%2Bv")
                                 : QString("sys://scroll?axis=y&delta=3");
        doc["pads"].push_back(c.toJson());
    }
    return json::dump(doc, true);
}

std::unique_ptr<MultipeerHostManager> makeHost()
{
    auto host = bench::makeBenchHost();
    RouterExecutors executors;
    executors.control = [](const ButtonConfig*, const QString& url) { benchmark::DoNotOptimize(url); };
    host->setRouterExecutors(executors);
    host->setPeerAllowed("Bench iPad", true);
    return host;
}

void BM_TriggerDecodeAndDispatch(benchmark::State& state)
{
    auto host = makeHost();
    // A scroll knob: never debounced, so every iteration takes the whole road.
    const QByteArray packet = R"({"type":"trigger","buttonId":"btn_2","targetUrl":"sys://scroll?axis=y&delta=3","debounceMs":250})";
    for (auto _ : state) {
        host->handleUSBData("Bench iPad", packet);
        QCoreApplication::processEvents(); // the main-thread half and the acknowledgement
    }
    state.counters["acks"] = double(host->totalTriggersCount());
}
BENCHMARK(BM_TriggerDecodeAndDispatch)->Unit(benchmark::kMicrosecond);

void BM_CacheReload300(benchmark::State& state)
{
    auto host = makeHost();
    for (auto _ : state)
        host->loadConfigCache();
    state.counters["entries"] = double(host->cachedButtonConfigs().size());
}
BENCHMARK(BM_CacheReload300)->Unit(benchmark::kMillisecond);

// A permitted cable remote sends 300 sync requests (each naming 300 cached
// icons) in one read of the cable; the figure is the time until the host is
// idle again, with the syncs that ran and the memory the flood took.
void BM_SyncRequestFlood(benchmark::State& state)
{
    auto host = makeHost();
    auto links = host->links();
    std::atomic<int> envelopes {0};
    links.usbConnectedPeerNames = [] { return QSet<QString> {"Bench iPad"}; };
    links.usbSendToPeerNamed = [&](const QString&, const QByteArray&) { ++envelopes; };
    host->setLinks(links);
    int syncs = 0;
    QObject::connect(host.get(), &MultipeerHostManager::syncFinished, [&] { ++syncs; });
    QStringList icons;
    for (int i = 0; i < 300; ++i)
        icons << QString("\"uploads/icons/btn_%1_auto_1.png\"").arg(i);
    const QByteArray request = (R"({"type":"sync_request","cachedIcons":[)" + icons.join(',') + "]}").toUtf8();
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = bench::residentBytes("VmRSS:");
    int floods = 0;
    for (auto _ : state) {
        for (int i = 0; i < 300; ++i)
            host->handleUSBData("Bench iPad", request);
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (host->isBusyWithHeavyTask());
        ++floods;
    }
    state.counters["syncs_per_flood"] = double(syncs) / std::max(1, floods);
    state.counters["peak_growth_MB"] = (bench::residentBytes("VmHWM:") - before) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SyncRequestFlood)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::BenchHome home;
    QCoreApplication app(argc, argv);
    QFile file(storageRootPath() + "/config.json");
    if (!file.open(QIODevice::WriteOnly) || file.write(fullConfig()) < 0)
        return 1;
    file.close();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
