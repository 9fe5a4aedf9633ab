// Building the sync envelope of a full 300-PAD configuration for one target.
#include "link/wifi/SyncEnvelope.h"
#include "model/ButtonConfig.h"

#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

// Builds the document once, outside the timed loop. Labels with accents and an emoji take several
// bytes per character in UTF-8, so the encoder meets more than plain ASCII.
json::ordered_json fullBase()
{
    json::ordered_json doc {{"version", 1}, {"pads", json::ordered_json::array()}};
    for (int k = 0; k < 300; ++k) {
        ButtonConfig c;
        // Pages count from 1 and slots from 0, with 30 PADs to a page: k = 64 lands on page 3,
        // index 4.
        c.page = k / 30 + 1;
        c.index = k % 30;
        c.label = QString("PAD %1 Ünïcode").arg(k);
        c.emoji = "🎛️";
        c.colorClass = "#FF3B30";
        c.style = "filled";
        c.fillColor = "#FF3B30";
        c.borderColor = "clear";
        c.iconPath = "uploads/icons/" + c.id() + "_base_1700000000.png";
        c.feedbackTiming = "200:0.0";
        // Spreads five kinds of target evenly, 60 PADs each. The macro's escapes stand for three
        // lines: cmd+c, 200 and cmd+v.
        switch (k % 5) {
        case 0: c.actionURL = QString("https://example.com/page?id=%1").arg(k); break;
        case 1: c.actionURL = "sys://macro?script=cmd%2Bc%0A200%0Acmd%2Bv"; c.targetApp = "Finder.app"; break;
        case 2: c.actionURL = "sys://monitor/cpu?interval=1.0&type=vl_black"; break;
        case 3: c.actionURL = "/Users/me/Documents/Plan " + QString::number(k) + ".pdf"; break;
        default: c.actionURL = "Safari"; break;
        }
        doc["pads"].push_back(c.toJson());
    }
    SyncEnvelope::stamp(doc, "2024-05-01T10:00:00Z", "192.168.1.20", 8000);
    return doc;
}

void BM_SyncEnvelope300(benchmark::State& state)
{
    // Building and stamping stay out of the timing, which covers encodeFor alone.
    const json::ordered_json base = fullBase();
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray envelope = SyncEnvelope::encodeFor(base);
        bytes = size_t(envelope.size());
        benchmark::DoNotOptimize(envelope.constData());
    }
    // A plain counter, not a rate: it shows the size of the last envelope.
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SyncEnvelope300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
