/*
 * Records the monitor of the default PulseAudio output and hands its float samples to a callback.
 * start sets up the main loop and the context; once the context is ready, contextState creates the
 * stream, streamState reports it as started and streamRead passes samples on. With the loop
 * running, these callbacks come on its thread with its lock held. stop must therefore be called
 * from another thread.
 */
#include "monitor/PulseMonitorCapture.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

namespace kestrune {

namespace {
QString errorText(pa_context* c)
{
    return QString::fromUtf8(pa_strerror(c ? pa_context_errno(c) : PA_ERR_UNKNOWN));
}
} // namespace

PulseMonitorCapture::PulseMonitorCapture(Callbacks callbacks)
    : callbacks_(std::move(callbacks))
{
}

PulseMonitorCapture::~PulseMonitorCapture()
{
    stop();
}

bool PulseMonitorCapture::start(QString* error)
{
    if (loop_)
        return true;
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) {
        if (error)
            *error = QStringLiteral("Cannot create the PulseAudio main loop");
        return false;
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Kestrune");
    if (!context_) {
        if (error)
            *error = QStringLiteral("Cannot create a PulseAudio context");
        release();
        return false;
    }
    pa_context_set_state_callback(context_, &PulseMonitorCapture::contextState, this);
    // A host that finds no sound server must not start one of its own.
    // Until the loop runs, callbacks come on this thread; a failure then is
    // told by the return value alone.
    inStart_ = true;
    // reported_ catches a failure that contextState met inside this call even though the call
    // itself returned success.
    const bool connected = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 && !reported_;
    inStart_ = false;
    if (!connected || pa_threaded_mainloop_start(loop_) < 0) {
        // The text is fetched before release, which gives up the context it comes from.
        if (error)
            *error = errorText(context_);
        release();
        return false;
    }
    return true;
}

void PulseMonitorCapture::stop()
{
    if (!loop_)
        return;
    // The lock keeps the loop thread out of the callbacks while they are detached, so the
    // disconnects below are not reported as failures.
    pa_threaded_mainloop_lock(loop_);
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
    }
    // The lock must be given up first: stopping waits for the loop thread, which needs the lock to
    // finish.
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    release();
}

// Also cleans up a start that failed halfway, so each part may be missing. The loop goes last
// because the context uses its API, and its thread must not be running by now.
void PulseMonitorCapture::release()
{
    if (stream_) {
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

// Passes on the first error and drops later ones, since a failing stream and context can both
// report. started_ selects the callback: a capture that once ran has stopped, another has failed
// to start.
void PulseMonitorCapture::fail(const QString& error)
{
    if (reported_)
        return;
    reported_ = true;
    if (inStart_)
        return;
    if (started_) {
        if (callbacks_.onStoppedByItself)
            callbacks_.onStoppedByItself(error);
    } else if (callbacks_.onStartFailed) {
        callbacks_.onStartFailed(error);
    }
}

void PulseMonitorCapture::contextState(pa_context* c, void* opaque)
{
    auto* self = static_cast<PulseMonitorCapture*>(opaque);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY: {
        if (self->stream_)
            return;
        const pa_sample_spec spec {PA_SAMPLE_FLOAT32NE, uint32_t(kSampleRate), uint8_t(kChannels)};
        self->stream_ = pa_stream_new(c, "System audio level", &spec, nullptr);
        if (!self->stream_) {
            self->fail(errorText(c));
            return;
        }
        pa_stream_set_state_callback(self->stream_, &PulseMonitorCapture::streamState, self);
        pa_stream_set_read_callback(self->stream_, &PulseMonitorCapture::streamRead, self);
        // About 10 ms per fragment: enough buffers for 60 level packets a second.
        pa_buffer_attr attr {};
        // The value -1 leaves a setting to the server; for recording, fragsize is the one that
        // governs the latency.
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(-1);
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(pa_usec_to_bytes(10000, &spec));
        // The flag asks the server to adjust the source's latency to fragsize; without it larger
        // chunks could arrive less often.
        if (pa_stream_connect_record(self->stream_, "@DEFAULT_MONITOR@", &attr, PA_STREAM_ADJUST_LATENCY) < 0)
            self->fail(errorText(c));
        return;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        self->fail(errorText(c));
        return;
    default:
        return;
    }
}

void PulseMonitorCapture::streamState(pa_stream* s, void* opaque)
{
    auto* self = static_cast<PulseMonitorCapture*>(opaque);
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
        // Keeps onStarted to a single call and tells fail that the capture had been running.
        if (!self->started_) {
            self->started_ = true;
            if (self->callbacks_.onStarted)
                self->callbacks_.onStarted();
        }
        return;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        self->fail(errorText(pa_stream_get_context(s)));
        return;
    default:
        return;
    }
}

void PulseMonitorCapture::streamRead(pa_stream* s, size_t, void* opaque)
{
    auto* self = static_cast<PulseMonitorCapture*>(opaque);
    const size_t frameBytes = sizeof(float) * kChannels;
    while (pa_stream_readable_size(s) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        // With 0 bytes the buffer is empty and there is nothing to drop. A hole has a size but no
        // data, and must be dropped like a real fragment for the loop to move on.
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0)
            return;
        // data is null for a hole in the stream: nothing to measure.
        if (data && bytes >= frameBytes && self->callbacks_.onSamples)
            self->callbacks_.onSamples(static_cast<const float*>(data), bytes / frameBytes, kChannels);
        // Ends the life of data, so onSamples has to use or copy the samples before it returns.
        pa_stream_drop(s);
    }
}

} // namespace kestrune
