// Opening the Settings tab: the view is built anew at each selection, laid
// out at the window's size and drawn once (target: under 50 ms, so the tab
// answers the click at once), and a whole redraw of the tab as it stands
// (target: under one frame, 16 ms).
#include "BenchSupport.h"
#include "app/settings/SystemSettingsView.h"
#include "link/wifi/MultipeerHostManager.h"
#include "model/ConfigManager.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

std::unique_ptr<MultipeerHostManager> makeHost()
{
    auto host = bench::makeBenchHost();
    // A few remotes met before, as a studio keeps them.
    for (const char* name : {"Studio iPad", "iPad mini", "Stage iPhone", "Spare"})
        host->setPeerAllowed(name, true);
    return host;
}

// Answers at once: what is measured is the view, not the desktop's probes.
PermissionProbes quietProbes()
{
    PermissionProbes p;
    p.accessibility = [] { return true; };
    p.automation = [] { return false; };
    p.screenRecording = [] { return true; };
    p.isCapturing = [] { return true; };
    return p;
}

void BM_OpenSettingsTab(benchmark::State& state)
{
    auto host = makeHost();
    ConfigManager config;
    QImage img(1580, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        SystemSettingsView view(*host, config, nullptr, quietProbes());
        view.resize(1580, 900);
        view.render(&img);
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_OpenSettingsTab)->Unit(benchmark::kMillisecond);

void BM_RedrawSettingsTab(benchmark::State& state)
{
    auto host = makeHost();
    ConfigManager config;
    SystemSettingsView view(*host, config, nullptr, quietProbes());
    view.resize(1580, 900);
    QImage img(1580, 900, QImage::Format_ARGB32_Premultiplied);
    view.render(&img);
    for (auto _ : state) {
        view.render(&img);
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_RedrawSettingsTab)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::BenchHome home;
    return bench::runWithWidgets(argc, argv);
}
