// The pure hot paths of a WORKSPACE capture and restore: the visibility
// test over a stack of windows, and coding a layout file.
#include "actions/workspace/PadModeWorkspaceProcessor.h"
#include "actions/workspace/WindowLayoutItem.h"

#include <benchmark/benchmark.h>

using namespace kestrune;

static void BM_VisibleFractionBehind30Windows(benchmark::State& state)
{
    // The windows form a staircase. The tested rectangle ends at x = 1000, so windows 0 to 24
    // overlap it, while number 25 starts exactly at that edge and the last five cover nothing. The
    // test thus meets both kinds.
    QList<QRectF> occluders;
    for (int i = 0; i < 30; ++i)
        occluders << QRectF(40 * i, 25 * i, 600, 400);
    const QRectF rect(100, 100, 900, 600);
    for (auto _ : state)
        benchmark::DoNotOptimize(PadModeWorkspaceProcessor::visibleFraction(rect, occluders));
}
BENCHMARK(BM_VisibleFractionBehind30Windows);

// Makes n windows spread over seven applications, as i % 7 repeats: window 9 belongs to
// "Application 2" and app2.desktop. The dash in the title adds a character outside ASCII.
static QList<WindowLayoutItem> layout(int n)
{
    QList<WindowLayoutItem> items;
    for (int i = 0; i < n; ++i) {
        WindowLayoutItem it;
        it.ownerName = "Application " + QString::number(i % 7);
        it.windowName = "Document " + QString::number(i) + " — a long window title";
        it.pid = 1000 + i;
        it.windowNumber = uint32_t(0x1400000 + i);
        it.x = 10 * i;
        it.y = 5 * i;
        it.width = 800;
        it.height = 600;
        it.zIndex = i;
        it.spaceId = 0;
        it.bundleIdentifier = "app" + QString::number(i % 7) + ".desktop";
        it.appPath = "/usr/share/applications/app" + QString::number(i % 7) + ".desktop";
        items << it;
    }
    return items;
}

static void BM_EncodeLayout40(benchmark::State& state)
{
    const auto items = layout(40);
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeLayout(items));
}
BENCHMARK(BM_EncodeLayout40);

static void BM_DecodeLayout40(benchmark::State& state)
{
    // Encoded once before the loop, so only decoding is timed, on bytes the encoder itself
    // produced.
    const QByteArray bytes = encodeLayout(layout(40));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeLayout(bytes));
}
BENCHMARK(BM_DecodeLayout40);

// The library supplies main, and no Qt application object is created.
BENCHMARK_MAIN();
