// The system monitor widget's looks: each at 120 x 120 drawn afresh with no
// layer cache and with a warm one (target: under 2 ms uncached at ratio 1),
// and a mixed 30-cell editor page (target: under 4 ms a repaint, warm);
// the unified brand views (per-core, digital clock, count-up timer) alone
// and as a page of each (target: under 4 ms warm); the sixteen overlapping
// core rings filled at ratio 2 in one Qt fill, in bands, and by the fill that
// sums coverage itself.
#include "FacePage.h"
#include "paint/LayerCache.h"
#include "paint/Ticker.h"
#include "widgets/FaceCell.h"
#include "widgets/LayersAhead.h"
#include "widgets/PreviewViews.h"
#include "core/PreviewDate.h"
#include "widgets/gauges/GaugeFaces.h"
#include "widgets/gauges/looks/BandedFill.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <iterator>
#include <memory>
#include <vector>

using namespace kestrune;
using bench::canvas;
using bench::fastest;

namespace {

struct Look {
    const char* name;
    const char* kind;
    const char* format;
    double value;
    const char* text;
    int cores;
};
const Look kLooks[] = {
    {"ring", "cpu", "ring", 38.5, "38.5%", 0},         {"ring per core", "cpu_core", "ring", 38.5, "38.5%", 16},
    {"crt", "disk", "", 58.8, "FREE / TOTAL", 0},       {"tachometer", "cpu", "tachometer", 38.5, "38.5%", 0},
    {"eq_bars", "cpu_core", "eq_bars", 38.5, "38.5%", 16}, {"linear_led", "mem", "linear_led", 58, "58.0%", 0},
    {"radar", "wifi", "radar", 79, "-45 dBm", 0},       {"power_cell", "bat", "power_cell", 85, "\u26A1\uFE0F 85%", 0},
    {"text", "cpu", "text", 38.5, "38.5%", 0},          {"text per core", "cpu_core", "text", 38.5, "38.5%", 16},
    {"bignumber", "wifi", "bignumber", 79, "-45 dBm", 0}, {"bar", "bat", "bar", 85, "\u26A1\uFE0F 85%", 0},
    {"bar per core", "cpu_core", "bar", 38.5, "38.5%", 16}, {"dashboard", "cpu", "dashboard", 38.5, "38.5%", 0},
    {"dashboard per core", "cpu_core", "dashboard", 38.5, "38.5%", 16}, {"dots", "mem", "dots", 58, "58.0%", 0},
    {"dots per core", "cpu_core", "dots", 38.5, "38.5%", 16}, {"wave", "wifi", "wave", 79, "-45 dBm", 0},
    {"wave per core", "cpu_core", "wave", 38.5, "38.5%", 16}, {"cyberpunk", "gpu", "cyberpunk", 24, "24.0%", 0},
    {"cyberpunk per core", "cpu_core", "cyberpunk", 38.5, "38.5%", 16}, {"minimal", "cpu", "minimal", 38.5, "38.5%", 0},
    {"minimal per core", "cpu_core", "minimal", 38.5, "38.5%", 16},
};
constexpr int kLookCount = int(std::size(kLooks));

FaceInputs inputsOf(const Look& l, int salt = 0)
{
    static const double loads[] = {42, 28.5, 54, 33, 18.5, 45, 39, 22, 48, 31, 52, 26, 40, 35, 20, 47};
    FaceInputs in;
    in.kind = QString::fromLatin1(l.kind);
    in.format = QString::fromLatin1(l.format);
    in.value = l.value + salt % 7;
    in.text = QString::fromUtf8(l.text);
    in.themeColor = QColor(0, 200, 255);
    if (l.cores > 0) {
        std::vector<double> v;
        for (int i = 0; i < l.cores; ++i)
            v.push_back(loads[i % 16] + salt % 5);
        in.values = v;
    }
    return in;
}

// range(0): 0 one fill, 1 in bands, 2 summing coverage itself.
void BM_CoreRingsFill(benchmark::State& state)
{
    QPainterPath arcs;
    for (int i = 0; i < 16; ++i)
        arcs.addPath(paint::levelArc({60, 60}, (120 - 1.5 - 2.25 * i) / 2, 0.55 + 0.027 * i));
    const QPainterPath outline = paint::strokeOutline(arcs, paint::makePen(Qt::red, 1.5, Qt::RoundCap));
    QImage img = canvas({120, 120}, 2);
    for (auto _ : state) {
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        if (state.range(0) == 0)
            p.fillPath(outline, QColor(255, 59, 48));
        else if (state.range(0) == 1)
            fillInBands(p, outline, QColor(255, 59, 48));
        else
            fillSolid(p, outline, QColor(255, 59, 48));
    }
    state.SetLabel(state.range(0) == 0 ? "one fill" : state.range(0) == 1 ? "in bands" : "summing coverage");
}

BENCHMARK(BM_CoreRingsFill)->DenseRange(0, 2)->ComputeStatistics("min", fastest)->Unit(benchmark::kMicrosecond);

// range(0): look; range(1): 1 warm cache, 0 none; range(2): pixel ratio.
void BM_GaugeLook(benchmark::State& state)
{
    const Look& look = kLooks[state.range(0)];
    const bool warm = state.range(1) != 0;
    const double dpr = double(state.range(2));
    paint::LayerCache cache;
    paint::LayerCache none(0);  // keeps nothing: every layer drawn every time
    paint::LayerCache& layers = warm ? cache : none;
    paint::SteppedClock clock;
    FaceState faceState(clock);
    QImage img = canvas({120, 120}, dpr);
    const FaceInputs in = inputsOf(look);
    for (auto _ : state) {
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        FaceContext ctx(faceState, layers);
        FaceRegistry::shared().make(views::SystemMonitorWidget, in)->paint(p, QRectF(0, 0, 120, 120), ctx);
    }
    state.SetLabel(std::string(look.name) + (warm ? " warm" : " uncached") + (dpr > 1 ? " ratio 2" : " ratio 1"));
}

BENCHMARK(BM_GaugeLook)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kLookCount - 1, 1), {0, 1}, {1}})
    ->ArgsProduct({benchmark::CreateDenseRange(0, kLookCount - 1, 1), {0}, {2}})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

// The page as the grid shows it: 30 cells of mixed looks through FaceCell,
// which keeps a still face's picture. range(0): ratio; range(1): 1 to draw
// every face anew each time (a page whose inputs all changed).
void BM_GaugePage30(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    const bool redraw = state.range(1) != 0;
    paint::SteppedClock clock;
    paint::Ticker ticker(clock);
    bench::FacePage page(ticker, dpr, [](int i) { return std::pair {views::SystemMonitorWidget, inputsOf(kLooks[i % kLookCount], i)}; });
    page.repaint();  // warms the layer cache
    int round = 0;
    for (auto _ : state) {
        ++round;
        if (redraw)  // another look each round: nothing comes from a still picture or a spring
            for (int i = 0; i < 30; ++i)
                page.cell(i).setFace(views::SystemMonitorWidget, inputsOf(kLooks[(i + round) % kLookCount], i + round));
        page.repaint();
    }
    state.SetLabel(std::string(redraw ? "30 cells drawn anew" : "30 cells") + (dpr > 1 ? ", ratio 2" : ", ratio 1"));
}
BENCHMARK(BM_GaugePage30)->ArgsProduct({{1, 2}, {0, 1}})->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

// The unified brand views, as the editor's cells build them; salt moves
// the figure (loads, minute, elapsed time) so a page can be drawn anew.
struct BrandSample {
    const char* name;
    QString view;
    const char* theme;
};
const BrandSample kBrandViews[] = {
    {"cores vl_blue", views::SystemMonitorWidget, "vl_blue"},
    {"cores vl_black", views::SystemMonitorWidget, "vl_black"},
    {"cores bh_silver", views::SystemMonitorWidget, "bh_silver"},
    {"clock vl_black", views::UnifiedDigitalClock, "vl_black"},
    {"clock bh_silver", views::UnifiedDigitalClock, "bh_silver"},
    {"timer vl_blue", views::UnifiedDigitalTimer, "vl_blue"},
    {"timer bh_black", views::UnifiedDigitalTimer, "bh_black"},
};
constexpr int kBrandViewCount = int(std::size(kBrandViews));

FaceInputs brandInputsOf(const BrandSample& b, int salt = 0)
{
    FaceInputs in;
    in.theme = QString::fromLatin1(b.theme);
    if (b.view == views::SystemMonitorWidget) {
        in = inputsOf({"", "cpu_core", b.theme, 38.5, "38.5%", 16}, salt);
    } else if (b.view == views::UnifiedDigitalClock) {
        in.kind = QStringLiteral("clock");
        in.format = QStringLiteral("digital_") + in.theme;
        in.timezoneId = QStringLiteral("Asia/Tokyo");
        in.date = previewReferenceDate().addSecs(60 * salt);
        in.minDim = 100;
    } else {
        in.kind = QStringLiteral("vexortimer");
        in.value = 3725.47 + 0.05 * salt;
        in.minDim = 120;
    }
    return in;
}

// range(0): view; range(1): 1 warm cache, 0 none, 2 cold (emptied before
// each paint: a first paint, its layers kept for what else it draws), 3
// cold with every part painted in turn on this thread; range(2): pixel ratio.
void BM_BrandView(benchmark::State& state)
{
    const BrandSample& b = kBrandViews[state.range(0)];
    const bool warm = state.range(1) != 0, cold = state.range(1) >= 2, inTurn = state.range(1) == 3;
    LayersAhead::setEnabled(!inTurn);
    const double dpr = double(state.range(2));
    paint::LayerCache cache;
    paint::LayerCache none(0);
    paint::SteppedClock clock;
    FaceState faceState(clock);
    QImage img = canvas({120, 120}, dpr);
    const FaceInputs in = brandInputsOf(b);
    for (auto _ : state) {
        if (cold)
            cache.clear();
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        FaceContext ctx(faceState, warm ? cache : none);
        FaceRegistry::shared().make(b.view, in)->paint(p, QRectF(0, 0, 120, 120), ctx);
    }
    LayersAhead::setEnabled(true);
    state.SetLabel(std::string(b.name) + (inTurn ? " cold, in turn" : cold ? " cold" : warm ? " warm" : " uncached")
                   + (dpr > 1 ? " ratio 2" : " ratio 1"));
}
BENCHMARK(BM_BrandView)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kBrandViewCount - 1, 1), {0, 1}, {1}})
    ->ArgsProduct({benchmark::CreateDenseRange(0, kBrandViewCount - 1, 1), {0, 2, 3}, {2}})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

// A page of 30 cells of one brand view. range(0): view; range(1): 1 to
// move every cell's figure each time (a running timer, a new minute).
void BM_BrandPage30(benchmark::State& state)
{
    const BrandSample& b = kBrandViews[state.range(0)];
    const bool redraw = state.range(1) != 0;
    paint::SteppedClock clock;
    paint::Ticker ticker(clock);
    bench::FacePage page(ticker, 1, [&](int i) { return std::pair {b.view, brandInputsOf(b, i)}; });
    page.repaint();
    int round = 0;
    for (auto _ : state) {
        ++round;
        if (redraw)
            for (int i = 0; i < 30; ++i)
                page.cell(i).setFace(b.view, brandInputsOf(b, i + round));
        page.repaint();
    }
    state.SetLabel(std::string(b.name) + (redraw ? ", 30 cells drawn anew" : ", 30 cells"));
}
BENCHMARK(BM_BrandPage30)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kBrandViewCount - 1, 1), {0, 1}})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kestrune::bench::runWithQtGui(argc, argv); }
