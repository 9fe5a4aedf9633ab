// The knob faces: each at 120 x 120 with no layer cache (target: under
// 2 ms) and warm, one frame of a live drag (the value moves, the static
// layers come from the cache), and a warm 30-cell page of knobs at the
// editor's cell size (target: under 4 ms a repaint). The same for each
// look of the dimmer, normal and blacked out, and the brand faces.
#include "BenchSupport.h"
#include "FacePage.h"
#include "paint/Fonts.h"
#include "paint/LayerCache.h"
#include "paint/Ticker.h"
#include "widgets/FaceCell.h"
#include "widgets/FaceRegistry.h"
#include "widgets/PreviewViews.h"
#include "widgets/knobs/DisplayDimmerWidgetView.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

using namespace kestrune;

namespace {

const QString* const kKnobFaces[] = {&views::RotaryEncoderWidget, &views::IlluminatedEncoderWidget,
                                     &views::ClassicAudioEncoderWidget, &views::MinimalEncoderWidget,
                                     &views::DJMixerEncoderWidget};
using bench::canvas;

FaceInputs knobInputs(double value)
{
    FaceInputs in;
    in.value = value;
    in.label = QStringLiteral("Volume");
    return in;
}

void paintFace(QImage& img, const QString& name, const FaceInputs& in, FaceState& state, paint::LayerCache& cache)
{
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    FaceContext ctx(state, cache);
    FaceRegistry::shared().make(name, in)->paint(p, QRectF(0, 0, 120, 120), ctx);
}

// Paints one face over and over, through a warm cache or with none (every
// layer drawn every time).
void paintRepeatedly(benchmark::State& state, const QString& name, const FaceInputs& in, bool cached)
{
    paint::LayerCache warm;
    paint::LayerCache none(0);
    paint::SteppedClock clock;
    FaceState faceState(clock);
    QImage img = canvas({120, 120}, 1.0);
    for (auto _ : state)
        paintFace(img, name, in, faceState, cached ? warm : none);
}

void BM_KnobFace(benchmark::State& state)
{
    const QString& name = *kKnobFaces[state.range(0)];
    const bool cached = state.range(1) != 0;
    paintRepeatedly(state, name, knobInputs(70), cached);
    state.SetLabel((name + (cached ? " cached" : " uncached")).toStdString());
}
BENCHMARK(BM_KnobFace)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMicrosecond);

// What each pointer event of a drag costs to show: a new value every frame,
// from 2 to 100 (the dimmer is blacked out at 1 and less).
void dragFrames(benchmark::State& state, const QString& name, const std::function<FaceInputs(double)>& inputs)
{
    paint::LayerCache warm;
    paint::SteppedClock clock;
    FaceState faceState(clock);
    QImage img = canvas({120, 120}, 2.0);
    double v = 2;
    for (auto _ : state) {
        v = v >= 100 ? 2 : v + 0.625;
        paintFace(img, name, inputs(v), faceState, warm);
    }
}

void BM_KnobDragFrame(benchmark::State& state)
{
    const QString& name = *kKnobFaces[state.range(0)];
    dragFrames(state, name, knobInputs);
    state.SetLabel((name + " ratio 2").toStdString());
}
BENCHMARK(BM_KnobDragFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// Repaints of a warm page of 30 cells at the ratio of the first argument.
void pageRepaints(benchmark::State& state, const std::function<std::pair<QString, FaceInputs>(int)>& face,
                  const std::string& what)
{
    const double dpr = double(state.range(0));
    paint::SteppedClock clock;
    paint::Ticker ticker(clock);
    bench::FacePage page(ticker, dpr, face);
    page.repaint();  // warms the layer cache and the cells' pictures
    for (auto _ : state)
        page.repaint();
    state.SetLabel("30 " + what + (dpr > 1 ? ", ratio 2" : ", ratio 1"));
}

void BM_KnobPage30(benchmark::State& state)
{
    pageRepaints(state, [](int i) { return std::pair {*kKnobFaces[i % 5], knobInputs(70)}; }, "knobs");
}
BENCHMARK(BM_KnobPage30)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The scroll knob's five faces, y axis at its resting pose, as the volume
// knobs above.
const char* const kScrollStyles[] = {"rotary", "illuminated", "classic", "minimal", "dj"};

FaceInputs scrollInputs(int style, double pose)
{
    FaceInputs in;
    in.value = pose;
    in.axis = QStringLiteral("y");
    in.direction = QStringLiteral("cw_plus");
    in.dpi = 1.0;
    in.style = QLatin1String(kScrollStyles[style % 5]);
    return in;
}

void BM_ScrollFace(benchmark::State& state)
{
    const int style = int(state.range(0));
    const bool cached = state.range(1) != 0;
    paintRepeatedly(state, views::ScrollEncoderWidget, scrollInputs(style, 50), cached);
    state.SetLabel(std::string(kScrollStyles[style]) + (cached ? " cached" : " uncached"));
}
BENCHMARK(BM_ScrollFace)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMicrosecond);

// One pointer event of a scroll drag: a step of 2.5 turns the pose.
void BM_ScrollDragFrame(benchmark::State& state)
{
    const int style = int(state.range(0));
    paint::LayerCache warm;
    paint::SteppedClock clock;
    FaceState faceState(clock);
    QImage img = canvas({120, 120}, 2.0);
    double pose = 50;
    for (auto _ : state) {
        pose = pose >= 97.5 ? 0 : pose + 2.5;
        paintFace(img, views::ScrollEncoderWidget, scrollInputs(style, pose), faceState, warm);
    }
    state.SetLabel(std::string(kScrollStyles[style]) + " ratio 2");
}
BENCHMARK(BM_ScrollDragFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_ScrollPage30(benchmark::State& state)
{
    pageRepaints(state, [](int i) { return std::pair {views::ScrollEncoderWidget, scrollInputs(i, 50)}; },
                 "scroll knobs");
}
BENCHMARK(BM_ScrollPage30)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

const char* const kDimmerLooks[] = {"rotary", "rotary2", "rotary_classic", "rotary_minimal", "rotary_dj"};

FaceInputs dimmerBenchInputs(int look, bool blackout, double value = 100)
{
    FaceInputs in = dimmerInputs(blackout, 2, QString::fromLatin1(kDimmerLooks[look]));
    in.value = value;
    return in;
}

void BM_DimmerFace(benchmark::State& state)
{
    const FaceInputs in = dimmerBenchInputs(int(state.range(0)), state.range(1) != 0);
    const bool cached = state.range(2) != 0;
    paintRepeatedly(state, views::DisplayDimmerWidget, in, cached);
    state.SetLabel(in.style.toStdString() + (in.isBlackout ? " blackout" : "") + (cached ? " cached" : " uncached"));
}
BENCHMARK(BM_DimmerFace)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_DimmerDragFrame(benchmark::State& state)
{
    const int look = int(state.range(0));
    dragFrames(state, views::DisplayDimmerWidget, [look](double v) { return dimmerBenchInputs(look, false, v); });
    state.SetLabel(std::string(kDimmerLooks[look]) + " ratio 2");
}
BENCHMARK(BM_DimmerDragFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The editor's page of dimmers, every look, every fourth blacked out.
void BM_DimmerPage30(benchmark::State& state)
{
    pageRepaints(state, [](int i) {
        return std::pair {views::DisplayDimmerWidget, dimmerBenchInputs(i % 5, i % 4 == 3)};
    }, "dimmers");
}
BENCHMARK(BM_DimmerPage30)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The brand faces: the master knob in its four themes, the dimmer's and
// the scroll knob's four brand looks, each at 120 x 120 with no layer
// cache (target: under 5 ms) and warm, and a warm page of them (target:
// under 4 ms a repaint).
const char* const kBrandStyles[] = {"vl_black", "vl_blue", "bh_black", "bh_silver"};

std::pair<QString, FaceInputs> brandFace(int i)
{
    const char* style = kBrandStyles[i % 4];
    switch ((i / 4) % 3) {
    case 0: {
        FaceInputs in = knobInputs(70);
        in.theme = QLatin1String(style);
        return {views::MachinedMasterKnob, in};
    }
    case 1: {
        FaceInputs in = dimmerInputs(false, 2, QLatin1String(style));
        in.value = 100;
        return {views::DisplayDimmerWidget, in};
    }
    default: {
        FaceInputs in = scrollInputs(0, 50);
        in.style = QLatin1String(style);
        return {views::ScrollEncoderWidget, in};
    }
    }
}

void BM_BrandKnobFace(benchmark::State& state)
{
    const auto [name, in] = brandFace(int(state.range(0)));
    const bool cached = state.range(1) != 0;
    paintRepeatedly(state, name, in, cached);
    state.SetLabel((name + ' ' + (in.theme.isEmpty() ? in.style : in.theme) + (cached ? " cached" : " uncached"))
                       .toStdString());
}
BENCHMARK(BM_BrandKnobFace)->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_BrandKnobPage30(benchmark::State& state)
{
    pageRepaints(state, brandFace, "brand knobs");
}
BENCHMARK(BM_BrandKnobPage30)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQtGui(argc, argv);
}
