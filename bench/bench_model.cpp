// Reading and writing the 300 PADs of a full configuration in their JSON form.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

// Splits the JSON round trip of a full pad set into its stages, so that the cost of the document
// tree can be told apart from the cost of the text. Each case starts from bench::fullPadSet().
// writeAll builds a tree from the pads and dumps it; it is itself the timed work of the write case
// and prepares the input of the reading ones. Whatever a case does not mean to measure stays ahead
// of its loop.
QByteArray writeAll(const std::vector<ButtonConfig>& pads)
{
    json::ordered_json arr = json::ordered_json::array();
    for (const auto& p : pads)
        arr.push_back(p.toJson());
    return json::dump(arr, true);
}

void BM_Write300Pads(benchmark::State& state)
{
    const auto pads = bench::fullPadSet();
    for (auto _ : state) {
        QByteArray bytes = writeAll(pads);
        benchmark::DoNotOptimize(bytes);
    }
    // Written once more because the timed buffers are local to their pass; the counter is the size
    // of one document, not a sum over iterations.
    state.counters["bytes"] = double(writeAll(pads).size());
}

void BM_Dump300PadsTree(benchmark::State& state)
{
    json::ordered_json arr = json::ordered_json::array();
    for (const auto& p : bench::fullPadSet())
        arr.push_back(p.toJson());
    for (auto _ : state) {
        QByteArray bytes = json::dump(arr, true);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_Parse300PadsBytes(benchmark::State& state)
{
    const QByteArray bytes = writeAll(bench::fullPadSet());
    for (auto _ : state) {
        auto doc = json::parse(bytes);
        benchmark::DoNotOptimize(doc);
    }
}

void BM_Read300PadsFromBytes(benchmark::State& state)
{
    const QByteArray bytes = writeAll(bench::fullPadSet());
    for (auto _ : state) {
        const auto doc = json::parse(bytes);
        std::vector<ButtonConfig> pads;
        // Keeps the vector's regrowth out of the figure.
        pads.reserve(300);
        for (const auto& e : *doc)
            pads.push_back(*ButtonConfig::fromJson(e));
        benchmark::DoNotOptimize(pads);
    }
}

// Parses once ahead of the loop; the gap to BM_Read300PadsFromBytes is therefore the cost of
// parsing.
void BM_Read300PadsFromTree(benchmark::State& state)
{
    const auto doc = json::parse(writeAll(bench::fullPadSet()));
    for (auto _ : state) {
        std::vector<ButtonConfig> pads;
        pads.reserve(300);
        for (const auto& e : *doc)
            pads.push_back(*ButtonConfig::fromJson(e));
        benchmark::DoNotOptimize(pads);
    }
}

} // namespace

BENCHMARK(BM_Write300Pads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dump300PadsTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse300PadsBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read300PadsFromBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read300PadsFromTree)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
