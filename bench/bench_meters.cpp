// The meter dials at the editor's cell size (144 x 144): one face repainted
// after a level change with warm layers (target: under 0.3 ms), the same
// with no layer kept (a cold face, target: under 4 ms), and a 30-cell page
// of one dial whose levels all change (target: under 10 ms warm).
#include "BenchSupport.h"
#include "FacePage.h"
#include "paint/LayerCache.h"
#include "paint/Ticker.h"
#include "widgets/FaceCell.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"
#include "widgets/PreviewViews.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace kestrune;
using bench::canvas;
using bench::fastest;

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

// The Vellmore monitor meter (a MONITOR PAD through the system monitor
// widget) and the stereo Vellmore VU meter at 144 x 144, black and blue
// by turns: one face after a value change, warm (target: under 0.4 ms)
// and with no layer kept (a cold face, target: under 5 ms), and a
// 30-cell page of both meters in both looks (target: under 12 ms warm).
// "misses" counts the layers a warm repaint had to draw: 0.
FaceInputs vellmoreInputs(int meter, bool black, int64_t k)
{
    FaceInputs in;
    const double level = levelAt(k);
    if (meter == 0) {
        in.kind = QStringLiteral("cpu");
        in.format = black ? QStringLiteral("vl_black") : QStringLiteral("vl_blue");
        in.value = 100 * level;
        in.text = QString::number(100 * level, 'f', 1) + u'%';
        in.interval = 0.5;
    } else {
        in.kind = QStringLiteral("vumeter");
        in.theme = black ? QStringLiteral("vl_black") : QStringLiteral("vl_blue");
        in.channel = QStringLiteral("lr");
        in.levelL = level;
        in.levelR = levelAt(k + 3);
    }
    return in;
}

const char* const kVellmoreMeters[] = {"SystemMonitorWidgetView", "meters.vellmoreVU"};


void BM_VellmoreAfterValueChange(benchmark::State& state)
{
    const int meter = int(state.range(0));
    const bool warm = state.range(1) != 0;
    const double dpr = double(state.range(2));
    const bool black = state.range(3) != 0;
    paint::LayerCache kept;
    paint::LayerCache none(0);
    paint::LayerCache& cache = warm ? kept : none;
    paint::SteppedClock clock;
    FaceState faceState(clock);
    faceState.setLook(kVellmoreMeters[meter]);
    QImage img = canvas({kCell, kCell}, dpr);
    int64_t k = 0;
    auto paintOnce = [&] {
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        FaceContext ctx(faceState, cache);
        FaceRegistry::shared().make(kVellmoreMeters[meter], vellmoreInputs(meter, black, k++))
            ->paint(p, QRectF(0, 0, kCell, kCell), ctx);
        clock.advance(0.01);
    };
    paintOnce();
    const auto misses = cache.stats().misses;
    for (auto _ : state)
        paintOnce();
    state.counters["misses"] = double(cache.stats().misses - misses) / double(state.iterations());
    state.SetLabel(std::string(meter == 0 ? "monitor meter" : "stereo VU") + (black ? " black" : " blue")
                   + (warm ? " warm" : " cold") + (dpr > 1 ? ", ratio 2" : ", ratio 1"));
}
BENCHMARK(BM_VellmoreAfterValueChange)
    ->ArgsProduct({{0, 1}, {1, 0}, {1, 2}, {0, 1}})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

// Through the grid's cells, which draw a face anew when its figure changes.
void BM_VellmorePage30(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    paint::SteppedClock clock;
    paint::Ticker ticker(clock);
    auto cellFace = [](int i, int64_t k) {
        return std::pair {QString::fromLatin1(kVellmoreMeters[i % 2]), vellmoreInputs(i % 2, (i / 2) % 2 == 0, k + i)};
    };
    bench::FacePage page(ticker, dpr, [&](int i) { return cellFace(i, 0); });
    page.repaint();  // warms the layer cache
    const auto misses = paint::LayerCache::shared().stats().misses;
    int64_t k = 0;
    for (auto _ : state) {
        ++k;
        for (int i = 0; i < 30; ++i)
            page.cell(i).setInputs(cellFace(i, k).second);
        page.repaint();
        clock.advance(0.01);
    }
    state.counters["misses"] = double(paint::LayerCache::shared().stats().misses - misses) / double(state.iterations());
    state.SetLabel(dpr > 1 ? "both meters, both looks, 30 cells, ratio 2" : "both meters, both looks, 30 cells, ratio 1");
}
BENCHMARK(BM_VellmorePage30)->Arg(1)->Arg(2)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

// The brand previews of a BANK at 144 x 144, as the editor's dispatcher
// fills them. Targets: under 0.4 ms a face drawn from warm layers, under
// 12 ms a page of 30; a level change redraws only the needle; idle clocks
// cost no repaint.
struct BrandPreview {
    const char* name;
    QString view;
    FaceInputs inputs;
    bool moves;  // a level the benchmark changes
};

std::vector<BrandPreview> brandPreviews()
{
    auto vu = [](const char* theme, const char* channel) {
        FaceInputs in;
        in.kind = QStringLiteral("vumeter");
        in.levelL = 0.62;
        in.levelR = 0.58;
        in.theme = QString::fromLatin1(theme);
        in.channel = QString::fromLatin1(channel);
        return in;
    };
    auto monitor = [](const char* kind, const char* format) {
        FaceInputs in;
        in.kind = QString::fromLatin1(kind);
        in.format = QString::fromLatin1(format);
        in.value = 42;
        in.text = QStringLiteral("42.0%");
        return in;
    };
    return {
        {"Brennhalt VU", views::AnalogVUMeter, vu("bh_black", "l"), true},
        {"Brennhalt VU stereo", views::AnalogVUMeter, vu("bh_silver", "lr"), true},
        {"Brennhalt meter", views::SystemMonitorWidget, monitor("cpu", "bh_silver"), true},
        {"Brennhalt clock", views::SystemMonitorWidget, monitor("clock", "bh_black"), false},
        {"Vellmore clock", views::SystemMonitorWidget, monitor("clock", "vl_blue"), false},
    };
}

// A new level each frame below the lamps' 0.8: only the needle moves.
void setLevel(FaceInputs& in, int64_t k)
{
    const double level = 0.2 + 0.05 * double(k % 11);
    in.levelL = in.levelR = level;
    in.value = 100 * level;
}

void BM_BrandPreviewWarm(benchmark::State& state)
{
    const std::vector<BrandPreview> previews = brandPreviews();
    BrandPreview preview = previews[size_t(state.range(0))];
    const double dpr = double(state.range(1));
    paint::LayerCache cache;
    paint::SteppedClock clock;
    FaceState faceState(clock);
    faceState.setLook(preview.view);
    QImage img = canvas({kCell, kCell}, dpr);
    int64_t k = 0;
    auto draw = [&] {
        if (preview.moves)
            setLevel(preview.inputs, k++);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        FaceContext ctx(faceState, cache);
        FaceRegistry::shared().make(preview.view, preview.inputs)->paint(p, QRectF(0, 0, kCell, kCell), ctx);
        clock.advance(1);  // every needle at rest before the next level
    };
    for (int i = 0; i < 12; ++i)
        draw();  // warms the layers of every lamp state and level
    const auto misses = cache.stats().misses;
    for (auto _ : state)
        draw();
    state.counters["layers drawn"] = double(cache.stats().misses - misses);
    state.SetLabel(std::string(preview.name) + (dpr > 1 ? ", ratio 2" : ", ratio 1"));
}
BENCHMARK(BM_BrandPreviewWarm)->ArgsProduct({{0, 1, 2, 3, 4}, {1, 2}})->Unit(benchmark::kMicrosecond);

void BM_BrandPreviewCold(benchmark::State& state)
{
    const BrandPreview preview = brandPreviews()[size_t(state.range(0))];
    paint::LayerCache cache;
    paint::SteppedClock clock;
    QImage img = canvas({kCell, kCell}, 2);
    for (auto _ : state) {
        cache.clear();
        FaceState faceState(clock);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        FaceContext ctx(faceState, cache);
        FaceRegistry::shared().make(preview.view, preview.inputs)->paint(p, QRectF(0, 0, kCell, kCell), ctx);
    }
    state.SetLabel(std::string(preview.name) + ", ratio 2");
}
BENCHMARK(BM_BrandPreviewCold)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A BANK of brand previews through the grid's cells, every face drawn
// again (their levels change) from warm layers.
void BM_BrandPage30(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    const std::vector<BrandPreview> previews = brandPreviews();
    paint::SteppedClock clock;
    paint::Ticker ticker(clock);
    auto cellFace = [&](int i, int64_t k) {
        BrandPreview c = previews[size_t(i) % previews.size()];
        if (c.moves)
            setLevel(c.inputs, k + i);
        return std::pair {c.view, c.inputs};
    };
    bench::FacePage page(ticker, dpr, [&](int i) { return cellFace(i, 0); });
    int64_t k = 0;
    auto repaint = [&] {
        ++k;
        for (int i = 0; i < 30; ++i)
            page.cell(i).setInputs(cellFace(i, k).second);
        page.repaint();
        clock.advance(1);
    };
    for (int i = 0; i < 12; ++i)
        repaint();  // warms the layers of every level
    for (auto _ : state)
        repaint();
    state.SetLabel(dpr > 1 ? "30 brand cells, ratio 2" : "30 brand cells, ratio 1");
}
BENCHMARK(BM_BrandPage30)->Arg(1)->Arg(2)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

// 30 clock cells, both brands, shown for a second of their 10 Hz timers:
// the ticks run, no cell repaints.
void BM_IdleBrandClocks(benchmark::State& state)
{
    paint::SteppedClock clock;
    paint::Ticker ticker(clock);
    paint::LayerCache cache;
    int repaints = 0;
    std::vector<std::unique_ptr<FaceCell>> cells;
    FaceInputs in;
    in.kind = QStringLiteral("clock");
    for (int i = 0; i < 30; ++i) {
        in.format = i % 2 ? QStringLiteral("vl_black") : QStringLiteral("bh_silver");
        cells.push_back(std::make_unique<FaceCell>([&] { ++repaints; }, ticker, FaceRegistry::shared(), cache));
        cells.back()->setFace(views::SystemMonitorWidget, in);
    }
    QImage page = canvas({kCell, kCell}, 2);
    {
        QPainter p(&page);
        for (auto& c : cells)
            c->paint(p, QRectF(0, 0, kCell, kCell));
    }
    int64_t ticks = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            clock.set(ticker.scheduledTime());
            ticker.fireDue();
            ++ticks;
        }
    }
    state.counters["repaints"] = repaints;
    state.counters["ticks"] = double(ticks);
}
BENCHMARK(BM_IdleBrandClocks)->Unit(benchmark::kMicrosecond);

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
