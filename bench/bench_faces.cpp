// Every registered face and sample drawn cold (no layer of it in any cache)
// at its first preview size, at ratio 2 and 1.5, wall time as a cell waits
// for it. Target: under 4 ms each at ratio 2.
//   bench_faces --benchmark_filter='ratio 2' --benchmark_min_time=0.2s
#include "BenchSupport.h"
#include "paint/LayerCache.h"
#include "paint/MonotonicClock.h"
#include "widgets/FaceRegistry.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

void faceCold(benchmark::State& state, const FaceEntry* e, size_t sample, double dpr)
{
    const FaceInputs in = e->samples.empty() ? FaceInputs {} : e->samples[sample];
    const QSizeF size = e->previewSizes.front();
    QImage img = bench::canvas(size, dpr);
    paint::LayerCache cache;
    paint::SteppedClock clock;
    for (auto _ : state) {
        cache.clear();
        paint::LayerCache::shared().clear();
        img.fill(Qt::black);
        FaceState faceState(clock);
        faceState.setLook(e->name);
        FaceContext ctx(faceState, cache);
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        if (const std::unique_ptr<WidgetFace> face = e->make(in))
            face->paint(p, QRectF(QPointF(0, 0), size), ctx);
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::BenchHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    paint::ensureFontsLoaded();
    for (const double dpr : {2.0, 1.5})
        for (const FaceEntry* e : FaceRegistry::shared().entries())
            for (size_t s = 0; s < std::max<size_t>(1, e->samples.size()); ++s) {
                const std::string name = "BM_FaceCold/" + e->name.toStdString() + "/" + std::to_string(s) + "/ratio "
                    + (dpr == 2.0 ? "2" : "1.5");
                benchmark::RegisterBenchmark(name.c_str(), faceCold, e, s, dpr)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
