// Reading and writing the 300 PADs of a full configuration in their JSON form.
#include "model/ButtonConfig.h"
#include "model/FeedbackTiming.h"

#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

std::vector<ButtonConfig> makePads()
{
    std::vector<ButtonConfig> pads;
    for (int k = 0; k < 300; ++k) {
        ButtonConfig c;
        c.page = k / 30 + 1;
        c.index = k % 30;
        c.label = QStringLiteral("PAD %1 Ünïcode").arg(k);
        c.emoji = QStringLiteral("🎛️");
        c.colorClass = QStringLiteral("#FF3B30");
        c.style = QStringLiteral("filled");
        c.fillColor = QStringLiteral("#FF3B30");
        c.borderColor = QStringLiteral("clear");
        c.iconColor = QStringLiteral("#FFFFFF");
        c.iconPath = QStringLiteral("uploads/icons/") + c.id() + QStringLiteral("_base_1700000000.png");
        switch (k % 4) {
        case 0:
            c.actionURL = QStringLiteral("https://example.com/page?id=%1").arg(k);
            c.turboCount = 3;
            c.turboIntervalMs = 30;
            break;
        case 1:
            c.actionURL = QStringLiteral("sys://macro?script=cmd%2Bc%0A200%0Acmd%2Bv");
            c.targetApp = QStringLiteral("Finder.app");
            break;
        case 2:
            c.actionURL = QStringLiteral("sys://monitor/cpu?interval=1.0&type=vl_black");
            c.timezoneId = QStringLiteral("Europe/Berlin");
            break;
        default:
            c.actionURL = QStringLiteral("/Applications/Safari.app");
            c.debounceMs = 900;
            break;
        }
        // The store fills the timing in before every save.
        c.feedbackTiming = defaultFeedbackTiming(c.actionURL, c.turboCount, c.turboIntervalMs);
        pads.push_back(c);
    }
    return pads;
}

QByteArray writeAll(const std::vector<ButtonConfig>& pads)
{
    json::ordered_json arr = json::ordered_json::array();
    for (const auto& p : pads)
        arr.push_back(p.toJson());
    return json::dump(arr, true);
}

void BM_Write300Pads(benchmark::State& state)
{
    const auto pads = makePads();
    for (auto _ : state) {
        QByteArray bytes = writeAll(pads);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(writeAll(pads).size());
}

void BM_Dump300PadsTree(benchmark::State& state)
{
    json::ordered_json arr = json::ordered_json::array();
    for (const auto& p : makePads())
        arr.push_back(p.toJson());
    for (auto _ : state) {
        QByteArray bytes = json::dump(arr, true);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_Parse300PadsBytes(benchmark::State& state)
{
    const QByteArray bytes = writeAll(makePads());
    for (auto _ : state) {
        auto doc = json::parse(bytes);
        benchmark::DoNotOptimize(doc);
    }
}

void BM_Read300PadsFromBytes(benchmark::State& state)
{
    const QByteArray bytes = writeAll(makePads());
    for (auto _ : state) {
        const auto doc = json::parse(bytes);
        std::vector<ButtonConfig> pads;
        pads.reserve(300);
        for (const auto& e : *doc)
            pads.push_back(*ButtonConfig::fromJson(e));
        benchmark::DoNotOptimize(pads);
    }
}

void BM_Read300PadsFromTree(benchmark::State& state)
{
    const auto doc = json::parse(writeAll(makePads()));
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
