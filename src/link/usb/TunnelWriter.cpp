/*
 * Queues frames per tunnel and sends them from one worker thread, so enqueue does not wait for a
 * slow socket. A token must be added before frames for it are accepted; enqueue then trims the
 * backlog and wakes the worker through an eventfd. The worker polls that descriptor together with
 * the sockets that have frames waiting, and flushes whatever they accept. The tunnel map and
 * counters are shared under mutex_. A tunnel that fails is reported through onFailed_ and stays in
 * the map, refusing frames, until remove.
 */
#include "link/usb/TunnelWriter.h"

#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace kestrune {

TunnelWriter::TunnelWriter(std::function<void(uint64_t)> onFailed, Limits limits)
    : TunnelWriter(std::move(onFailed), "com.kestrune.usb.write", limits)
{
}

TunnelWriter::TunnelWriter(std::function<void(uint64_t)> onFailed, std::string label, Limits limits)
    : onFailed_(std::move(onFailed))
    , limits_(limits)
    , label_(std::move(label))
    , wakeFD_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Started in the body, once the initialiser list has set the limits, label and wake descriptor
    // that run uses.
    worker_ = std::thread([this] { run(); });
}

TunnelWriter::~TunnelWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The order matters: the flag is set first so the woken worker sees it, and the descriptor is
    // closed only after the join because the worker polls it until then.
    wakeWorker();
    worker_.join();
    if (wakeFD_ >= 0)
        ::close(wakeFD_);
}

void TunnelWriter::wakeWorker()
{
    // An eventfd adds this to a counter, so several wakes before the worker's next read merge into
    // one.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFD_, &one, sizeof one);
}

void TunnelWriter::add(uint64_t token, std::shared_ptr<TunnelSocket> socket)
{
    std::lock_guard lock(mutex_);
    Tunnel t;
    t.socket = std::move(socket);
    tunnels_[token] = std::move(t);
}

void TunnelWriter::remove(uint64_t token)
{
    {
        std::lock_guard lock(mutex_);
        tunnels_.erase(token);
    }
    // The erased tunnel may have held the last waiting frames, so waitUntilIdle has to check
    // again.
    idle_.notify_all();
}

void TunnelWriter::enqueue(uint64_t token, const QByteArray& frame, FrameKind kind)
{
    if (frame.isEmpty())
        return;
    {
        std::lock_guard lock(mutex_);
        auto it = tunnels_.find(token);
        // Frames for an unknown or failed tunnel are discarded here without counting in dropped_.
        if (it == tunnels_.end() || it->second.failed)
            return;
        Tunnel& t = it->second;
        t.queue.push_back({frame, kind});
        t.bytes += size_t(frame.size());
        trimLocked(token, t, kind);
    }
    wakeWorker();
}

void TunnelWriter::trimLocked(uint64_t token, Tunnel& t, FrameKind kind)
{
    // The front frame may be partly sent: it is never dropped.
    const size_t firstDroppable = t.sentOfFront > 0 ? 1 : 0;
    auto dropAt = [&](size_t i) {
        // Subtracting the full size is right because droppable frames have had no bytes sent.
        t.bytes -= size_t(t.queue[i].frame.size());
        t.queue.erase(t.queue.begin() + qsizetype(i));
        ++dropped_;
    };
    // The cap applies to the kind just queued, oldest first. With maxAudioFrames at 2 and audio A1
    // partly sent, then A2, A3 and new A4, the count is 3, so A2 goes and A1 still finishes.
    const size_t keep = kind == FrameKind::AudioLevel ? limits_.maxAudioFrames
        : kind == FrameKind::SystemInfo              ? limits_.maxSystemInfoFrames
                                                     : SIZE_MAX;
    if (keep != SIZE_MAX) {
        size_t count = 0;
        for (size_t i = firstDroppable; i < t.queue.size(); ++i)
            count += t.queue[i].kind == kind;
        for (size_t i = firstDroppable; count > keep && i < t.queue.size();) {
            if (t.queue[i].kind == kind) {
                dropAt(i);
                --count;
            } else {
                // The index advances only past kept frames, since dropping one slides its
                // successor into the same position.
                ++i;
            }
        }
    }
    for (size_t i = firstDroppable; t.bytes > limits_.maxQueuedBytes && i < t.queue.size();) {
        if (t.queue[i].kind != FrameKind::Message)
            dropAt(i);
        else
            ++i;
    }
    // Messages are not dropped singly, so a backlog still too large after removing the other kinds
    // fails the whole tunnel.
    if (t.bytes > limits_.maxQueuedBytes)
        failLocked(token, t);
}

void TunnelWriter::failLocked(uint64_t token, Tunnel& t)
{
    if (t.failed)
        return;
    t.failed = true;
    dropped_ += t.queue.size();
    t.queue.clear();
    t.bytes = 0;
    t.sentOfFront = 0;
    // Runs with mutex_ held, on the enqueuing thread or the worker, so the callback must not call
    // methods here that take the lock.
    if (onFailed_)
        onFailed_(token);
}

void TunnelWriter::flushLocked(uint64_t token, Tunnel& t)
{
    const int fd = t.socket->fd();
    while (!t.failed && !t.queue.empty()) {
        Pending& front = t.queue.front();
        const qsizetype left = front.frame.size() - t.sentOfFront;
        // The send must not block, as mutex_ is held and every enqueue would stall. MSG_NOSIGNAL
        // turns a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = ::send(fd, front.frame.constData() + t.sentOfFront, size_t(left), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            // If 600 bytes of a 1000-byte frame are accepted, the queued total falls by 600 and
            // the next round offers the remaining 400.
            t.sentOfFront += n;
            t.bytes -= size_t(n);
            if (t.sentOfFront == front.frame.size()) {
                t.queue.pop_front();
                t.sentOfFront = 0;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // wait for room
        failLocked(token, t);
    }
}

size_t TunnelWriter::queuedBytes(uint64_t token) const
{
    std::lock_guard lock(mutex_);
    auto it = tunnels_.find(token);
    return it == tunnels_.end() ? 0 : it->second.bytes;
}

uint64_t TunnelWriter::droppedFrames() const
{
    std::lock_guard lock(mutex_);
    return dropped_;
}

bool TunnelWriter::waitUntilIdle(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    // Failed tunnels have empty queues and so count as idle. The result is false if frames still
    // wait at the timeout.
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        for (const auto& [token, t] : tunnels_)
            if (!t.queue.empty())
                return false;
        return true;
    });
}

void TunnelWriter::run()
{
    // Linux limits thread names to 15 characters and rejects longer ones, so the tail is kept:
    // "com.kestrune.usb.write" becomes "trune.usb.write".
    const std::string name = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
    pthread_setname_np(pthread_self(), name.c_str());
    std::unique_lock lock(mutex_);
    std::vector<pollfd> fds;
    std::vector<std::pair<uint64_t, std::shared_ptr<TunnelSocket>>> held;
    while (!stopping_) {
        fds.clear();
        held.clear();
        fds.push_back({wakeFD_, POLLIN, 0});
        bool idle = true;
        for (auto& [token, t] : tunnels_) {
            // Tunnels with nothing to send are left out, because a writable socket would make poll
            // return at once and spin the loop.
            if (t.failed || t.queue.empty())
                continue;
            idle = false;
            fds.push_back({t.socket->fd(), POLLOUT, 0});
            held.emplace_back(token, t.socket); // keeps the descriptor open while we poll it
        }
        if (idle)
            idle_.notify_all();
        // Unlocked while waiting, so callers can add, remove and enqueue. The map may change
        // meanwhile, which is why the pass afterwards walks tunnels_ again instead of using the
        // polled list.
        lock.unlock();
        ::poll(fds.data(), nfds_t(fds.size()), -1);
        if (fds[0].revents & POLLIN) {
            uint64_t v;
            // Reading resets the counter; left set, it would end every later poll immediately.
            [[maybe_unused]] ssize_t n = ::read(wakeFD_, &v, sizeof v);
        }
        lock.lock();
        // Newly queued frames go out at once, not after the next poll.
        for (auto& [token, t] : tunnels_)
            if (!t.failed && !t.queue.empty())
                flushLocked(token, t);
    }
}

} // namespace kestrune
