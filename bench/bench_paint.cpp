// The drawing kit's faces: each kit face at 120 x 120 with warm and with
// no layer cache, and a 30-cell page at the editor's cell size (target:
// under 4 ms a repaint with warm caches).
//
// bench_paint --idle-window=10 instead opens a window of 30 still faces on
// the real ticker for 10 s and prints the process's CPU time and the
// frames fired (target: no frame, next to no CPU); --idle-editor=10 opens
// the editor on a BANK of 30 live faces and prints the CPU it takes while
// still (target: under 0.5 % of one core).
#include "FacePage.h"
#include "core/DataFolder.h"
#include "editor/ButtonAssignEditorView.h"
#include "model/ConfigManager.h"
#include "paint/LayerCache.h"
#include "paint/Ticker.h"
#include "widgets/FaceCell.h"
#include "widgets/FaceRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace kestrune;
using bench::canvas;

namespace {

const char* const kKitFaces[] = {"kit.ringGauge", "kit.needleDial", "kit.neonTile", "kit.blinkClock"};

FaceInputs sampleInputs(int i)
{
    FaceInputs in;
    in.value = 38.5 + 7 * (i % 8);
    in.label = QStringLiteral("CPU");
    in.themeColor = QColor(0, 200, 255);
    in.date = QDateTime(QDate(2024, 5, 1), QTime(9, 41, 0));
    in.timezoneId = i % 2 ? QStringLiteral("Asia/Tokyo") : QStringLiteral("Local");
    return in;
}

void BM_KitFace(benchmark::State& state)
{
    const QString name = kKitFaces[state.range(0)];
    const bool cached = state.range(1) != 0;
    paint::LayerCache warm;
    paint::LayerCache none(0);  // keeps nothing: every layer is drawn every time
    paint::LayerCache& cache = cached ? warm : none;
    paint::SteppedClock clock;
    FaceState faceState(clock);
    QImage img = canvas({120, 120}, 1.0);
    const FaceInputs in = sampleInputs(0);
    for (auto _ : state) {
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        FaceContext ctx(faceState, cache);
        FaceRegistry::shared().make(name, in)->paint(p, QRectF(0, 0, 120, 120), ctx);
    }
    state.SetLabel((name + (cached ? " cached" : " uncached")).toStdString());
}
BENCHMARK(BM_KitFace)->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Unit(benchmark::kMicrosecond);

void BM_Page30(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    paint::SteppedClock clock;
    paint::Ticker ticker(clock);
    bench::FacePage page(ticker, dpr, [](int i) { return std::pair {QString(kKitFaces[i % 4]), sampleInputs(i)}; });
    page.repaint();  // warms the layer cache
    for (auto _ : state)
        page.repaint();
    state.SetLabel(dpr > 1 ? "30 cells, ratio 2" : "30 cells, ratio 1");
}
BENCHMARK(BM_Page30)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// utime + stime of this process, in seconds.
double cpuSeconds()
{
    QFile f("/proc/self/stat");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Fields after the command: state is the first, utime the 12th, stime the 13th.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

class StillPage : public QWidget {
public:
    StillPage()
    {
        for (int i = 0; i < 30; ++i) {
            const QRect r = cellRect(i);
            cells_.push_back(std::make_unique<FaceCell>([this, r] { update(r); }));
            // Still faces only: a ring and a needle at rest.
            cells_.back()->setFace(kKitFaces[i % 2], sampleInputs(i));
        }
        resize(6 * 152, 5 * 152);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter p(this);
        p.fillRect(rect(), QColor(8, 8, 12));
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 30; ++i)
            cells_[size_t(i)]->paint(p, QRectF(cellRect(i)));
    }

private:
    static QRect cellRect(int i) { return QRect((i % 6) * 152, (i / 6) * 152, 144, 144); }
    std::vector<std::unique_ptr<FaceCell>> cells_;
};

int runIdleWindow(int seconds)
{
    StillPage page;
    page.show();
    // Let the window map and paint once before counting.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const double cpu0 = cpuSeconds();
    const qint64 frames0 = paint::Ticker::shared().framesFired();
    const int paints0 = page.paints;
    QTimer::singleShot(seconds * 1000, qApp, &QApplication::quit);
    QApplication::exec();
    const double cpu = cpuSeconds() - cpu0;
    std::printf("idle window, %d s: CPU %.3f s (%.2f %%), ticker frames %lld, repaints %d\n", seconds, cpu,
                100.0 * cpu / seconds, static_cast<long long>(paint::Ticker::shared().framesFired() - frames0),
                page.paints - paints0);
    return 0;
}

// The editor open and still on a BANK of 30 live faces (clocks, gauges,
// meters, knobs), as a user leaves it: the process's CPU over seconds.
int runIdleEditor(int seconds)
{
    resetStorageRootPathForTesting();
    ConfigManager store;
    const char* urls[] = {"sys://monitor/clock?format=analog3", "sys://monitor/cpu?format=ring",
                          "sys://monitor/cpu?format=tachometer", "sys://monitor/mem?format=vl_black",
                          "sys://monitor/vumeter?channel=l&theme=vl_blue", "sys://volume?type=rotary_bh_silver",
                          "sys://knob/dimmer?target=2&type=vl_blue", "sys://monitor/clock?format=bh_silver",
                          "sys://monitor/cpu_core?format=bars", "sys://volume?type=rotary_dj"};
    // BANK 2 shown, its neighbours as full: the editor paints them ahead once, while settling.
    QList<ButtonConfig> pads;
    for (int bank = 1; bank <= 3; ++bank)
        for (int i = 0; i < 30; ++i) {
            ButtonConfig c = ConfigManager::freshButton(bank, i);
            c.actionURL = urls[(i + bank) % 10];
            pads.push_back(c);
        }
    store.setButtons(pads);
    QUndoStack undo;
    EditorModelOptions o;
    o.undoStack = [&undo] { return &undo; };
    ButtonAssignEditorView editor(store, nullptr, o);
    editor.model().bindSelectedPage(2, [](int) {});
    editor.resize(1300, 800);
    editor.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const double cpu0 = cpuSeconds();
    QTimer::singleShot(seconds * 1000, qApp, &QApplication::quit);
    QApplication::exec();
    const double cpu = cpuSeconds() - cpu0;
    std::printf("idle editor, 30 live faces, %d s: CPU %.3f s (%.2f %%), layer cache %.1f of %.0f MB\n", seconds, cpu,
                100.0 * cpu / seconds, double(paint::LayerCache::shared().bytes()) / (1024 * 1024),
                double(paint::LayerCache::shared().byteLimit()) / (1024 * 1024));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int idleSeconds = 0, idleEditor = 0;
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], "--idle-window=", 14) == 0)
            idleSeconds = std::max(1, atoi(argv[i] + 14));
        if (qstrncmp(argv[i], "--idle-editor=", 14) == 0)
            idleEditor = std::max(1, atoi(argv[i] + 14));
    }
    std::unique_ptr<bench::BenchHome> home;
    if (idleEditor) {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        home = std::make_unique<bench::BenchHome>();
        if (!platform.isEmpty())
            qputenv("QT_QPA_PLATFORM", platform);
    }
    if (!idleSeconds && !idleEditor && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (idleEditor)
        return runIdleEditor(idleEditor);
    if (idleSeconds)
        return runIdleWindow(idleSeconds);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
