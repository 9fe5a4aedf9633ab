// The editor's stored operations, each a click's worth of work: saving a
// PAD whose face changed (the 256 x 256 face drawn and encoded, its files and
// "config.json" landing in one transaction kept for undo), swapping two PADs
// with their icons and layouts, pasting one with its picture, and undoing a
// save. Target: under 100 ms each, so a click answers within a blink; most of
// it is the disk confirming the transaction's writes, the CPU's share stays
// near 10 ms.
#include "BenchSupport.h"
#include "core/DataFolder.h"
#include "editor/EditorModel.h"
#include "model/ConfigManager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUndoStack>
#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

struct Editor {
    QUndoStack undo;
    std::unique_ptr<ConfigManager> store;
    std::unique_ptr<EditorModel> model;
    qint64 ms = 1700000000000;

    Editor()
    {
        resetStorageRootPathForTesting();
        const QString icons = storageRootPath() + "/uploads/icons";
        QDir().mkpath(icons);
        store = std::make_unique<ConfigManager>();
        const std::vector<ButtonConfig> pads = bench::fullPadSet();
        store->setButtons(QList<ButtonConfig>(pads.begin(), pads.end()));
        QImage picture(256, 256, QImage::Format_ARGB32);
        picture.fill(QColor(40, 90, 200));
        for (const ButtonConfig& b : store->buttons())
            picture.save(storageRootPath() + "/" + *b.iconPath);
        QFile layout(storageRootPath() + "/workspace_layout_btn_3.json");
        layout.open(QIODevice::WriteOnly);
        layout.write("[{\"appName\":\"Files\"}]");
        store->saveConfig();
        EditorModelOptions o;
        o.undoStack = [this] { return &undo; };
        o.nowMs = [this] { return ++ms; };
        model = std::make_unique<EditorModel>(*store, o);
    }
    void editLabel(int index, const QString& label)
    {
        model->selectPad(store->buttons()[index]);
        ButtonConfig d = *model->draftConfig();
        d.label = label;
        model->setDraftConfig(d);
    }
};

void BM_SaveWithAutoIcon(benchmark::State& state)
{
    Editor e;
    int n = 0;
    for (auto _ : state) {
        e.editLabel(2, QString("Label %1").arg(++n));
        benchmark::DoNotOptimize(e.model->savePadDraft());
        state.PauseTiming();
        e.undo.clear(); // the kept files go when the step does
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveWithAutoIcon)->Unit(benchmark::kMillisecond);

void BM_SwapWithFiles(benchmark::State& state)
{
    Editor e;
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.model->swapButtons("btn_3", "btn_5"));
        state.PauseTiming();
        e.undo.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SwapWithFiles)->Unit(benchmark::kMillisecond);

void BM_PasteWithPicture(benchmark::State& state)
{
    Editor e;
    e.model->copyPad(e.store->buttons()[6]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.model->pastePad(e.store->buttons()[9]));
        state.PauseTiming();
        e.undo.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteWithPicture)->Unit(benchmark::kMillisecond);

void BM_UndoASave(benchmark::State& state)
{
    Editor e;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.editLabel(2, QString("Label %1").arg(++n));
        e.model->savePadDraft();
        state.ResumeTiming();
        e.undo.undo();
    }
}
BENCHMARK(BM_UndoASave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::BenchHome home;
    return bench::runWithQtGui(argc, argv);
}
