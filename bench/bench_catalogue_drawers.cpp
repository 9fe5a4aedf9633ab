// The MONITOR drawer on a VU METER PAD in a 365 x 700 panel: a redraw as it
// stands, and an update as a change brings one (the mounted volumes listed,
// the 148 options built, the option under the draft marked, laid out and
// drawn). Target: under 2 ms, well inside a frame. The CONTROL drawer's
// redraw on a scroll knob, and the catalogues on their own, as every change
// of a selection builds them. Read the min of --benchmark_repetitions=5.
#include "BenchSupport.h"
#include "pickers/ControlDrawerOverlay.h"
#include "pickers/MonitorDrawerOverlay.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kestrune;

namespace {

template <typename Drawer>
struct DrawerOnPanel {
    QWidget layer;
    ButtonConfig pad;
    std::unique_ptr<Drawer> drawer;
    QImage img {365, 700, QImage::Format_ARGB32_Premultiplied};

    explicit DrawerOnPanel(const char* url)
    {
        layer.resize(365, 700);
        pad.page = 1;
        pad.actionURL = QString::fromLatin1(url);
        DrawerDraft draft {[this] { return pad; }, [this](const ButtonConfig& r) { pad = r; }, [] {}};
        CatalogueDrawerView::Frame frame {[] { return QRectF(16, 60, 200, 40); }, [] {}, QColor(255, 45, 85)};
        drawer = std::make_unique<Drawer>(draft, frame, &layer);
        drawer->show();
        drawer->render(&img);
    }
};

struct MonitorDrawerOnPanel : DrawerOnPanel<MonitorDrawerOverlay> {
    MonitorDrawerOnPanel()
        : DrawerOnPanel("sys://monitor/vumeter?channel=l&theme=vl_blue&interval=2")
    {
    }
};

template <typename OnPanel>
void BM_DrawerRedraw(benchmark::State& state, OnPanel& m)
{
    for (auto _ : state) {
        m.drawer->render(&m.img);
        benchmark::DoNotOptimize(m.img.bits());
    }
}

void BM_MonitorDrawerRedraw(benchmark::State& state)
{
    MonitorDrawerOnPanel m;
    BM_DrawerRedraw(state, m);
}
BENCHMARK(BM_MonitorDrawerRedraw)->ComputeStatistics("min", bench::fastest)->Unit(benchmark::kMicrosecond);

void BM_ControlDrawerRedraw(benchmark::State& state)
{
    DrawerOnPanel<ControlDrawerOverlay> m("sys://scroll?axis=y&dir=cw_plus&dpi=1.0&type=rotary");
    BM_DrawerRedraw(state, m);
}
BENCHMARK(BM_ControlDrawerRedraw)->ComputeStatistics("min", bench::fastest)->Unit(benchmark::kMicrosecond);

void BM_MonitorDrawerUpdate(benchmark::State& state)
{
    MonitorDrawerOnPanel m;
    bool flip = false;
    for (auto _ : state) {
        m.drawer->model().reloadVolumes();
        // A new disk name rebuilds the catalogue and marks the rows again.
        m.drawer->model().setSelectedDiskName(flip ? QStringLiteral("Data") : QString());
        flip = !flip;
        m.drawer->render(&m.img);
        benchmark::DoNotOptimize(m.img.bits());
    }
}
BENCHMARK(BM_MonitorDrawerUpdate)->ComputeStatistics("min", bench::fastest)->Unit(benchmark::kMicrosecond);

void BM_MonitorCatalogue(benchmark::State& state)
{
    const QStringList volumes = mountedVolumeNames();
    for (auto _ : state)
        benchmark::DoNotOptimize(monitorCategories({}, volumes));
}
BENCHMARK(BM_MonitorCatalogue)->ComputeStatistics("min", bench::fastest)->Unit(benchmark::kMicrosecond);

void BM_ControlCatalogue(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(controlCategories({}));
}
BENCHMARK(BM_ControlCatalogue)->ComputeStatistics("min", bench::fastest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return bench::runWithWidgets(argc, argv); }
