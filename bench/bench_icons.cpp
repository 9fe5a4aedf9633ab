// A 1024 x 1024 source through each crop strategy to a 256 x 256 icon
// (target: under 20 ms each), plus the whole save path; the icon link scan
// of a 2 MiB page (target: under 20 ms) and of a hostile page; and a grid
// page of 30 PNG bombs: the main thread's longest wait while they decode
// (target: under 100 ms) and one bomb decoded at cell size.
#include "BenchSupport.h"
#include "core/DataFolder.h"
#include "icons/IconWorkPool.h"
#include "icons/ImageCache.h"
#include "icons/ImageCropStrategy.h"
#include "icons/ImageProcessingUtilities.h"
#include "icons/LanczosResampler.h"
#include "icons/WebIconDiscovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

// A news site's front page: its icons in the head, then 2 MiB of articles
// with links, images, scripts and other meta tags.
QString ordinaryPage()
{
    QString page = QStringLiteral(R"(<!doctype html><html lang="en"><head><meta charset="utf-8">
<title>Front page</title><meta name="viewport" content="width=device-width, initial-scale=1">
<meta property="og:title" content="Front page"><meta property="og:image" content="https://cdn.example.com/og/front.jpg?w=1200&amp;h=630">
<meta name="twitter:card" content="summary_large_image"><meta property="twitter:image" content="/img/twitter.png">
<link rel="apple-touch-icon" sizes="180x180" href="/apple-touch-icon.png">
<link rel="icon" type="image/png" sizes="32x32" href="/favicon-32x32.png">
<link rel="icon" type="image/png" sizes="192x192" href="/android-chrome-192x192.png">
<link rel="manifest" href="/site.webmanifest"><link rel="stylesheet" href="/css/main.css">
</head><body>)");
    for (int i = 0; page.size() < 2 * 1024 * 1024; ++i)
        page += QStringLiteral(R"(<article class="story" data-id="%1"><a href="/news/%1-a-long-headline">
<img src="/img/%1.jpg" alt="Picture %1" loading="lazy" width="640" height="360"></a>
<h2 class="headline">Headline number %1 &mdash; what happened today</h2>
<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore
et dolore magna aliqua. <a href="/tag/%1" rel="tag">tag</a></p>
<script type="application/ld+json">{"@type":"NewsArticle","headline":"Story %1"}</script></article>
)").arg(i);
    return page + QStringLiteral("</body></html>");
}

void BM_ExtractIconLinksOrdinaryPage(benchmark::State& state)
{
    const QString page = ordinaryPage();
    const QUrl address(QStringLiteral("https://www.example.com/en/"));
    for (auto _ : state) {
        auto links = WebIconDiscovery::extractIconLinks(page, address);
        benchmark::DoNotOptimize(links.links.size());
    }
    state.SetBytesProcessed(state.iterations() * page.size() * 2);
}
BENCHMARK(BM_ExtractIconLinksOrdinaryPage)->Unit(benchmark::kMillisecond);

// 300 KB of unclosed tags: a backtracking engine takes seconds over it.
void BM_ExtractIconLinksHostilePage(benchmark::State& state)
{
    const QString page = QStringLiteral(R"(<meta property="og:image" content=)").repeated(300 * 1024 / 34);
    const QUrl address(QStringLiteral("https://www.example.com/"));
    for (auto _ : state) {
        auto links = WebIconDiscovery::extractIconLinks(page, address);
        benchmark::DoNotOptimize(links.links.size());
    }
}
BENCHMARK(BM_ExtractIconLinksHostilePage)->Unit(benchmark::kMillisecond);

// 30 icon files of a 5600 x 5600 PNG of one colour (about 100 KB each).
struct BombPage {
    bench::BenchHome home;
    QStringList keys;
    BombPage()
    {
        resetStorageRootPathForTesting();
        const QString folder = storageRootPath() + "/uploads/icons";
        QDir().mkpath(folder);
        QImage bomb(5600, 5600, QImage::Format_RGB32);
        bomb.fill(QColor(32, 144, 255));
        bomb.save(folder + "/btn_0.png", "png");
        keys << "uploads/icons/btn_0.png";
        for (int i = 1; i < 30; ++i) {
            QFile::copy(folder + "/btn_0.png", folder + QString("/btn_%1.png").arg(i));
            keys << QString("uploads/icons/btn_%1.png").arg(i);
        }
    }
};

BombPage& bombPage()
{
    static BombPage page;
    return page;
}

// What the grid's first paint of such a page costs the main thread, and
// the longest it then goes unanswered while the icons decode (a paint asks
// again every 16 ms, as a view would).
void BM_GridPageOfBombs(benchmark::State& state)
{
    BombPage& page = bombPage();
    double longestGapMs = 0;
    for (auto _ : state) {
        ImageCache cache;
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        auto paintOnce = [&] {
            for (const QString& key : page.keys)
                benchmark::DoNotOptimize(cache.requestIconImage(key, 128));
        };
        paintOnce();
        while (cache.isLoading()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
            paintOnce();
            const qint64 now = clock.elapsed();
            longestGapMs = std::max(longestGapMs, double(now - last));
            last = now;
        }
    }
    state.counters["longest_gap_ms"] = longestGapMs;
}
BENCHMARK(BM_GridPageOfBombs)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DecodeBombAtCellSize(benchmark::State& state)
{
    const QString file = storageRootPath() + "/" + bombPage().keys.first();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageProcessingUtilities::decodeImageFile(file, QSize(128, 128)));
}
BENCHMARK(BM_DecodeBombAtCellSize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kestrune::bench::runWithQtGui(argc, argv); }
