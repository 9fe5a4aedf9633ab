// The editor grid's cells: one cell, a mixed page of 30 drawn from nothing
// (cell after cell, and as a BANK switch paints it, side by side first, and
// to a BANK painted ahead while the editor was idle)
// and again from the kit's static-layer cache, and the 256 x 256 face
// rendered and encoded as a PAD's automatic icon.
#include "BenchSupport.h"
#include "FacePage.h"
#include "core/DataFolder.h"
#include "editor/ButtonCellContentView.h"
#include "editor/DraggableButtonGridCell.h"
#include "paint/Fonts.h"
#include "widgets/preview/ColorTokens.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace kestrune;

namespace {

constexpr double kSide = bench::kEditorCell;  // a 1300 x 800 window's cells
constexpr double kGap = 8;

QImage page(double dpr)
{
    QImage img = bench::canvas({6 * kSide + 7 * kGap, 5 * kSide + 6 * kGap}, dpr);
    img.fill(QColor(8, 8, 12));
    return img;
}

QRectF slot(int i)
{
    return QRectF(kGap + (i % 6) * (kSide + kGap), kGap + (i / 6) * (kSide + kGap), kSide, kSide);
}

// A BANK as users fill one: emoji, words, pictures, generated icons with
// their base pictures, empty PADs, widget previews, a trackpad, a selection.
std::vector<ButtonConfig> mixedBank(const QString& icons)
{
    QImage picture(256, 256, QImage::Format_ARGB32);
    picture.fill(QColor(40, 90, 200));
    std::vector<ButtonConfig> pads;
    const char* emoji[] = {"🔥", "🎧", "📁", "🌐", "👍🏽", "⌘", "🎛️", "📷"};
    const char* words[] = {"VOL|UP", "<s:20>A\\nB", "MAIL", "Zoom\nIn", "ctrl|alt", "GIT"};
    const char* tokens[] = {"go-green", "ocean-blue", "purple-neon", "active-red", "caution-amber", "system-black"};
    for (int i = 0; i < 30; ++i) {
        ButtonConfig c;
        c.page = 1;
        c.index = i;
        c.fillColor = QString(tokens[i % 6]);
        c.borderColor = i % 3 ? std::optional<QString>(tokens[(i + 1) % 6]) : std::nullopt;
        c.actionURL = "https://example.com";
        if (i < 8) {
            c.emoji = emoji[i];
        } else if (i < 14) {
            c.emoji = words[i - 8];
        } else if (i < 18) {
            c.iconPath = QString("uploads/icons/%1.png").arg(c.id());
            picture.save(icons + QString("/%1.png").arg(c.id()));
        } else if (i < 22) {
            c.iconPath = QString("uploads/icons/%1_auto_1.png").arg(c.id());
            picture.save(icons + QString("/%1_base_1.png").arg(c.id()));
        } else if (i < 26) {
            c = ButtonConfig {};
            c.page = 1;
            c.index = i;
        } else if (i < 28) {
            c.actionURL = i == 26 ? "sys://monitor/cpu?format=ring" : "sys://volume?type=rotary_bh_silver";
            c.label = "CPU";
        } else if (i == 28) {
            c.actionURL = "sys://trackpad?expand=3x3";
            c.emoji = "👆";
        } else {
            c.emoji = "★";
        }
        pads.push_back(c);
    }
    return pads;
}

struct Fixture {
    bench::BenchHome home;
    std::vector<ButtonConfig> pads;
    paint::LayerCache cache;
    ImageCache images;
    PadIconLookup icons {images};
    bool selection = true;  // the last PAD selected, its mode hint blinking

    Fixture()
    {
        resetStorageRootPathForTesting();
        const QString folder = storageRootPath() + "/uploads/icons";
        QDir().mkpath(folder);
        pads = mixedBank(folder);
    }
    std::vector<std::unique_ptr<DraggableButtonGridCell>> cells()
    {
        std::vector<std::unique_ptr<DraggableButtonGridCell>> out;
        for (size_t i = 0; i < pads.size(); ++i)
            out.push_back(std::make_unique<DraggableButtonGridCell>([] {}, paint::Ticker::shared(),
                                                                    FaceRegistry::shared(), cache, icons));
        return out;
    }
    // ahead: as the editor does, the cells' pictures first side by side, then the grid.
    void paintPage(QImage& img, std::vector<std::unique_ptr<DraggableButtonGridCell>>& cells, bool ahead = false)
    {
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        for (size_t i = 0; i < cells.size(); ++i) {
            GridCellState s;
            s.isSelected = selection && i == 29;
            s.activePanelMode = s.isSelected ? std::optional<QString>("TRIGGER") : std::nullopt;
            cells[i]->setConfig(pads[i]);
            cells[i]->setState(s);
        }
        if (ahead) {
            std::vector<std::pair<DraggableButtonGridCell*, QRectF>> shown;
            for (size_t i = 0; i < cells.size(); ++i)
                shown.emplace_back(cells[i].get(), slot(int(i)));
            prepareCells(p, shown);
        }
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i]->paint(p, slot(int(i)));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// One cell with an emoji face, repainted.
void BM_OneCell(benchmark::State& state)
{
    Fixture& f = fixture();
    const double dpr = double(state.range(0));
    QImage img = page(dpr);
    DraggableButtonGridCell cell([] {}, paint::Ticker::shared(), FaceRegistry::shared(), f.cache, f.icons);
    for (auto _ : state) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        cell.paint(p, slot(0), f.pads[0], {});
    }
}
BENCHMARK(BM_OneCell)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The selected PAD with its mode hint, repainted as its blink runs: its
// layers come from the cache, nothing is drawn anew.
void BM_SelectedHintWarm(benchmark::State& state)
{
    Fixture& f = fixture();
    const double dpr = double(state.range(0));
    QImage img = page(dpr);
    DraggableButtonGridCell cell([] {}, paint::Ticker::shared(), FaceRegistry::shared(), f.cache, f.icons);
    ButtonConfig pad = f.pads[0];
    pad.actionURL = QStringLiteral("sys://volume");  // no TRIGGER: the hint shows
    GridCellState s;
    s.isSelected = true;
    s.activePanelMode = QStringLiteral("TRIGGER");
    auto paintOnce = [&] {
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        cell.paint(p, slot(0), pad, s);
    };
    for (int i = 0; i < 3; ++i)
        paintOnce();
    const qint64 before = f.cache.stats().misses;
    for (auto _ : state)
        paintOnce();
    state.counters["misses"] = double(f.cache.stats().misses - before) / double(state.iterations());
}
BENCHMARK(BM_SelectedHintWarm)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The page drawn from nothing: new cells and an empty layer cache (icons
// stay decoded); ahead, as a BANK switch paints it in the editor.
// warmed: the BANK's cells painted ahead (as the idle editor does for a
// neighbour) by cells of their own before the timed switch.
void coldPage(benchmark::State& state, bool ahead, bool warmed = false, bool selection = true)
{
    Fixture& f = fixture();
    f.selection = selection;
    const double dpr = double(state.range(0));
    QImage img = page(dpr);
    qint64 misses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.cache.clear();
        if (warmed) {
            auto neighbours = f.cells();
            std::vector<std::pair<DraggableButtonGridCell*, QRectF>> shown;
            for (size_t i = 0; i < neighbours.size(); ++i) {
                GridCellState s;
                s.isSelected = f.selection && i == 29;
                s.activePanelMode = s.isSelected ? std::optional<QString>("TRIGGER") : std::nullopt;
                neighbours[i]->setConfig(f.pads[i]);
                neighbours[i]->setState(s);
                shown.emplace_back(neighbours[i].get(), slot(int(i)));
            }
            QPainter p(&img);
            for (const auto& job : prepareCellJobs(p, shown))
                job();
        }
        auto cells = f.cells();
        const qint64 before = f.cache.stats().misses;
        state.ResumeTiming();
        f.paintPage(img, cells, ahead);
        state.PauseTiming();
        misses += f.cache.stats().misses - before;
        state.ResumeTiming();
    }
    // Layers the switch drew itself, each time.
    state.counters["misses"] = double(misses) / double(state.iterations());
    // One BANK's share of the layer cache at this ratio.
    state.counters["layerMB"] = double(f.cache.bytes()) / (1024 * 1024);
    f.selection = true;
}

// Cell after cell.
void BM_PageUncached(benchmark::State& state) { coldPage(state, false); }
BENCHMARK(BM_PageUncached)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// A BANK switch as the editor paints it: the cells' pictures side by side
// on the thread pool first, then the grid.
// The second argument: the last PAD selected (1, as before) or none.
void BM_BankSwitch(benchmark::State& state) { coldPage(state, true, false, state.range(1) != 0); }
BENCHMARK(BM_BankSwitch)->ArgsProduct({{1, 2}, {1, 0}})->UseRealTime()->Unit(benchmark::kMillisecond);

// The same switch to a BANK the idle editor painted ahead. The second
// argument: a PAD selected; a switch clears the selection, so 0 is what a
// user meets.
void BM_BankSwitchWarmed(benchmark::State& state) { coldPage(state, true, true, state.range(1) != 0); }
BENCHMARK(BM_BankSwitchWarmed)->ArgsProduct({{1, 2}, {1, 0}})->UseRealTime()->Unit(benchmark::kMillisecond);

// The page repainted: the same cells, their layers cached.
void BM_PageCached(benchmark::State& state)
{
    Fixture& f = fixture();
    const double dpr = double(state.range(0));
    QImage img = page(dpr);
    auto cells = f.cells();
    f.paintPage(img, cells);
    const int listed = f.icons.listingCount();
    for (auto _ : state)
        f.paintPage(img, cells);
    state.counters["folderListings"] = f.icons.listingCount() - listed;
}
BENCHMARK(BM_PageCached)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A rebuilt grid: new cells over a warm layer cache.
void BM_PageRebuiltCached(benchmark::State& state)
{
    Fixture& f = fixture();
    const double dpr = double(state.range(0));
    QImage img = page(dpr);
    {
        auto warm = f.cells();
        f.paintPage(img, warm);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto cells = f.cells();
        state.ResumeTiming();
        f.paintPage(img, cells);
    }
}
BENCHMARK(BM_PageRebuiltCached)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The automatic icon: the face at 256 x 256, scale 1, as PNG bytes.
void BM_IconRenderAndEncode(benchmark::State& state)
{
    ButtonCellContentView face;
    face.emoji = "<s:20>VOL|UP\\n🔊";
    face.textColor = paletteColor(QString("system-white"), Qt::white);
    face.bgColor = paletteColor(QString("ocean-blue"), Qt::transparent);
    QImage picture(512, 512, QImage::Format_ARGB32);
    picture.fill(QColor(200, 60, 40));
    face.customImage = picture;
    face.width = face.height = ButtonCellContentView::kIconSide;
    for (auto _ : state)
        benchmark::DoNotOptimize(face.renderPNG());
}
BENCHMARK(BM_IconRenderAndEncode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQtGui(argc, argv);
}
