// The meter dials at the editor's cell size (144 x 144): one face repainted
// after a level change with warm layers (target: under 0.3 ms), the same
// with no layer kept (a cold face, target: under 4 ms), and a 30-cell page
// of one dial whose levels all change (target: under 10 ms warm).
#include "BenchSupport.h"
#include "paint/LayerCache.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace kestrune;
using bench::canvas;

namespace {

const char* const kDials[] = {"meters.analogDial", "meters.vellmoreDial"};
const char* const kThemes[] = {"vintage", "vl_black"};
constexpr double kCell = 144;

FaceInputs levelInputs(int dial, double level)
{
    FaceInputs in;
    in.theme = QString::fromLatin1(kThemes[dial]);
    in.channel = QStringLiteral("l");
    in.levelL = in.levelR = level;
    return in;
}

// Levels below the peak lamp's 0.82, so only the needle moves.
double levelAt(int64_t k) { return 0.2 + 0.05 * double(k % 11); }

void BM_DialAfterLevelChange(benchmark::State& state)
{
    const int dial = int(state.range(0));
    const bool warm = state.range(1) != 0;
    const double dpr = double(state.range(2));
    paint::LayerCache kept;
    paint::LayerCache none(0);  // keeps nothing: every static layer is drawn every time
    paint::LayerCache& cache = warm ? kept : none;
    paint::SteppedClock clock;
    FaceState faceState(clock);
    faceState.setLook(kDials[dial]);
    QImage img = canvas({kCell, kCell}, dpr);
    int64_t k = 0;
    for (auto _ : state) {
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        FaceContext ctx(faceState, cache);
        FaceRegistry::shared().make(kDials[dial], levelInputs(dial, levelAt(k++)))->paint(p, QRectF(0, 0, kCell, kCell), ctx);
        clock.advance(0.01);
    }
    state.SetLabel(std::string(kDials[dial]) + (warm ? " warm" : " cold") + (dpr > 1 ? ", ratio 2" : ", ratio 1"));
}
BENCHMARK(BM_DialAfterLevelChange)->ArgsProduct({{0, 1}, {1, 0}, {1, 2}})->Unit(benchmark::kMicrosecond);

void BM_DialPage30(benchmark::State& state)
{
    const int dial = int(state.range(0));
    const double dpr = double(state.range(1));
    paint::LayerCache cache;
    paint::SteppedClock clock;
    std::vector<std::unique_ptr<FaceState>> states;
    for (int i = 0; i < 30; ++i) {
        states.push_back(std::make_unique<FaceState>(clock));
        states.back()->setLook(kDials[dial]);
    }
    const double gap = 8;
    QImage page = canvas({6 * kCell + 5 * gap, 5 * kCell + 4 * gap}, dpr);
    int64_t k = 0;
    auto repaint = [&] {
        page.fill(QColor(8, 8, 12));
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        for (int i = 0; i < 30; ++i) {
            const QRectF r((i % 6) * (kCell + gap), (i / 6) * (kCell + gap), kCell, kCell);
            FaceContext ctx(*states[size_t(i)], cache);
            FaceRegistry::shared().make(kDials[dial], levelInputs(dial, levelAt(k + i)))->paint(p, r, ctx);
        }
        ++k;
        clock.advance(0.01);
    };
    repaint();  // warms the layer cache
    for (auto _ : state)
        repaint();
    state.SetLabel(std::string(kDials[dial]) + (dpr > 1 ? ", 30 cells, ratio 2" : ", 30 cells, ratio 1"));
}
BENCHMARK(BM_DialPage30)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
