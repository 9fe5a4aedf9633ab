// The assign panel's mode editors: one repaint of the open colour card while
// the wheel is dragged (target: under 4 ms), and the WORKSPACE card's summary
// of a 200-window layout file, which it reads on every drawing (under 1 ms).
#include "BenchSupport.h"
#include "actions/workspace/WindowLayoutItem.h"
#include "editor/EditorModel.h"
#include "model/ConfigManager.h"
#include "panel/ButtonAssignPanel.h"
#include "panel/CustomColorPickerModal.h"
#include "panel/PanelOverlayLayer.h"
#include "panel/WorkspaceEditorModel.h"
#include "core/DataFolder.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace kestrune;

namespace {

// Two costs of the panel's mode editors are timed: redrawing the open colour card after each step
// of a wheel drag, and reading a stored window layout into its summary. The first drives a real
// panel: state goes into the panel model, events are processed so that the widgets follow, and the
// card is then fetched from the overlay. The second writes its file once and reads it anew on
// every pass.
void BM_ColorCardWheelDrag(benchmark::State& state)
{
    ConfigManager store;
    EditorModel editor(store);
    ButtonAssignPanelModel model(editor, store, nullptr);
    ButtonConfig pad = store.buttons()[7];
    pad.fillColor = QStringLiteral("#34C759");
    pad.presetFillId = QStringLiteral("5");
    editor.selectPad(pad);
    PanelParts parts;
    registerPanelParts(parts);
    ButtonAssignPanel panel(model, nullptr, parts);
    panel.resize(400, 1000);
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    QApplication::processEvents();
    // Anchor, mode and starting colour are set first, so the drawer finds them in place when it
    // opens.
    model.setAnchorRect(PanelAnchor::ColorPicker, QRectF(16, 380, 368, 52));
    model.setColorPickerMode(ColorEditMode::background);
    model.setInitialColorForPicker(pad.fillColor);
    model.setDrawerOpen(PanelDrawer::ColorPicker, true);
    QApplication::processEvents();
    auto* card = qobject_cast<CustomColorPickerModal*>(panel.overlay()->drawerView(PanelDrawer::ColorPicker));
    // The cast gives null both for a missing view and for one of another class.
    if (!card) {
        state.SkipWithError("no colour card");
        return;
    }
    QImage img(card->size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Each step goes 0.05 radians round a circle of radius 60 about (70, 70), so the colour
        // keeps changing. Step 0 gives (130, 70); a full turn takes about 126 steps.
        const double a = 0.05 * step++;
        card->model().handleWheelDrag(QPointF(70 + 60 * std::cos(a), 70 + 60 * std::sin(a)));
        QApplication::processEvents(); // the queued hand-over to the editor
        img.fill(QColor(18, 18, 24));
        card->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_ColorCardWheelDrag)->Unit(benchmark::kMillisecond);

void BM_CapturedWindowSummary(benchmark::State& state)
{
    // Made before the layout is written into it; an existing folder is fine for mkpath.
    QDir().mkpath(storageRootPath());
    QList<WindowLayoutItem> items;
    for (int i = 0; i < 200; ++i) {
        WindowLayoutItem item;
        // 200 windows share 17 owners, so the summary meets the same application many times.
        item.ownerName = QStringLiteral("Application %1").arg(i % 17);
        item.windowName = QStringLiteral("  Document %1 — a window title of usual length  ").arg(i);
        item.pid = 1000 + i;
        item.windowNumber = uint32_t(0x400000 + i);
        item.width = item.height = 400;
        // 37 and 200 have no common factor, so every value from 0 to 199 occurs exactly once but
        // out of list order: 0, 37, 74, 111, 148, 185, 22 and so on.
        item.zIndex = (i * 37) % 200;
        item.bundleIdentifier = QStringLiteral("application-%1.desktop").arg(i % 17);
        items << item;
    }
    writeLayoutFile(workspaceLayoutPath(QStringLiteral("btn_0")), items);
    for (auto _ : state) {
        // The id must be the one the file was written under.
        const WorkspaceCaptureStatus status = WorkspaceCaptureStatus::read(QStringLiteral("btn_0"));
        benchmark::DoNotOptimize(status.summary.text.constData());
    }
}
BENCHMARK(BM_CapturedWindowSummary)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    bench::BenchHome home;
    return bench::runWithWidgets(argc, argv);
}
