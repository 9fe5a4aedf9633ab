#pragma once
#include <QString>

#include <cstddef>
#include <functional>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace kestrune {

// A record stream on the default sink's monitor source (what the computer
// plays), 48000 Hz, 2 channels, float32, on a PulseAudio threaded main loop
// of its own. Starting returns at once; the callbacks arrive on the loop's
// thread and must not call stop().
class PulseMonitorCapture {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    struct Callbacks {
        std::function<void(const float* interleaved, size_t frames, int channels)> onSamples;
        std::function<void()> onStarted;
        std::function<void(const QString& error)> onStartFailed;     // before onStarted
        std::function<void(const QString& error)> onStoppedByItself; // after onStarted
    };

    explicit PulseMonitorCapture(Callbacks callbacks);
    ~PulseMonitorCapture(); // stop()
    PulseMonitorCapture(const PulseMonitorCapture&) = delete;
    PulseMonitorCapture& operator=(const PulseMonitorCapture&) = delete;

    // Begins connecting; false (and the reason) when that fails at once.
    bool start(QString* error);
    // Disconnects and joins the loop thread. Never from a callback.
    void stop();

private:
    static void contextState(pa_context* c, void* self);
    static void streamState(pa_stream* s, void* self);
    static void streamRead(pa_stream* s, size_t bytes, void* self);
    void fail(const QString& error);
    void release();

    Callbacks callbacks_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool started_ = false;  // loop thread only
    bool reported_ = false; // loop thread only: a failure is told once
    bool inStart_ = false;
};

} // namespace kestrune
