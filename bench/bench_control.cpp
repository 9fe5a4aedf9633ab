// CONTROL processor: reading a 20-line macro URL, and the time from a press
// to the first key event the X server delivers.
#include "actions/control/ActionUrl.h"
#include "actions/control/MacroScript.h"
#include "actions/control/PadModeControlProcessor.h"
#include "model/UrlQuery.h"
#include "platform/InputSynth.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace kestrune;

namespace {

// Joins the twenty lines with a newline after each, the last included, then percent-encodes the
// whole as the script value of a macro URL.
QString twentyStepMacroUrl()
{
    // The lines mix chords, single keys, bare numbers and keys with a bracketed suffix, so the
    // parser meets each of these forms.
    const char* lines[] = {"cmd+c", "200", "cmd+v", "space (200)", "a (10/d2000)", "Command + Shift + 4", "100",
        "ctrl+left", "opt+right", "tab", "500", "shift+tab", "return", "esc", "cmd+shift+z (d150)", "f11", "50",
        "numpad_-", "b (5/d500)", "enter"};
    QString script;
    for (const char* l : lines)
        script += QString::fromUtf8(l) + '\n';
    // Plus signs and brackets are left literal; the rest is encoded as usual, so "a (10/d2000)"
    // becomes "a%20(10%2Fd2000)" and each newline "%0A".
    return "sys://macro?custom=true&script=" + QString::fromLatin1(QUrl::toPercentEncoding(script, "+()"));
}

// The URL is built once outside the loop, so its encoding is not timed. Each pass covers the
// check, the query split, both lookups and the script parse.
void BM_ParseMacroUrl(benchmark::State& state)
{
    const QString url = twentyStepMacroUrl();
    size_t steps = 0;
    for (auto _ : state) {
        if (!isWellFormedActionUrl(url))
            state.SkipWithError("bad URL");
        const auto items = urlQueryItems(url);
        const auto custom = firstQueryValue(*items, QStringLiteral("custom"));
        const auto script = firstQueryValue(*items, QStringLiteral("script"));
        auto parsed = parseMacroScript(*script);
        steps = parsed.size();
        benchmark::DoNotOptimize(custom);
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["steps"] = double(steps);
}
BENCHMARK(BM_ParseMacroUrl);

// A private Xvfb when no display is set.
struct Display {
    std::unique_ptr<QProcess> xvfb;
    QByteArray name = qgetenv("DISPLAY");
    Display()
    {
        if (!name.isEmpty())
            return;
        // Starting from the process id keeps parallel runs apart: pid 1234 gives 634, then 641,
        // 648 and so on below 1000. Only the first number without a lock file is tried.
        for (int n = 600 + int(::getpid() % 300); n < 1000; n += 7) {
            if (QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
                continue;
            xvfb = std::make_unique<QProcess>();
            xvfb->start("Xvfb", {QString(":%1").arg(n), "-nolisten", "tcp", "+extension", "XTEST"});
            if (!xvfb->waitForStarted(3000))
                return;
            // A started process is not yet a listening server, so this waits for its socket, at
            // most 250 x 20 ms = 5 s.
            for (int i = 0; i < 250 && !QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)); ++i)
                QThread::msleep(20);
            name = QString(":%1").arg(n).toUtf8();
            // Exported so that code which later opens the default display reaches this same
            // server.
            qputenv("DISPLAY", name);
            return;
        }
    }
    ~Display()
    {
        // Null when the display came from the environment, so a server that was already running is
        // left alone.
        if (xvfb) {
            xvfb->terminate();
            xvfb->waitForFinished(2000);
        }
    }
};

// Listens for raw key presses on the root window.
struct KeyListener {
    xcb_connection_t* c = nullptr;
    uint8_t opcode = 0;
    bool ok = false;
    explicit KeyListener(const QByteArray& display)
    {
        c = xcb_connect(display.constData(), nullptr);
        // xcb_connect returns a non-null connection even on failure, so the error state must be
        // asked for; ok then stays false.
        if (xcb_connection_has_error(c))
            return;
        const auto* ext = xcb_get_extension_data(c, &xcb_input_id);
        if (!ext || !ext->present)
            return;
        opcode = ext->major_opcode;
        // XInput 2 expects a client to announce its version before other requests. The reply is
        // only waited for and freed.
        std::free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        // The request wants the mask words directly behind the header; the header's 1 counts one
        // 32-bit word.
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } m{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_generic_error_t* err = xcb_request_check(c, xcb_input_xi_select_events_checked(c, root, 1, &m.head));
        ok = !err;
        std::free(err);
    }
    ~KeyListener() { xcb_disconnect(c); }
    // Empties the whole queue rather than stopping at the first match, so one call also discards
    // leftovers.
    bool takeKeyPress()
    {
        bool seen = false;
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(ev);
            // Event numbers are only unique within an extension, hence the opcode test; 0x7f
            // strips the bit that marks sent events.
            if ((ev->response_type & 0x7f) == XCB_GE_GENERIC && ge->extension == opcode
                && ge->event_type == XCB_INPUT_RAW_KEY_PRESS)
                seen = true;
            std::free(ev);
        }
        return seen;
    }
};

void BM_ShortcutLatency(benchmark::State& state)
{
    // Static, so repeated runs share one server, started on the first call.
    static Display display;
    KeyListener listener(display.name);
    if (!listener.ok || !InputSynth::shared().available()) {
        state.SkipWithError("no X server with XTest and XInput 2");
        return;
    }
    auto& processor = PadModeControlProcessor::shared();
    std::vector<double> samples;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // Drops presses left from the previous pass, which would otherwise end this one at once.
        listener.takeKeyPress();
        const auto start = Clock::now();
        processor.execute(std::nullopt, QStringLiteral("sys://shortcut?key=a"), nullptr);
        bool seen = false;
        // Gives up after 2 s; such a pass is still recorded, as a sample of about 2,000,000 us.
        while (!seen && Clock::now() - start < std::chrono::seconds(2)) {
            QCoreApplication::processEvents();
            seen = listener.takeKeyPress();
            if (!seen) {
                // The zero timeout makes this a check without blocking, so the loop keeps spinning
                // and adds no sleep to the latency.
                pollfd p{xcb_get_file_descriptor(listener.c), POLLIN, 0};
                ::poll(&p, 1, 0);
            }
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        // Manual time is in seconds: 250 us is passed as 0.00025. The wait for the stroke to
        // finish below is thus left out.
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
        // Let the stroke finish (its key up and its table entry) before the next press.
        for (int i = 0; i < 20 && processor.activeTaskCount(); ++i)
            QCoreApplication::processEvents();
    }
    bench::reportMedianAndP90(state, std::move(samples));
}
BENCHMARK(BM_ShortcutLatency)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt(argc, argv);
}
