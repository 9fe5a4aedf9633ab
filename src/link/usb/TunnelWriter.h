#pragma once
#include "link/usb/TunnelSocket.h"

#include <QByteArray>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kestrune {

struct TunnelWriteLimits {
    size_t maxQueuedBytes = 16u << 20; // per tunnel
    size_t maxAudioFrames = 4;         // newest kept, per tunnel
    size_t maxSystemInfoFrames = 2;
};

// The write queue of every USB tunnel: one thread that sends each tunnel's
// frames in the order they were queued. Sends never block, so a remote that
// stops reading holds up nobody else; a frame always leaves whole (the rest
// of a partly sent frame goes before anything else to that tunnel), and a
// tunnel whose stream would break is reported as failed instead.
class TunnelWriter {
public:
    enum class FrameKind {
        Message,    // must arrive
        AudioLevel, // superseded by the next level packet
        SystemInfo, // superseded by the next sample
    };

    using Limits = TunnelWriteLimits;

    // onFailed runs on the writer thread (or the enqueuing thread) with the
    // token of a tunnel that broke or overflowed; it must not call back in.
    explicit TunnelWriter(std::function<void(uint64_t token)> onFailed, Limits limits = Limits());
    explicit TunnelWriter(std::function<void(uint64_t token)> onFailed, std::string label, Limits limits);
    ~TunnelWriter();
    TunnelWriter(const TunnelWriter&) = delete;
    TunnelWriter& operator=(const TunnelWriter&) = delete;

    void add(uint64_t token, std::shared_ptr<TunnelSocket> socket);
    // After this returns nothing more is sent to the tunnel.
    void remove(uint64_t token);
    void enqueue(uint64_t token, const QByteArray& frame, FrameKind kind = FrameKind::Message);

    // Waits until every queued byte has been handed to the kernel or dropped
    // (tests and benchmarks); false on time-out.
    bool waitUntilIdle(int timeoutMs);
    size_t queuedBytes(uint64_t token) const;
    uint64_t droppedFrames() const;

private:
    struct Pending {
        QByteArray frame;
        FrameKind kind;
    };
    struct Tunnel {
        std::shared_ptr<TunnelSocket> socket;
        std::deque<Pending> queue;
        qsizetype sentOfFront = 0;
        size_t bytes = 0;
        bool failed = false;
    };

    void run();
    void wakeWorker();
    void flushLocked(uint64_t token, Tunnel& t);
    void failLocked(uint64_t token, Tunnel& t);
    void trimLocked(uint64_t token, Tunnel& t, FrameKind kind);

    const std::function<void(uint64_t)> onFailed_;
    const Limits limits_;
    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::map<uint64_t, Tunnel> tunnels_;
    uint64_t dropped_ = 0;
    bool stopping_ = false;
    int wakeFD_ = -1;
    std::thread worker_;
};

} // namespace kestrune
