// Volume and mute of the default output through PulseAudio (PipeWire's pulse
// server speaks the same protocol). The design's 0..1 scalar is linear in
// pa_volume_t: 0.0 is PA_VOLUME_MUTED, 1.0 is PA_VOLUME_NORM (100 %); a sink
// boosted above 100 % reads as 1.0. Setting a volume keeps the channel balance.
#include "platform/AudioOutput.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/volume.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>

namespace kestrune {

namespace {

using Clock = std::chrono::steady_clock;
// Each wait gets its own deadline, so one call can take longer than 2 s: setVolume() may wait for
// a connection, then a read, then a write, about 6 s in a single pass.
constexpr auto connectTimeout = std::chrono::milliseconds(2000);
constexpr auto operationTimeout = std::chrono::milliseconds(2000);
// The server resolves this name at each request, so a change of the default sink needs no tracking
// here.
constexpr const char* defaultSink = "@DEFAULT_SINK@";

// Filled by the sink info callback. done marks the end of the reply and found that a sink was in
// it; a reply can end without one, so both are needed.
struct SinkState {
    bool done = false;
    bool found = false;
    pa_cvolume volume {};
    bool muted = false;
    bool hasMonitor = false;
};

struct Success {
    bool done = false;
    bool ok = false;
};

// One connection on a private, non-threaded main loop that only the calling
// thread turns, under the lock, with a deadline on every wait.
class PulseAudioOutput final : public AudioOutput {
public:
    ~PulseAudioOutput() override
    {
        std::lock_guard lock(mutex_);
        disconnectLocked();
    }

    // Connects if need be, which is why a const method changes loop_ and ctx_. True means a server
    // answers, not that it has a default sink.
    bool available() const override
    {
        std::lock_guard lock(mutex_);
        return connectLocked();
    }

    // The loudest channel counts: with PA_VOLUME_NORM at 65536, channels of 32768 and 16384 read
    // as 0.5.
    std::optional<double> volume() override
    {
        std::lock_guard lock(mutex_);
        const auto sink = readSinkLocked();
        if (!sink)
            return std::nullopt;
        const double v = double(pa_cvolume_max(&sink->volume)) / double(PA_VOLUME_NORM);
        return std::clamp(v, 0.0, 1.0);
    }

    bool setVolume(double scalar) override
    {
        // std::clamp passes NaN through, and std::lround has no defined result for it.
        if (std::isnan(scalar))
            return false;
        std::lock_guard lock(mutex_);
        auto sink = readSinkLocked();
        if (!sink)
            return false;
        // 0.5 becomes 32768; 1.7 is clamped to 1.0 and becomes 65536, so this never boosts a sink
        // above 100 %.
        const auto target = pa_volume_t(std::lround(std::clamp(scalar, 0.0, 1.0) * double(PA_VOLUME_NORM)));
        pa_cvolume cv = sink->volume;
        // Scaling sets the loudest channel to the target and the others in proportion: 65536 and
        // 32768 with a target of 32768 become 32768 and 16384. Channels that are all at zero have
        // no proportion to keep, so each gets the target.
        if (pa_cvolume_max(&cv) > PA_VOLUME_MUTED)
            pa_cvolume_scale(&cv, target);
        else
            pa_cvolume_set(&cv, cv.channels ? cv.channels : 2, target);
        // No retry here: the read just before has already renewed a lost connection. cv is
        // captured by reference and must outlive the request.
        return runSuccessLocked([&](pa_context_success_cb_t cb, void* data) {
            return pa_context_set_sink_volume_by_name(ctx_, defaultSink, &cv, cb, data);
        });
    }

    std::optional<bool> isMuted() override
    {
        std::lock_guard lock(mutex_);
        const auto sink = readSinkLocked();
        if (!sink)
            return std::nullopt;
        return sink->muted;
    }

    bool setMuted(bool muted) override
    {
        std::lock_guard lock(mutex_);
        // With no read first to renew the connection, the retry is done here. Sending the request
        // twice does no harm, since it sets a state and does not toggle it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!connectLocked())
                return false;
            const bool ok = runSuccessLocked([&](pa_context_success_cb_t cb, void* data) {
                return pa_context_set_sink_mute_by_name(ctx_, defaultSink, muted ? 1 : 0, cb, data);
            });
            if (ok)
                return true;
            // A reply that misses its deadline on a live connection also ends here, without a
            // second attempt.
            if (contextGoodLocked())
                return false; // the server said no
            disconnectLocked();
        }
        return false;
    }

    bool defaultOutputHasMonitor() override
    {
        std::lock_guard lock(mutex_);
        const auto sink = readSinkLocked();
        return sink && sink->hasMonitor;
    }

private:
    // Weaker than ready: a context still connecting counts as good too. It tells a failed request
    // from a lost connection.
    bool contextGoodLocked() const
    {
        return ctx_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(ctx_));
    }

    void disconnectLocked() const
    {
        // The context uses the loop's API, so it must go before the loop. Clearing both pointers
        // makes a second call harmless.
        if (ctx_) {
            pa_context_disconnect(ctx_);
            pa_context_unref(ctx_);
            ctx_ = nullptr;
        }
        if (loop_) {
            pa_mainloop_free(loop_);
            loop_ = nullptr;
        }
    }

    // Turns the loop until done() or the deadline; false on time-out.
    bool iterateUntilLocked(const std::function<bool()>& done, Clock::time_point deadline) const
    {
        // The condition is tested before the clock, so one that already holds succeeds even past
        // the deadline.
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            // pa_mainloop_iterate() can only block without limit or not at all, so its three steps
            // are made singly to pass a timeout in microseconds. With 2 s left it waits 100000
            // (100 ms) at most, then looks at the condition and clock again.
            if (pa_mainloop_prepare(loop_, int(std::min<int64_t>(left.count(), 100000))) < 0)
                return false;
            if (pa_mainloop_poll(loop_) < 0)
                return false;
            if (pa_mainloop_dispatch(loop_) < 0)
                return false;
        }
        return true;
    }

    bool connectLocked() const
    {
        if (loop_)
            pa_mainloop_iterate(loop_, 0, nullptr); // pick up a lost connection
        // Any state but ready, a failed one included, leads to a fresh loop and context.
        if (ctx_ && pa_context_get_state(ctx_) == PA_CONTEXT_READY)
            return true;
        disconnectLocked();
        loop_ = pa_mainloop_new();
        if (!loop_)
            return false;
        ctx_ = pa_context_new(pa_mainloop_get_api(loop_), "Kestrune");
        // Without autospawn, asking for the volume does not start a sound server.
        if (!ctx_ || pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            disconnectLocked();
            return false;
        }
        // A failed context ends the wait as well, so a refused connection does not use up the
        // whole timeout. That is why the state is checked again afterwards.
        const bool settled = iterateUntilLocked(
            [this] {
                const auto s = pa_context_get_state(ctx_);
                return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
            },
            Clock::now() + connectTimeout);
        if (!settled || pa_context_get_state(ctx_) != PA_CONTEXT_READY) {
            disconnectLocked();
            return false;
        }
        return true;
    }

    // Takes over the reference to op, which may be null when the request could not be made.
    bool waitOperationLocked(pa_operation* op, const std::function<bool()>& done) const
    {
        if (!op)
            return false;
        const bool ok = iterateUntilLocked(
            [&] { return done() || pa_operation_get_state(op) != PA_OPERATION_RUNNING || !contextGoodLocked(); },
            Clock::now() + operationTimeout);
        // The callback writes to a variable on the caller's stack. Cancelling a request that is
        // still running keeps a late reply from writing there after the caller has returned.
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_operation_cancel(op);
        pa_operation_unref(op);
        return ok && done();
    }

    std::optional<SinkState> readSinkOnceLocked() const
    {
        SinkState state;
        pa_operation* op = pa_context_get_sink_info_by_name(
            ctx_, defaultSink,
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto* s = static_cast<SinkState*>(data);
                if (eol) {
                    s->done = true;
                    return;
                }
                // info is valid only during the callback, so the values are copied out.
                if (info && !s->found) {
                    s->found = true;
                    s->volume = info->volume;
                    s->muted = info->mute != 0;
                    s->hasMonitor = info->monitor_source_name && *info->monitor_source_name;
                }
            },
            &state);
        if (!waitOperationLocked(op, [&] { return state.done; }) || !state.found)
            return std::nullopt;
        return state;
    }

    // One reconnect when the server went away since the last call.
    std::optional<SinkState> readSinkLocked() const
    {
        // A dead connection may show only when it is used: the first attempt then fails, is torn
        // down, and the second runs on a new one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!connectLocked())
                return std::nullopt;
            if (auto s = readSinkOnceLocked())
                return s;
            if (contextGoodLocked())
                return std::nullopt; // connected, but no default sink
            disconnectLocked();
        }
        return std::nullopt;
    }

    // start makes the request with the callback and data pointer it is given. The callback is a
    // plain C function without captures, so the result travels through that pointer.
    bool runSuccessLocked(const std::function<pa_operation*(pa_context_success_cb_t, void*)>& start) const
    {
        Success result;
        pa_operation* op = start(
            [](pa_context*, int success, void* data) {
                auto* r = static_cast<Success*>(data);
                r->done = true;
                r->ok = success != 0;
            },
            &result);
        return waitOperationLocked(op, [&] { return result.done; }) && result.ok;
    }

    // Guards loop_ and ctx_. Methods ending in Locked expect it held; it is not recursive, so they
    // must not call the public ones.
    mutable std::mutex mutex_;
    mutable pa_mainloop* loop_ = nullptr;
    mutable pa_context* ctx_ = nullptr;
};

} // namespace

// Nothing connects yet; the first call on the object does.
std::unique_ptr<AudioOutput> makeLinuxAudioOutput() { return std::make_unique<PulseAudioOutput>(); }

} // namespace kestrune
