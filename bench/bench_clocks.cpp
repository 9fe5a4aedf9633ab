// The analog clock at the editor's cell size (144 x 144, shown at 0.95):
// each face drawn with nothing cached (target: under 2 ms), and a page of
// 30 clock cells redrawn from warm caches (target: under 4 ms), the cells'
// own pictures or the shared layer cache.
#include "BenchSupport.h"
#include "FacePage.h"
#include "paint/LayerCache.h"
#include "paint/Ticker.h"
#include "widgets/FaceCell.h"
#include "widgets/FaceRegistry.h"
#include "widgets/FaceState.h"
#include "widgets/PreviewViews.h"

#include <QPainter>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <functional>

using namespace kestrune;
using bench::canvas;

namespace {

constexpr double kCell = 144;
const char* const kFormats[] = {"analog1", "analog2", "analog3", "analog4",  "analog5", "analog6",
                                "analog7", "analog8", "analog9", "analog10", "analog11"};
const char* const kZones[] = {"Local", "UTC", "Asia/Tokyo", "Europe/Kiev", "America/New_York"};

FaceInputs clockInputs(int k)
{
    FaceInputs in;
    in.kind = QStringLiteral("clock");
    in.format = QString::fromLatin1(kFormats[k % 11]);
    in.themeColor = QColor(0, 200, 255);
    in.label = QStringLiteral("PAD %1").arg(k);
    in.timezoneId = QString::fromLatin1(kZones[k % 5]);
    in.date = QDateTime(QDate::currentDate(), QTime(9, 41), QTimeZone::systemTimeZone());
    return in;
}

// The preview's placement: scaled by 0.95 about the cell's centre.
void paintCell(QPainter& p, const QRectF& cell, const FaceInputs& in, FaceState& state, paint::LayerCache& cache)
{
    p.save();
    p.translate(cell.center());
    p.scale(0.95, 0.95);
    p.translate(-cell.center());
    FaceContext ctx(state, cache);
    FaceRegistry::shared().make(views::AnalogClock, in)->paint(p, cell, ctx);
    p.restore();
}

// Draws one cell over and over on a black canvas at dpr.
void repaintCell(benchmark::State& state, double dpr, const std::function<void(QPainter&, const QRectF&)>& paint)
{
    QImage img = canvas({kCell, kCell}, dpr);
    for (auto _ : state) {
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        paint(p, QRectF(0, 0, kCell, kCell));
    }
}

void BM_AnalogFaceUncached(benchmark::State& state)
{
    const int face = int(state.range(0));
    const double dpr = double(state.range(1));
    paint::LayerCache none(0);  // keeps nothing: the face is drawn every time
    FaceState faceState;
    const FaceInputs in = clockInputs(face);
    repaintCell(state, dpr, [&](QPainter& p, const QRectF& cell) { paintCell(p, cell, in, faceState, none); });
    state.SetLabel(std::string(kFormats[face]) + (dpr > 1 ? ", ratio 2" : ", ratio 1"));
}
BENCHMARK(BM_AnalogFaceUncached)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 10, 1), {1, 2}})
    ->Unit(benchmark::kMicrosecond);

void BM_AnalogPage30Warm(benchmark::State& state)
{
    paint::Ticker ticker;
    bench::FacePage page(ticker, double(state.range(0)), [](int i) { return std::pair {views::AnalogClock, clockInputs(i)}; });
    page.repaint();  // warms the cells and the layer cache
    for (auto _ : state)
        page.repaint();
    state.SetLabel(state.range(0) > 1 ? "30 cells, ratio 2" : "30 cells, ratio 1");
}
BENCHMARK(BM_AnalogPage30Warm)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The page as a newly built editor draws it: fresh cells, the pictures
// from the shared layer cache.
void BM_AnalogPage30FromLayerCache(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    paint::LayerCache cache;
    FaceState faceState;
    const double gap = 8;
    QImage page = canvas({6 * bench::kEditorCell + 5 * gap, 5 * bench::kEditorCell + 4 * gap}, dpr);
    auto repaint = [&] {
        page.fill(QColor(8, 8, 12));
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        for (int i = 0; i < 30; ++i) {
            const QRectF cell((i % 6) * (bench::kEditorCell + gap), (i / 6) * (bench::kEditorCell + gap),
                              bench::kEditorCell, bench::kEditorCell);
            paintCell(p, cell, clockInputs(i), faceState, cache);
        }
    };
    repaint();
    for (auto _ : state)
        repaint();
    state.SetLabel(dpr > 1 ? "30 cells, ratio 2" : "30 cells, ratio 1");
}
BENCHMARK(BM_AnalogPage30FromLayerCache)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The digital clock, the count-up timer and the kitchen timer at the
// cell's size: each look drawn with nothing cached (target: under 2 ms), a
// running timer's frame at ratio 2 (target: under 1 ms), and a page of 30
// of them redrawn from warm caches (target: under 4 ms).

const char* const kDigitalFormats[] = {"digital1", "digital2", "digital3", "digital4", "digital5",
                                       "digital6", "digital7", "digital8", "digital9", "digital10"};
const char* const kKitchenFormats[] = {"digital_vl_black", "digital_vl_blue", "digital_bh_silver", "digital_bh_black",
                                       "digital1", "digital2", "digital4", "digital6",
                                       "digital7", "digital8", "digital9", "digital10"};

FaceInputs digitalInputs(const QString& view, int k)
{
    FaceInputs in;
    in.format = QString::fromLatin1(view == views::KitchenTimerPad ? kKitchenFormats[k % 12] : kDigitalFormats[k % 10]);
    in.themeColor = QColor(0, 200, 255);
    in.label = QStringLiteral("PAD %1").arg(k);
    in.timezoneId = QString::fromLatin1(kZones[k % 5]);
    in.date = QDateTime(QDate::currentDate(), QTime(9, 41), QTimeZone::systemTimeZone());
    in.storedTime = 3725.25 + k;
    return in;
}

void paintFace(QPainter& p, const QRectF& cell, const QString& view, const FaceInputs& in, FaceState& state,
               paint::LayerCache& cache)
{
    FaceContext ctx(state, cache);
    FaceRegistry::shared().make(view, in)->paint(p, cell, ctx);
}

// One look of view, format index range(1), at ratio range(0).
void BM_LookUncached(benchmark::State& state, const QString* view, const char* const* formats)
{
    const double dpr = double(state.range(0));
    const char* format = formats[state.range(1)];
    paint::LayerCache none(0);
    FaceState faceState;
    FaceInputs in = digitalInputs(*view, 0);
    in.format = QString::fromLatin1(format);
    repaintCell(state, dpr, [&](QPainter& p, const QRectF& cell) { paintFace(p, cell, *view, in, faceState, none); });
    state.SetLabel(std::string(format) + (dpr > 1 ? ", ratio 2" : ", ratio 1"));
}
BENCHMARK_CAPTURE(BM_LookUncached, DigitalClock, &views::DigitalClock, kDigitalFormats)
    ->ArgsProduct({{1, 2}, benchmark::CreateDenseRange(0, 9, 1)})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookUncached, VexorTimer, &views::VexorTimer, kDigitalFormats)
    ->ArgsProduct({{1, 2}, benchmark::CreateDenseRange(0, 9, 1)})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookUncached, KitchenTimer, &views::KitchenTimerPad, kKitchenFormats)
    ->ArgsProduct({{1, 2}, benchmark::CreateDenseRange(0, 11, 1)})
    ->Unit(benchmark::kMicrosecond);

// A running timer's frame as its cell draws it, at ratio 2: each frame a
// new reading on the steady clock.
void BM_RunningTimerFrame(benchmark::State& state)
{
    const char* format = kDigitalFormats[state.range(0)];
    paint::Ticker ticker;
    FaceCell cell([] {}, ticker);
    FaceInputs in = digitalInputs(views::VexorTimer, 0);
    in.format = QString::fromLatin1(format);
    in.startTime = QDateTime::currentDateTime().addSecs(-3725);
    cell.setFace(views::VexorTimer, in);
    QImage img = canvas({kCell, kCell}, 2);
    for (auto _ : state) {
        img.fill(Qt::black);
        QPainter p(&img);
        cell.paint(p, QRectF(0, 0, kCell, kCell));
        // The next tick's reading, without waiting for it.
        cell.state().timeline(QStringLiteral("timeline"), paint::kTimerFrameInterval).pause();
    }
    state.SetLabel(std::string(format) + ", ratio 2");
}
BENCHMARK(BM_RunningTimerFrame)->DenseRange(0, 9, 1)->Unit(benchmark::kMicrosecond);

void BM_DigitalPage30Warm(benchmark::State& state)
{
    paint::Ticker ticker;
    const QString kinds[] = {views::DigitalClock, views::VexorTimer, views::KitchenTimerPad};
    bench::FacePage page(ticker, double(state.range(0)), [&](int i) {
        const QString view = kinds[i % 3];
        return std::pair {view, digitalInputs(view, i)};
    });
    page.repaint();
    for (auto _ : state)
        page.repaint();
    state.SetLabel(state.range(0) > 1 ? "30 cells, ratio 2" : "30 cells, ratio 1");
}
BENCHMARK(BM_DigitalPage30Warm)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv) { return bench::runWithQtGui(argc, argv); }
