// A 1024 x 1024 source through each crop strategy to a 256 x 256 icon
// (target: under 20 ms each), plus the whole save path; the icon link scan
// of a 2 MiB page (target: under 20 ms) and of a hostile page.
#include "BenchSupport.h"
#include "icons/ImageCropStrategy.h"
#include "icons/ImageProcessingUtilities.h"
#include "icons/LanczosResampler.h"
#include "icons/WebIconDiscovery.h"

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

} // namespace

int main(int argc, char** argv) { return kestrune::bench::runWithQtGui(argc, argv); }
