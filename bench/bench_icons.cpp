// A 1024 x 1024 source through each crop strategy to a 256 x 256 icon
// (target: under 20 ms each), plus the whole save path.
#include "icons/ImageCropStrategy.h"
#include "icons/ImageProcessingUtilities.h"
#include "icons/LanczosResampler.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

QImage source1024()
{
    static const QImage image = [] {
        QImage img(1024, 1024, QImage::Format_ARGB32);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) {
                // A transparent margin so the trim has work to do.
                const bool inside = x >= 40 && x < 984 && y >= 60 && y < 964;
                img.setPixel(x, y, inside ? qRgba((x * 7) ^ y, x / 4, y / 4, 255) : qRgba(0, 0, 0, 0));
            }
        return img;
    }();
    return image;
}

void BM_CropStrategy(benchmark::State& state)
{
    const qint64 id = state.range(0);
    const ImageCropStrategy* strategy = cropStrategyForModeId(id);
    const QImage src = source1024();
    const QSizeF target(256, 256);
    for (auto _ : state) {
        QImage out = ImageProcessingUtilities::composeOnCanvas(strategy->crop(src, target), target);
        benchmark::DoNotOptimize(out.constBits());
    }
    static const char* names[] = {"", "SquareCenter", "Letterbox", "CenterOriginal", "PixelArtScale",
                                  "RepeatTile", "GridTile", "CenterAnchorTile", "ForceStretch", "AppIcon"};
    state.SetLabel(names[id]);
}
BENCHMARK(BM_CropStrategy)->DenseRange(1, 9)->Unit(benchmark::kMillisecond);

void BM_Lanczos1024To256(benchmark::State& state)
{
    const QImage src = source1024().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QImage out = LanczosResampler::resample(src, 256, 256);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_Lanczos1024To256)->Unit(benchmark::kMillisecond);

void BM_SaveIconPNG(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("btn_0.png");
    const QImage src = source1024();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageProcessingUtilities::saveIconPNG(src, path));
}
BENCHMARK(BM_SaveIconPNG)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
