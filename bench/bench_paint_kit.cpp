// The kit's costly primitives at a widget's size: glows and shadows through a
// layer, symbols, brushed hairlines, blurs. A face draws several of these per
// repaint, 30 cells a page.
#include "BenchSupport.h"
#include "paint/Effects.h"
#include "paint/Fonts.h"
#include "paint/Noise.h"
#include "paint/Pens.h"
#include "paint/Shapes.h"
#include "paint/Symbols.h"
#include "paint/TextLayout.h"

#include <QGuiApplication>
#include <cmath>
#include <benchmark/benchmark.h>

using namespace kestrune::paint;

namespace {

QImage target(int w, int h, double dpr)
{
    QImage img(int(w * dpr), int(h * dpr), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    return img;
}

// Clock digits with the double glow of the neon looks, in a 120 x 120 cell at ratio 1 and 2.
void BM_DoubleGlowText(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    QImage img = target(120, 120, dpr);
    const QFont f = font(FontDesign::Monospaced, 28, FontWeight::Bold);
    const QRectF box = textBox(f, "88:88", {60, 60});
    for (auto _ : state) {
        QPainter p(&img);
        withShadows(p, {{QColor(255, 0, 200), 5, {}}, {QColor(255, 0, 200, 160), 15, {}}},
                    [&](QPainter& q) { drawTextAt(q, "88:88", f, {60, 60}, Qt::white); }, box);
    }
}
BENCHMARK(BM_DoubleGlowText)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same shadow without bounds over a window-sized device: the layer covers what the painter shows.
void BM_ShadowWithoutBounds(benchmark::State& state)
{
    QImage img = target(1000, 700, 1);
    for (auto _ : state) {
        QPainter p(&img);
        p.setClipRect(QRectF(100, 100, 120, 120));
        withShadow(p, {QColor(0, 0, 0, 150), 4, {0, 2}}, [](QPainter& q) { q.fillRect(QRectF(120, 120, 80, 80), Qt::white); });
    }
}
BENCHMARK(BM_ShadowWithoutBounds)->Unit(benchmark::kMicrosecond);

void BM_Symbol(benchmark::State& state)
{
    QImage img = target(32, 32, 2);
    for (auto _ : state) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        drawSymbol(p, "display.slash", QPointF(16, 16), 24, Qt::white);
    }
}
BENCHMARK(BM_Symbol)->Unit(benchmark::kMicrosecond);

// The silver centre panel's brushing: 750 hairlines over a 200 x 100 plate.
void BM_Hairlines(benchmark::State& state)
{
    QImage img = target(200, 100, 2);
    Hairlines lines;
    lines.density = 7.5;
    lines.width = 0.28;
    lines.k = 157.3;
    lines.color = [](double f) {
        const double a = 0.045 * f + 0.018;
        return std::optional<QColor>(f > 0.9 ? QColor(255, 255, 255, int(255 * 2.8 * a)) : QColor(0, 0, 0, int(255 * 0.8 * a)));
    };
    for (auto _ : state) {
        QPainter p(&img);
        benchmark::DoNotOptimize(drawHairlines(p, QRectF(0, 0, 200, 100), lines));
    }
}
BENCHMARK(BM_Hairlines)->Unit(benchmark::kMicrosecond);

void BM_Blur(benchmark::State& state)
{
    QImage img = target(240, 240, 1);
    {
        QPainter p(&img);
        p.fillRect(QRect(60, 60, 120, 120), Qt::white);
    }
    for (auto _ : state) {
        QImage copy = img.copy();
        gaussianBlur(copy, double(state.range(0)));
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_Blur)->Arg(2)->Arg(15)->Arg(40)->Unit(benchmark::kMicrosecond);

// A scale of 60 dashes around a 140-point dial at ratio 2 (a gauge's
// ticks): Qt's fill of the whole outline at once (0), the kit's
// strokePath (1), which fills the dashes apart.
void BM_StrokeDashes(benchmark::State& state)
{
    QImage img = target(144, 144, 2);
    const QPainterPath ring = circle(QPointF(72, 72), 62);
    const double step = 2 * M_PI * 62 / 60;
    const QPen pen = dashed(makePen(QColor(0, 200, 255), 6), {1.5, step - 1.5});
    for (auto _ : state) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        if (state.range(0) == 0)
            p.fillPath(strokeOutline(ring, pen), pen.brush());
        else
            strokePath(p, ring, pen);
    }
}
BENCHMARK(BM_StrokeDashes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A one-colour shadow's coverage plane, 160 x 160 points at ratio 2: the
// box passes at full resolution (radius 6) and a reduced blur (radius 40).
void BM_PlaneBlur(benchmark::State& state)
{
    QImage plane(320, 320, QImage::Format_Alpha8);
    plane.fill(0);
    {
        QPainter p(&plane);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 8));
        p.drawRoundedRect(QRectF(60, 60, 200, 200), 40, 40);
    }
    for (auto _ : state) {
        QImage copy = plane.copy();
        gaussianBlur(copy, double(state.range(0)));
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_PlaneBlur)->Arg(6)->Arg(40)->Unit(benchmark::kMicrosecond);

// The green glow round a toast card's outline (a 260 x 200 point card, glow
// radius 12) at ratio 2: layer, coverage, blur, colour and composite.
void BM_CardGlow(benchmark::State& state)
{
    QImage img = target(320, 260, 2);
    const QPainterPath outline = strokeOutline(continuousRoundedRect(QRectF(30, 30, 260, 200), 24), makePen(Qt::white, 4));
    for (auto _ : state) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        drawGlow(p, outline, QColor(26, 255, 77, 204), 12);
    }
}
BENCHMARK(BM_CardGlow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return kestrune::bench::runWithQtGui(argc, argv);
}
