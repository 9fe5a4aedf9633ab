// The configuration store's file work: loading and saving a full 300-PAD
// "config.json", and building a ".ks5" export of ten BANKs with 300 icons.
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "model/ConfigManager.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

using namespace kestrune;

namespace {

QTemporaryDir* g_home = nullptr;

// Repacks the shared 300-PAD fixture as a QList, the container that setButtons and the export job
// are given here.
QList<ButtonConfig> fullPads()
{
    const std::vector<ButtonConfig> pads = bench::fullPadSet();
    return QList<ButtonConfig>(pads.begin(), pads.end());
}

// An icon-like picture: a gradient face with a few shapes, not one flat colour.
QImage iconImage(int k)
{
    // The index k varies hue, ellipse and line, so the 300 icons are different pictures and the
    // PNG files do not all hold the same bytes.
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the rounded face leaves the corners unpainted, so
    // they must be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(100, 90), 180);
    // 37 and 360 share no factor, so the hue does not repeat within 300 icons: k = 9 gives 333, k
    // = 10 wraps to 10.
    g.setColorAt(0, QColor::fromHsv(k * 37 % 360, 200, 255));
    g.setColorAt(1, QColor::fromHsv(k * 37 % 360, 255, 90));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 56, 56);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(128 + k % 20, 128), 60, 40 + k % 30);
    p.setPen(QPen(QColor(0, 0, 0, 160), 9));
    p.drawLine(60, 190, 196, 70 + k % 50);
    return image;
}

void BM_LoadConfig(benchmark::State& state)
{
    ConfigManager store;
    store.setButtons(fullPads());
    // Writes the file that each timed loadConfig reads back; it stays outside the loop so that
    // saving is not counted.
    store.saveConfig();
    for (auto _ : state) {
        store.loadConfig();
        benchmark::DoNotOptimize(store.buttons().size());
    }
    // The size is read once the loop is over, so looking it up costs the measurement nothing.
    state.SetLabel(QStringLiteral("%1 bytes").arg(QFileInfo(ConfigManager::configPath()).size()).toStdString());
}
BENCHMARK(BM_LoadConfig)->Unit(benchmark::kMillisecond);

void BM_SaveConfig(benchmark::State& state)
{
    // The PADs are set once before timing, so the loop covers saveConfig alone, with the same
    // content at each pass.
    ConfigManager store;
    store.setButtons(fullPads());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.saveConfig());
}
BENCHMARK(BM_SaveConfig)->Unit(benchmark::kMillisecond);

void BM_ExportTenBanks(benchmark::State& state)
{
    // The icons are drawn, compressed and written before the loop; only writeExportFile is timed.
    // The folder must exist first, as QImage::save does not create directories.
    const QString icons = storageRootPath() + QStringLiteral("/uploads/icons");
    QDir().mkpath(icons);
    qint64 iconBytes = 0;
    for (int k = 0; k < 300; ++k) {
        const QString path = icons + QStringLiteral("/btn_%1.png").arg(k);
        iconImage(k).save(path, "PNG");
        iconBytes += QFileInfo(path).size();
    }
    // One job serves all iterations, so each export goes to the same destination path, and the
    // label below can read the size of the last one.
    ConfigManager::ExportJob job{fullPads(), storageRootPath() + QStringLiteral("/bench.ks5"), std::nullopt,
                                 storageRootPath(), QStringList{QStringLiteral("#fff")}};
    for (auto _ : state) {
        const auto result = ConfigManager::writeExportFile(job);
        if (!result.ok)
            state.SkipWithError(result.error.toStdString().c_str());
    }
    state.SetLabel(QStringLiteral("icons %1 KB, file %2 KB")
                       .arg(iconBytes / 1024)
                       .arg(QFileInfo(job.destination).size() / 1024)
                       .toStdString());
}
BENCHMARK(BM_ExportTenBanks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object is built, since that is when Qt picks its platform
    // plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    g_home = &home;
    // Points the XDG folders into the temporary directory, which is removed with its contents when
    // main returns. The two resets follow these lines so that paths looked up afterwards start
    // from the new values.
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_DIRS", (home.path() + "/share").toUtf8());
    resetStorageRootPathForTesting();
    Settings::resetShared();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
