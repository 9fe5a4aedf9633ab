// The Brennhalt housing of a 144 x 144 meter (centre panel, cheeks with
// their shadows, base occlusion, backlit face, glass, bezel): drawn cold
// (an empty layer cache), warm, and 30 warm housings for a page.
// Targets: under 4 ms cold, 0.15 ms warm, 5 ms a warm page.
#include "BenchSupport.h"
#include "paint/LayerCache.h"
#include "widgets/LayersAhead.h"
#include "widgets/meters/brennhalt/BrennhaltBezelAssemblyView.h"
#include "widgets/meters/brennhalt/BrennhaltHousingParts.h"
#include "widgets/meters/brennhalt/CopperSideMirrorCheekView.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

constexpr double kSide = 144;

QImage canvas(QSizeF size, double dpr)
{
    QImage img = bench::canvas(size, dpr);
    img.fill(Qt::black);
    return img;
}

void drawHousing(QImage& img, bool silver, paint::LayerCache& cache)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paintBrennhaltHousingSample(p, {kSide, kSide}, silver, cache);
}

// range(2): 1 with the cheeks and bezel painted ahead on other cores, 0
// every part in turn on this thread.
void BM_HousingCold(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    const bool silver = state.range(1) != 0, ahead = state.range(2) != 0;
    QImage img = canvas({kSide, kSide}, dpr);
    paint::LayerCache cache;
    LayersAhead::setEnabled(ahead);
    for (auto _ : state) {
        cache.clear();
        drawHousing(img, silver, cache);
    }
    LayersAhead::setEnabled(true);
    state.SetLabel(std::string(silver ? "silver" : "black") + (ahead ? "" : ", in turn"));
}
BENCHMARK(BM_HousingCold)->ArgsProduct({{1, 2}, {1, 0}, {1, 0}})->Unit(benchmark::kMillisecond);

void BM_HousingWarm(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    const bool silver = state.range(1) != 0;
    QImage img = canvas({kSide, kSide}, dpr);
    paint::LayerCache cache;
    drawHousing(img, silver, cache);
    for (auto _ : state)
        drawHousing(img, silver, cache);
    state.SetLabel(silver ? "silver" : "black");
}
BENCHMARK(BM_HousingWarm)->ArgsProduct({{1, 2}, {1, 0}})->Unit(benchmark::kMicrosecond);

// A BANK's 30 cells, 6 x 5, half of them silver.
void BM_HousingPageWarm(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    QImage page = canvas({6 * kSide, 5 * kSide}, dpr);
    paint::LayerCache cache;
    auto drawPage = [&] {
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 30; ++i) {
            p.save();
            p.translate((i % 6) * kSide, (i / 6) * kSide);
            paintBrennhaltHousingSample(p, {kSide, kSide}, i % 2 == 0, cache);
            p.restore();
        }
    };
    drawPage();
    for (auto _ : state)
        drawPage();
}
BENCHMARK(BM_HousingPageWarm)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The two costliest parts on their own, uncached: 1080 hairlines, and the
// bezel's grooves, notches and bolts.
void BM_PartCold(benchmark::State& state)
{
    QImage img = canvas({kSide, kSide}, 2);
    const double D = 0.865 * (kSide - 2 * 0.046 * kSide);
    for (auto _ : state) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        if (state.range(0) == 0)
            BrennhaltSilverCenterPanel {kSide, kSide}.paint(p);
        else if (state.range(0) == 1)
            BrennhaltBezelAssemblyView {D, true, 0.088 * D}.paint(p);
        else if (state.range(0) == 2)
            BrennhaltBaseOcclusionView {D, false}.paint(p);
        else if (state.range(0) == 3)
            CopperSideMirrorCheekView {true, 0.046 * kSide, kSide}.paint(p);
        else if (state.range(0) == 4)
            paint::withShadow(p, paint::Shadow {QColor(0, 0, 0, 160), 0.015 * kSide, {1.3, 0.6}},
                              [](QPainter& q) { CopperSideMirrorCheekView {true, 0.046 * kSide, kSide}.paint(q); },
                              QRectF(0, 0, 0.046 * kSide, kSide));
        else
            BrennhaltBackPanelView {0.824 * D, true}.paint(p);
    }
    const char* names[] = {"silver panel", "silver bezel", "base occlusion", "cheek", "cheek shadowed", "back panel"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_PartCold)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return kestrune::bench::runWithQtGui(argc, argv); }
