// The assign panel: one repaint of a 400 x 1000 panel in each mode, as the
// editor's column shows it (target: under 4 ms).
#include "BenchSupport.h"
#include "editor/EditorModel.h"
#include "model/ConfigManager.h"
#include "panel/ButtonAssignPanel.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

// Times drawing the assign panel into an image, once for each action URL in this table, which the
// benchmark argument indexes. A pad carrying the URL is selected in the editor model before the
// panel is built, shown and laid out, and only the repaints are timed. The label names the mode
// the panel model reports for that URL.
const char* const kModeURLs[] = {"/usr/bin", "sys://control", "sys://monitor/cpu?format=ring",
                                 "sys://workspace/restore?id=btn_7", "sys://trackpad"};

void BM_PanelRepaint(benchmark::State& state)
{
    ConfigManager store;
    EditorModel editor(store);
    ButtonAssignPanelModel model(editor, store, nullptr);
    ButtonConfig pad = store.buttons()[7];
    pad.actionURL = kModeURLs[state.range(0)];
    editor.selectPad(pad);
    ButtonAssignPanel panel(model);
    panel.resize(400, 1000);
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    // Handles the events pending from show(), so the first timed repaint does not pay for them.
    QApplication::processEvents();
    QImage img(panel.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(QColor(18, 18, 24));
        panel.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetLabel(model.selectedMode().toStdString());
}
// The range has to match kModeURLs: indices 0 to 4 for five entries.
BENCHMARK(BM_PanelRepaint)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::BenchHome home;
    return bench::runWithWidgets(argc, argv);
}
