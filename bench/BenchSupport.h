#pragma once
// What several benchmark programs share.
#include "link/wifi/MultipeerHostManager.h"
#include "model/ButtonConfig.h"
#include "model/FeedbackTiming.h"
#include "paint/Fonts.h"
#include "core/Log.h"
#include "platform/InProcessPeerSession.h"
#include "platform/SleepWake.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <vector>

namespace kestrune::bench {

// 300 PADs of every kind of action, filled in as a user's file holds them.
inline std::vector<ButtonConfig> fullPadSet()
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

// An uninitialised premultiplied image of size points at a pixel ratio.
inline QImage canvas(QSizeF size, double dpr)
{
    QImage img(QSize(int(size.width() * dpr + 0.999), int(size.height() * dpr + 0.999)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    return img;
}

// A fresh data folder and user defaults, the offscreen platform, a quiet
// console and the in-process peer transport, for the life of the object;
// make it before the application object.
struct BenchHome {
    QTemporaryDir home;
    BenchHome()
    {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        setLogSink([](const QString&) {}); // the console lines are not what is measured
        PeerTransport::setShared(std::make_unique<InProcessPeerTransport>());
    }
    ~BenchHome() { PeerTransport::setShared(nullptr); }
};

// A peer host named "Bench" with its file server on a free port and no
// sleep notices.
inline std::unique_ptr<MultipeerHostManager> makeBenchHost()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    MultipeerHostOptions o;
    o.computerName = "Bench";
    o.httpPorts = {probe.serverPort()};
    o.makeSleepWake = [] { return std::make_unique<SleepWake>(); };
    probe.close();
    return std::make_unique<MultipeerHostManager>(o);
}

// A figure of /proc/self/status ("VmRSS:", "VmHWM:") in bytes.
inline double residentBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// The figure to read on a shared machine: the fastest of a few repetitions
// (--benchmark_repetitions=5); the others mostly measure the neighbours.
inline double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// A latency benchmark's samples, in microseconds, as its median and p90.
inline void reportMedianAndP90(benchmark::State& state, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples.empty() ? 0.0 : samples[samples.size() / 2];
    state.counters["p90_us"] = samples.empty() ? 0.0 : samples[samples.size() * 9 / 10];
}

// Runs the registered benchmarks inside a Qt application object.
inline int runWithQt(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Runs the registered benchmarks of drawn views: the offscreen platform, a
// GUI application object and the drawing kit's fonts.
inline int runWithQtGui(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    paint::ensureFontsLoaded();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The same inside a widget application, for the benchmarks that draw views.
inline int runWithWidgets(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kestrune::bench
