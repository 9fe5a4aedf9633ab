// The MONITOR drawer on a VU METER PAD in a 365 x 700 panel: a redraw as it
// stands, and an update as a change brings one (the mounted volumes listed,
// the 148 options built, the option under the draft marked, laid out and
// drawn). Target: under 2 ms, well inside a frame. The catalogues on their
// own, as every change of a selection builds them.
#include "BenchSupport.h"
#include "paint/Shapes.h"
#include "pickers/ControlCatalog.h"
#include "pickers/MonitorDrawerOverlay.h"
#include "widgets/controls/FlatButton.h"
#include "widgets/controls/MenuPicker.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kestrune;

namespace {

struct MonitorDrawerOnPanel {
    QWidget layer;
    ButtonConfig pad;
    std::unique_ptr<MonitorDrawerOverlay> drawer;
    QImage img {365, 700, QImage::Format_ARGB32_Premultiplied};

    MonitorDrawerOnPanel()
    {
        layer.resize(365, 700);
        pad.page = 1;
        pad.actionURL = QStringLiteral("sys://monitor/vumeter?channel=l&theme=vl_blue&interval=2");
        DrawerDraft draft {[this] { return pad; }, [this](const ButtonConfig& r) { pad = r; }, [] {}};
        CatalogueDrawerView::Frame frame {[] { return QRectF(16, 60, 200, 40); }, [] {}, QColor(255, 45, 85)};
        drawer = std::make_unique<MonitorDrawerOverlay>(draft, frame, &layer);
        drawer->show();
        drawer->render(&img);
    }
};

void BM_MonitorDrawerRedraw(benchmark::State& state)
{
    MonitorDrawerOnPanel m;
    for (auto _ : state) {
        m.drawer->render(&m.img);
        benchmark::DoNotOptimize(m.img.bits());
    }
}
BENCHMARK(BM_MonitorDrawerRedraw)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_MonitorDrawerUpdate)->Unit(benchmark::kMicrosecond);

void BM_MonitorCatalogue(benchmark::State& state)
{
    const QStringList volumes = mountedVolumeNames();
    for (auto _ : state)
        benchmark::DoNotOptimize(monitorCategories({}, volumes));
}
BENCHMARK(BM_MonitorCatalogue)->Unit(benchmark::kMicrosecond);

void BM_ControlCatalogue(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(controlCategories({}));
}
BENCHMARK(BM_ControlCatalogue)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    bench::BenchHome home;
    QApplication app(argc, argv);
    paint::ensureFontsLoaded();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
