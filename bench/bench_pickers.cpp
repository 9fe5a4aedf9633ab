// The application drawer with 500 installed applications: one keystroke of
// search (target: under 2 ms) and one repaint of the open drawer (target:
// under 3 ms).
#include "BenchSupport.h"
#include "editor/EditorModel.h"
#include "model/ConfigManager.h"
#include "panel/ButtonAssignPanelModel.h"
#include "pickers/AppDrawerOverlay.h"
#include "pickers/AppSearch.h"
#include "platform/AppCatalog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QThreadPool>
#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

// Times searching and drawing a list of 500 applications at two levels: AppSearch alone on items
// made in memory, and the drawer on an editor that loads desktop entries from disk. Both use the
// names from appName and the texts in kTyping, which keeps their figures comparable. OpenDrawer
// does the slow set-up in its constructor, so the timed loops hold just a filter change or a
// repaint.
const char* const kWords[] = {"Safari", "Terminal", "Mail", "Photo", "さくら", "カメラ", "Editor", "Music"};

// The words repeat every eight entries but the number does not, so names are unique yet share
// prefixes: 0 gives "Safari 0" and 8 gives "Safari 8".
QString appName(int i) { return QStringLiteral("%1 %2").arg(QString::fromUtf8(kWords[i % 8])).arg(i); }

QList<AppDrawerItem> items()
{
    QList<AppDrawerItem> out;
    for (int i = 0; i < 500; ++i)
        out.append({appName(i), QStringLiteral("/usr/share/applications/app%1.desktop").arg(i), std::nullopt});
    return out;
}

// The keys a user types and takes back, so every step is a new text.
const QStringList kTyping = {"s", "sa", "saf", "safa", "saf", "sa", "ter", "te", "さく", "さ", "m", "mu"};

void BM_AppSearchKeystroke(benchmark::State& state)
{
    const AppSearch search(items());
    int i = 0;
    for (auto _ : state) {
        const QString& text = kTyping[i++ % kTyping.size()];
        benchmark::DoNotOptimize(search.filteredRows(text));
        benchmark::DoNotOptimize(search.jump(text, QStringLiteral("s"), 0));
    }
}
BENCHMARK(BM_AppSearchKeystroke)->Unit(benchmark::kMicrosecond);

// The drawer on the panel's state, listing 500 desktop entries.
struct OpenDrawer {
    OpenDrawer()
        : editor(store, options())
        , model(editor, store, nullptr)
    {
        editor.setShowAppDrawer(true);
        QElapsedTimer t;
        t.start();
        // The list fills in the background, so each turn waits up to 50 ms for the pool and then
        // lets queued results reach the editor. It ends at 500 items or after 30 s.
        while (editor.appDrawerItems().size() < 500 && t.elapsed() < 30000) {
            QThreadPool::globalInstance()->waitForDone(50);
            QApplication::processEvents();
        }
        layer.resize(365, 800);
        layer.setAttribute(Qt::WA_DontShowOnScreen);
        model.setAnchorRect(PanelAnchor::AppDrawer, {16, 200, 160, 28});
        drawer = new AppDrawerOverlay(model, &layer, paint::Ticker::shared(), [](const QString&) {});
        layer.show();
        QApplication::processEvents();
    }
    // Runs inside the initialiser of editor, so it may use only members declared above that one.
    // The options get a bare pointer; catalog keeps the ownership.
    EditorModelOptions options()
    {
        EditorModelOptions o;
        o.catalog = catalog.get();
        return o;
    }
    // Needs XDG_DATA_HOME to be set by then. Later runs overwrite the same 500 files.
    static bool writeEntries()
    {
        const QString dir = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(dir);
        for (int i = 0; i < 500; ++i) {
            QFile f(dir + QStringLiteral("/app%1.desktop").arg(i));
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write(("[Desktop Entry]\nType=Application\nName=" + appName(i) + "\nExec=/bin/true\n").toUtf8());
        }
        return true;
    }
    // The order of these members matters, as they are initialised from top to bottom: the entries
    // are on disk before the catalog is made, and catalog and store exist before the editor that
    // borrows them. Destruction runs the other way, so layer goes while the models are still
    // alive.
    bool ready = writeEntries();
    std::unique_ptr<AppCatalog> catalog = makeLinuxAppCatalog();
    ConfigManager store;
    EditorModel editor;
    ButtonAssignPanelModel model;
    QWidget layer;
    AppDrawerOverlay* drawer = nullptr;
};

void BM_AppDrawerKeystroke(benchmark::State& state)
{
    OpenDrawer d;
    int i = 0;
    // No events are processed here, so the figure covers just the work done within the call.
    for (auto _ : state)
        d.editor.setAppDrawerFilter(kTyping[i++ % kTyping.size()]);
    // Shows whether the load reached 500 items before the time limit.
    state.SetLabel(std::to_string(d.editor.appDrawerItems().size()) + " entries");
}
BENCHMARK(BM_AppDrawerKeystroke)->Unit(benchmark::kMicrosecond);

void BM_AppDrawerRepaint(benchmark::State& state)
{
    OpenDrawer d;
    QImage img(d.drawer->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::white);
        d.drawer->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetLabel(std::to_string(d.drawer->filteredAppItems().size()) + " rows");
}
BENCHMARK(BM_AppDrawerRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Lives until main returns, so it is in place before the first benchmark writes its entries.
    bench::BenchHome home;
    return bench::runWithWidgets(argc, argv);
}
